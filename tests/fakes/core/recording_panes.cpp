/*
 * Turns calls on the panes into lines of text, so a test can check which operations ran and in
 * what order. Each pane puts its name in front of its lines and adds them to one PaneCallLog,
 * which the factory hands to the panes it makes. Answers come from fields the test sets
 * beforehand, such as the script and the write results. Plain queries like IsModified and
 * AnyRunTimeChanges leave no line, so polling does not disturb the expected sequence.
 */
#include "vimo/fakes/recording_panes.h"

#include <cstdio>

#include "vimo/config/config_file.h"
#include "vimo/config/panel_format.h"

namespace vimo::fakes {
namespace {

const char* ScopeName(core::ResetScope scope) {
    switch (scope) {
        case core::ResetScope::kAll:
            return "all";
        case core::ResetScope::kEnabledOnly:
            return "enabled";
        default:
            return "disabled";
    }
}

const char* SourceName(core::GraphSource source) {
    switch (source) {
        case core::GraphSource::kHostMemory:
            return "host";
        case core::GraphSource::kRealtimeSnapshot:
            return "snapshot";
        default:
            return "remote";
    }
}

// The text starts as the single character "(", so a length above 1 means a block is already there
// and a comma is due. Blocks of 2 bytes at 0x200 and 4 bytes at 0x204 give "(0x200:2,0x204:4)",
// and an empty span gives "()".
std::string Blocks(std::span<const host::RealtimeBlock> blocks) {
    std::string text = "(";
    for (const auto& block : blocks) {
        char item[48];
        std::snprintf(item, sizeof item, "%s0x%X:%zu", text.size() > 1 ? "," : "", block.address,
                      block.data.size());
        text += item;
    }
    return text + ")";
}

// The bytes of the blocks, for the line that follows each call that receives blocks.
std::string Bytes(std::span<const host::RealtimeBlock> blocks) {
    std::string text = "Bytes(";
    for (const auto& block : blocks) {
        char item[16];
        // "Bytes(" has six characters, so the comma appears from the second block on; the 6 must
        // follow any change to that opening text.
        std::snprintf(item, sizeof item, "%s0x%X=", text.size() > 6 ? "," : "", block.address);
        text += item;
        for (const std::uint8_t byte : block.data) {
            std::snprintf(item, sizeof item, "%02X", byte);
            text += item;
        }
    }
    return text + ")";
}

}  // namespace

void PaneCallLog::Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> PaneCallLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> PaneCallLog::Matching(const std::string& prefix) const {
    std::vector<std::string> matching;
    // Lines() takes the lock and returns a copy, so the scan runs unlocked. Holding mutex_ here
    // would lock it twice on one thread, which std::mutex does not allow.
    for (const auto& line : Lines()) {
        if (line.rfind(prefix, 0) == 0) {
            matching.push_back(line);
        }
    }
    return matching;
}

bool PaneCallLog::Contains(const std::string& line) const {
    for (const auto& existing : Lines()) {
        if (existing == line) {
            return true;
        }
    }
    return false;
}

void PaneCallLog::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

template <class Operations>
void RecordingPane<Operations>::OnPaneMessage(std::uint32_t message) {
    char text[32];
    std::snprintf(text, sizeof text, "Message(0x%X)", message);
    Record(text);
}

template <class Operations>
void RecordingPane<Operations>::Reset(core::ResetScope scope) {
    Record(std::string("Reset(") + ScopeName(scope) + ")");
}

template <class Operations>
bool RecordingPane<Operations>::SavePane(config::ConfigFile& file, const std::string& path) {
    Record("SavePane");
    // The section is saved before the script is consulted, so a scripted failure still leaves
    // whatever SaveSection wrote. The script can turn a success into a failure, but not a failure
    // into a success.
    return file.SaveSection(*this, sectionCode_, path) && script.saveResult;
}

template <class Operations>
bool RecordingPane<Operations>::LoadPane(config::ConfigFile& file, const std::string& path) {
    Record("LoadPane");
    int result = 0;
    return file.LoadSection(*this, sectionCode_, path, result) && script.loadResult;
}

template <class Operations>
std::vector<host::MemoryItem> RecordingPane<Operations>::RealtimeReadList() {
    Record("RealtimeReadList");
    return script.realtimeReads;
}

// The template's members are defined in this file, so other files link against these
// instantiations. They must stay below the definitions, and a pane with another Operations type
// needs a line of its own.
template class RecordingPane<core::ControlPaneOperations>;
template class RecordingPane<core::InputPaneOperations>;
template class RecordingPane<core::ViewPaneOperations>;

RecordingControlPane::RecordingControlPane(std::shared_ptr<PaneCallLog> log)
    : RecordingPane("control", std::move(log), config::kSectionSliders) {}

int RecordingControlPane::WriteControlsHost() {
    Record("WriteControlsHost");
    return writeResult;
}
int RecordingControlPane::ReadControlsHost() {
    Record("ReadControlsHost");
    return 0;
}
int RecordingControlPane::WriteControlsRemote() {
    Record("WriteControlsRemote");
    return 0;
}
int RecordingControlPane::ReadControlsRemote() {
    Record("ReadControlsRemote");
    return 0;
}
bool RecordingControlPane::AnyRunTimeChanges() {
    return runTimeChanges;
}
void RecordingControlPane::ClearRunTimeChanges() {
    Record("ClearRunTimeChanges");
    runTimeChanges = false;
}
void RecordingControlPane::NotifyRunState(bool running, bool realtimeAvailable) {
    Record(std::string("NotifyRunState(") + (running ? "running" : "halted") +
           (realtimeAvailable ? ",realtime)" : ")"));
}
// Leaves two lines: for bytes 01 02 at 0x200, "control.ApplyRealtimeBlocks(0x200:2)" and then
// "control.Bytes(0x200=0102)". A test can thus check the ranges without fixing the contents.
void RecordingControlPane::ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) {
    Record("ApplyRealtimeBlocks" + Blocks(blocks));
    Record(Bytes(blocks));
}

