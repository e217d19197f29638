#pragma once

#include <QToolButton>
#include <QWidget>

namespace vimo::ui {

// The up/down control beside an edit field: two arrow buttons, one above the other, that repeat
// while held and report each step (up +1, down -1). How far a step goes and what it does to the
// field is its owner's.
//
// GUI thread only; owned by its parent widget.
class SpinArrows : public QWidget {
    Q_OBJECT

  public:
    explicit SpinArrows(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

  signals:
    // One click or one repeat of a held button: +1 up, -1 down.
    void Stepped(int delta);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace vimo::ui
