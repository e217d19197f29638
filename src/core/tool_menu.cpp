/*
 * Describes the tool's menu as a flat list of items in which each item names its parent by id.
 * CreateMenuElements builds the list with the texts loaded from the resources, and
 * CMenuItem::ToRecord turns one item into the record the host takes. The tree exists only through
 * the ids, so an item's id and its children's parent ids have to agree.
 */
#include "vimo/core/tool_menu.h"

#include <new>

#include "vimo/core/core_texts.h"
#include "vimo/support/strings.h"
#include "vimo/support/xlogged.h"

namespace vimo::core {

CMenuItem::CMenuItem(std::string text, std::uint32_t id, std::int32_t parent, std::int32_t kind,
                     std::int32_t flags, std::uint32_t reserved, std::uint16_t key,
                     std::uint8_t modifiers, std::string groupText, std::string secondText)
    : text_(std::move(text)),
      id_(id),
      parent_(parent),
      kind_(kind),
      flags_(flags),
      reserved_(reserved),
      key_(key),
      modifiers_(modifiers),
      groupText_(std::move(groupText)),
      secondText_(std::move(secondText)) {}

// The flags are worked out from the shortcut key and not taken from the stored value: an item
// without a key gets 2, one with a key gets 2 | 1 = 3.
host::MenuItemRecord CMenuItem::ToRecord() const {
    host::MenuItemRecord record;
    record.itemId = id_;
    record.parentId = parent_;
    record.kind = kind_;
    record.flags = 2 | (key_ != 0 ? 1 : 0);
    record.reserved = 0;
    // Copying the strings is the step that can run out of memory; the exception is turned into a
    // logged E_OUTOFMEMORY here.
    try {
        record.text = text_;
        record.groupText = groupText_;
    } catch (const std::bad_alloc&) {
        VIMO_RAISE_LOGGED(support::E_OUTOFMEMORY);
    }
    record.shortcutKey = key_;
    record.shortcutModifiers = modifiers_;
    return record;
}

// Produces 22 items, with every submenu placed before the items that name it as their parent. Keep
// that order when adding entries, so that a reader going through the list once has already met
// each parent.
std::vector<CMenuItem> CreateMenuElements() {
    using support::LoadText;
    // Ids are unsigned but an item stores its parent as a signed number, hence the cast in both
    // helpers.
    const auto command = [](int textId, std::uint32_t id, std::uint32_t parent) {
        return CMenuItem(LoadText(textId), id, static_cast<std::int32_t>(parent),
                         host::kMenuItemCommand);
    };
    const auto subMenu = [](int textId, std::uint32_t id, std::uint32_t parent) {
        return CMenuItem(LoadText(textId), id, static_cast<std::int32_t>(parent),
                         host::kMenuItemSubMenu);
    };
    std::vector<CMenuItem> items;
    items.emplace_back(LoadText(kTextMenuVimo), kMenuVimo, kHostMenuParent, host::kMenuItemSubMenu,
                       0, 0, 0, 0, LoadText(kTextMenuVimoGroup));
    items.push_back(command(kTextMenuHelp, kMenuHelp, kMenuVimo));
    items.push_back(command(kTextMenuAutomation, kMenuAutomation, kMenuVimo));
    items.push_back(command(kTextMenuRemote, kMenuRemoteCommunication, kMenuVimo));
    items.push_back(command(kTextMenuForceTop, kMenuForceTopWindow, kMenuVimo));
    items.push_back(subMenu(kTextMenuViewMode, kMenuViewMode, kMenuVimo));
    items.push_back(command(kTextMenuScaleGraphs, kMenuScaleGraphs, kMenuViewMode));
    items.push_back(command(kTextMenuTiled, kMenuTiledView, kMenuViewMode));
    items.push_back(command(kTextMenuTabbed, kMenuTabbedView, kMenuViewMode));
    items.push_back(subMenu(kTextMenuReset, kMenuReset, kMenuVimo));
    // Each reset group takes four consecutive ids: the submenu itself, then all, enabled and
    // disabled at +1, +2 and +3. The three group ids must therefore lie at least four apart, and a
    // handler of these commands has to use the same offsets.
    for (auto [group, text] : {std::pair{kMenuResetControls, kTextMenuControls},
                               std::pair{kMenuResetInputs, kTextMenuInputs},
                               std::pair{kMenuResetViews, kTextMenuViews}}) {
        items.push_back(subMenu(text, group, kMenuReset));
        items.push_back(command(kTextMenuResetAll, group + 1, group));
        items.push_back(command(kTextMenuResetEnabled, group + 2, group));
        items.push_back(command(kTextMenuResetDisabled, group + 3, group));
    }
    return items;
}

}  // namespace vimo::core
