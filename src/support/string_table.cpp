/*
 * Merges the included text lists into one array that is sorted by id and checked for duplicates at
 * compile time. Lookups are binary searches in that constant array, so they need no set-up call
 * and no lock. The UTF-8 cuts work on bytes and expect well-formed text.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "vimo/support/strings.h"

namespace vimo::support {
namespace {

struct TextEntry {
    int id;
    std::string_view text;
};

#define VIMO_TEXT(id, text) TextEntry{id, text},
constexpr TextEntry kUnsorted[] = {
#include "strings/automation.inc"
#include "strings/config.inc"
#include "strings/controls.inc"
#include "strings/core.inc"
#include "strings/gdb.inc"
#include "strings/graphs.inc"
#include "strings/inputs.inc"
#include "strings/remote.inc"
#include "strings/support.inc"
#include "strings/target.inc"
#include "strings/ui.inc"
};
#undef VIMO_TEXT

constexpr std::size_t kCount = std::size(kUnsorted);

constexpr std::array<TextEntry, kCount> SortedTable() {
    std::array<TextEntry, kCount> table{};
    std::copy(std::begin(kUnsorted), std::end(kUnsorted), table.begin());
    std::sort(table.begin(), table.end(),
              [](const TextEntry& a, const TextEntry& b) { return a.id < b.id; });
    return table;
}

constexpr auto kTable = SortedTable();

constexpr bool IdsAreUnique() {
    // Comparing neighbours is enough because the table is sorted.
    for (std::size_t i = 1; i < kCount; ++i) {
        if (kTable[i - 1].id == kTable[i].id) {
            return false;
        }
    }
    return true;
}
static_assert(IdsAreUnique(), "a string id appears twice in resources/strings");

const TextEntry* Find(int id) {
    const auto it = std::lower_bound(kTable.begin(), kTable.end(), id,
                                     [](const TextEntry& e, int key) { return e.id < key; });
    // lower_bound gives the first id not below the key, which for a missing id is a different
    // entry or the end.
    return it != kTable.end() && it->id == id ? &*it : nullptr;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string CutUtf8Bytes(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t end = maxBytes;
    // text[end] is the first byte to be dropped; if it continues a character, that character goes
    // as a whole. Cutting "aé" (61 C3 A9) to 2 bytes steps back from A9 to C3 and leaves "a".
    while (end > 0 && IsContinuationByte(text[end])) {
        --end;
    }
    text.resize(end);
    return text;
}

std::string CutUtf8Chars(std::string text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes skip the count, so the cut falls on the first byte of character
        // maxChars + 1.
        if (!IsContinuationByte(text[i]) && chars++ == maxChars) {
            text.resize(i);
            break;
        }
    }
    return text;
}

std::string LoadText(int id) {
    const TextEntry* entry = Find(id);
    return entry ? CutUtf8Bytes(std::string(entry->text), 511) : std::string();
}

std::string LoadWideText(int id) {
    const TextEntry* entry = Find(id);
    return entry ? CutUtf8Chars(std::string(entry->text), 1023) : std::string();
}

bool HasText(int id) {
    return Find(id) != nullptr;
}

std::string FormatText(const std::string& text, const std::string& argument) {
    const auto pos = text.find("%s");
    if (pos == std::string::npos) {
        return text;
    }
    std::string result = text;
    // The argument is not searched again, so a "%s" inside it stays as it is.
    result.replace(pos, 2, argument);
    return result;
}

}  // namespace vimo::support
