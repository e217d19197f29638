#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "vimo/support/file_dialog_service.h"

namespace vimo::fakes {

// A file dialog for tests: records every request and answers from a queue; with an empty queue
// it answers as a cancelled dialog. Single thread.
class ScriptedFileDialogService : public support::FileDialogService {
  public:
    // The next dialog returns path; nothing stands for Cancel.
    void QueueAnswer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }
    const std::vector<support::FileDialogRequest>& Requests() const { return requests_; }

    std::optional<std::string> Choose(const support::FileDialogRequest& request) override;

  private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<support::FileDialogRequest> requests_;
};

}  // namespace vimo::fakes
