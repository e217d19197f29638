#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "vimo/host/menu.h"

namespace vimo::backends::host {

// The host menus a tool may place items under (MenuItemRecord::parentId).
constexpr std::int32_t kHostToolsMenu = static_cast<std::int32_t>(0x80000010u);

// One item of the menu as the host keeps it.
struct MenuEntry {
    vimo::host::MenuItemRecord record;
    std::uint32_t state = 0;  // vimo::host::kMenuItemUnavailable | kMenuItemChecked
};

// The host's menu, kept as data: the items the tools added, their parents, kinds and states.
// Registering a menu client lets it add its items at once; unregistering lets it remove them.
// Thread affinity: the user-interface thread (guarded all the same, so views may read it).
class HostMenu final : public vimo::host::IMenu,
                       public vimo::host::IMenuHost,
                       public std::enable_shared_from_this<HostMenu> {
  public:
    // E_INVALIDARG for an id already present or a parent that is neither a host menu nor an
    // item of the menu.
    support::HResult AddItem(const vimo::host::MenuItemRecord& item) override;
    // E_INVALIDARG for an unknown id. The item's own children stay until they are removed.
    support::HResult RemoveItem(std::uint32_t itemId) override;
    support::HResult GetItemState(std::uint32_t itemId, std::uint32_t& state) override;
    support::HResult SetItemState(std::uint32_t itemId, std::uint32_t state) override;

    // Keeps the client and calls its AddMenuItems with this menu; that result is returned.
    // E_INVALIDARG for a missing or already registered client.
    support::HResult RegisterMenuClient(std::shared_ptr<vimo::host::IMenuClient> client,
                                        const vimo::host::ToolId& toolClass) override;
    // Calls the client's RemoveMenuItems and forgets it. E_INVALIDARG for an unknown client.
    support::HResult UnregisterMenuClient(std::shared_ptr<vimo::host::IMenuClient> client) override;

    // The items in the order they were added.
    std::vector<MenuEntry> Items() const;
    std::optional<MenuEntry> Find(std::uint32_t itemId) const;
    // Chooses a command as the user does: the registered clients' OnMenuCommand, in
    // registration order, until one succeeds. E_INVALIDARG for an unknown item, a sub-menu or
    // an unavailable item; E_FAIL when no client is registered.
    support::HResult Choose(std::uint32_t itemId);
    std::size_t ClientCount() const;

  private:
    std::vector<MenuEntry>::iterator FindLocked(std::uint32_t itemId);

    mutable std::mutex mutex_;
    std::vector<MenuEntry> items_;
    std::vector<std::shared_ptr<vimo::host::IMenuClient>> clients_;
};

}  // namespace vimo::backends::host
