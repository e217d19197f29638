/*
 * Keeps a fixed array of graphs behind one mutex, reads their data from the target and shows it on
 * charts. A changing operation runs its body through Operate: under the lock the body alters the
 * graphs and queues chart calls, messages and sheets in a Pending. Flush then compares snapshots
 * taken before and after, releases the lock and delivers the queue, so outside code runs without
 * the mutex. Real-time reading is split in steps: RealtimeReadList notes translated addresses,
 * FillSnapshots uses them with the blocks read, and an acquisition on the RealtimeSnapshot path
 * follows.
 */
#include "vimo/graphs/data_view_pane.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "data_view_pane_frame.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_plot.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/tool_components.h"
#include "vimo/support/log.h"
#include "vimo/support/strings.h"

namespace vimo::graphs {
namespace {

// ListConfiguredGraphs counts the entries already in the caller's list towards this limit, so a
// list that arrives with 30 entries gains at most two.
constexpr std::size_t kMaxListedGraphs = 32;
constexpr std::size_t kMaxListedNameBytes = 31;

// Gives null both without a debugger and after a failed call, so the constructor can pass on
// whatever the site supplied.
std::shared_ptr<host::IToolComponents> ComponentsOf(host::IDebuggerServices* debugger) {
    std::shared_ptr<host::IToolComponents> components;
    if (debugger == nullptr || support::Failed(debugger->GetToolComponents(components))) {
        return nullptr;
    }
    return components;
}

bool Matches(std::int32_t chartFilter, const GraphControl& graph) {
    return chartFilter == kEveryChart || chartFilter == graph.chartId;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// context_ has to be declared ahead of the members built from it, and debugger_ ahead of
// components_, which is made from debugger_.get().
DataViewPane::DataViewPane(DataViewPaneContext context)
    : context_(std::move(context)),
      debugger_(context_.site ? context_.site->GetDebuggerServices() : nullptr),
      project_(context_.site ? context_.site->GetProjectServices() : nullptr),
      observer_(std::make_shared<DataViewPaneObserverLink>(context_.observer)),
      watch_(context_.site ? context_.site->GetMemoryItemListFactory() : nullptr),
      components_(ComponentsOf(debugger_.get())) {
    for (std::uint32_t i = 0; i < kGraphCount; ++i) {
        // Chart identifiers are consecutive: index 0 gets kFirstChartId and index 2 gets
        // kFirstChartId + 2.
        graphs_[i] = GraphControl::Create(static_cast<std::int32_t>(kFirstChartId + i));
        scratch_[i] = graphs_[i].settings;
    }
    Operate([&](Pending& pending) {
        for (GraphControl& graph : graphs_) {
            SetUpChart(graph, pending);
        }
    });
    clock_ = context_.clock ? context_.clock : std::make_shared<support::SteadyClock>();
    // Appends are timed by the consumer's cycles: an event reads no clock.
    capture_ = std::make_shared<CaptureQueue>();
    // Registration comes last, so that whatever the receiver sets off finds clock_ and capture_
    // already in place.
    RegisterReceiver();
}

// ---- Plumbing -----------------------------------------------------------------------------

GraphControl* DataViewPane::FindByChart(std::int32_t chartId) {
    for (GraphControl& graph : graphs_) {
        if (graph.chartId == chartId) {
            return &graph;
        }
    }
    return nullptr;
}

// Graph numbers start at 1: number 1 is graphs_[0] and number kGraphCount is the last element.
// Zero and larger numbers give null, which callers have to test.
GraphControl* DataViewPane::FindByNumber(std::uint32_t number) {
    return number >= 1 && number <= kGraphCount ? &graphs_[number - 1] : nullptr;
}

// The gate for reading and drawing sampled arrays. Streaming graphs fail it even when enabled and
// configured, because they are fed through StartStreamingChart instead.
bool DataViewPane::Usable(const GraphControl& graph) const {
    return graph.settings.enabled != 0 && IsConfigured(graph.settings) &&
           !graph.settings.Streaming();
}

// Takes no lock itself, so the caller must hold mutex_. Graphs are stored in index order, which
// lets Flush pair the entries of two snapshots by position.
DataViewPane::Snapshot DataViewPane::Take() const {
    Snapshot s;
    for (const GraphControl& graph : graphs_) {
        s.graphs.push_back({graph.settings.enabled, graph.settings.viewMode,
                            IsConfigured(graph.settings), graph.settings.title,
                            graph.settings.subtitle});
    }
    s.scale = scale_;
    return s;
}

// Expects the lock held and leaves it released. After the unlock only the local changes, the
// pending record, context_ and observer_ are used, so a callee can call back into the pane without
// blocking on mutex_.
void DataViewPane::Flush(std::unique_lock<std::mutex>& lock, Pending& pending,
                         const Snapshot& before) {
    std::vector<GraphChange> changes;
    {
        // Compared in the same hold of the lock as the operation, so that a change another
        // thread makes in between is told by that thread alone.
        const Snapshot after = Take();
        // The scale belongs to the whole pane, so a change of it marks each graph as changed, even
        // one whose own fields are equal.
        const std::uint32_t scaled = before.scale == after.scale ? 0 : shown::kScale;
        // If only the third graph was switched off, i = 2 yields kEnabled and a single change for
        // number 3; the equal graphs add no entry.
        for (std::size_t i = 0; i < after.graphs.size(); ++i) {
            const auto& a = before.graphs[i];
            const auto& b = after.graphs[i];
            std::uint32_t fields = scaled;
            fields |= a.enabled != b.enabled ? shown::kEnabled : 0;
            fields |= a.viewMode != b.viewMode ? shown::kView : 0;
            fields |= a.configured != b.configured || a.title != b.title || a.subtitle != b.subtitle
                          ? shown::kSource
                          : 0;
            if (fields != 0) {
                changes.push_back({static_cast<std::uint32_t>(i + 1), fields});
            }
        }
    }
    lock.unlock();
    if (context_.charts != nullptr) {
        for (const auto& call : pending.charts) {
            call(*context_.charts);
        }
    }
    for (const GraphChange& change : changes) {
        observer_->Notify([&change](DataViewPaneObserver& o) { o.GraphChanged(change); });
    }
    // Where OnUiThread yields null, the repaint and the forwarded messages are skipped in this
    // flush, while the Notify calls above are made on either kind of thread.
    if (DataViewPaneObserver* observer = observer_->OnUiThread()) {
        if (pending.repaint) {
            observer->Repaint();
        }
        for (const std::uint32_t message : pending.forwards) {
            observer->ForwardToPages(message);
        }
    }
    if (context_.messages != nullptr) {
        // The text is already loaded, whereas the caption is still a text identifier. A box that
        // waits for the user does so without holding up threads that need the mutex.
        for (const auto& [text, caption] : pending.messages) {
            context_.messages->Show(text, support::LoadText(caption), support::MB_OK);
        }
    }
    if (pending.configModified && context_.setConfigModified) {
        context_.setConfigModified();
    }
    // The observer is asked for afresh because message boxes and setConfigModified have run since
    // the first look, and the earlier pointer may no longer be current.
    if (DataViewPaneObserver* observer = observer_->OnUiThread()) {
        // The request is a chart identifier and zero stands for no request, so a chart with
        // identifier 0 could not open its sheet.
        if (pending.graphSheet != 0) {
            observer->OpenGraphSheet(pending.graphSheet);
        }
        if (pending.mergeSheet != 0) {
            observer->OpenMergeSheet(pending.mergeSheet);
        }
        if (pending.resetMenu) {
            observer->ShowResetMenu();
        }
    }
}

// Menu state and look are worked out now, under the lock, and captured by value. The queued call
// runs after the unlock, when another thread may already have changed the graph.
void DataViewPane::ShowMenu(const GraphControl& graph, Pending& pending) {
    // The look goes with it: entering and leaving a view changes both.
    pending.charts.push_back([id = graph.chartId, menu = MenuOf(graph.settings),
                              look = LookOf(graph.plot.header)](ChartPort& c) {
        c.ShowMenuState(id, menu);
        c.ShowLook(id, look);
    });
}

void DataViewPane::SetUpChart(GraphControl& graph, Pending& pending) {
    ShowMenu(graph, pending);
    const std::int32_t id = graph.chartId;
    pending.charts.push_back([id, titles = TitlesOf(graph.settings),
                              axis = YAxisFor(graph.settings, graph.plot.header)](ChartPort& c) {
        c.ShowTitles(id, titles);
        c.ShowYAxis(id, axis);
    });
    // A streaming chart has to be started here, since the array reads and draws pass such graphs
    // over.
    if (graph.settings.Streaming() && IsConfigured(graph.settings)) {
        StartStreamingChart(graph, pending);
    }
}

// Queues what the sample buffers hold at this moment and reads nothing from the target, so
// acquisition has to come first. The whole graph array goes into ArraySeries because a merged
// graph also shows its siblings' data.
void DataViewPane::Draw(GraphControl& graph, Pending& pending) {
    pending.charts.push_back([id = graph.chartId, titles = TitlesOf(graph.settings),
                              axis = YAxisFor(graph.settings, graph.plot.header),
                              series = ArraySeries(graph, graphs_)](ChartPort& c) {
        c.ShowTitles(id, titles);
        c.ShowYAxis(id, axis);
        c.ShowSeries(id, series);
    });
}

// A disabled graph may not keep an enlarged view. LeaveViews goes first so that scratch_ receives
// the settings as they stand after it.
void DataViewPane::RefreshEnableState(GraphControl& graph, Pending& pending) {
    if (graph.settings.enabled == 0 && graph.settings.viewMode != kViewTiled) {
        LeaveViews(pending);
    }
    scratch_[graph.index] = graph.settings;
}

// ---- Acquisition and drawing --------------------------------------------------------------

void DataViewPane::NoteNotice(const AcquisitionResult& result, const GraphControl& graph,
                              AcquisitionPath path, Pending& pending) {
    if (result.notice == AcquisitionNotice::None) {
        return;
    }
    // A notice other than TailReadFailed gets the out-of-range text, so a further kind of notice
    // would need its own case here.
    const int textId = result.notice == AcquisitionNotice::TailReadFailed ? kTextTailReadFailed
                                                                          : kTextTailOutOfRange;
    std::string text = support::LoadText(textId) + " " + graph.settings.title;
    if (path == AcquisitionPath::RealtimeSnapshot) {
        // The worker never waits for the user-interface thread: its notice goes to the log.
        support::WriteMessageLog(support::LoadText(kTextDynamicDataView), text);
    } else {
        pending.messages.emplace_back(std::move(text), kTextDynamicDataView);
    }
}

// The caller holds mutex_. A null `only` means all graphs, and `checks` has no effect on the
// snapshot path. The result counts the reads attempted, not those that succeeded: three usable
// graphs give 3 even if one read returns a notice.
int DataViewPane::AcquireLocked(AcquisitionPath path, Pending& pending, const GraphControl* only,
                                bool checks) {
    const bool snapshot = path == AcquisitionPath::RealtimeSnapshot;
    // One memory description for the whole pass; the worker's snapshot pass needs none.
    std::optional<HostPass> host;
    if (!snapshot) {
        host.emplace(context_.site);
        // Symbols are checked before the loop because the check can disable a graph, which Usable
        // then leaves out of the pass.
        if (checks) {
            CheckSymbolsLocked(true, pending);
        }
    }
    AcquisitionPass pass;
    pass.path = path;
    pass.memory = host ? &host->data : nullptr;
    if (path == AcquisitionPath::RemoteMonitor) {
        // A monitor that does not answer ends the pass before a sample is touched, so the graphs
        // keep their former data; the symbol check has already taken place by then.
        if (context_.remote == nullptr || !context_.remote->EnsureAnswering()) {
            return 0;
        }
        pass.monitor = &context_.remote->Monitor();
    }
    pass.openWatchItems = path == AcquisitionPath::HostMemory;
    pass.watch = &watch_;
    pass.sink = context_.sink;
    int read = 0;
    for (GraphControl& graph : graphs_) {
        if ((only != nullptr && &graph != only) || !Usable(graph)) {
            continue;
        }
        const AcquisitionResult result = graph.settings.Circular() ? ReadCircularArray(graph, pass)
                                                                   : ReadStandardArray(graph, pass);
        NoteNotice(result, graph, path, pending);
        ++read;
    }
    return read;
}

int DataViewPane::AcquireAllGraphs(AcquisitionPath path) {
    return Operate([&](Pending& pending) { return AcquireLocked(path, pending, nullptr, true); });
}

// Number and chart identifier must name the same graph, otherwise nothing is read and the result
// is 0. Unlike AcquireAllGraphs, this runs no symbol check.
int DataViewPane::AcquireGraph(AcquisitionPath path, std::uint32_t number, std::int32_t chartId) {
    return Operate([&](Pending& pending) {
        GraphControl* graph = FindByNumber(number);
        if (graph == nullptr || graph->chartId != chartId) {
            return 0;
        }
        return AcquireLocked(path, pending, graph, false);
    });
}

// The filter limits the drawing only: all usable graphs are read, so a drawn graph that merges
// others finds their data up to date. The result is the number of graphs drawn.
int DataViewPane::RefreshAllGraphs(AcquisitionPath path, std::int32_t chartFilter) {
    return Operate([&](Pending& pending) {
        AcquireLocked(path, pending, nullptr, true);
        int drawn = 0;
        for (GraphControl& graph : graphs_) {
            // Usable is asked after the read, because the symbol check inside it may have disabled
            // a graph.
            if (Usable(graph) && Matches(chartFilter, graph)) {
                Draw(graph, pending);
                ++drawn;
            }
        }
        return drawn;
    });
}

// The count from AcquireLocked is not looked at: 1 means that the chart was queued for drawing,
// not that fresh data arrived.
int DataViewPane::RefreshGraph(AcquisitionPath path, std::int32_t chartId) {
    return Operate([&](Pending& pending) {
        GraphControl* graph = FindByChart(chartId);
        if (graph == nullptr || !Usable(*graph)) {
            return 0;
        }
        // A merged graph shows its siblings' data too: they are read in the same pass.
        AcquireLocked(path, pending, graph->settings.mergeMask != 0 ? nullptr : graph,
                      graph->settings.mergeMask != 0);
        if (!Usable(*graph)) {
            return 0;  // its symbol check disabled it
        }
        Draw(*graph, pending);
        return 1;
    });
}

// ---- Real time ----------------------------------------------------------------------------

std::vector<host::MemoryItem> DataViewPane::RealtimeReadList(std::int32_t chartFilter) {
    const std::lock_guard lock(mutex_);
    HostPass host(context_.site);
    std::vector<host::MemoryItem> blocks;
    for (GraphControl& graph : graphs_) {
        RealtimeAddresses& noted = translated_[graph.index];
        // Cleared before the test, so that a graph skipped this time does not keep addresses from
        // an earlier list.
        noted = {};
        if (!Usable(graph) || !Matches(chartFilter, graph)) {
            continue;
        }
        // The length comes from the allocated sample buffer, not from the settings, so a block
        // matches the buffer it is meant for.
        const auto bytes = static_cast<std::uint32_t>(graph.plot.samples.size());
        const GraphSettings& s = graph.settings;
        if (s.Circular()) {
            noted.array =
                target::TranslateAddress(host.data, s.sources[kCircularSlot].binding.startAddress);
            noted.tail =
                target::TranslateAddress(host.data, s.sources[kTailSlot].binding.startAddress);
            blocks.push_back({noted.array, bytes});
            blocks.push_back({noted.tail, s.sources[kTailSlot].binding.elementSize});
        } else {
            noted.array =
                target::TranslateAddress(host.data, s.sources[kStandardSlot].binding.startAddress);
            blocks.push_back({noted.array, bytes});
        }
    }
    return blocks;
}

// Works with the addresses the last RealtimeReadList left in translated_, so that call has to come
// first and with the same filter.
int DataViewPane::FillSnapshots(std::int32_t chartFilter,
                                std::span<const host::RealtimeBlock> blocks) {
    const std::lock_guard lock(mutex_);
    // The namespace has to be spelled out: inside the class the unqualified name finds the member
    // function, which hides the free one.
    return graphs::FillSnapshots(graphs_, translated_, chartFilter, blocks);
}

void DataViewPane::ClearSnapshots() {
    const std::lock_guard lock(mutex_);
    graphs::ClearSnapshots(graphs_);
}

bool DataViewPane::FindRealtimeComponent() {
    // The host is searched before the lock is taken, so a slow answer does not hold up the graphs.
    // The first interface wins, and a search without result replaces an earlier component with
    // null.
    const auto interfaces =
        host::ComponentInterfaces(components_.get(), host::kComponentRealtimeMemory);
    const std::shared_ptr<host::IHostObject> found =
        interfaces.empty() ? nullptr : interfaces.front();
    const std::lock_guard lock(mutex_);
    realtimeComponent_ = found;
    return found != nullptr;
}

// ---- Run cycle ----------------------------------------------------------------------------

void DataViewPane::ResetGraphData() {
    Operate([&](Pending& pending) {
        for (GraphControl& graph : graphs_) {
            const GraphSettings& s = graph.settings;
            if (s.enabled == 0) {
                continue;
            }
            if (s.Streaming()) {
                if (IsConfigured(s)) {
                    StartStreamingChart(graph, pending);
                }
                continue;
            }
            if (s.persistPreviousRun != 0) {
                continue;  // the previous run's plot stays until new data arrive
            }
            // The plot is cleared before ArraySeries is asked, so that the series is built from
            // the emptied state.
            graph.plot.ClearForRead();
            ChartSeries zeros = ArraySeries(graph, graphs_);
            if (zeros.subsets.empty()) {
                zeros.subsets.emplace_back();
            }
            for (ChartSubset& subset : zeros.subsets) {
                // The number of points is kept between 1 and kStreamingPointLimit: an empty subset
                // becomes a single zero, and one above the limit is cut to it. Together with the
                // subset added above, the chart gets at least one point to show.
                subset.values.assign(
                    std::min<std::size_t>(std::max<std::size_t>(subset.values.size(), 1),
                                          kStreamingPointLimit),
                    0.0);
            }
            pending.charts.push_back([id = graph.chartId, zeros = std::move(zeros)](ChartPort& c) {
                c.ShowSeries(id, zeros);
            });
        }
    });
}

// Counts streaming graphs too, so the result can be larger than the number of graphs an
// acquisition reads.
int DataViewPane::CountConfiguredGraphs() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(graphs_.begin(), graphs_.end(), [](const auto& g) {
        return g.settings.enabled != 0 && IsConfigured(g.settings);
    }));
}

int DataViewPane::CheckSymbols(bool withMessages) {
    return Operate([&](Pending& pending) { return CheckSymbolsLocked(withMessages, pending); });
}

// The flags are set by user changes such as EnableBoxClicked and cleared once LoadGraphs has taken
// over a file's settings or SaveGraphs has succeeded.
bool DataViewPane::IsModified() const {
    const std::lock_guard lock(mutex_);
    return std::any_of(graphs_.begin(), graphs_.end(),
                       [](const GraphControl& g) { return g.settings.modified != 0; });
}

// Appends to the caller's list without clearing it. Streaming graphs are listed as well, since
// only the enabled and configured states are tested.
void DataViewPane::ListConfiguredGraphs(std::vector<ConfiguredGraph>& list) const {
    const std::lock_guard lock(mutex_);
    for (const GraphControl& graph : graphs_) {
        if (list.size() >= kMaxListedGraphs) {
            return;
        }
        const GraphSettings& s = graph.settings;
        if (s.enabled == 0 || !IsConfigured(s)) {
            continue;
        }
        // A circular graph keeps its symbol name in a field of its own; the common one serves the
        // other kinds.
        const std::string& name = s.Circular() ? s.circular.symbolName : s.symbolName;
        list.push_back({support::CutUtf8Bytes(name, kMaxListedNameBytes),
                        GraphCaption(static_cast<std::uint32_t>(graph.number)),
                        static_cast<int>(graph.captionTextId), 4,
                        static_cast<std::uint32_t>(graph.chartId),
                        static_cast<std::uint32_t>(graph.number)});
    }
}

// ---- Messages and user actions -------------------------------------------------------------

void DataViewPane::OnPaneMessage(std::uint32_t message) {
    // The test relies on kPaneRepaint being the lowest message and kPaneTargetReset the highest.
    // One numbered outside that range would be neither handled nor forwarded.
    if (message < kPaneRepaint || message > kPaneTargetReset) {
        return;
    }
    // The debug tool is asked before the lock is taken: its answer does not concern the graphs.
    bool streamingServed = true;
    if (message == kPaneDebugToolChanged) {
        const auto& debugger = debugger_;
        std::shared_ptr<host::IDebugTool> tool;
        const auto info = debugger != nullptr && support::Succeeded(debugger->GetDebugTool(tool)) &&
                                  tool != nullptr
                              ? tool->GetDebugToolInfo()
                              : nullptr;
        // Without an info object streamingServed stays true and no warning is given. With one, an
        // identity that stays null matches neither tool below and counts as not served.
        host::ToolId id = host::kNullToolId;
        if (info != nullptr) {
            (void)info->Refresh();  // a failed refresh leaves the null identity below
            (void)info->GetToolId(id);
            streamingServed =
                id == host::kSimulatorToolId || id == host::kRuntimeWatchDebuggerToolId;
        }
    }
    Operate([&](Pending& pending) {
        if (message == kPaneRepaint) {
            pending.repaint = true;
        } else if (message == kPaneSymbolsLoaded || message == kPaneTargetReset) {
            CheckSymbolsLocked(true, pending);
        } else if (message == kPaneDebugToolChanged && !streamingServed &&
                   std::any_of(graphs_.begin(), graphs_.end(), [](const GraphControl& g) {
                       return g.settings.enabled != 0 && IsConfigured(g.settings) &&
                              g.settings.Streaming();
                   })) {
            pending.messages.emplace_back(support::LoadText(kTextStreamingNotSupported),
                                          support::kCaptionToolName);
        }
        // An accepted message is forwarded whether or not the pane acted on it. As forwards are
        // delivered after the unlock, the pages see the graphs already updated.
        pending.forwards.push_back(message);
    });
}

// Returns one graph to its defaults. The caller holds the lock and, if the graph may be enlarged,
// has called LeaveViews first, because the reset also overwrites the view mode.
void DataViewPane::ResetGraph(GraphControl& graph, Pending& pending) {
    graph.settings.Reset(static_cast<std::uint32_t>(graph.chartId),
                         static_cast<std::uint32_t>(graph.number));
    graph.plot.Reset();
    // The colour follows from the graph's position and has to be set after Reset, ahead of
    // SetUpChart, which reads the header.
    graph.plot.header.colour = kGraphColours[graph.index];
    // A failed allocation leaves empty buffers, which every read and drawing passes over.
    (void)graph.plot.Allocate(kInitialElementCount, 2);
    // The noted addresses and the saved 2435 value belong to the former source and must not be
    // applied to the fresh one.
    translated_[graph.index] = {};
    saved2435_[graph.index] = 0;
    // Queued calls run in the order they were added, so the clearing has to precede SetUpChart,
    // whose titles and axis it might otherwise remove.
    pending.charts.push_back([id = graph.chartId](ChartPort& c) { c.Clear(id); });
    SetUpChart(graph, pending);
    RefreshEnableState(graph, pending);
}

void DataViewPane::ResetGraphs(ResetWhich which) {
    Operate([&](Pending& pending) {
        const auto chosen = [which](const GraphControl& g) {
            // Comparing two truth values covers both remaining choices: for DisabledOnly and a
            // disabled graph, false == false selects it; for EnabledOnly and the same graph, true
            // == false does not.
            return which == ResetWhich::All ||
                   (which == ResetWhich::EnabledOnly) == (g.settings.enabled != 0);
        };
        // A reset graph loses its view; the others go back to the tiles with it.
        if (std::any_of(graphs_.begin(), graphs_.end(), [&](const GraphControl& g) {
                return chosen(g) && g.settings.viewMode != kViewTiled;
            })) {
            LeaveViews(pending);
        }
        for (GraphControl& graph : graphs_) {
            if (chosen(graph)) {
                ResetGraph(graph, pending);
            }
        }
    });
}

// False means that the command is not one of the three resets and the caller may try it elsewhere.
bool DataViewPane::ResetCommand(int command) {
    switch (command) {
        case kCommandResetAllGraphs:
            ResetGraphs(ResetWhich::All);
            return true;
        case kCommandResetEnabledGraphs:
            ResetGraphs(ResetWhich::EnabledOnly);
            return true;
        case kCommandResetDisabledGraphs:
            ResetGraphs(ResetWhich::DisabledOnly);
            return true;
        default:
            return false;
    }
}

void DataViewPane::PaneRightClick() {
    // Only the wish is noted here. Flush opens the menu after the unlock, so a choice made in it
    // can go straight to ResetCommand, which takes the lock again.
    Operate([&](Pending& pending) { pending.resetMenu = true; });
}

void DataViewPane::EnableBoxClicked(std::uint32_t number, bool checked) {
    Operate([&](Pending& pending) {
        GraphControl* graph = FindByNumber(number);
        if (graph == nullptr) {
            return;
        }
        const std::uint32_t enabled = checked ? 1 : 0;
        // A click that leaves the state as it was does not mark the graph or the configuration as
        // modified.
        if (graph->settings.enabled != enabled) {
            graph->settings.enabled = enabled;
            graph->settings.modified = 1;
            pending.configModified = true;
        }
        RefreshEnableState(*graph, pending);
    });
}

void DataViewPane::ConfigureDataSource(std::int32_t chartId) {
    Operate([&](Pending& pending) {
        if (FindByChart(chartId) != nullptr) {
            pending.graphSheet = chartId;
        }
    });
}

void DataViewPane::MergePlotData(std::int32_t chartId) {
    Operate([&](Pending& pending) {
        const GraphControl* graph = FindByChart(chartId);
        // The menu item is unavailable on a streaming graph.
        if (graph != nullptr && !graph->settings.Streaming()) {
            pending.mergeSheet = chartId;
        }
    });
}

// Returns a copy made under the lock, so the caller can read it at leisure but changes to it do
// not reach the pane. Unlike FindByNumber it clamps: 0 gives the first graph and a number that is
// too large gives the last.
GraphControl DataViewPane::GraphView(std::uint32_t number) const {
    const std::lock_guard lock(mutex_);
    return graphs_[std::clamp<std::uint32_t>(number, 1, kGraphCount) - 1];
}

}  // namespace vimo::graphs
