#pragma once

#include <QToolButton>
#include <QWidget>

#include <cstdint>

namespace vimo::ui {

// The up/down control beside an edit field: two arrow buttons, one above the other, that repeat
// while held and report each step with the field's step size (up positive). What a step does to
// the field is its owner's.
//
// GUI thread only; owned by its parent widget.
class SpinArrows : public QWidget {
    Q_OBJECT

  public:
    explicit SpinArrows(QWidget* parent = nullptr);

    // The size of one step, at least 1.
    void SetStep(std::int64_t step);
    std::int64_t Step() const { return step_; }

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

  signals:
    // One click or one repeat of a held button: +Step() up, -Step() down.
    void Stepped(int delta);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
    std::int64_t step_ = 1;
};

}  // namespace vimo::ui
