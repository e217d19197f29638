#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "vimo/config/config_file.h"
#include "vimo/graphs/capture_queue.h"
#include "vimo/graphs/chart_commands.h"
#include "vimo/graphs/chart_look.h"
#include "vimo/graphs/chart_port.h"
#include "vimo/graphs/graph_acquisition.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_control.h"
#include "vimo/graphs/plot_file.h"
#include "vimo/host/events.h"
#include "vimo/host/host_site.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/remote/pane_remote_link.h"
#include "vimo/support/clock.h"
#include "vimo/support/message_service.h"
#include "vimo/support/observer_link.h"
#include "vimo/target/memory_watch.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::graphs {

// Messages the pane answers.
constexpr std::uint32_t kPaneRepaint = 0x34FC;  // also: drop cached host event data
constexpr std::uint32_t kPaneSymbolsLoaded = 0x34FD;
constexpr std::uint32_t kPaneDebugToolChanged = 0x34FE;
constexpr std::uint32_t kPaneTargetReset = 0x34FF;

// Commands of the reset menu (ResetCommand).
constexpr int kCommandResetAllGraphs = 16388;
constexpr int kCommandResetEnabledGraphs = 16389;
constexpr int kCommandResetDisabledGraphs = 16390;

// The size the pane's layout was designed for (dialog units), the base of the tile scaling.
constexpr double kDesignedWidth = 630.0;
constexpr double kDesignedHeight = 314.0;
// The smallest tile scaling factors.
constexpr double kSmallestWidthFactor = 0.12;
constexpr double kSmallestHeightFactor = 0.3;

// The displayed parts of a graph, as bits of GraphChange::fields.
namespace shown {
constexpr std::uint32_t kEnabled = 1u << 0;  // the check box and the enable state of frame/chart
constexpr std::uint32_t kView = 1u << 1;     // the view mode: where the graph is, or hidden
constexpr std::uint32_t kSource = 1u << 2;   // configured or not (the hint tool tip), titles
constexpr std::uint32_t kScale = 1u << 3;    // the tile scaling factors of the pane
}  // namespace shown

struct GraphChange {
    std::uint32_t number = 0;  // 1..4
    std::uint32_t fields = 0;  // bits of shown::

    friend bool operator==(const GraphChange&, const GraphChange&) = default;
};

// Told what the pane wants shown. GraphChanged comes on the thread of the operation that made
// the change (the user-interface thread or the real-time worker), never with the pane's lock
// held; it must not wait for another thread. The others come on the user-interface thread.
class DataViewPaneObserver {
  public:
    virtual ~DataViewPaneObserver() = default;
    virtual void GraphChanged(const GraphChange& change) = 0;
    // 0x34FC: repaint the pane and its charts.
    virtual void Repaint() = 0;
    // Open the graph property sheet on the page of the chart (copies from GraphSheetCopies).
    virtual void OpenGraphSheet(std::int32_t chartId) = 0;
    // Open the merge sheet of the chart (its state from MergeSheetOf).
    virtual void OpenMergeSheet(std::int32_t chartId) = 0;
    // Pass a host message on to the open graph property pages.
    virtual void ForwardToPages(std::uint32_t message) = 0;
    // Show the reset menu ("Reset All Graphs", ...).
    virtual void ShowResetMenu() = 0;
};

// The pane's hold on its observer (DataViewPane::ObserverLink): GraphChanged goes through Notify
// from any thread, the other notices through OnUiThread.
using DataViewPaneObserverLink = support::ObserverLink<DataViewPaneObserver>;

// What the pane receives at creation. The site and the objects behind the pointers must outlive
// the pane, except the observer, which may instead cut ObserverLink() before it dies; catalogue,
// remote, observer, charts and the callback may be absent.
struct DataViewPaneContext {
    std::shared_ptr<host::IHostSite> site;
    support::MessageService* messages = nullptr;
    // Without it no stored symbol resolves (symbol-bound graphs count as vanished).
    target::SymbolCatalogue* catalogue = nullptr;
    // The serial link; null when the program has none.
    remote::PaneRemoteLink* remote = nullptr;
    // The sink of the watch items the host reads register.
    std::shared_ptr<host::IEventSink> sink;
    DataViewPaneObserver* observer = nullptr;
    // The charts; null: nothing is drawn.
    ChartPort* charts = nullptr;
    // Sets the process-wide "configuration modified" flag.
    std::function<void()> setConfigModified;
    // Paces the capture consumer; null: the steady clock.
    std::shared_ptr<support::Clock> clock;
};

// A configured graph as the automated event list offers it.
struct ConfiguredGraph {
    std::string symbolName;  // at most 31 bytes
    std::string caption;     // "Graph 2"
    int captionTextId = 0;
    std::uint32_t type = 4;  // graph
    std::uint32_t chartId = 0;
    std::uint32_t number = 0;
};

