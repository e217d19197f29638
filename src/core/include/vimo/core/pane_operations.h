#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vimo/host/events.h"
#include "vimo/host/host_site.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/realtime_memory.h"

namespace vimo::config {
class ConfigFile;
}

namespace vimo::support {
class Clock;
class FileDialogService;
class HelpService;
class MessageService;
}  // namespace vimo::support

namespace vimo::core {

class RemoteLinkPort;

// Messages the plug-in object forwards to the panes.
constexpr std::uint32_t kPaneMessageResize = 0x34FB;
constexpr std::uint32_t kPaneMessageAfterFileDialog = 0x34FC;  // also: drop cached event data
constexpr std::uint32_t kPaneMessageLoaded = 0x34FD;           // host event 6
constexpr std::uint32_t kPaneMessageDebugToolChanged = 0x34FE;
constexpr std::uint32_t kPaneMessageReset = 0x34FF;  // host event 4

// Which controls, inputs or graphs a reset command resets.
enum class ResetScope { kAll, kEnabledOnly, kDisabledOnly };

// Where the view pane takes the data of a graph refresh from.
enum class GraphSource { kHostMemory, kRealtimeSnapshot, kRemoteMonitor };

// Chart identifier meaning every graph.
constexpr int kAllGraphs = -1;

// What the plug-in object needs of every pane: forwarded messages, the reset commands, the
// modification check and the pane's part of a panel file. Thread affinity: the user-interface
// thread, except where a member says otherwise. Nothing throws.
class PaneOperations {
  public:
    virtual ~PaneOperations() = default;

    virtual void OnPaneMessage(std::uint32_t message) = 0;
    virtual void Reset(ResetScope scope) = 0;
    // Whether the settings changed since the last save or load.
    virtual bool IsModified() = 0;
    // The pane's sections of the panel file at path, through file. False when a section failed.
    virtual bool SavePane(config::ConfigFile& file, const std::string& path) = 0;
    // Loads the pane's sections and refreshes the pane. False when the file was refused.
    virtual bool LoadPane(config::ConfigFile& file, const std::string& path) = 0;
    // The memory the pane reads while the target runs, one block per entry; empty when it reads
    // nothing.
    virtual std::vector<host::MemoryItem> RealtimeReadList() = 0;
};

// The "Dynamic Data Control" pane as the cycle uses it.
class ControlPaneOperations : public PaneOperations {
  public:
    // All enabled, configured controls into target memory: the count written, negative on a
    // failure.
    virtual int WriteControlsHost() = 0;
    virtual int ReadControlsHost() = 0;
    // Over the remote monitor; negative on a failure.
    virtual int WriteControlsRemote() = 0;
    virtual int ReadControlsRemote() = 0;
    // Whether some slider has "Apply Run-Time Changes" on; ClearRunTimeChanges turns it off for
    // all sliders.
    virtual bool AnyRunTimeChanges() = 0;
    virtual void ClearRunTimeChanges() = 0;
    virtual void NotifyRunState(bool running, bool realtimeAvailable) = 0;
    // Called on the real-time worker thread, while the user-interface thread may use the pane.
    virtual void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) = 0;
};

// The "Dynamic Data Input" pane as the cycle uses it.
class InputPaneOperations : public PaneOperations {
  public:
    // All enabled, configured inputs: the count written, negative on a failure.
    virtual int WriteInputsHost() = 0;
    virtual int ReadInputsHost() = 0;
    virtual int WriteInputsRemote() = 0;
    virtual int ReadInputsRemote() = 0;
    // The keyboard message hook of the entry fields, off while the target runs.
    virtual void RemoveKeyboardHook() = 0;
    virtual void InstallKeyboardHook() = 0;
    // Called on the real-time worker thread.
    virtual void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) = 0;
};

// The "Dynamic Data View" pane as the cycle uses it.
class ViewPaneOperations : public PaneOperations {
  public:
    virtual void ResetGraphData() = 0;
    virtual void StartCapture() = 0;
    // Stops streaming capture, with its rate warnings.
    virtual void StopCapture() = 0;
    virtual void PrepareWatchGraphs() = 0;
    virtual void ReleaseWatchGraphs() = 0;
    virtual int ConfiguredGraphCount() = 0;
    // Looks up the debug tool's component with real-time memory access; whether it was found.
    virtual bool FindRealtimeComponent() = 0;
    // RefreshAllGraphs and RefreshGraph with kRealtimeSnapshot run on the real-time worker.
    virtual void RefreshAllGraphs(GraphSource source, int chartId) = 0;
    virtual void RefreshGraph(GraphSource source, int chartId) = 0;
    // The blocks of the graphs a real-time read of chartId (kAllGraphs: every graph) fetches;
    // RealtimeReadList() is that of every graph.
    virtual std::vector<host::MemoryItem> RealtimeReadList(int chartId) = 0;
    std::vector<host::MemoryItem> RealtimeReadList() override {
        return RealtimeReadList(kAllGraphs);
    }
    // Called on the real-time worker thread with the blocks of a read of chartId.
    virtual void FillSnapshots(int chartId, std::span<const host::RealtimeBlock> blocks) = 0;
    // Memory-change events of the runtime-watch debugger and of the simulator; may come on the
    // host's event thread.
    virtual void OnWatchUpdate(std::shared_ptr<host::IMemoryItems> items) = 0;
    virtual void OnSimulatorUpdate(std::shared_ptr<host::IMemoryItems> items) = 0;
    // "Scale Graphs (Tiled View)": scale the graphs to the tile, or lay them out as designed.
    virtual void ApplyScaleGraphs(bool scale) = 0;
};

// What a pane receives when the plug-in object creates it.
struct PaneContext {
    std::shared_ptr<host::IHostSite> site;
    support::MessageService* messages = nullptr;
    // Opens the help topics of the pane's sheets; null: no help.
    support::HelpService* help = nullptr;
    // The open and save dialogs of the tool window (the view pane's plot files and images);
    // null: those commands do nothing.
    support::FileDialogService* fileDialogs = nullptr;
    // The remote link of the plug-in object; null when the program has none.
    std::shared_ptr<RemoteLinkPort> remoteLink;
    // Sets the process-wide "configuration modified" flag.
    std::function<void()> setConfigModified;
    // The run-time change callback (254, 255, 1); see CQUORIXUI::RuntimeChangeStep.
    std::function<bool(int)> runtimeChangeStep;
    // The plug-in object as a sink: the memory-change events of the view pane's watch items
    // reach it through this (CQUORIXUI::OnMemoryChangeEvent).
    std::weak_ptr<host::IEventSink> toolSink;
    // Paces the panes' worker threads; null: the steady clock.
    std::shared_ptr<support::Clock> clock;
    // Runs a task on the user-interface thread later (what a worker may not show itself);
    // callable from any thread, never blocks. Null: such tasks are dropped.
    std::function<void(std::function<void()>)> post;
};

// Makes the three panes; a pane that cannot be made is null, and every step skips it.
class PaneFactory {
  public:
    virtual ~PaneFactory() = default;

    virtual std::shared_ptr<ControlPaneOperations> CreateControlPane(
        const PaneContext& context) = 0;
    virtual std::shared_ptr<InputPaneOperations> CreateInputPane(const PaneContext& context) = 0;
    virtual std::shared_ptr<ViewPaneOperations> CreateViewPane(const PaneContext& context) = 0;
};

}  // namespace vimo::core