RecordingInputPane::RecordingInputPane(std::shared_ptr<PaneCallLog> log)
    : RecordingPane("input", std::move(log), config::kSectionInputs) {}

int RecordingInputPane::WriteInputsHost() {
    Record("WriteInputsHost");
    return writeResult;
}
int RecordingInputPane::ReadInputsHost() {
    Record("ReadInputsHost");
    return 0;
}
int RecordingInputPane::WriteInputsRemote() {
    Record("WriteInputsRemote");
    return 0;
}
int RecordingInputPane::ReadInputsRemote() {
    Record("ReadInputsRemote");
    return 0;
}
void RecordingInputPane::RemoveKeyboardHook() {
    Record("RemoveKeyboardHook");
}
void RecordingInputPane::InstallKeyboardHook() {
    Record("InstallKeyboardHook");
}
void RecordingInputPane::ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) {
    Record("ApplyRealtimeBlocks" + Blocks(blocks));
    Record(Bytes(blocks));
}

RecordingViewPane::RecordingViewPane(std::shared_ptr<PaneCallLog> log)
    : RecordingPane("view", std::move(log), config::kSectionGraphs) {}

void RecordingViewPane::ResetGraphData() {
    Record("ResetGraphData");
}
void RecordingViewPane::StartCapture() {
    Record("StartCapture");
}
void RecordingViewPane::StopCapture() {
    Record("StopCapture");
}
void RecordingViewPane::PrepareWatchGraphs() {
    Record("PrepareWatchGraphs");
}
void RecordingViewPane::ReleaseWatchGraphs() {
    Record("ReleaseWatchGraphs");
}
int RecordingViewPane::ConfiguredGraphCount() {
    return graphCount;
}
bool RecordingViewPane::FindRealtimeComponent() {
    return realtimeComponent;
}
void RecordingViewPane::RefreshAllGraphs(core::GraphSource source, int chartId) {
    Record(std::string("RefreshAllGraphs(") + SourceName(source) + "," + std::to_string(chartId) +
           ")");
}
void RecordingViewPane::RefreshGraph(core::GraphSource source, int chartId) {
    Record(std::string("RefreshGraph(") + SourceName(source) + "," + std::to_string(chartId) + ")");
}
std::vector<host::MemoryItem> RecordingViewPane::RealtimeReadList(int chartId) {
    if (chartId == core::kAllGraphs) {
        Record("RealtimeReadList");
        return script.realtimeReads;
    }
    Record("RealtimeReadList(" + std::to_string(chartId) + ")");
    // A graph listed in graphReads with an empty list answers with that empty list; the fallback
    // to realtimeReads is for graphs that are missing. Using find keeps the query from adding
    // entries to the script.
    const auto graph = script.graphReads.find(chartId);
    return graph != script.graphReads.end() ? graph->second : script.realtimeReads;
}
// With chart 3 and 2 bytes at 0x200 the line is "view.FillSnapshots@3(0x200:2)". The "@" sits
// before the parenthesis, so the prefix "view.FillSnapshots(" selects just the calls for all
// graphs.
void RecordingViewPane::FillSnapshots(int chartId, std::span<const host::RealtimeBlock> blocks) {
    Record("FillSnapshots" +
           (chartId == core::kAllGraphs ? std::string() : "@" + std::to_string(chartId)) +
           Blocks(blocks));
    Record(Bytes(blocks));
}
void RecordingViewPane::OnWatchUpdate(std::shared_ptr<host::IMemoryItems>) {
    Record("OnWatchUpdate");
}
void RecordingViewPane::OnSimulatorUpdate(std::shared_ptr<host::IMemoryItems>) {
    Record("OnSimulatorUpdate");
}
void RecordingViewPane::ApplyScaleGraphs(bool scale) {
    Record(std::string("ApplyScaleGraphs(") + (scale ? "on)" : "off)"));
}

std::shared_ptr<core::ControlPaneOperations> RecordingPaneFactory::CreateControlPane(
    const core::PaneContext& paneContext) {
    // Of the three creators, this one keeps the context for the test to inspect; the other two
    // ignore theirs. A pane already in control is reused, so a test can create and script one
    // beforehand, and repeated calls return the same object.
    context = paneContext;
    if (makeControl && control == nullptr) {
        control = std::make_shared<RecordingControlPane>(log);
    }
    return makeControl ? control : nullptr;
}

std::shared_ptr<core::InputPaneOperations> RecordingPaneFactory::CreateInputPane(
    const core::PaneContext&) {
    if (makeInput && input == nullptr) {
        input = std::make_shared<RecordingInputPane>(log);
    }
    return makeInput ? input : nullptr;
}

std::shared_ptr<core::ViewPaneOperations> RecordingPaneFactory::CreateViewPane(
    const core::PaneContext&) {
    if (makeView && view == nullptr) {
        view = std::make_shared<RecordingViewPane>(log);
    }
    // The flag is tested again here, so switching makeView off after a pane was made hides the
    // pane from the caller while view still holds it.
    return makeView ? view : nullptr;
}

}  // namespace vimo::fakes
