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

    // Writes one section into the file at path, creating it when absent. A new file, a file of
    // another version and (after the user agreed to overwrite it) a file that is not a panel
    // file are laid out anew: header, template directory and a zeroed record area. Otherwise the
    // records go to the offsets of the file's own directory. Returns false when the file cannot
    // be opened (after "Unable to create file:\n%s."), when the user refuses to overwrite, or
    // when writing to the file fails; a record routine that finds no entry does not fail it.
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

    // Set at construction: a file of another version then loads without a question.
    bool VersionConfirmed() const { return versionConfirmed_; }
    void SetVersionConfirmed(bool confirmed) { versionConfirmed_ = confirmed; }

    // The version text and number of the file of the last section call ("" and 0 before one,
    // or when that file had no header).
    const std::string& FileVersionText() const { return fileVersionText_; }
    unsigned FileVersionNumber() const { return fileVersionNumber_; }

  private:
    bool LayOutAnew(FileAccess& file, PanelIndex& index);
    void NoteFileVersion(const PanelIndex& index);

    support::MessageService& messages_;
    std::string programVersionText_;
    std::string headerText_;
    bool versionConfirmed_ = true;
    std::string fileVersionText_;
    unsigned fileVersionNumber_ = 0;
};

}  // namespace vimo::config
