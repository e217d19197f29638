#include "vimo/config/config_file.h"

#include "vimo/config/config_texts.h"
#include "vimo/support/strings.h"

namespace vimo::config {

ConfigFile::ConfigFile(support::MessageService& messages, std::string programVersionText)
    : messages_(messages),
      programVersionText_(std::move(programVersionText)),
      headerText_(CurrentHeaderText(programVersionText_)) {}

void ConfigFile::NoteFileVersion(const PanelIndex& index) {
    fileVersionText_ = std::string(config::FileVersionText(index.header.versionText));
    fileVersionNumber_ = index.versionNumber;
}

bool ConfigFile::LayOutAnew(FileAccess& file, PanelIndex& index) {
    index = PanelIndex{};
    index.hasHeader = true;
    index.header = TemplateHeader(headerText_);
    index.entries = TemplateDirectory();
    index.versionNumber = support::VersionNumber(programVersionText_);
    index.fileSize = index.header.endOffset;
    // Cutting the file to nothing first zeroes the whole record area, so no byte of an old
    // layout survives under the new offsets.
    const auto front = EncodeLayoutFront(index.header, index.entries);
    return file.Resize(0) && file.Resize(index.fileSize) && file.WriteAt(0, front) == front.size();
}

bool ConfigFile::SaveSection(SectionRecords& source, int sectionCode, const std::string& path) {
    auto file = OpenPanelFile(path, OpenMode::kReadWrite);
    if (!file.ok()) {
        support::ShowFormattedMessage(messages_, kTextUnableToCreateFile, kTextFileCreationError,
                                      path);
        return false;
    }
    return SaveSectionTo(*file.value(), path, source, sectionCode);
}

bool ConfigFile::SaveSectionTo(FileAccess& file, const std::string&, SectionRecords& source,
                               int sectionCode) {
    PanelIndex index;
    bool layOut = true;
    if (file.Size() > kHeaderSize) {
        auto read = ReadPanelIndex(file);
        if (!read.ok() && read.error().code == records::ErrorCode::kNotPanelFile) {
            if (support::ShowMessage(
                    messages_, kTextOverwriteForeignFile, support::kCaptionToolName,
                    support::MB_YESNO | support::MB_ICONEXCLAMATION) != support::IDYES) {
                return false;
            }
        } else if (!read.ok()) {
            return false;
        } else if (read.value().header.versionText == headerText_ &&
                   CheckWritableDirectory(read.value()).ok()) {
            index = std::move(read).value();
            layOut = false;
        }
    }
    if (layOut && !LayOutAnew(file, index)) {
        return false;
    }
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
                                      path);
        return false;
    }
    return LoadSectionFrom(*file.value(), path, destination, sectionCode, result);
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
    NoteFileVersion(index);
    if (index.hasHeader && index.versionNumber != support::VersionNumber(programVersionText_) &&
        !versionConfirmed_) {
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
