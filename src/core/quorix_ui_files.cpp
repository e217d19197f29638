/*
 * Saves and loads a panel file for the UI object and asks about unsaved changes before exit. A
 * save runs from the file dialog through the panes, the records carried for absent panes, the
 * layout, the remote settings and the events into a temporary file, which replaces the chosen one
 * only after everything was written. A load first checks the file, then hands it to the same panes
 * and takes over the remaining sections itself. Save and load share workspace_, carriedRecords_,
 * remoteRecord_ and eventSequence_, so what a load leaves there is what the next save starts from.
 */
#include "vimo/config/config_file.h"
#include "vimo/config/config_texts.h"
#include "vimo/config/panel_format.h"
#include "vimo/config/panel_index.h"
#include "vimo/config/record_access.h"
#include "vimo/core/core_texts.h"
#include "vimo/core/quorix_ui.h"
#include "vimo/support/strings.h"

namespace vimo::core {
namespace {

// One record of a data class (key 1) as a section of its own.
template <class R>
class SingleRecordSection final : public config::SectionRecords {
  public:
    explicit SingleRecordSection(R& record) : record_(record) {}

    // Returns the number of records written, 1 or 0. The section number is ignored because the
    // object stands for a single record whichever section it is passed with.
    int SaveSectionRecords(int, config::RecordAccess& file) override {
        return config::WriteTypedRecord(file, 1, record_) ? 1 : 0;
    }
    // The count returned here is what callers later compare with 1 to tell a record that was read
    // from one that was not.
    int LoadSectionRecords(int, config::RecordAccess& file) override {
        return config::ReadTypedRecord(file, 1, record_) ? 1 : 0;
    }

