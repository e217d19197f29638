#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vimo/config/record_access.h"
#include "vimo/core/pane_operations.h"

namespace vimo::fakes {

// The calls the panes received, in order, as lines such as "control.WriteControlsHost" or
// "view.RefreshAllGraphs(host,-1)"; a call that receives real-time blocks is followed by a line
// with their bytes in hexadecimal, "control.Bytes(0x200=0102,0x204=03040506)". Shared by the three
// panes; thread-safe, because the real-time worker calls panes too.
class PaneCallLog {
  public:
    void Add(std::string line);
    std::vector<std::string> Lines() const;
    // Lines that start with prefix.
    std::vector<std::string> Matching(const std::string& prefix) const;
    bool Contains(const std::string& line) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// What every recording pane can be told to answer. Set before the cycle runs.
struct PaneScript {
    bool modified = false;
    bool saveResult = true;
    bool loadResult = true;
    std::vector<host::MemoryItem> realtimeReads;
    // The view pane's blocks of one graph, by chart identifier; a graph not named reads
    // realtimeReads.
    std::map<int, std::vector<host::MemoryItem>> graphReads;
};

// A pane of the plug-in object for tests: records every operation; its save and load go
// through the container with sections of no records, so files are laid out and refused as
// for a real pane.
template <class Operations>
class RecordingPane : public Operations, public config::SectionRecords {
  public:
    RecordingPane(std::string name, std::shared_ptr<PaneCallLog> log, int sectionCode)
        : name_(std::move(name)), log_(std::move(log)), sectionCode_(sectionCode) {}

    PaneScript script;

    void OnPaneMessage(std::uint32_t message) override;
    void Reset(core::ResetScope scope) override;
    bool IsModified() override { return script.modified; }
    bool SavePane(config::ConfigFile& file, const std::string& path) override;
    bool LoadPane(config::ConfigFile& file, const std::string& path) override;
    std::vector<host::MemoryItem> RealtimeReadList() override;

    int SaveSectionRecords(int, config::RecordAccess&) override { return 1; }
    int LoadSectionRecords(int, config::RecordAccess&) override { return 1; }

  protected:
    void Record(const std::string& operation) { log_->Add(name_ + "." + operation); }

  private:
    std::string name_;
    std::shared_ptr<PaneCallLog> log_;
    int sectionCode_;
};

class RecordingControlPane : public RecordingPane<core::ControlPaneOperations> {
  public:
    explicit RecordingControlPane(std::shared_ptr<PaneCallLog> log);

    int writeResult = 0;
    bool runTimeChanges = false;

    int WriteControlsHost() override;
    int ReadControlsHost() override;
    int WriteControlsRemote() override;
    int ReadControlsRemote() override;
    bool AnyRunTimeChanges() override;
    void ClearRunTimeChanges() override;
    void NotifyRunState(bool running, bool realtimeAvailable) override;
    void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) override;
};

class RecordingInputPane : public RecordingPane<core::InputPaneOperations> {
  public:
    explicit RecordingInputPane(std::shared_ptr<PaneCallLog> log);

    int writeResult = 0;

    int WriteInputsHost() override;
    int ReadInputsHost() override;
    int WriteInputsRemote() override;
    int ReadInputsRemote() override;
    void RemoveKeyboardHook() override;
    void InstallKeyboardHook() override;
    void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) override;
};

class RecordingViewPane : public RecordingPane<core::ViewPaneOperations> {
  public:
    explicit RecordingViewPane(std::shared_ptr<PaneCallLog> log);

    int graphCount = 0;
    bool realtimeComponent = false;

    void ResetGraphData() override;
    void StartCapture() override;
    void StopCapture() override;
    void PrepareWatchGraphs() override;
    void ReleaseWatchGraphs() override;
    int ConfiguredGraphCount() override;
    bool FindRealtimeComponent() override;
    void RefreshAllGraphs(core::GraphSource source, int chartId) override;
    void RefreshGraph(core::GraphSource source, int chartId) override;
    using RecordingPane::RealtimeReadList;
    // Recorded as "RealtimeReadList" for every graph, "RealtimeReadList(ID)" for one.
    std::vector<host::MemoryItem> RealtimeReadList(int chartId) override;
    // Recorded as "FillSnapshots(blocks)" for every graph, "FillSnapshots@ID(blocks)" for one.
    void FillSnapshots(int chartId, std::span<const host::RealtimeBlock> blocks) override;
    void OnWatchUpdate(std::shared_ptr<host::IMemoryItems> items) override;
    void OnSimulatorUpdate(std::shared_ptr<host::IMemoryItems> items) override;
    void ApplyScaleGraphs(bool scale) override;
};

// Makes recording panes; a pane switched off is not made.
class RecordingPaneFactory : public core::PaneFactory {
  public:
    std::shared_ptr<PaneCallLog> log = std::make_shared<PaneCallLog>();
    bool makeControl = true;
    bool makeInput = true;
    bool makeView = true;
    std::shared_ptr<RecordingControlPane> control;
    std::shared_ptr<RecordingInputPane> input;
    std::shared_ptr<RecordingViewPane> view;
    core::PaneContext context;

    std::shared_ptr<core::ControlPaneOperations> CreateControlPane(
        const core::PaneContext& paneContext) override;
    std::shared_ptr<core::InputPaneOperations> CreateInputPane(
        const core::PaneContext& paneContext) override;
    std::shared_ptr<core::ViewPaneOperations> CreateViewPane(
        const core::PaneContext& paneContext) override;
};

}  // namespace vimo::fakes
