#pragma once

#include <string>

#include "vimo/config/file_access.h"
#include "vimo/config/panel_index.h"
#include "vimo/config/record_access.h"
#include "vimo/support/message_service.h"
#include "vimo/support/version.h"

namespace vimo::config {

// The panel-file container for one save or load command: each section call opens the file,
// lays it out or reads its directory, runs the section owner's record routines and closes it.
// The container knows no record by name; owners transfer their records through RecordAccess.
//
// Messages and questions go through the given service, which must outlive the object. Single
// thread (the caller's); not reentrant.
class ConfigFile {
  public:
    explicit ConfigFile(support::MessageService& messages,
                        std::string programVersionText = support::ProgramVersionText());

    // Writes one section into the file at path, creating it when absent. Otherwise the records
    // go to the offsets of the file's own directory, except that the file is laid out anew
    // (header and template directory) when it is new, of another version, not a panel file
    // (after the user agreed to overwrite it), or has a directory that a save cannot use (see
    // CheckWritableDirectory) or that lacks an entry of the section's records at its template
    // size. A new layout carries every record the previous directory held into its place, so
    // only the section's own records change. Returns false when the file cannot be opened
    // (after "Unable to create file:\n%s."), when the user refuses to overwrite, or when
    // writing to the file fails.
    bool SaveSection(SectionRecords& source, int sectionCode, const std::string& path);

    // Reads one section from the file at path, opened for reading only. Returns whether the file
    // was accepted; result receives the record routines' own result (0 when the section has no
    // records). Refuses, with its message, a file that cannot be opened ("Unable to import
    // file:\n%s."), one that is not a panel file, and one of another version that the user does
    // not confirm loading while VersionConfirmed() is clear. A file shorter than the header is
    // accepted, and every record of it fails.
    bool LoadSection(SectionRecords& destination, int sectionCode, const std::string& path,
                     int& result);

    // The same on a file that is already open; shownName stands for the path in messages.
    bool SaveSectionTo(FileAccess& file, const std::string& shownName, SectionRecords& source,
                       int sectionCode);
    bool LoadSectionFrom(FileAccess& file, const std::string& shownName,
                         SectionRecords& destination, int sectionCode, int& result);

    // Messages about the file at path name shownPath instead (a save into a temporary file
    // that takes the place of the user's file names the user's file).
    void ShowPathAs(std::string path, std::string shownPath) {
        actualPath_ = std::move(path);
        shownPath_ = std::move(shownPath);
    }

    // Set at construction: a file of another version then loads without a question.
    bool VersionConfirmed() const { return versionConfirmed_; }
    void SetVersionConfirmed(bool confirmed) { versionConfirmed_ = confirmed; }

    // The version text and number of the file of the last section call ("" and 0 before one,
    // or when that file had no header).
    const std::string& FileVersionText() const { return fileVersionText_; }
    unsigned FileVersionNumber() const { return fileVersionNumber_; }

  private:
    bool LayOutAnew(FileAccess& file, const PanelIndex& previous, PanelIndex& index);
    std::string ShownName(const std::string& path) const;
    void NoteFileVersion(const PanelIndex& index);

    support::MessageService& messages_;
    std::string programVersionText_;
    std::string headerText_;
    std::string actualPath_;
    std::string shownPath_;
    bool versionConfirmed_ = true;
    std::string fileVersionText_;
    unsigned fileVersionNumber_ = 0;
};

}  // namespace vimo::config
