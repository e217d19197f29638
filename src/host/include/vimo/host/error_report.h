#pragma once

#include <string>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// Where the tool leaves the description of an error that it returns from a host call; the host
// shows it (for example before unloading the tool). Obtained from the host site.
class IErrorReport : public virtual IHostObject {
  public:
    // source names the tool interface whose call fails ("IToolPlugin").
    virtual void ReportError(support::HResult code, const std::string& description,
                             const std::string& source) = 0;
};

}  // namespace vimo::host
