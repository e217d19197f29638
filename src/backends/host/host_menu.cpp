/*
 * Keeps menu items and registered clients in two vectors behind one mutex, and turns a chosen item
 * into calls to the clients. Registering or unregistering a client calls it back with this menu,
 * and it may then add or remove items, so these calls are made with the mutex released. They pass
 * shared_from_this, so the menu must be owned by a shared_ptr.
 */
#include "vimo/backends/host/host_menu.h"

#include <algorithm>

namespace vimo::backends::host {

using support::E_FAIL;
using support::E_INVALIDARG;
using support::HResult;
using support::S_OK;

// The caller must hold mutex_ for as long as it uses the iterator; adding or erasing items can
// invalidate it.
std::vector<MenuEntry>::iterator HostMenu::FindLocked(std::uint32_t itemId) {
    return std::find_if(items_.begin(), items_.end(),
                        [&](const MenuEntry& e) { return e.record.itemId == itemId; });
}

HResult HostMenu::AddItem(const vimo::host::MenuItemRecord& item) {
    std::lock_guard lock(mutex_);
    if (FindLocked(item.itemId) != items_.end()) {
        return E_INVALIDARG;
    }
    const bool hostParent = item.parentId == kHostToolsMenu;
    const auto parent = FindLocked(static_cast<std::uint32_t>(item.parentId));
    // An item goes under the host's tools menu or under a sub-menu already in the list, so a
    // sub-menu must be added before its children, and an item of another kind cannot be a parent.
    if (!hostParent &&
        (parent == items_.end() || parent->record.kind != vimo::host::kMenuItemSubMenu)) {
        return E_INVALIDARG;
    }
    items_.push_back({item, 0});
    return S_OK;
}

HResult HostMenu::RemoveItem(std::uint32_t itemId) {
    std::lock_guard lock(mutex_);
    const auto it = FindLocked(itemId);
    if (it == items_.end()) {
        return E_INVALIDARG;
    }
    items_.erase(it);
    return S_OK;
}

HResult HostMenu::GetItemState(std::uint32_t itemId, std::uint32_t& state) {
    std::lock_guard lock(mutex_);
    const auto it = FindLocked(itemId);
    if (it == items_.end()) {
        return E_INVALIDARG;
    }
    state = it->state;
    return S_OK;
}

HResult HostMenu::SetItemState(std::uint32_t itemId, std::uint32_t state) {
    std::lock_guard lock(mutex_);
    const auto it = FindLocked(itemId);
    if (it == items_.end()) {
        return E_INVALIDARG;
    }
    // Other bits are dropped. The call replaces both flags, so one that is missing from the
    // argument is cleared.
    it->state = state & (vimo::host::kMenuItemUnavailable | vimo::host::kMenuItemChecked);
    return S_OK;
}

HResult HostMenu::RegisterMenuClient(std::shared_ptr<vimo::host::IMenuClient> client,
                                     const vimo::host::ToolId&) {
    {
        std::lock_guard lock(mutex_);
        if (!client || std::find(clients_.begin(), clients_.end(), client) != clients_.end()) {
            return E_INVALIDARG;
        }
        clients_.push_back(client);
    }
    // The client adds its items through this menu: no lock may be held here.
    return client->AddMenuItems(shared_from_this());
}

HResult HostMenu::UnregisterMenuClient(std::shared_ptr<vimo::host::IMenuClient> client) {
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find(clients_.begin(), clients_.end(), client);
        if (!client || it == clients_.end()) {
            return E_INVALIDARG;
        }
        // Erased before the callback, so a Choose made from RemoveMenuItems no longer reaches this
        // client; the by-value parameter keeps it alive for the call.
        clients_.erase(it);
    }
    client->RemoveMenuItems(shared_from_this());
    return S_OK;
}

std::vector<MenuEntry> HostMenu::Items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

std::optional<MenuEntry> HostMenu::Find(std::uint32_t itemId) const {
    std::lock_guard lock(mutex_);
    for (const MenuEntry& e : items_) {
        if (e.record.itemId == itemId) {
            return e;
        }
    }
    return std::nullopt;
}

HResult HostMenu::Choose(std::uint32_t itemId) {
    // A copy, so a client may register or unregister clients while the command is delivered; one
    // removed meanwhile still gets its turn in this pass.
    std::vector<std::shared_ptr<vimo::host::IMenuClient>> clients;
    {
        std::lock_guard lock(mutex_);
        const auto it = FindLocked(itemId);
        if (it == items_.end() || it->record.kind == vimo::host::kMenuItemSubMenu ||
            (it->state & vimo::host::kMenuItemUnavailable) != 0) {
            return E_INVALIDARG;
        }
        clients = clients_;
    }
    // Returned as it is when no client is registered; otherwise the last answer counts. A failure
    // from the first client and S_OK from the second give S_OK; two failures give the second one's
    // code.
    HResult result = E_FAIL;
    for (const auto& client : clients) {
        result = client->OnMenuCommand(shared_from_this(), itemId);
        if (support::Succeeded(result)) {
            break;
        }
    }
    return result;
}

std::size_t HostMenu::ClientCount() const {
    std::lock_guard lock(mutex_);
    return clients_.size();
}

}  // namespace vimo::backends::host
