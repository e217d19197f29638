#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "vimo/host/tool_window.h"

namespace vimo::backends::host {

// The host's frame for tool windows: where each window lies, how it is shown, and how often it
// was brought to the front. Thread affinity: the user-interface thread (guarded all the same).
class ToolWindowHost final : public vimo::host::IToolWindowHost {
  public:
    // The host places a new tool window, shown normal. Adding a window twice keeps one entry.
    void AddWindow(std::shared_ptr<vimo::host::IToolWindow> window,
                   const vimo::host::WindowPlacement& placement = {});
    // False for a window that is not registered.
    bool SetShowState(const std::shared_ptr<vimo::host::IToolWindow>& window,
                      std::uint32_t showState);
    bool IsRegistered(const std::shared_ptr<vimo::host::IToolWindow>& window) const;
    std::uint32_t ActivationCount(const std::shared_ptr<vimo::host::IToolWindow>& window) const;

    // E_INVALIDARG for a window that is not registered.
    support::HResult UnregisterWindow(std::shared_ptr<vimo::host::IToolWindow> window) override;
    // E_INVALIDARG for an unknown window or a placement whose length is not
    // WindowPlacement::kWindowPlacementLength.
    support::HResult GetWindowPlacement(std::shared_ptr<vimo::host::IToolWindow> window,
                                        vimo::host::WindowPlacement& placement,
                                        std::uint32_t flags) override;
    // Brings the window to the front (counted). E_INVALIDARG for an unknown window.
    support::HResult ActivateWindow(std::shared_ptr<vimo::host::IToolWindow> window,
                                    std::uint32_t how) override;

  private:
    struct Entry {
        std::shared_ptr<vimo::host::IToolWindow> window;
        vimo::host::WindowPlacement placement;
        std::uint32_t activations = 0;
    };
    const Entry* FindLocked(const std::shared_ptr<vimo::host::IToolWindow>& window) const;
    Entry* FindLocked(const std::shared_ptr<vimo::host::IToolWindow>& window);

    mutable std::mutex mutex_;
    std::vector<Entry> windows_;
};

}  // namespace vimo::backends::host