enum class ResetWhich { All, EnabledOnly, DisabledOnly };

// The merge sheet's page of one graph: its three siblings in ascending order.
struct MergePage {
    std::array<std::uint32_t, 3> siblings{};  // graph numbers
    std::array<bool, 3> valid{};       // enabled, configured and not streaming: the box is enabled
    std::array<bool, 3> checked{};     // from the merge mask
    bool separateAxesEnabled = false;  // at least one sibling is checked
    bool separateAxesChecked = false;
};

// The tile scaling factors (1.0 each while scaling is off).
struct ScaleFactors {
    double width = 1.0;
    double height = 1.0;

    friend bool operator==(const ScaleFactors&, const ScaleFactors&) = default;
};

// The "Dynamic Data View" pane without widgets: the four graphs, their acquisition over the host
// debugger, the remote monitor or a real-time snapshot, their drawing through the ChartPort, the
// symbol checks, resets, view modes, tile scaling, the panel-file section and the property
// sheets' copies. It owns every state its widgets show and tells the observer what changed.
//
// Thread affinity: every operation runs on the user-interface thread, except FillSnapshots,
// ClearSnapshots and RefreshAllGraphs/RefreshGraph/AcquireAllGraphs/AcquireGraph with
// AcquisitionPath::RealtimeSnapshot, which the real-time worker calls while the user-interface
// thread uses the pane; on that path the pane calls no host service and shows no message (a
// notice goes to the log). OnWatchUpdate and OnSimulatorUpdate come on the host's event thread,
// captured batches are delivered on the capture consumer's thread. One lock (mutex_) guards all
// graph state; it is held for the whole of an operation (host transfers included) but never
// while a message is shown, the observer, the ChartPort or a callback is called, or the panel
// file is read or written. The capture queue has a lock of its own, never taken under mutex_
// (and mutex_ never under it). Nothing throws.
class DataViewPane {
  public:
    // Registers the pane's trigger receiver with the debug tool's components (disabled).
    explicit DataViewPane(DataViewPaneContext context);
    // Ends the consumer thread and unregisters the receiver.
    ~DataViewPane();
    DataViewPane(const DataViewPane&) = delete;
    DataViewPane& operator=(const DataViewPane&) = delete;

    // ---- Acquisition and drawing ----
    // Acquires all graphs, then draws every enabled, configured, non-streaming graph whose chart
    // identifier matches chartFilter (kEveryChart: all). The number drawn.
    int RefreshAllGraphs(AcquisitionPath path, std::int32_t chartFilter);
    // The graph of chartId, when enabled, configured and not streaming: a merged graph acquires
    // all graphs, another itself alone; then it is drawn. 1 when drawn, else 0.
    int RefreshGraph(AcquisitionPath path, std::int32_t chartId);
    // One pass over all graphs (symbol checks with messages first, except on the snapshot
    // path): the number read. RemoteMonitor without a link, or with one that does not answer: 0.
    int AcquireAllGraphs(AcquisitionPath path);
    // The same for graph number when its chart identifier is chartId, without symbol checks.
    int AcquireGraph(AcquisitionPath path, std::uint32_t number, std::int32_t chartId);

    // ---- Real time ----
    // One block per enabled, configured, non-streaming graph matching chartFilter: a standard
    // graph its array (translated start, buffer size in bytes), a circular graph its array and
    // its tail pointer (translated start, element size). Translates on the data memory of the
    // host (user-interface thread) and notes the addresses for FillSnapshots.
    std::vector<host::MemoryItem> RealtimeReadList(std::int32_t chartFilter);
    // Any thread: the blocks of one real-time read into the snapshot buffers of the matching
    // graphs, by the addresses the last RealtimeReadList noted. The number of graphs filled.
    int FillSnapshots(std::int32_t chartFilter, std::span<const host::RealtimeBlock> blocks);
    void ClearSnapshots();
    // Looks up the debug tool's component with real-time memory access; whether it was found.
    bool FindRealtimeComponent();

