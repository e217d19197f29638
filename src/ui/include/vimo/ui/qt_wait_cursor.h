#pragma once

#include "vimo/support/wait_cursor.h"

namespace vimo::ui {

// The busy cursor over every window of the application (Qt's override cursor, which nests).
// GUI thread only.
class QtWaitCursor : public support::WaitCursor {
  public:
    ~QtWaitCursor() override;

    void Show() override;
    void Restore() override;

  private:
    int depth_ = 0;
};

}  // namespace vimo::ui
