#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vimo/host/host_object.h"
#include "vimo/host/tool_id.h"
#include "vimo/support/status.h"

namespace vimo::host {

// Item states of IMenu::GetItemState / SetItemState (bits).
constexpr std::uint32_t kMenuItemUnavailable = 1;
constexpr std::uint32_t kMenuItemChecked = 2;

// Item kinds of MenuItemRecord::kind.
constexpr std::int32_t kMenuItemCommand = 0;
constexpr std::int32_t kMenuItemSubMenu = 2;

// One item handed to IMenu::AddItem. The host copies what it keeps.
struct MenuItemRecord {
    std::uint32_t itemId = 0;
    std::int32_t parentId = 0;  // an item of the tool, or a host menu
    std::int32_t kind = kMenuItemCommand;
    std::int32_t flags = 0;
    std::uint32_t reserved = 0;
    std::string text;
    std::string groupText;
    std::uint16_t shortcutKey = 0;
    std::uint8_t shortcutModifiers = 0;
};

// The host's menu in which the tool places its items. Thread affinity: the user-interface thread.
class IMenu : public virtual IHostObject {
  public:
    virtual support::HResult AddItem(const MenuItemRecord& item) = 0;
    virtual support::HResult RemoveItem(std::uint32_t itemId) = 0;
    // On failure state is unchanged.
    virtual support::HResult GetItemState(std::uint32_t itemId, std::uint32_t& state) = 0;
    virtual support::HResult SetItemState(std::uint32_t itemId, std::uint32_t state) = 0;
};

// Implemented by the tool: adds, removes and handles its menu items.
class IMenuClient : public virtual IHostObject {
  public:
    virtual support::HResult AddMenuItems(std::shared_ptr<IMenu> menu) = 0;
    virtual support::HResult RemoveMenuItems(std::shared_ptr<IMenu> menu) = 0;
    virtual support::HResult OnMenuCommand(std::shared_ptr<IMenu> menu, std::uint32_t itemId) = 0;
    virtual support::HResult OnMenuUpdate(std::shared_ptr<IMenu> menu, std::uint32_t itemId) = 0;
};

// Registration of menu clients, obtained from the host site.
class IMenuHost : public virtual IHostObject {
  public:
    // toolClass is the identity of the tool's class.
    virtual support::HResult RegisterMenuClient(std::shared_ptr<IMenuClient> client,
                                                const ToolId& toolClass) = 0;
    virtual support::HResult UnregisterMenuClient(std::shared_ptr<IMenuClient> client) = 0;
};

}  // namespace vimo::host
