#pragma once

#include "vimo/support/wait_cursor.h"

namespace vimo::fakes {

// Counts how often the wait cursor was shown and how deep it is nested now. Single thread.
class CountingWaitCursor : public support::WaitCursor {
  public:
    void Show() override {
        ++shown_;
        ++depth_;
    }
    void Restore() override { --depth_; }

    int Shown() const { return shown_; }
    // 0 when every Show was restored; negative after a Restore too many.
    int Depth() const { return depth_; }

  private:
    int shown_ = 0;
    int depth_ = 0;
};

}  // namespace vimo::fakes
