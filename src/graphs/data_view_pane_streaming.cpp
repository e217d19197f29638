// The streaming graphs: data capture through the queue and its consumer, runtime-watch and
// simulator updates through the watch items.

#include <algorithm>
#include <utility>

#include "data_view_pane_frame.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_decoders.h"
#include "vimo/graphs/graph_plot.h"
#include "vimo/graphs/graph_texts.h"
#include "vimo/support/log.h"
#include "vimo/support/strings.h"
#include "vimo/target/memory_access.h"

namespace vimo::graphs {
namespace {

constexpr const char* kReceiverName = "Debug Trigger Receiver";

// Looks at the streaming kind alone; whether the graph is enabled is left to the callers, because
// StartCapture also sizes the buffers of a matching graph that is switched off.
bool IsDataCapture(const GraphSettings& s) {
    return s.streamingKind == StreamingKind::DataCapture;
}

bool IsWatched(const GraphSettings& s) {
    return s.enabled != 0 && IsConfigured(s) &&
           (s.streamingKind == StreamingKind::RuntimeWatch ||
            s.streamingKind == StreamingKind::SimulatorRealtimeUpdate);
}

// The format a streamed element is decoded in: the graph's codes at the size the values came in.
ElementFormat StreamFormat(const GraphSettings& settings, std::uint32_t elementSize) {
    // The size must come from the caller, since a capture batch carries its own element size,
    // which need not be the one in the settings.
    ElementFormat format = PlottedFormat(settings);
    format.elementSize = elementSize;
    return format;
}

}  // namespace

// Gives the host a receiver that works on the same capture_ the consumer is built with.
// receiverCookie_ is set only on success, and a zero cookie makes EnableReceiver and the
// destructor skip the host call.
void DataViewPane::RegisterReceiver() {
    if (components_ == nullptr) {
        return;
    }
    std::uint32_t cookie = 0;
    if (support::Succeeded(
            components_->RegisterReceiver(kReceiverName, host::kTriggerReceiverFlags,
                                          std::make_shared<CaptureReceiver>(capture_), cookie))) {
        receiverCookie_ = cookie;
    }
}

DataViewPane::~DataViewPane() {
    // The receiver is unregistered while the consumer still exists, so the source of new data is
    // withdrawn before its reader goes.
    if (components_ != nullptr && receiverCookie_ != 0) {
        (void)components_->UnregisterReceiver(receiverCookie_);
    }
    // The consumer's thread ends before the graphs it delivers to.
    consumer_.reset();
}

void DataViewPane::EnableReceiver(bool enable) {
    if (components_ != nullptr && receiverCookie_ != 0) {
        (void)components_->EnableReceiver(receiverCookie_,
                                          enable ? host::kReceiverEnable : host::kReceiverDisable);
    }
}

// Returns an empty list when no component offers data capture; StartCapture then simply finds no
// channels.
std::vector<host::DataCaptureEntry> DataViewPane::CaptureEntries() const {
    std::vector<host::DataCaptureEntry> entries;
    for (const auto& object :
         host::ComponentInterfaces(components_.get(), host::kComponentDataCapture)) {
        if (const auto capture = host::QueryInterface<host::IDataCapture>(object)) {
            (void)capture->GetEntries(entries);
            break;  // the tool's first data-capture part is the one
        }
    }
    return entries;
}

// Begins an empty history and queues the matching chart restart. The lambda holds the id and the
// streaming settings by value because it runs after the lock is released, when the graph may have
// changed.
void DataViewPane::StartStreamingChart(GraphControl& graph, Pending& pending) {
    graph.plot.streamed.clear();
    pending.charts.push_back(
        [id = graph.chartId,
         streaming = StreamingOf(graph.settings, graph.plot.header.colour,
                                 GraphCaption(static_cast<std::uint32_t>(graph.number)))](
            ChartPort& c) { c.StartStreaming(id, streaming); });
}

// Adds values at the end of the graph's history, drops the oldest beyond the history length and
// queues the same values for the chart. With a length of 500 and 450 points held, 100 new ones
// make 550, so 50 leave at the front.
void DataViewPane::AppendStreamed(GraphControl& graph, std::vector<double> values,
                                  Pending& pending) {
    if (values.empty()) {
        return;
    }
    std::deque<double>& history = graph.plot.streamed;
    history.insert(history.end(), values.begin(), values.end());
    // The lower bound of 1 means a history length of zero still keeps the newest value.
    const std::size_t keep =
        std::clamp<std::size_t>(graph.settings.historyLength, 1, kStreamingPointLimit);
    while (history.size() > keep) {
        history.pop_front();
    }
    // The chart fits its Y axis to the history itself unless the user fixed its range.
    pending.charts.push_back([id = graph.chartId, values = std::move(values)](ChartPort& c) {
        c.AppendValues(id, values);
    });
}

// Pairs the tool's capture entries with the graphs, then starts queue, receiver and consumer in
// that order. The entries are fetched before Operate, so this host query runs without the pane's
// lock.
void DataViewPane::StartCapture() {
    const std::vector<host::DataCaptureEntry> entries = CaptureEntries();
    std::vector<std::uint8_t> channels;
    Operate([&](Pending& pending) {
        HostPass host(context_.site);
        const GraphHost graphHost = Host();
        for (GraphControl& graph : graphs_) {
            // Cleared on every graph first: DeliverBatch routes by channel, and a number left from
            // an earlier run could send another variable's batches to this graph.
            graph.settings.captureChannel = kNoCaptureChannel;
        }
        for (const host::DataCaptureEntry& entry : entries) {
            GraphControl* found = nullptr;
            for (GraphControl& graph : graphs_) {
                if (IsDataCapture(graph.settings) &&
                    target::TranslateAddress(host.data, graph.settings.absoluteAddress) ==
                        entry.address) {
                    found = &graph;
                    // An entry feeds at most one graph, as the search ends at the first address
                    // that matches.
                    break;
                }
            }
            if (found == nullptr) {
                continue;
            }
            GraphSettings& s = found->settings;
            // Only an enabled graph gets a channel and a fresh chart; the clipping and buffer
            // allocation below run for a disabled match too.
            if (s.enabled != 0) {
                s.captureChannel = entry.channel;
                s.sampleCount = kStreamingPointLimit;
                channels.push_back(entry.channel);
                StartStreamingChart(*found, pending);
            }
            found->plot.clippedCount = std::min(found->plot.elementCount, kStreamingPointLimit);
            (void)AllocateSampleBuffers(graphHost, *found);
            scratch_[found->index] = s;
        }
    });
    // The queue learns its channels before the receiver is enabled, so it is ready when the first
    // data comes in. With no channel the receiver is switched off instead.
    capture_->Start(channels);
    EnableReceiver(!channels.empty());
    // Built on the first start and reused afterwards; StopCapture merely suspends it, and Resume
    // sets it going again.
    if (consumer_ == nullptr) {
        consumer_ = std::make_unique<CaptureConsumer>(
            capture_, clock_, [this](const CaptureBatch& batch) { DeliverBatch(batch); });
    }
    consumer_->Resume();
    captureStarted_ = true;
}

// Ends a capture and plots what is left. Until StartCapture has run, consumer_ is null, so the
// check of captureStarted_ must come before Suspend.
void DataViewPane::StopCapture(bool quiet) {
    if (!captureStarted_) {
        return;
    }
    // Input is cut off first and the consumer suspended next, so the remaining batches are handed
    // out by this loop and not by the consumer's thread at the same time.
    EnableReceiver(false);
    consumer_->Suspend();
    // What the consumer had not taken yet, and the channels' unfinished batches, are plotted.
    for (const auto& batch : capture_->Stop()) {
        DeliverBatch(*batch);
    }
    // Taken after the loop, because DeliverBatch can still note an exceeded history while the
    // remaining batches are plotted.
    const CaptureFlags flags = capture_->TakeFlags();
    if (quiet || context_.messages == nullptr) {
        return;
    }
    const std::string caption = support::LoadText(kTextDynamicDataView);
    if (flags.historyExceeded) {
        context_.messages->Show(support::LoadText(kTextCaptureHistoryExceeded), caption,
                                support::MB_OK);
    }
    // Discarded data outranks the exceeded frequency: with all three flags set, the user sees the
    // history message and this one, not the third.
    if (flags.dataDiscarded) {
        context_.messages->Show(support::LoadText(kTextCaptureDataDiscarded), caption,
                                support::MB_OK);
    } else if (flags.frequencyExceeded) {
        context_.messages->Show(support::LoadText(kTextCaptureFrequencyExceeded), caption,
                                support::MB_OK);
    }
}

// Called through the consumer and directly by StopCapture, so it takes the lock itself through
// Operate. A batch whose channel belongs to no enabled capture graph is dropped.
void DataViewPane::DeliverBatch(const CaptureBatch& batch) {
    if (batch.Elements() == 0) {
        return;
    }
    bool historyExceeded = false;
    Operate([&](Pending& pending) {
        const auto graph = std::find_if(graphs_.begin(), graphs_.end(), [&](const auto& g) {
            return g.settings.enabled != 0 && g.settings.captureChannel == batch.Channel() &&
                   IsDataCapture(g.settings);
        });
        if (graph == graphs_.end()) {
            return;
        }
        GraphSettings& s = graph->settings;
        if (batch.Elements() > s.historyLength) {
            // The chart's history grows to hold the batch, with what it showed so far.
            s.historyLength = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(batch.Elements(), kStreamingPointLimit));
            scratch_[graph->index] = s;
            historyExceeded = true;
            // Copied before the restart, since StartStreamingChart empties the history. With 200
            // points held and a batch of 500, the length becomes 500; the 200 go back in, the
            // batch makes 700, and trimming leaves just the batch.
            std::vector<double> kept(graph->plot.streamed.begin(), graph->plot.streamed.end());
            StartStreamingChart(*graph, pending);
            AppendStreamed(*graph, std::move(kept), pending);
        }
        AppendStreamed(
            *graph,
            DecodeStream(batch.Bytes(), batch.Elements(), StreamFormat(s, batch.ElementSize())),
            pending);
    });
    // Noted after Operate has returned, so the pane's lock is not held while capture_ is called.
    // StopCapture turns the note into a message.
    if (historyExceeded) {
        capture_->NoteHistoryExceeded();
    }
}

