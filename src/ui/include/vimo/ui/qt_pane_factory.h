#pragma once

#include <QPointer>

#include <memory>

#include "vimo/core/forwarding_sink.h"
#include "vimo/core/pane_operations.h"
#include "vimo/core/standard_panes.h"
#include "vimo/host/events.h"
#include "vimo/ui/control_pane_widget.h"
#include "vimo/ui/data_view_pane_widget.h"
#include "vimo/ui/input_pane_widget.h"

namespace vimo::ui {

class QtViewPaneAdapter;

// Makes the panes of the desktop program: the "Dynamic Data Control", "Dynamic Data Input" and
// "Dynamic Data View" panes, each its model and its widget. The widgets
// are handed to the tool window, which keeps them; the models live as long as the plug-in object
// keeps them. Either may go first: a widget cuts its pane's observer link when it dies, so the
// real-time worker's notices never reach a widget that went. GUI thread only.
class QtPaneFactory : public core::PaneFactory {
  public:
    QtPaneFactory();
    ~QtPaneFactory() override;

    // The sink through which the panes' watch items and host notices reach the tool: set to the
    // plug-in object once it exists.
    void SetToolSink(std::weak_ptr<host::IEventSink> sink);

    std::shared_ptr<core::ControlPaneOperations> CreateControlPane(
        const core::PaneContext& context) override;
    std::shared_ptr<core::InputPaneOperations> CreateInputPane(
        const core::PaneContext& context) override;
    std::shared_ptr<core::ViewPaneOperations> CreateViewPane(
        const core::PaneContext& context) override;

    // The widget of the last control pane made (null before, or after the window took and
    // deleted it).
    ControlPaneWidget* ControlWidget() const { return controlWidget_; }
    // The model of the last control pane made.
    controls::ControlPane* ControlModel() const;
    // The widget and the model of the last input pane made, likewise.
    InputPaneWidget* InputWidget() const { return inputWidget_; }
    inputs::InputPane* InputModel() const;
    // The widget and the model of the last view pane made, likewise.
    DataViewPaneWidget* ViewWidget() const { return viewWidget_; }
    graphs::DataViewPane* ViewModel() const;

  private:
    std::shared_ptr<core::ForwardingSink> sink_;
    QPointer<ControlPaneWidget> controlWidget_;
    std::weak_ptr<core::ControlPaneAdapter> control_;
    QPointer<InputPaneWidget> inputWidget_;
    std::weak_ptr<core::InputPaneAdapter> input_;
    QPointer<DataViewPaneWidget> viewWidget_;
    std::weak_ptr<QtViewPaneAdapter> view_;
};

}  // namespace vimo::ui
