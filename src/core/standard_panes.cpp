/*
 * Builds the control, input and view panes and puts each behind an adapter with the operations the
 * plug-in object calls. StandardPaneFactory makes an adapter from a PaneContext; the adapter's
 * constructor first creates its symbol catalogue and event sink, then hands them to its pane
 * through PaneContextFor, which starts from CommonContext and adds what that pane alone needs.
 * After construction the adapters translate: reset scopes go through WhichOf, graph sources
 * through PathOf, and pane messages become the view pane's own message numbers.
 */
#include "vimo/core/standard_panes.h"

#include "vimo/core/forwarding_sink.h"
#include "vimo/core/remote_link_port.h"
#include "vimo/host/events.h"
#include "vimo/remote/pane_remote_link.h"

namespace vimo::core {
namespace {

// Without a sink of its own the control pane registers its watch items with this one; the
// memory-change events of those items concern the host's views, not the pane.
class QuietEventSink final : public host::IEventSink {
  public:
    support::HResult OnEvent(std::shared_ptr<host::IHostObject>, std::uint32_t,
                             std::shared_ptr<host::IHostObject>) override {
        return support::S_OK;
    }
};

// The charts of a program without a screen: the graphs are read and decoded, nothing is drawn.
class NoCharts final : public graphs::ChartPort {
  public:
    void ShowTitles(std::int32_t, const graphs::ChartTitles&) override {}
    void ShowMenuState(std::int32_t, const graphs::ChartMenuState&) override {}
    void ShowYAxis(std::int32_t, const graphs::ChartYAxis&) override {}
    void ShowLook(std::int32_t, const graphs::ChartLook&) override {}
    void ShowSeries(std::int32_t, const graphs::ChartSeries&) override {}
    void StartStreaming(std::int32_t, const graphs::ChartStreaming&) override {}
    void AppendValues(std::int32_t, std::span<const double>) override {}
    void Clear(std::int32_t) override {}
};

// One instance serves every view pane that was given no charts. It holds no state, so sharing it
// does no harm, and as a function-local static it is created on first use and stays until the
// program ends, so the plain pointer put into a pane's context does not dangle while panes are in
// use.
NoCharts& NoChartPort() {
    static NoCharts charts;
    return charts;
}

// A context without a site yields null services, so an adapter can still be constructed and its
// catalogue is then built from null pointers.
std::shared_ptr<host::IDebuggerServices> DebuggerOf(const PaneContext& context) {
    return context.site ? context.site->GetDebuggerServices() : nullptr;
}

std::shared_ptr<host::IProjectServices> ProjectOf(const PaneContext& context) {
    return context.site ? context.site->GetProjectServices() : nullptr;
}

// A reset command's scope in a pane's own terms.
template <class Which>
Which WhichOf(ResetScope scope) {
    // The pane's own enumeration must have the enumerators EnabledOnly, DisabledOnly and All. kAll
    // leaves the switch instead of returning, so the final return also covers a value outside the
    // enumeration, which resets everything.
    switch (scope) {
        case ResetScope::kEnabledOnly:
            return Which::EnabledOnly;
        case ResetScope::kDisabledOnly:
            return Which::DisabledOnly;
        case ResetScope::kAll:
            break;
    }
    return Which::All;
}

// What every pane's context takes from the plug-in object's: the host, the messages, the link
// (when the program's link is also the panes' view of it), the sink and the observer.
template <class PaneContextType, class Observer>
PaneContextType CommonContext(const PaneContext& context, std::shared_ptr<host::IEventSink> sink,
                              Observer* observer) {
    PaneContextType paneContext;
    paneContext.site = context.site;
    paneContext.messages = context.messages;
    // The cast gives null both when there is no link and when the link is of another kind, so a
    // pane has to expect a missing remote. The pointer does not own the link, which therefore has
    // to outlive the pane.
    paneContext.remote = dynamic_cast<remote::PaneRemoteLink*>(context.remoteLink.get());
    paneContext.sink = std::move(sink);
    paneContext.observer = observer;
    paneContext.setConfigModified = context.setConfigModified;
    return paneContext;
}

}  // namespace

// Runs while the adapter is still being constructed, so everything it needs arrives as an
// argument. The symbols pointer refers to a member of the adapter and is stored in the pane's
// context.
controls::ControlPaneContext ControlPaneAdapter::PaneContextFor(
    const PaneContext& context, controls::PaneSymbols* symbols,
    std::shared_ptr<host::IEventSink> sink, controls::ControlPaneObserver* observer) {
    auto paneContext =
        CommonContext<controls::ControlPaneContext>(context, std::move(sink), observer);
    paneContext.symbols = symbols;
    paneContext.runtimeChangeStep = context.runtimeChangeStep;
    return paneContext;
}

// The order matters: symbols_ is built on catalogue_, and pane_ receives the address of symbols_
// and a copy of sink_. C++ initialises members in the order the class declares them, not in the
// order of this list, so the declaration must keep pane_ after the other three. Because the pane
// holds the address of symbols_, the adapter must stay where it was constructed.
ControlPaneAdapter::ControlPaneAdapter(const PaneContext& context,
                                       controls::ControlPaneObserver* observer,
                                       std::shared_ptr<host::IEventSink> sink)
    : catalogue_(DebuggerOf(context), ProjectOf(context)),
      symbols_(catalogue_),
      sink_(sink ? std::move(sink) : std::make_shared<QuietEventSink>()),
      pane_(PaneContextFor(context, &symbols_, sink_, observer)) {}

void ControlPaneAdapter::Reset(ResetScope scope) {
    pane_.ResetControls(WhichOf<controls::ResetWhich>(scope));
}

// The input pane works on the catalogue directly, without a symbols object in between, and also
// takes the context's post function.
inputs::InputPaneContext InputPaneAdapter::PaneContextFor(const PaneContext& context,
                                                          target::SymbolCatalogue* catalogue,
                                                          std::shared_ptr<host::IEventSink> sink,
                                                          inputs::InputPaneObserver* observer) {
    auto paneContext = CommonContext<inputs::InputPaneContext>(context, std::move(sink), observer);
    paneContext.catalogue = catalogue;
    paneContext.post = context.post;
    return paneContext;
}

// Here too pane_ must be declared last, since its context holds the address of catalogue_ and
// shares sink_. A null sink is replaced by the quiet one, so the pane is never given a null sink.
InputPaneAdapter::InputPaneAdapter(const PaneContext& context, inputs::InputPaneObserver* observer,
                                   std::shared_ptr<host::IEventSink> sink)
    : catalogue_(DebuggerOf(context), ProjectOf(context)),
      sink_(sink ? std::move(sink) : std::make_shared<QuietEventSink>()),
      pane_(PaneContextFor(context, &catalogue_, sink_, observer)) {}

void InputPaneAdapter::Reset(ResetScope scope) {
    pane_.Reset(WhichOf<inputs::ResetWhich>(scope));
}

graphs::DataViewPaneContext ViewPaneAdapter::PaneContextFor(
    const PaneContext& context, target::SymbolCatalogue* catalogue, graphs::ChartPort* charts,
    graphs::DataViewPaneObserver* observer, std::shared_ptr<host::IEventSink> sink) {
    auto paneContext =
        CommonContext<graphs::DataViewPaneContext>(context, std::move(sink), observer);
    paneContext.catalogue = catalogue;
    // Replacing a null port here means the pane always has a chart port to call and needs no check
    // of its own.
    paneContext.charts = charts != nullptr ? charts : &NoChartPort();
    paneContext.clock = context.clock;
    return paneContext;
}

// Unlike the other two adapters, a missing sink is replaced by a ForwardingSink built on the
// context's toolSink, not by the quiet one. The catalogue and the sink again have to exist before
// the pane that refers to them.
ViewPaneAdapter::ViewPaneAdapter(const PaneContext& context, graphs::ChartPort* charts,
                                 graphs::DataViewPaneObserver* observer,
                                 std::shared_ptr<host::IEventSink> sink)
    : catalogue_(DebuggerOf(context), ProjectOf(context)),
      sink_(sink ? std::move(sink) : std::make_shared<ForwardingSink>(context.toolSink)),
      pane_(PaneContextFor(context, &catalogue_, charts, observer, sink_)) {}

// Host memory is the fallback: kHostMemory and any value outside the enumeration both reach the
// return after the switch.
graphs::AcquisitionPath ViewPaneAdapter::PathOf(GraphSource source) {
    switch (source) {
        case GraphSource::kRealtimeSnapshot:
            return graphs::AcquisitionPath::RealtimeSnapshot;
        case GraphSource::kRemoteMonitor:
            return graphs::AcquisitionPath::RemoteMonitor;
        case GraphSource::kHostMemory:
            break;
    }
    return graphs::AcquisitionPath::HostMemory;
}

// Maps the plug-in's message numbers to those of the graphs pane, so neither side depends on the
// other's values. The end of a file dialog becomes a plain repaint, and messages not listed are
// dropped.
void ViewPaneAdapter::OnPaneMessage(std::uint32_t message) {
    switch (message) {
        case kPaneMessageAfterFileDialog:
            pane_.OnPaneMessage(graphs::kPaneRepaint);
            break;
        case kPaneMessageLoaded:
            pane_.OnPaneMessage(graphs::kPaneSymbolsLoaded);
            break;
        case kPaneMessageDebugToolChanged:
            pane_.OnPaneMessage(graphs::kPaneDebugToolChanged);
            break;
        case kPaneMessageReset:
            pane_.OnPaneMessage(graphs::kPaneTargetReset);
            break;
        default:
            // The resize carries the pane's size, which only its widget knows (Resize).
            break;
    }
}

void ViewPaneAdapter::Reset(ResetScope scope) {
    pane_.ResetGraphs(WhichOf<graphs::ResetWhich>(scope));
}

// Passes the factory's observer on and leaves the sink to the constructor's default argument. The
// adapter is shared from the start, and each call makes a new, independent pane.
std::shared_ptr<ControlPaneOperations> StandardPaneFactory::CreateControlPane(
    const PaneContext& context) {
    return std::make_shared<ControlPaneAdapter>(context, observer_);
}

std::shared_ptr<InputPaneOperations> StandardPaneFactory::CreateInputPane(
    const PaneContext& context) {
    return std::make_shared<InputPaneAdapter>(context);
}

// A null charts_ is acceptable, because PaneContextFor then substitutes the port that draws
// nothing.
std::shared_ptr<ViewPaneOperations> StandardPaneFactory::CreateViewPane(
    const PaneContext& context) {
    return std::make_shared<ViewPaneAdapter>(context, charts_);
}

}  // namespace vimo::core
