/*
 * Two auto-repeating arrow buttons stacked in one widget, which reports each click or repeat as a
 * step of +1 or -1 and holds no value itself.
 */
#include "vimo/ui/spin_arrows.h"

#include <QResizeEvent>

namespace vimo::ui {
namespace {

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // The field keeps the focus while the user spins its value.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

SpinArrows::SpinArrows(QWidget* parent)
    : QWidget(parent),
      up_(ArrowButton(Qt::UpArrow, this)),
      down_(ArrowButton(Qt::DownArrow, this)) {
    connect(up_, &QToolButton::clicked, this, [this] { emit Stepped(1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit Stepped(-1); });
}

void SpinArrows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An odd height gives its extra pixel to the lower button, so no gap remains: 21 splits into
    // 10 and 11.
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace vimo::ui
