#include "vimo/ui/qt_pane_factory.h"

#include "vimo/controls/catalogue_symbols.h"
#include "vimo/controls/control_pane.h"
#include "vimo/host/memory.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::ui {

// Hands events to the plug-in object while it lives.
class QtPaneFactory::ForwardingSink : public host::IEventSink {
  public:
    void SetTarget(std::weak_ptr<host::IEventSink> target) { target_ = std::move(target); }
    support::HResult OnEvent(std::shared_ptr<host::IHostObject> source, std::uint32_t code,
                             std::shared_ptr<host::IHostObject> data) override {
        const auto target = target_.lock();
        return target ? target->OnEvent(std::move(source), code, std::move(data)) : support::S_OK;
    }

  private:
    std::weak_ptr<host::IEventSink> target_;
};

// The control pane as the plug-in object's cycle uses it, over the pane model; it owns the
// model, the symbol look-ups and the catalogue behind them.
class ControlPaneAdapter : public core::ControlPaneOperations {
  public:
    ControlPaneAdapter(const core::PaneContext& context, std::shared_ptr<host::IEventSink> sink,
                       ControlPaneWidget* widget)
        : site_(context.site),
          catalogue_(site_ ? site_->GetDebuggerServices() : nullptr,
                     site_ ? site_->GetProjectServices() : nullptr),
          paneSymbols_(catalogue_),
          pageSymbols_(catalogue_),
          pane_(Context(context, std::move(sink), widget)) {
        if (widget != nullptr) {
            ControlPaneWidget::Services services;
            services.messages = context.messages;
            services.symbols = &pageSymbols_;
            services.memoryLimits = [this] { return DataMemoryLimits(); };
            widget->SetPane(&pane_, std::move(services));
        }
    }

    controls::ControlPane& Pane() { return pane_; }

    void OnPaneMessage(std::uint32_t message) override { pane_.OnPaneMessage(message); }
    void Reset(core::ResetScope scope) override {
        switch (scope) {
            case core::ResetScope::kAll:
                pane_.ResetControls(controls::ResetWhich::All);
                break;
            case core::ResetScope::kEnabledOnly:
                pane_.ResetControls(controls::ResetWhich::EnabledOnly);
                break;
            case core::ResetScope::kDisabledOnly:
                pane_.ResetControls(controls::ResetWhich::DisabledOnly);
                break;
        }
    }
    bool IsModified() override { return pane_.IsModified(); }
    bool SavePane(config::ConfigFile& file, const std::string& path) override {
        return pane_.SaveControls(file, path);
    }
    bool LoadPane(config::ConfigFile& file, const std::string& path) override {
        return pane_.LoadControls(file, path);
    }
    std::vector<host::MemoryItem> RealtimeReadList() override { return pane_.RealtimeReadList(); }
    int WriteControlsHost() override { return pane_.WriteControlsHost(0); }
    int ReadControlsHost() override { return pane_.ReadControlsHost(); }
    int WriteControlsRemote() override { return pane_.WriteControlsRemote(0); }
    int ReadControlsRemote() override { return pane_.ReadControlsRemote(); }
    bool AnyRunTimeChanges() override { return pane_.AnyRunTimeChanges(); }
    void ClearRunTimeChanges() override { pane_.ClearRunTimeChanges(); }
    void NotifyRunState(bool running, bool realtimeAvailable) override {
        pane_.UpdateRunTimeIndication(running, realtimeAvailable);
    }
    void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) override {
        pane_.ApplyRealtimeBlocks(-1, blocks);
    }

  private:
    controls::ControlPaneContext Context(const core::PaneContext& context,
                                         std::shared_ptr<host::IEventSink> sink,
                                         ControlPaneWidget* widget) {
        controls::ControlPaneContext c;
        c.site = context.site;
        c.messages = context.messages;
        c.symbols = &paneSymbols_;
        c.sink = std::move(sink);
        c.observer = widget;
        c.setConfigModified = context.setConfigModified;
        c.runtimeChangeStep = context.runtimeChangeStep;
        return c;
    }

    target::MemoryLimits DataMemoryLimits() const {
        target::MemorySpaceInfo info;
        target::MemoryLimits limits;
        if (site_ != nullptr &&
            target::OpenMemorySpace(info, site_->GetDebuggerServices().get(),
                                    site_->GetProjectServices().get(), host::kDataMemorySpace)
                .Ok()) {
            limits.memoryStart = info.memoryStart;
            limits.memoryEnd = info.memoryEnd;
            limits.memoryProperty1 = info.memoryProperties[0];
            limits.memoryProperty2 = info.memoryProperties[1];
        }
        return limits;
    }

    std::shared_ptr<host::IHostSite> site_;
    target::SymbolCatalogue catalogue_;
    controls::CataloguePaneSymbols paneSymbols_;
    controls::CataloguePageSymbols pageSymbols_;
    controls::ControlPane pane_;
};

QtPaneFactory::QtPaneFactory() : sink_(std::make_shared<ForwardingSink>()) {}
QtPaneFactory::~QtPaneFactory() = default;

void QtPaneFactory::SetToolSink(std::weak_ptr<host::IEventSink> sink) {
    sink_->SetTarget(std::move(sink));
}

std::shared_ptr<core::ControlPaneOperations> QtPaneFactory::CreateControlPane(
    const core::PaneContext& context) {
    controlWidget_ = new ControlPaneWidget;
    auto adapter = std::make_shared<ControlPaneAdapter>(context, sink_, controlWidget_);
    control_ = adapter;
    return adapter;
}

std::shared_ptr<core::InputPaneOperations> QtPaneFactory::CreateInputPane(
    const core::PaneContext&) {
    return nullptr;
}

std::shared_ptr<core::ViewPaneOperations> QtPaneFactory::CreateViewPane(const core::PaneContext&) {
    return nullptr;
}

controls::ControlPane* QtPaneFactory::ControlModel() const {
    const auto adapter = control_.lock();
    return adapter ? &adapter->Pane() : nullptr;
}

}  // namespace vimo::ui