  private:
    // Only a reference: the record must outlive the section object, and a load writes straight
    // into it.
    R& record_;
};

support::FileDialogRequest PanelDialog(support::FileDialogMode mode) {
    return {mode, support::LoadText(kTextFileFilterName), "*.vimo", "vimo", {}};
}

}  // namespace

// Runs after a cancelled dialog as well as after a completed save or load, since both callers
// reach it on every path. The view pane is not notified.
void CQUORIXUI::AfterFileDialog() {
    if (panes_.control != nullptr) {
        panes_.control->OnPaneMessage(kPaneMessageAfterFileDialog);
    }
    if (panes_.input != nullptr) {
        panes_.input->OnPaneMessage(kPaneMessageAfterFileDialog);
    }
}

// A cancelled dialog, or no dialog service, gives false without touching the shown path. Only a
// save that was tried and failed blanks it.
bool CQUORIXUI::SaveProfile() {
    const auto path =
        services_.fileDialogs != nullptr
            ? services_.fileDialogs->Choose(PanelDialog(support::FileDialogMode::kSave))
            : std::nullopt;
    bool saved = false;
    if (path.has_value()) {
        saved = SaveConfiguration(*path);
        if (!saved) {
            window_.ShowConfigPath("");
        }
    }
    AfterFileDialog();
    return saved;
}

bool CQUORIXUI::LoadProfile() {
    const auto path =
        services_.fileDialogs != nullptr
            ? services_.fileDialogs->Choose(PanelDialog(support::FileDialogMode::kOpen))
            : std::nullopt;
    bool loaded = false;
    if (path.has_value()) {
        // Not quiet: the user picked this file, so a failure to open it is reported.
        loaded = LoadConfiguration(*path, false);
        if (loaded) {
            WorkspaceBlock block;
            // The layout is read into a local block and adopted only with a valid marker.
            // Otherwise workspace_ keeps the current layout, and the restore below works from
            // that.
            if (LoadLayoutBlock(*path, block) && block.marker == WorkspaceBlock::kValidMarker) {
                // The block holds the path from the time it was saved, which is stale once the
                // file was copied or renamed. LoadConfiguration has just put the chosen path into
                // workspace_, so that one is kept.
                block.configPath = workspace_.configPath;
                workspace_ = block;
            }
            RestoreWorkspace(false);
        } else {
            window_.ShowConfigPath("");
        }
    }
    AfterFileDialog();
    return loaded;
}

bool CQUORIXUI::LoadLayoutBlock(const std::string& path, WorkspaceBlock& block) {
    config::ConfigFile file(*services_.messages);
    SingleRecordSection<WorkspaceBlock> section(block);
    int result = 0;
    // Both tests are needed: LoadSection can succeed with a result of 0, and then block was not
    // filled from the file.
    return file.LoadSection(section, config::kSectionWorkspace, path, result) && result == 1;
}

// Saving and loading both use this list, so the sections carried over from a load are the ones
// written back. With only the input pane missing, for example, it is just kSectionInputs.
std::vector<int> CQUORIXUI::UnownedSections() const {
    std::vector<int> sections;
    if (panes_.control == nullptr) {
        sections.push_back(config::kSectionSliders);
        sections.push_back(config::kSectionBooleans);
    }
    if (panes_.input == nullptr) {
        sections.push_back(config::kSectionInputs);
    }
    if (panes_.view == nullptr) {
        sections.push_back(config::kSectionGraphs);
    }
    return sections;
}

bool CQUORIXUI::SavePanelSections(const std::string& path, const std::string& shownPath) {
    // After the first failure nothing more is written: the save is discarded as a whole, and
    // a second question about the same foreign file would only confuse.
    config::ConfigFile file(*services_.messages);
    // The sections go to the temporary file at path, while shownPath is the file the user chose.
    file.ShowPathAs(path, shownPath);
    for (PaneOperations* pane : {static_cast<PaneOperations*>(panes_.control.get()),
                                 static_cast<PaneOperations*>(panes_.input.get()),
                                 static_cast<PaneOperations*>(panes_.view.get())}) {
        if (pane != nullptr && !pane->SavePane(file, path)) {
            return false;
        }
    }
    // The records of the panes that do not exist go back as they were loaded.
    for (const int section : UnownedSections()) {
        if (!file.SaveSection(carriedRecords_, section, path)) {
            return false;
        }
    }
    // Brings workspace_ up to date with the windows; this must come before the copy below, which
    // is what gets written.
    window_.FillWorkspace(workspace_, ParentPlacement());
    workspace_.marker = WorkspaceBlock::kValidMarker;
    // The flag is set on a copy, so that saving does not change it in workspace_ itself.
    WorkspaceBlock inFile = workspace_;
    inFile.inConfigFile = 1;
    SingleRecordSection<WorkspaceBlock> layout(inFile);

    // The link holds port, baud rate, option bytes, the enable byte and the device path it keeps
    // in the large reserved area when the loaded record left that area free for one; the rest
    // of the reserved bytes is the record's own. Without a link the record is saved as loaded.
    remote::RemoteSettings settings = remoteRecord_;
    if (remoteLink_ != nullptr) {
        const remote::RemoteSettings link = remoteLink_->CurrentSettings();
        settings.comPort = link.comPort;
        settings.baud = link.baud;
        settings.reserved5 = link.reserved5;
        settings.transmitOnChange = link.transmitOnChange;
        settings.enableCommunication = link.enableCommunication;
        // At this point reserved72 in settings is still the loaded record's, so the test decides
        // about that area before it is overwritten. Copying first would lose the record's own
        // bytes.
        if (remote::HoldsDevicePath(settings)) {
            settings.reserved72 = link.reserved72;
        }
    }
    SingleRecordSection<remote::RemoteSettings> remoteSection(settings);
    SingleRecordSection<automation::EventSequence> events(eventSequence_);
    return file.SaveSection(layout, config::kSectionWorkspace, path) &&
           file.SaveSection(remoteSection, config::kSectionRemote, path) &&
           file.SaveSection(events, config::kSectionEvents, path);
}

bool CQUORIXUI::SaveConfiguration(const std::string& path) {
    support::WaitCursorScope wait(services_.waitCursor);
    auto save = PanelFileSave::Begin(path, *services_.fileReplacer);
    if (!save.ok()) {
        support::ShowFormattedMessage(*services_.messages, config::kTextUnableToCreateFile,
                                      config::kTextFileCreationError, path);
        return false;
    }
    // The layout block names the file the user chose, not the temporary one.
    const std::string previousPath = workspace_.configPath;
    // Set before the sections are written, because the layout block takes its path from
    // workspace_. The cut keeps the text at least one byte shorter than the field.
    workspace_.configPath = support::CutUtf8Bytes(path, WorkspaceBlock::kPathFieldSize - 1);
    const bool ok =
        SavePanelSections(save.value()->TemporaryPath(), path) && save.value()->Commit();
    if (!ok) {
        workspace_.configPath = previousPath;
        support::ShowMessage(*services_.messages, kTextNotSaved, support::kCaptionToolName,
                             support::MB_OK | support::MB_ICONEXCLAMATION);
        return false;
    }
    window_.ShowConfigPath(path);
    return true;
}

// Returns true for an intact file. Otherwise it has already told the user, so the caller just
// returns: a foreign file gets two fixed messages, other damage a single one with the path and the
// reason.
bool CQUORIXUI::CheckPanelBeforeLoad(config::FileAccess& file, const std::string& path) {
    const records::Status intact = config::CheckPanelIntact(file);
    if (intact.ok()) {
        return true;
    }
    if (intact.error().code == records::ErrorCode::kNotPanelFile) {
        support::ShowMessage(*services_.messages, config::kTextNotPanelFile,
                             support::kCaptionToolName,
                             support::MB_OK | support::MB_ICONEXCLAMATION);
        support::ShowMessage(*services_.messages, kTextNotLoaded, support::kCaptionToolName,
                             support::MB_OK | support::MB_ICONEXCLAMATION);
    } else {
        services_.messages->Show(support::FormatText(support::LoadText(kTextNotLoadedBecause),
                                                     path + ": " + intact.error().message),
                                 support::LoadText(support::kCaptionToolName),
                                 support::MB_OK | support::MB_ICONEXCLAMATION);
    }
    return false;
}

bool CQUORIXUI::LoadConfiguration(const std::string& path, bool quiet) {
    {
        // The probe lives only in this block, so it is released before the panes open the same
        // path through ConfigFile.
        auto probe = config::OpenPanelFile(path, config::OpenMode::kRead);
        if (!probe.ok()) {
            // The quiet flag covers only this message; later failures are reported regardless.
            if (!quiet) {
                support::ShowFormattedMessage(*services_.messages, config::kTextUnableToImportFile,
                                              config::kTextFileImportError, path);
            }
            return false;
        }
        // A damaged file is refused before any pane loads, so the panel stays as it was.
        if (!CheckPanelBeforeLoad(*probe.value(), path)) {
            return false;
        }
    }
    support::WaitCursorScope wait(services_.waitCursor);
    config::ConfigFile file(*services_.messages);
    bool ok = true;
    for (PaneOperations* pane : {static_cast<PaneOperations*>(panes_.control.get()),
                                 static_cast<PaneOperations*>(panes_.input.get()),
                                 static_cast<PaneOperations*>(panes_.view.get())}) {
        if (pane != nullptr && !pane->LoadPane(file, path)) {
            ok = false;
            break;
        }
    }
    // Collected apart from carriedRecords_, which is replaced only after the panes, these sections
    // and the remote section were all accepted.
    CarriedRecords carried;
    for (const int section : UnownedSections()) {
        int result = 0;
        ok = ok && file.LoadSection(carried, section, path, result);
    }
    if (ok) {
        remote::RemoteSettings settings;
        SingleRecordSection<remote::RemoteSettings> section(settings);
        int result = 0;
        // Two answers: the return value says whether the load may go on, result whether a record
        // was read. Accepted with result 0 means no record: the link keeps its settings and the
        // load continues.
        const bool accepted = file.LoadSection(section, config::kSectionRemote, path, result);
        if (accepted && result == 1 && remoteLink_ != nullptr) {
            remoteLink_->ApplySettings(settings);
        }
        if (accepted) {
            // A panel without the record saves the defaults.
            remoteRecord_ = result == 1 ? settings : remote::RemoteSettings{};
        }
        ok = accepted;
    }
    if (ok) {
        carriedRecords_ = std::move(carried);
    }
    // Reset even when an earlier step failed, so the previous panel's events do not stay behind.
    eventSequence_ = automation::EventSequence::Defaults(1);
    if (ok) {
        SingleRecordSection<automation::EventSequence> section(eventSequence_);
        int result = 0;
        ok = file.LoadSection(section, config::kSectionEvents, path, result);
        // The section reads directly into eventSequence_, so anything a failed read left there is
        // replaced by the defaults.
        if (result != 1) {
            eventSequence_ = automation::EventSequence::Defaults(1);
        }
    }
    // Needed on failure too, because eventSequence_ has changed either way.
    UpdateAutomationButton();
    if (!ok) {
        support::ShowMessage(*services_.messages, kTextNotLoaded, support::kCaptionToolName,
                             support::MB_OK | support::MB_ICONEXCLAMATION);
        return false;
    }
    dirty_ = true;
    workspace_.configPath = support::CutUtf8Bytes(path, WorkspaceBlock::kPathFieldSize - 1);
    window_.ShowConfigPath(path);
    return true;
}

void CQUORIXUI::UpdateAutomationButton() {
    window_.EnableButton(kButtonAutomation, eventSequence_.enableOperation != 0);
}

// Returns true if the exit may go on. Once that was answered, or nothing was modified, later calls
// return true without asking.
bool CQUORIXUI::AskSaveBeforeExit() {
    if (saveAsked_) {
        return true;
    }
    saveAsked_ = true;
    bool modified = false;
    for (PaneOperations* pane : {static_cast<PaneOperations*>(panes_.control.get()),
                                 static_cast<PaneOperations*>(panes_.input.get()),
                                 static_cast<PaneOperations*>(panes_.view.get())}) {
        modified = modified || (pane != nullptr && pane->IsModified());
    }
    if (!modified) {
        return true;
    }
    bool goOn = false;
    switch (support::ShowMessage(*services_.messages, kTextAskSaveBeforeExit,
                                 support::kCaptionToolName,
                                 support::MB_YESNOCANCEL | support::MB_ICONEXCLAMATION)) {
        case support::IDYES:
            // Cancelling the file dialog or a failed save gives false, so the exit stops rather
            // than losing the changes.
            goOn = SaveProfile();
            break;
        case support::IDNO:
            goOn = true;
            break;
        // Cancel, or any other answer, leaves goOn false and the program open.
        default:
            break;
    }
    // The user stays with unsaved changes: the next quit must ask again.
    saveAsked_ = goOn;
    return goOn;
}

}  // namespace vimo::core