    // ---- Streaming (user-interface thread unless said) ----
    // At Run: every Data Capture graph gets the channel of the capture entry at its address
    // (0xFF: none), enabled ones a fresh streaming chart; the queue starts on those channels,
    // the receiver is enabled when there is one, the consumer runs.
    void StartCapture();
    // At Halt: the receiver is disabled, the consumer stopped, every batch still queued or open
    // delivered; unless quiet the capture's warnings are shown. Nothing when no capture ran.
    void StopCapture(bool quiet);
    // At Run: each enabled, configured Runtime Watch and Simulator Realtime Update graph is
    // resolved again, its chart set up for streaming and its variable registered as a watch item.
    void PrepareWatchGraphs();
    // At Halt: those graphs' watch items are unregistered.
    void ReleaseWatchGraphs();
    // Host event thread: the changed memory items of a runtime-watch (Runtime Watch graphs) or
    // simulator (Simulator Realtime Update graphs) event; each graph whose variable lies inside
    // one of them appends its value as read now.
    void OnWatchUpdate(const std::shared_ptr<host::IMemoryItems>& items);
    void OnSimulatorUpdate(const std::shared_ptr<host::IMemoryItems>& items);
    // Any thread: a batch of captured values for the first enabled Data Capture graph on its
    // channel (the consumer's delivery).
    void DeliverBatch(const CaptureBatch& batch);
    // The capture queue (for the views and tests).
    const CaptureQueue& Capture() const { return *capture_; }

    // ---- Run cycle ----
    // Before a run and at a host reset: every enabled graph's chart is reset without data and
    // its sample buffer cleared, except an array graph with "Persist Previous Run Session Data",
    // which keeps its plot; a streaming graph is set up for streaming.
    void ResetGraphData();
    // Enabled and configured graphs.
    int CountConfiguredGraphs() const;
    // Runs the symbol checks of every graph (with messages: each of the three warnings at most
    // once, changed and vanished graphs disabled). The number of graphs checked and usable.
    int CheckSymbols(bool withMessages);

    // ---- Panel files ----
    // Loads the graph section (0xEE): tiled view, every graph reset, the records read, bindings
    // rebuilt, symbols checked with messages, buffers sized and charts set up, view modes
    // restored. False when the file was refused. Clears the modified marks first.
    bool LoadGraphs(config::ConfigFile& file, const std::string& path);
    // Saves the graph section; false when it failed. Clears the modified marks on success.
    bool SaveGraphs(config::ConfigFile& file, const std::string& path);
    bool IsModified() const;
    // Appends the enabled, configured graphs while list has fewer than 32.
    void ListConfiguredGraphs(std::vector<ConfiguredGraph>& list) const;

    // ---- Messages and user actions (user-interface thread) ----
    // 0x34FC..0x34FF; others are ignored. Each is forwarded to the open pages afterwards.
    void OnPaneMessage(std::uint32_t message);
    void ResetGraphs(ResetWhich which);
    // A command of the reset menu; false for another command.
    bool ResetCommand(int command);
    // A right click on the pane outside the charts: the reset menu.
    void PaneRightClick();
    void EnableBoxClicked(std::uint32_t number, bool checked);
    // "Configure Data Source" and "Merge Plot Data" of a chart's menu.
    void ConfigureDataSource(std::int32_t chartId);
    void MergePlotData(std::int32_t chartId);
    // A command of a chart's menu or keys that the pane runs (IsPaneCommand): the two sheets
    // and the views; false for another command or chart.
    bool RunChartCommand(std::int32_t chartId, ChartCommand command);

    // ---- Plot data files ----
    // An imported file (read whole before): the chart shows its subsets, the subtitle "Source
    // File: " and the path; the graph remembers the path and, when the file's range is usable
    // (maximum not below minimum, mode 0..3), its Y range and mode, which the chart is shown
    // with. The graph is marked modified. False for an unknown chart.
    bool ImportPlotData(std::int32_t chartId, const PlotFile& file, const std::string& path);

    // ---- Customisation ----
    // What the chart's customisation dialog opens with: the graph's look, its remembered Y
    // range and mode (the default range when none is remembered) and its colour.
    ChartCustomisation CustomisationOf(std::int32_t chartId) const;
    // The dialog's OK: stored in the graph's plot data (marked modified), the chart shown with
    // it. False, changing nothing, for an unknown chart or a customisation that is not valid.
    bool ApplyCustomisation(std::int32_t chartId, const ChartCustomisation& customisation);

    // ---- View modes ----
    void FullPageView(std::uint32_t number);
    void HalfPageView(std::uint32_t number);
    void TiledView();
    // kViewTiled, kViewFullPage or kViewHalfPage for graph number; others are ignored.
    void SetViewMode(std::uint32_t number, std::uint8_t mode);

    // ---- Scaling ----
    // "Scale Graphs (Tiled View)": while on, Resize scales the tiles; off restores 1.0.
    void ApplyScaleGraphs(bool scale);
    // The pane's new size (dialog units): width / designed (at least kSmallestWidthFactor) and
    // height / designed (at least kSmallestHeightFactor), the height factor raised by 0.03
    // above 1.0 and lowered by 0.03 from 0.75 up to 1.0.
    void Resize(double width, double height);
    ScaleFactors Scale() const;

