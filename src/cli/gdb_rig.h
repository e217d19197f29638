#pragma once

#include <memory>

#include "target_rig.h"
#include "vimo/backends/gdb/gdb_target.h"

namespace vimo::cli {

// A program behind a GDB remote server in a headless host; its time is real time.
class GdbRig final : public TargetRig {
  public:
    GdbRig() = default;
    // Detaches: the program keeps running as it is.
    ~GdbRig() override;

    // Reads the program and connects (see backends::gdb::GdbTarget::Open); the host's services
    // are the target's afterwards. Once only.
    backends::gdb::GdbStatus Connect(backends::gdb::GdbTargetConfig config);
    // Null before a Connect that succeeded.
    backends::gdb::GdbTarget* Target() const { return target_.get(); }

    std::string_view TargetName() const override { return "the server"; }
    // Lets slice pass in real time, delivering the target's events meanwhile.
    void Pass(std::chrono::milliseconds slice) override;

  private:
    std::unique_ptr<backends::gdb::GdbTarget> target_;
};

}  // namespace vimo::cli
