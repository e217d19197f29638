/*
 * Logs each presented message with the thread that presented it and takes one queued answer for
 * it. One mutex covers the log, the answers and the visibility flag.
 */
#include "vimo/fakes/scripted_message_service.h"

namespace vimo::fakes {

void ScriptedMessageService::QueueAnswer(support::MessageAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedMessageService::SetOwnerVisible(bool visible) {
    std::lock_guard lock(mutex_);
    visible_ = visible;
}

std::vector<ScriptedMessageService::Message> ScriptedMessageService::Messages() const {
    std::lock_guard lock(mutex_);
    // Returned as a copy made under the lock, so the caller can read it while other threads add
    // messages.
    return messages_;
}

void ScriptedMessageService::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    // Unused answers go too, so the next message gets IDOK unless a new one is queued; visibility
    // stays as set.
    answers_.clear();
}

bool ScriptedMessageService::IsOwnerVisible() {
    std::lock_guard lock(mutex_);
    return visible_;
}

support::MessageAnswer ScriptedMessageService::Present(const std::string& text,
                                                       const std::string& caption,
                                                       support::MessageStyle style) {
    std::lock_guard lock(mutex_);
    messages_.push_back({text, caption, style, std::this_thread::get_id()});
    if (answers_.empty()) {
        return support::IDOK;
    }
    const support::MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace vimo::fakes