    // ---- Property sheets ----
    // The scratch copies of the four graphs' settings, refreshed from the graphs.
    std::vector<GraphSettings> GraphSheetCopies();
    // After OK: each copy (matched by chart identifier) becomes its graph's settings; configured
    // graphs get their buffers sized and charts set up.
    void ApplyGraphSheet(const std::vector<GraphSettings>& copies);
    MergePage MergeSheetOf(std::uint32_t number) const;
    // After OK: mergeMask (bit 0 graph 1 ..) keeps the bits of valid siblings only; separate
    // axes only with at least one of them. The merged chart is set up and drawn again.
    void ApplyMergeSheet(std::uint32_t number, std::uint8_t mergeMask, bool separateAxes);

    // ---- What the widgets and the CLI show (copies, taken under the lock) ----
    // Graph number 1..4 (clamped).
    GraphControl GraphView(std::uint32_t number) const;

    // The link through which the observer of the context is told; never null.
    std::shared_ptr<DataViewPaneObserverLink> ObserverLink() const { return observer_; }

  private:
    struct Pending;
    struct Snapshot;
    struct HostPass;

    Snapshot Take() const;
    void Flush(std::unique_lock<std::mutex>& lock, Pending& pending, const Snapshot& before);
    template <typename Operation>
    auto Operate(Operation operation);

    GraphControl* FindByChart(std::int32_t chartId);
    GraphControl* FindByNumber(std::uint32_t number);
    bool Usable(const GraphControl& graph) const;
    int AcquireLocked(AcquisitionPath path, Pending& pending, const GraphControl* only,
                      bool checks);
    void NoteNotice(const AcquisitionResult& result, const GraphControl& graph,
                    AcquisitionPath path, Pending& pending);
    void Draw(GraphControl& graph, Pending& pending);
    void SetUpChart(GraphControl& graph, Pending& pending);
    void ResetGraph(GraphControl& graph, Pending& pending);
    void RefreshEnableState(GraphControl& graph, Pending& pending);
    int CheckSymbolsLocked(bool withMessages, Pending& pending);
    void EnterView(GraphControl& graph, std::uint8_t mode, Pending& pending);
    void LeaveViews(Pending& pending);
    void ShowMenu(const GraphControl& graph, Pending& pending);
    void Rescale();
    // The host services of the graphs' look-ups, from the site (user-interface thread).
    GraphHost Host() const;
    // Whether the runtime-watch debugger lists name with size bytes among its entries.
    bool RuntimeWatchLists(const std::string& name, std::uint32_t size);
    // Streaming.
    void RegisterReceiver();
    void StartStreamingChart(GraphControl& graph, Pending& pending);
    void AppendStreamed(GraphControl& graph, std::vector<double> values, Pending& pending);
    std::vector<host::DataCaptureEntry> CaptureEntries() const;
    void EnableReceiver(bool enable);
    void WatchUpdate(StreamingKind kind, const std::shared_ptr<host::IMemoryItems>& items);

    DataViewPaneContext context_;
    // The host interfaces, obtained at creation (null without a site).
    std::shared_ptr<host::IDebuggerServices> debugger_;
    std::shared_ptr<host::IProjectServices> project_;
    std::shared_ptr<DataViewPaneObserverLink> observer_;
    target::MemoryWatchItems watch_;

    // Guards everything below and the graphs' charts' state as the pane tells it.
    mutable std::mutex mutex_;
    std::array<GraphControl, kGraphCount> graphs_;
    std::array<GraphSettings, kGraphCount> scratch_;
    // The translated addresses the last RealtimeReadList named, per graph.
    std::array<RealtimeAddresses, kGraphCount> translated_{};
    // Property 2435 of each chart, saved while the chart is shown in a full or half page view.
    std::array<std::uint32_t, kGraphCount> saved2435_{};
    bool scaleGraphs_ = false;
    // The pane's last size (dialog units).
    struct PaneSize {
        double width = kDesignedWidth;
        double height = kDesignedHeight;
    } size_;
    ScaleFactors scale_;
    // The interface object of the real-time component FindRealtimeComponent found.
    std::shared_ptr<host::IHostObject> realtimeComponent_;

    // The debug tool's components (null without a site): the same object whichever tool is
    // selected, so it is asked once.
    std::shared_ptr<host::IToolComponents> components_;
    // Streaming capture: the consumer's clock, the queue (shared with the receiver the host
    // holds), the receiver's cookie (0: not registered), the consumer (made at the first
    // StartCapture). Used on the user-interface thread, the queue from any.
    std::shared_ptr<support::Clock> clock_;
    std::shared_ptr<CaptureQueue> capture_;
    std::uint32_t receiverCookie_ = 0;
    std::unique_ptr<CaptureConsumer> consumer_;
    bool captureStarted_ = false;
};

}  // namespace vimo::graphs
