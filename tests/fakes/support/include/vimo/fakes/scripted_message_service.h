#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vimo/support/message_service.h"

namespace vimo::fakes {

// A message service for tests: records every message shown and answers from a queue.
// Thread-safe. With an empty queue it answers IDOK; while "hidden" it shows nothing.
class ScriptedMessageService : public support::MessageService {
  public:
    struct Message {
        std::string text;
        std::string caption;
        support::MessageStyle style;
        std::thread::id thread;
    };

    void QueueAnswer(support::MessageAnswer answer);
    void SetOwnerVisible(bool visible);
    std::vector<Message> Messages() const;
    void Clear();

  protected:
    bool IsOwnerVisible() override;
    support::MessageAnswer Present(const std::string& text, const std::string& caption,
                                   support::MessageStyle style) override;

  private:
    mutable std::mutex mutex_;
    bool visible_ = true;
    std::deque<support::MessageAnswer> answers_;
    std::vector<Message> messages_;
};

}  // namespace vimo::fakes
