#include "gdb_rig.h"

#include <thread>

namespace vimo::cli {

GdbRig::~GdbRig() {
    // The tool of a session is unloaded by then; the target detaches before the host goes.
    target_.reset();
}

backends::gdb::GdbStatus GdbRig::Connect(backends::gdb::GdbTargetConfig config) {
    auto opened = backends::gdb::GdbTarget::Open(
        std::move(config), std::make_shared<support::SteadyClock>(), Session().Dispatch());
    if (!opened.ok()) {
        return opened.error();
    }
    target_ = std::move(opened).value();
    Attach(target_->DebuggerServices(), target_->ProjectServices());
    return {};
}

void GdbRig::Pass(std::chrono::milliseconds slice) {
    // The target runs by itself: the command only lets the time go by.
    std::this_thread::sleep_for(slice);
    Settle();
}

}  // namespace vimo::cli
