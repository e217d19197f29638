#pragma once

namespace vimo::support {

// The busy cursor shown over the tool's windows while a long operation runs on the
// user-interface thread. Show and Restore nest: the cursor returns after as many Restore calls
// as Show calls. The user interface implements it; tests count. Thread affinity: the
// user-interface thread.
class WaitCursor {
  public:
    virtual ~WaitCursor() = default;

    virtual void Show() = 0;
    virtual void Restore() = 0;
};

// Shows the wait cursor for the life of the scope; a null cursor shows nothing.
class WaitCursorScope {
  public:
    explicit WaitCursorScope(WaitCursor* cursor) : cursor_(cursor) {
        if (cursor_ != nullptr) {
            cursor_->Show();
        }
    }
    ~WaitCursorScope() {
        if (cursor_ != nullptr) {
            cursor_->Restore();
        }
    }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

  private:
    WaitCursor* cursor_;
};

}  // namespace vimo::support
