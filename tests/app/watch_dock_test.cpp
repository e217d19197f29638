#include <QHeaderView>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "host_rig.h"

namespace vimo::app {
namespace {

// At the window's first size every row's value can be read whole: the Value column lies inside
// the list and is as wide as its widest text.
TEST(WatchDock, TheValueColumnIsWhollyVisibleAtTheDefaultSize) {
    HostRig rig;
    HostWindow& window = rig.Open();
    ASSERT_TRUE(window.StartTool());
    for (const char* name : {"axes[1].position", "uptime_ms", "setpoint", "gains.kp"}) {
        ASSERT_TRUE(window.Watch()->Add(name)) << name;
    }
    rig.Settle();
    QTreeWidget* list = window.Watch()->List();
    ASSERT_TRUE(list->isVisible());
    const QHeaderView* header = list->header();
    const int left = header->sectionViewportPosition(2);
    const int width = header->sectionSize(2);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + width, list->viewport()->width())
        << "value column " << left << "+" << width << " in " << list->viewport()->width();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        EXPECT_GE(width, list->fontMetrics().horizontalAdvance(item->text(2)))
            << item->text(0).toStdString();
    }
}

}  // namespace
}  // namespace vimo::app
