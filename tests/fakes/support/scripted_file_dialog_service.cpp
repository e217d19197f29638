/*
 * Logs each request before looking at the answer queue, so a dialog that ends as cancelled is
 * recorded too.
 */
#include "vimo/fakes/scripted_file_dialog_service.h"

namespace vimo::fakes {

std::optional<std::string> ScriptedFileDialogService::Choose(
    const support::FileDialogRequest& request) {
    requests_.push_back(request);
    if (answers_.empty()) {
        return std::nullopt;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace vimo::fakes