// Readies each watched graph for live updates: binding refreshed, chart restarted, watch item
// opened. ReleaseWatchGraphs is the counterpart that closes the items.
void DataViewPane::PrepareWatchGraphs() {
    Operate([&](Pending& pending) {
        HostPass host(context_.site);
        const GraphHost graphHost = Host();
        for (GraphControl& graph : graphs_) {
            GraphSettings& s = graph.settings;
            if (!IsWatched(s)) {
                continue;
            }
            // A graph at an absolute address has no name to look up. For the others a failed
            // lookup does not end the step; the open is still tried with the binding.
            target::VariableBinding& binding = s.sources[kStandardSlot].binding;
            if (s.addressMode != kAddressAbsolute) {
                (void)ResolveStoredName(graphHost, s.symbolName, binding);
            }
            StartStreamingChart(graph, pending);
            if (watch_.OpenWatchItem(host.data, binding, context_.sink)) {
                scratch_[graph.index] = s;
            }
        }
    });
}

void DataViewPane::ReleaseWatchGraphs() {
    Operate([&](Pending&) {
        for (GraphControl& graph : graphs_) {
            GraphSettings& s = graph.settings;
            target::VariableBinding& binding = s.sources[kStandardSlot].binding;
            // A zero handle means no item is open, so graphs whose open failed are passed over.
            if (IsWatched(s) && binding.watchHandle != 0) {
                (void)watch_.CloseWatchItem(binding, context_.sink);
                scratch_[graph.index] = s;
            }
        }
    });
}

