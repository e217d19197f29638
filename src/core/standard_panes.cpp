#include "vimo/core/standard_panes.h"

#include "vimo/host/events.h"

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

std::shared_ptr<host::IDebuggerServices> DebuggerOf(const PaneContext& context) {
    return context.site ? context.site->GetDebuggerServices() : nullptr;
}

std::shared_ptr<host::IProjectServices> ProjectOf(const PaneContext& context) {
    return context.site ? context.site->GetProjectServices() : nullptr;
}

}  // namespace

controls::ControlPaneContext ControlPaneAdapter::PaneContextFor(
    const PaneContext& context, controls::PaneSymbols* symbols,
    std::shared_ptr<host::IEventSink> sink, controls::ControlPaneObserver* observer) {
    controls::ControlPaneContext paneContext;
    paneContext.site = context.site;
    paneContext.messages = context.messages;
    paneContext.symbols = symbols;
    paneContext.sink = std::move(sink);
    paneContext.observer = observer;
    paneContext.setConfigModified = context.setConfigModified;
    paneContext.runtimeChangeStep = context.runtimeChangeStep;
    return paneContext;
}

ControlPaneAdapter::ControlPaneAdapter(const PaneContext& context,
                                       controls::ControlPaneObserver* observer,
                                       std::shared_ptr<host::IEventSink> sink)
    : catalogue_(DebuggerOf(context), ProjectOf(context)),
      symbols_(catalogue_),
      sink_(sink ? std::move(sink) : std::make_shared<QuietEventSink>()),
      pane_(PaneContextFor(context, &symbols_, sink_, observer)) {}

void ControlPaneAdapter::Reset(ResetScope scope) {
    switch (scope) {
        case ResetScope::kAll:
            pane_.ResetControls(controls::ResetWhich::All);
            break;
        case ResetScope::kEnabledOnly:
            pane_.ResetControls(controls::ResetWhich::EnabledOnly);
            break;
        case ResetScope::kDisabledOnly:
            pane_.ResetControls(controls::ResetWhich::DisabledOnly);
            break;
    }
}

std::shared_ptr<ControlPaneOperations> StandardPaneFactory::CreateControlPane(
    const PaneContext& context) {
    return std::make_shared<ControlPaneAdapter>(context, observer_);
}

}  // namespace vimo::core
