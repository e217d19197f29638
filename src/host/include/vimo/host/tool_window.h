#pragma once

#include <cstdint>
#include <memory>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

class IDevice;

struct WindowPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Show states of WindowPlacement::showState.
constexpr std::uint32_t kShowNormal = 1;
constexpr std::uint32_t kShowMinimised = 2;
constexpr std::uint32_t kShowMaximised = 3;

// WindowPlacement::flags: the window floats in a frame of its own (clear: docked in the host's
// frame).
constexpr std::uint32_t kPlacementFloating = 0x1;

// Placement of a window in the host's frame. length is the size of the placement in its
// serialised form; the caller sets it to kWindowPlacementLength before asking.
struct WindowPlacement {
    static constexpr std::uint32_t kWindowPlacementLength = 44;

    std::uint32_t length = kWindowPlacementLength;
    std::uint32_t flags = 0;
    std::uint32_t showState = kShowNormal;
    WindowPoint minPosition;
    WindowPoint maxPosition;
    WindowRect normalPosition;
};

// Implemented by the tool: its window as the host sees it.
class IToolWindow : public virtual IHostObject {
  public:
    // S_FALSE when device is nullptr.
    virtual support::HResult SetDevice(std::shared_ptr<IDevice> device) = 0;
    // S_FALSE refuses the close.
    virtual support::HResult QueryClose() = 0;
    virtual support::HResult GetPlacement(WindowPlacement& placement) = 0;
    virtual support::HResult GetWindowKind(std::uint32_t& kind) = 0;
    virtual support::HResult OnCloseWindow() = 0;
};

// The host's management of tool windows, obtained from the debugger services.
class IToolWindowHost : public virtual IHostObject {
  public:
    virtual support::HResult UnregisterWindow(std::shared_ptr<IToolWindow> window) = 0;
    // On failure placement is unchanged.
    virtual support::HResult GetWindowPlacement(std::shared_ptr<IToolWindow> window,
                                                WindowPlacement& placement,
                                                std::uint32_t flags) = 0;
    virtual support::HResult ActivateWindow(std::shared_ptr<IToolWindow> window,
                                            std::uint32_t how) = 0;
};

}  // namespace vimo::host
