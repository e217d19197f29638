#include "vimo/ui/qt_pane_factory.h"

#include "vimo/core/standard_panes.h"
#include "vimo/host/memory.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/page_symbol_tree.h"

namespace vimo::ui {
namespace {

// The data memory's limits for the property pages' address checks (none without a site or a
// data memory).
target::MemoryLimits DataMemoryLimits(const std::shared_ptr<host::IHostSite>& site) {
    target::MemorySpaceInfo info;
    target::MemoryLimits limits;
    if (site != nullptr &&
        target::OpenMemorySpace(info, site->GetDebuggerServices().get(),
                                site->GetProjectServices().get(), host::kDataMemorySpace)
            .ok()) {
        limits.memoryStart = info.memoryStart;
        limits.memoryEnd = info.memoryEnd;
        limits.memoryProperty1 = info.memoryProperties[0];
        limits.memoryProperty2 = info.memoryProperties[1];
    }
    return limits;
}

// Holds the view pane's chart port, so that it exists before the adapter's base, which hands
// it to the pane (base from member).
struct ChartPortHolder {
    explicit ChartPortHolder(std::shared_ptr<QtChartPort> port) : charts(std::move(port)) {}
    std::shared_ptr<QtChartPort> charts;
};

}  // namespace

// A pane of the desktop program whose widget runs property sheets (the control and input
// panes): the core's adapter with the pane's widget as its observer, and what the widget's pages
// need besides the pane: the catalogue's symbols and the data memory's limits.
template <class Adapter, class Widget>
class QtSheetPaneAdapter final : public Adapter {
  public:
    QtSheetPaneAdapter(const core::PaneContext& context, std::shared_ptr<host::IEventSink> sink,
                       Widget* widget)
        : Adapter(context, widget, std::move(sink)),
          site_(context.site),
          pageSymbols_(this->Catalogue()) {
        if (widget != nullptr) {
            typename Widget::Services services;
            services.messages = context.messages;
            services.help = context.help;
            services.symbols = &pageSymbols_;
            services.memoryLimits = [this] { return DataMemoryLimits(site_); };
            widget->SetPane(&this->Pane(), std::move(services));
        }
    }

  private:
    std::shared_ptr<host::IHostSite> site_;
    target::CataloguePageSymbols pageSymbols_;
};

// The view pane of the desktop program: the core's adapter with the pane's widget as its
// observer and the widget's charts behind the chart port. The port is shared with the widget,
// so a chart call that comes after the widget died finds no view rather than a dead one.
class QtViewPaneAdapter final : private ChartPortHolder, public core::ViewPaneAdapter {
  public:
    QtViewPaneAdapter(const core::PaneContext& context, std::shared_ptr<host::IEventSink> sink,
                      std::shared_ptr<QtChartPort> charts, DataViewPaneWidget* widget)
        : ChartPortHolder(std::move(charts)),
          core::ViewPaneAdapter(context, ChartPortHolder::charts.get(), widget, std::move(sink)),
          site_(context.site),
          pageSymbols_(Catalogue()) {
        if (widget != nullptr) {
            DataViewPaneWidget::Services services;
            services.messages = context.messages;
            services.help = context.help;
            services.memoryLimits = [this] { return DataMemoryLimits(site_); };
            services.fileDialogs = context.fileDialogs;
            services.symbols = &pageSymbols_;
            services.site = site_;
            widget->SetPane(&Pane(), std::move(services));
        }
    }

  private:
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
    auto adapter =
        std::make_shared<QtSheetPaneAdapter<core::ControlPaneAdapter, ControlPaneWidget>>(
            context, sink_, controlWidget_);
    control_ = adapter;
    return adapter;
}

std::shared_ptr<core::InputPaneOperations> QtPaneFactory::CreateInputPane(
    const core::PaneContext& context) {
    inputWidget_ = new InputPaneWidget;
    auto adapter = std::make_shared<QtSheetPaneAdapter<core::InputPaneAdapter, InputPaneWidget>>(
        context, sink_, inputWidget_);
    input_ = adapter;
    return adapter;
}

std::shared_ptr<core::ViewPaneOperations> QtPaneFactory::CreateViewPane(
    const core::PaneContext& context) {
    // The widget first: its charts are in the port before the pane sets them up.
    auto charts = std::make_shared<QtChartPort>();
    viewWidget_ = new DataViewPaneWidget(charts);
    auto adapter = std::make_shared<QtViewPaneAdapter>(context, sink_, charts, viewWidget_);
    view_ = adapter;
    return adapter;
}

controls::ControlPane* QtPaneFactory::ControlModel() const {
    const auto adapter = control_.lock();
    return adapter ? &adapter->Pane() : nullptr;
}

inputs::InputPane* QtPaneFactory::InputModel() const {
    const auto adapter = input_.lock();
    return adapter ? &adapter->Pane() : nullptr;
}

graphs::DataViewPane* QtPaneFactory::ViewModel() const {
    const auto adapter = view_.lock();
    return adapter ? &adapter->Pane() : nullptr;
}

}  // namespace vimo::ui
