#include "vimo/ui/qt_wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace vimo::ui {

QtWaitCursor::~QtWaitCursor() {
    // A cursor still shown when its owner goes would stay busy for good.
    while (depth_ > 0) {
        Restore();
    }
}

void QtWaitCursor::Show() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++depth_;
}

void QtWaitCursor::Restore() {
    if (depth_ == 0) {
        return;
    }
    --depth_;
    QApplication::restoreOverrideCursor();
}

}  // namespace vimo::ui
