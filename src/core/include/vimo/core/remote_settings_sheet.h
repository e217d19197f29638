#pragma once

#include <cstdint>

#include "vimo/remote/remote_settings_page_model.h"

namespace vimo::core {

// The remote-status pop-up (menu 281) of the tool window's remote buttons.
constexpr std::uint32_t kRemoteMenuReconnect = 16405;      // "Re-Connect"
constexpr std::uint32_t kRemoteMenuCommunication = 16406;  // "Remote Communication"
// "Remote communication is currently disabled. To re-enable, press OK and select ..."
constexpr int kTextRemoteDisabled = 1162;

// Shows "VIMO - Remote Communication" (the "Settings" page, no Apply) over a page model that the
// caller made over the link; the page's OK writes the link's settings through the model.
// Implemented by the user-interface layer (a modal sheet) and by scripted fakes in tests.
// Thread affinity: the user-interface thread.
class RemoteSettingsSheet {
  public:
    virtual ~RemoteSettingsSheet() = default;

    // Runs the sheet until it closes: 1 after OK, 0 after Cancel. The model must outlive the
    // call.
    virtual int ShowRemoteSettings(remote::RemoteSettingsPageModel& model) = 0;
};

}  // namespace vimo::core
