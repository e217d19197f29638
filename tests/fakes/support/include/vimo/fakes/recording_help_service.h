#pragma once

#include <vector>

#include "vimo/support/help.h"

namespace vimo::fakes {

// A help service for tests: records the topic of every request and shows nothing.
class RecordingHelpService : public support::HelpService {
  public:
    bool ShowHelp(int contextId) override {
        topics.push_back(contextId);
        return true;
    }

    std::vector<int> topics;
};

}  // namespace vimo::fakes
