/*
 * Keeps a list of tool windows under one mutex, each with its placement and a count of
 * activations, and finds them by pointer identity in a linear search. The public methods lock
 * first and search afterwards; FindLocked takes no lock itself, so an entry pointer it returns is
 * good only while the caller still holds the mutex. AddWindow must come first for a window, since
 * the other calls answer for an unknown one with false, zero or E_INVALIDARG.
 */
#include "vimo/backends/host/tool_window_host.h"

#include <algorithm>
#include <utility>

namespace vimo::backends::host {

using support::E_INVALIDARG;
using support::HResult;
using support::S_OK;

const ToolWindowHost::Entry* ToolWindowHost::FindLocked(
    const std::shared_ptr<vimo::host::IToolWindow>& window) const {
    for (const Entry& e : windows_) {
        if (e.window == window) {
            return &e;
        }
    }
    return nullptr;
}

ToolWindowHost::Entry* ToolWindowHost::FindLocked(
    const std::shared_ptr<vimo::host::IToolWindow>& window) {
    // Casting const away is valid because this overload runs only on a non-const host, whose
    // entries are not const either.
    return const_cast<Entry*>(std::as_const(*this).FindLocked(window));
}

void ToolWindowHost::AddWindow(std::shared_ptr<vimo::host::IToolWindow> window,
                               const vimo::host::WindowPlacement& placement) {
    std::lock_guard lock(mutex_);
    // Null is never stored, so a lookup of null in the other methods finds nothing.
    if (!window) {
        return;
    }
    if (Entry* e = FindLocked(window)) {
        // Adding a window twice updates its placement but keeps its activation count.
        e->placement = placement;
        return;
    }
    windows_.push_back({std::move(window), placement, 0});
}

bool ToolWindowHost::SetShowState(const std::shared_ptr<vimo::host::IToolWindow>& window,
                                  std::uint32_t showState) {
    std::lock_guard lock(mutex_);
    Entry* e = FindLocked(window);
    if (e == nullptr) {
        return false;
    }
    e->placement.showState = showState;
    return true;
}

bool ToolWindowHost::IsRegistered(const std::shared_ptr<vimo::host::IToolWindow>& window) const {
    std::lock_guard lock(mutex_);
    return FindLocked(window) != nullptr;
}

std::uint32_t ToolWindowHost::ActivationCount(
    const std::shared_ptr<vimo::host::IToolWindow>& window) const {
    std::lock_guard lock(mutex_);
    const Entry* e = FindLocked(window);
    // Zero means either unknown or not yet activated; IsRegistered tells the two apart.
    return e == nullptr ? 0 : e->activations;
}

HResult ToolWindowHost::UnregisterWindow(std::shared_ptr<vimo::host::IToolWindow> window) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const Entry& e) { return e.window == window; });
    if (!window || it == windows_.end()) {
        return E_INVALIDARG;
    }
    windows_.erase(it);
    return S_OK;
}

HResult ToolWindowHost::GetWindowPlacement(std::shared_ptr<vimo::host::IToolWindow> window,
                                           vimo::host::WindowPlacement& placement, std::uint32_t) {
    std::lock_guard lock(mutex_);
    const Entry* e = FindLocked(window);
    // The caller must fill in length before the call, as placement is checked as input before it
    // is overwritten.
    if (e == nullptr || placement.length != vimo::host::WindowPlacement::kWindowPlacementLength) {
        return E_INVALIDARG;
    }
    placement = e->placement;
    return S_OK;
}

HResult ToolWindowHost::ActivateWindow(std::shared_ptr<vimo::host::IToolWindow> window,
                                       std::uint32_t) {
    std::lock_guard lock(mutex_);
    Entry* e = FindLocked(window);
    if (e == nullptr) {
        return E_INVALIDARG;
    }
    ++e->activations;
    return S_OK;
}

}  // namespace vimo::backends::host
