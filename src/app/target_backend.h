#pragma once

#include <QMenu>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vimo/host/debugger_services.h"
#include "vimo/host/project_services.h"

namespace vimo::app {

// What a backend may ask of the host window around it.
struct BackendHooks {
    // The project's device changed: the window initialises the live tool again, as an IDE does.
    std::function<void()> deviceChanged;
};

// The target the desktop program runs on, as the host window sees it: the host services it
// attaches to the session, its run state and status text, the refreshes it handed to the
// host's views, and the entries it adds to the Debugger menu. The window owns it; GUI thread
// only.
class TargetBackend {
  public:
    virtual ~TargetBackend() = default;
    TargetBackend(const TargetBackend&) = delete;
    TargetBackend& operator=(const TargetBackend&) = delete;

    // The same objects for the backend's whole life.
    virtual std::shared_ptr<host::IDebuggerServices> DebuggerServices() const = 0;
    virtual std::shared_ptr<host::IProjectServices> ProjectServices() const = 0;

    virtual bool IsRunning() const = 0;
    // How many times items were handed to the host's views: a sequence number.
    virtual std::uint64_t ViewRefreshCount() const = 0;
    // Whether memory can be read while the target runs, so that the Watch dock follows it.
    virtual bool ReadsWhileRunning() const = 0;
    // The status bar's permanent text: the debug tool, or the server and its state.
    virtual QString StatusText() const = 0;

    // Whether Debugger > Reload Program is available now.
    virtual bool CanReload() const = 0;
    // Debugger > Reload Program: the program is read (or loaded) again.
    virtual void Reload() = 0;
    // Adds the backend's own entries to the Debugger menu, after Run, Halt, Reset and Reload.
    // The actions belong to menu.
    virtual void AddMenuEntries(QMenu& menu, BackendHooks hooks) = 0;
    // Shows the state of those entries (checked, available); called with every status update.
    virtual void ShowMenuState() = 0;

    // Runs what fell due by the target's clock. Tests that step a manual clock call it; a target
    // that runs by itself has nothing to do.
    virtual void Poll() = 0;
    // The names the Watch dock lists, each one a symbol the program has.
    virtual void SetWatchedNames(const std::vector<std::string>& names) = 0;

  protected:
    TargetBackend() = default;
};

}  // namespace vimo::app
