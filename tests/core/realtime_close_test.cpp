#include <gtest/gtest.h>

#include "held_panes.h"
#include "tool_fixture.h"
#include "vimo/controls/control_pane.h"

namespace vimo::core {
namespace {

// Stands for the control pane's widget: counts the notices and may be destroyed as soon as the
// tool window is closed.
class FakePaneWidget final : public controls::ControlPaneObserver {
  public:
    void ColumnChanged(const controls::ColumnChange&) override { ++changes; }
    void Repaint() override {}
    void OpenPropertySheet(controls::ColumnKind, std::uint32_t) override {}
    void ForwardToPages(std::uint32_t) override {}
    void ShowResetMenu() override {}

    int changes = 0;
};

using RealtimeCloseTest = ToolFixture;

// The tool window is closed (OnCloseWindow, Terminate) while the worker applies a read to the
// control pane, which tells its widget afterwards. Terminate returns only once that job is done,
// so the widget may go right after; the job queued behind it never runs.
TEST_F(RealtimeCloseTest, ClosingTheWindowWaitsForTheJobInFlightBeforeTheWidgetGoes) {
    Start();
    Control().writeResult = 1;
    tool->OnCommand(kButtonRunHalt);
    ASSERT_TRUE(tool->RealtimeAvailable());
    auto widget = std::make_unique<FakePaneWidget>();
    auto control = HoldOneJobAndQueueAnother(*tool, *host.realtime, panes->log,
                                             [shown = widget.get()] { shown->ColumnChanged({}); });

    tool->OnCloseWindow();
    tool->Terminate();
    EXPECT_EQ(widget->changes, 1) << "the job in flight told the widget before Terminate returned";
    widget.reset();
    tool.reset();
    EXPECT_EQ(PaneLog().Matching("control.Bytes"),
              std::vector<std::string>{"control.Bytes(0x200=1112)"});
}

}  // namespace
}  // namespace vimo::core
