/*
 * Saves and loads one section of a panel file by reading the file's front into a PanelIndex and
 * handing the section's owner a RecordAccess over that index. A save either keeps the file's own
 * directory or first rewrites the whole file through LayOutAnew; a load leaves the layout alone.
 * The methods taking a path open the file, report a failed open and pass on to those taking an
 * open FileAccess. The noted file version and the answer to the version question stay in the
 * object between calls.
 */
#include "vimo/config/config_file.h"

#include "vimo/config/config_texts.h"
#include "vimo/support/strings.h"

namespace vimo::config {

// headerText_ is built from the member because the parameter has already been moved from; this
// relies on programVersionText_ being declared before headerText_.
ConfigFile::ConfigFile(support::MessageService& messages, std::string programVersionText)
    : messages_(messages),
      programVersionText_(std::move(programVersionText)),
      headerText_(CurrentHeaderText(programVersionText_)) {}

void ConfigFile::NoteFileVersion(const PanelIndex& index) {
    // The config:: qualifier is needed because the member function of the same name hides the free
    // one.
    fileVersionText_ = std::string(config::FileVersionText(index.header.versionText));
    fileVersionNumber_ = index.versionNumber;
}

std::string ConfigFile::ShownName(const std::string& path) const {
    return path == actualPath_ ? shownPath_ : path;
}

// Old records are gathered in memory before the file is cut, because the old and new layouts share
// one file. index is replaced only after every write succeeded.
bool ConfigFile::LayOutAnew(FileAccess& file, const PanelIndex& previous, PanelIndex& index) {
    PanelIndex fresh;
    fresh.hasHeader = true;
    fresh.header = TemplateHeader(headerText_);
    fresh.entries = TemplateDirectory();
    fresh.versionNumber = support::VersionNumber(programVersionText_);
    fresh.fileSize = fresh.header.endOffset;

    // Each record keeps the bytes its entry of the previous directory holds (what a reader of
    // that file would get), so a record that no section of this save writes is not lost. A
    // record the previous directory lacks, and every byte of the old layout outside the records,
    // starts as zeros. An entry inside the old header or directory holds no record.
    std::vector<std::uint8_t> area(fresh.fileSize - kFirstRecordOffset);
    const std::uint64_t previousDirectoryEnd = DirectoryEnd(previous.entries.size());
    RecordAccess old(file, previous, AllRecordKinds(), false);
    for (const DirectoryEntry& entry : fresh.entries) {
        const DirectoryEntry* found = previous.Find(entry.kind, entry.key);
        if (found != nullptr && found->offset >= previousDirectoryEnd) {
            // area begins at the first record, so file offsets are shifted down by
            // kFirstRecordOffset, 416 + 71 * 160 = 11776: a record at 11776 lands at position 0.
            ReadRecordAsTemplate(
                old, entry.kind, entry.key,
                std::span(area).subspan(entry.offset - kFirstRecordOffset, entry.size));
        }
    }
    const auto front = EncodeLayoutFront(fresh.header, fresh.entries);
    // Cutting to zero before extending makes the whole file read as zeros, so no byte of the old
    // layout survives. The chain stops at the first step that fails.
    if (!file.Resize(0) || !file.Resize(fresh.fileSize) || file.WriteAt(0, front) != front.size() ||
        file.WriteAt(kFirstRecordOffset, area) != area.size()) {
        return false;
    }
    index = std::move(fresh);
    return true;
}

bool ConfigFile::SaveSection(SectionRecords& source, int sectionCode, const std::string& path) {
    auto file = OpenPanelFile(path, OpenMode::kReadWrite);
    if (!file.ok()) {
        support::ShowFormattedMessage(messages_, kTextUnableToCreateFile, kTextFileCreationError,
                                      ShownName(path));
        return false;
    }
    return SaveSectionTo(*file.value(), ShownName(path), source, sectionCode);
}

bool ConfigFile::SaveSectionTo(FileAccess& file, const std::string&, SectionRecords& source,
                               int sectionCode) {
    PanelIndex previous;
    PanelIndex index;
    bool layOut = true;
    // A file that was just created has size 0 and skips the reading; previous then stays empty and
    // the new layout starts with zeroed records.
    if (file.Size() > kHeaderSize) {
        auto read = ReadPanelIndex(file);
        if (!read.ok() && read.error().code == records::ErrorCode::kNotPanelFile) {
            // Asked before anything is written, so a refusal leaves the file's bytes as they were.
            // After a yes, previous is still empty and nothing is carried over.
            if (support::ShowMessage(
                    messages_, kTextOverwriteForeignFile, support::kCaptionToolName,
                    support::MB_YESNO | support::MB_ICONEXCLAMATION) != support::IDYES) {
                return false;
            }
        } else if (!read.ok()) {
            return false;
        } else if (read.value().header.versionText == headerText_ &&
                   CheckWritableDirectory(read.value()).ok() &&
                   CheckSectionEntries(read.value(), SectionKinds(sectionCode)).ok()) {
            index = std::move(read).value();
            layOut = false;
        } else {
            // Kept so that LayOutAnew can look up the old records; if the directory was unusable,
            // entries is empty and none are found.
            previous = std::move(read).value();
        }
    }
    if (layOut && !LayOutAnew(file, previous, index)) {
        return false;
    }
    // After a new layout this notes the running program's version, not the one the file had
    // before.
    NoteFileVersion(index);
    const auto kinds = SectionKinds(sectionCode);
    RecordAccess access(file, index, kinds, true);
    if (!kinds.empty()) {
        source.SaveSectionRecords(sectionCode, access);
    }
    return !access.WriteFailed();
}

bool ConfigFile::LoadSection(SectionRecords& destination, int sectionCode, const std::string& path,
                             int& result) {
    result = 0;
    auto file = OpenPanelFile(path, OpenMode::kRead);
    if (!file.ok()) {
        support::ShowFormattedMessage(messages_, kTextUnableToImportFile, kTextFileImportError,
                                      ShownName(path));
        return false;
    }
    return LoadSectionFrom(*file.value(), ShownName(path), destination, sectionCode, result);
}

bool ConfigFile::LoadSectionFrom(FileAccess& file, const std::string& shownName,
                                 SectionRecords& destination, int sectionCode, int& result) {
    result = 0;
    auto read = ReadPanelIndex(file);
    if (!read.ok()) {
        if (read.error().code == records::ErrorCode::kNotPanelFile) {
            support::ShowMessage(messages_, kTextNotPanelFile, support::kCaptionToolName,
                                 support::MB_OK | support::MB_ICONEXCLAMATION);
        } else {
            support::ShowFormattedMessage(messages_, kTextUnableToImportFile, kTextFileImportError,
                                          shownName);
        }
        return false;
    }
    const PanelIndex& index = read.value();
    // Noted before the question below, so the file's version can be queried even when the user
    // declines.
    NoteFileVersion(index);
    if (index.hasHeader && index.versionNumber != support::VersionNumber(programVersionText_) &&
        !versionConfirmed_) {
        // No and Cancel both end the load. Yes sets the flag, so loading further sections through
        // this object does not ask again.
        if (support::ShowMessage(messages_, kTextVersionDiffers, support::kCaptionToolName,
                                 support::MB_YESNOCANCEL | support::MB_ICONEXCLAMATION) !=
            support::IDYES) {
            return false;
        }
        versionConfirmed_ = true;
    }
    const auto kinds = SectionKinds(sectionCode);
    RecordAccess access(file, index, kinds, false);
    if (!kinds.empty()) {
        result = destination.LoadSectionRecords(sectionCode, access);
    }
    return true;
}

}  // namespace vimo::config