void DataViewPane::OnWatchUpdate(const std::shared_ptr<host::IMemoryItems>& items) {
    WatchUpdate(StreamingKind::RuntimeWatch, items);
}

void DataViewPane::OnSimulatorUpdate(const std::shared_ptr<host::IMemoryItems>& items) {
    WatchUpdate(StreamingKind::SimulatorRealtimeUpdate, items);
}

// Serves both update sources; kind keeps a graph from taking values that came from the other one.
// An empty or failed item list returns before the lock is taken.
void DataViewPane::WatchUpdate(StreamingKind kind,
                               const std::shared_ptr<host::IMemoryItems>& items) {
    std::uint32_t count = 0;
    if (items == nullptr || support::Failed(items->GetCount(count)) || count == 0) {
        return;
    }
    Operate([&](Pending& pending) {
        HostPass host(context_.site);
        for (GraphControl& graph : graphs_) {
            const GraphSettings& s = graph.settings;
            if (!IsWatched(s) || s.streamingKind != kind) {
                continue;
            }
            const std::uint32_t address = s.sources[kStandardSlot].binding.startAddress;
            const std::uint32_t start = target::TranslateAddress(host.data, address);
            const std::uint32_t size = PlottedElementSize(s);
            for (std::uint32_t i = 0; i < count; ++i) {
                host::MemoryItem item;
                if (support::Failed(items->GetItem(i, item))) {
                    continue;
                }
                // Both sides are translated before they are compared, and the sums are 64-bit so
                // they cannot wrap. For an item at 0x100 of 8 bytes, a 4-byte variable at 0x104
                // ends at 0x108 and passes; one at 0x106 ends at 0x10A and does not.
                const std::uint64_t itemStart = target::TranslateAddress(host.data, item.address);
                // The variable must lie wholly inside the changed item: a change elsewhere
                // is not a new value of this graph.
                if (start < itemStart || std::uint64_t{start} + size > itemStart + item.size) {
                    continue;
                }
                // The item only tells that something changed; the value itself is read from
                // memory. The integer division below counts whole elements: 4 of 4 bytes give one,
                // 2 of 4 give none.
                std::vector<std::uint8_t> bytes(size);
                std::uint32_t done = 0;
                (void)target::ReadMemory(host.data, address, bytes, &done);
                graph.plot.dataValid = true;
                AppendStreamed(graph, DecodeStream(bytes, done / size, StreamFormat(s, size)),
                               pending);
                // One value per update is enough, even when several items cover the variable.
                break;
            }
        }
    });
}

}  // namespace vimo::graphs
