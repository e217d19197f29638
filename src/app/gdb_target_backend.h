#pragma once

#include <QAction>

#include <memory>

#include "target_backend.h"
#include "vimo/backends/gdb/gdb_target.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/support/clock.h"

namespace vimo::app {

// A program behind a GDB remote server (gdbserver, QEMU, a probe's server): the GdbTarget it
// owns, its state in the status bar ("127.0.0.1:1234 — running", "… — disconnected: why") and
// the Debugger menu's Reconnect and Disconnect. The target runs by itself on its clock; Poll has
// nothing to do. GUI thread only, as every TargetBackend.
class GdbTargetBackend final : public TargetBackend {
  public:
    // Reads the program and connects (backends::gdb::GdbTarget::Open); fails with its codes.
    static backends::gdb::GdbResult<std::unique_ptr<GdbTargetBackend>> Open(
        backends::gdb::GdbTargetConfig config, std::shared_ptr<support::Clock> clock,
        std::shared_ptr<host::IEventDispatch> dispatch);
    // Detaches: the program keeps running as it is.
    ~GdbTargetBackend() override;

    std::shared_ptr<host::IDebuggerServices> DebuggerServices() const override;
    std::shared_ptr<host::IProjectServices> ProjectServices() const override;
    bool IsRunning() const override;
    std::uint64_t ViewRefreshCount() const override;
    // Only a non-stop server reads memory while the program runs.
    bool ReadsWhileRunning() const override;
    QString StatusText() const override;
    // Reads the ELF (and SVD) again; needs the connection.
    bool CanReload() const override;
    void Reload() override;
    void AddMenuEntries(QMenu& menu, BackendHooks hooks) override;
    void ShowMenuState() override;
    void Poll() override;
    void SetWatchedNames(const std::vector<std::string>& names) override;

    backends::gdb::GdbTarget& Target() { return *target_; }
    // Debugger > Reconnect and Disconnect (null before AddMenuEntries).
    QAction* ReconnectEntry() const { return reconnect_; }
    QAction* DisconnectEntry() const { return disconnect_; }

  private:
    explicit GdbTargetBackend(std::unique_ptr<backends::gdb::GdbTarget> target);

    std::unique_ptr<backends::gdb::GdbTarget> target_;
    QAction* reconnect_ = nullptr;
    QAction* disconnect_ = nullptr;
};

}  // namespace vimo::app
