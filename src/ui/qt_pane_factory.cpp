#include "vimo/ui/qt_pane_factory.h"

#include "vimo/core/standard_panes.h"
#include "vimo/host/memory.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/page_symbol_tree.h"

namespace vimo::ui {

// The control pane of the desktop program: the core's adapter with the pane's widget as its
// observer, and what the widget's property pages need besides the pane: the catalogue's symbols
// and the data memory's limits.
class QtControlPaneAdapter final : public core::ControlPaneAdapter {
  public:
    QtControlPaneAdapter(const core::PaneContext& context, std::shared_ptr<host::IEventSink> sink,
                         ControlPaneWidget* widget)
        : core::ControlPaneAdapter(context, widget, std::move(sink)),
          site_(context.site),
          pageSymbols_(Catalogue()) {
        if (widget != nullptr) {
            ControlPaneWidget::Services services;
            services.messages = context.messages;
            services.help = context.help;
            services.symbols = &pageSymbols_;
            services.memoryLimits = [this] { return DataMemoryLimits(); };
            widget->SetPane(&Pane(), std::move(services));
        }
    }

  private:
    target::MemoryLimits DataMemoryLimits() const {
        target::MemorySpaceInfo info;
        target::MemoryLimits limits;
        if (site_ != nullptr &&
            target::OpenMemorySpace(info, site_->GetDebuggerServices().get(),
                                    site_->GetProjectServices().get(), host::kDataMemorySpace)
                .ok()) {
            limits.memoryStart = info.memoryStart;
            limits.memoryEnd = info.memoryEnd;
            limits.memoryProperty1 = info.memoryProperties[0];
            limits.memoryProperty2 = info.memoryProperties[1];
        }
        return limits;
    }

    std::shared_ptr<host::IHostSite> site_;
    target::CataloguePageSymbols pageSymbols_;
};

QtPaneFactory::QtPaneFactory() : sink_(std::make_shared<core::ForwardingSink>()) {}
QtPaneFactory::~QtPaneFactory() = default;

void QtPaneFactory::SetToolSink(std::weak_ptr<host::IEventSink> sink) {
    sink_->SetTarget(std::move(sink));
}

std::shared_ptr<core::ControlPaneOperations> QtPaneFactory::CreateControlPane(
    const core::PaneContext& context) {
    controlWidget_ = new ControlPaneWidget;
    auto adapter = std::make_shared<QtControlPaneAdapter>(context, sink_, controlWidget_);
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
