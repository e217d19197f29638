#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vimo/host/menu.h"

namespace vimo::core {

// Ids of the tool menu's items.
constexpr std::uint32_t kMenuVimo = 1;
constexpr std::uint32_t kMenuReset = 2;
constexpr std::uint32_t kMenuViewMode = 3;
constexpr std::uint32_t kMenuTiledView = 4;
constexpr std::uint32_t kMenuTabbedView = 5;
constexpr std::uint32_t kMenuScaleGraphs = 6;
constexpr std::uint32_t kMenuForceTopWindow = 7;
constexpr std::uint32_t kMenuRemoteCommunication = 8;
constexpr std::uint32_t kMenuAutomation = 9;
constexpr std::uint32_t kMenuHelp = 10;
constexpr std::uint32_t kMenuResetControls = 21;  // sub-menu; 22, 23, 24 its commands
constexpr std::uint32_t kMenuResetInputs = 25;    // sub-menu; 26, 27, 28
constexpr std::uint32_t kMenuResetViews = 29;     // sub-menu; 30, 31, 32

// The host menu the tool's "VIMO" sub-menu is placed under.
constexpr std::int32_t kHostMenuParent = static_cast<std::int32_t>(0x80000010u);

// One item of the tool menu as the tool keeps it; ToRecord makes the copy handed to the host.
class CMenuItem {
  public:
    CMenuItem(std::string text, std::uint32_t id, std::int32_t parent, std::int32_t kind,
              std::int32_t flags = 0, std::uint32_t reserved = 0, std::uint16_t key = 0,
              std::uint8_t modifiers = 0, std::string groupText = {}, std::string secondText = {});

    std::uint32_t Id() const { return id_; }
    // Flags: always 2, plus 1 when a shortcut key is given. Raises XLogged E_OUTOFMEMORY when a
    // copy of a text cannot be made.
    host::MenuItemRecord ToRecord() const;

  private:
    std::string text_;
    std::uint32_t id_;
    std::int32_t parent_;
    std::int32_t kind_;
    std::int32_t flags_;
    std::uint32_t reserved_;
    std::uint16_t key_;
    std::uint8_t modifiers_;
    std::string groupText_;
    std::string secondText_;
};

// The tool menu in the order its items are added to the host menu.
std::vector<CMenuItem> CreateMenuElements();

}  // namespace vimo::core
