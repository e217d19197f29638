/*
 * Holds an enumerated list as editable rows, apart from the stored entries they were built from.
 * The constructor turns stored numbers into hexadecimal text, the setters change only the rows,
 * and Store writes them into the caller's entries, judging each value text against a range. Store
 * also rewrites the rows' value texts, so a rejected one shows its mark afterwards.
 */
#include "vimo/inputs/enum_list_model.h"

#include <cstdio>

#include "vimo/support/strings.h"

namespace vimo::inputs {

namespace {

constexpr std::size_t kMaxLabelBytes = EnumEntry::kLabelSize - 1;
constexpr std::size_t kMaxValueBytes = EnumEntry::kValueTextSize - 1;

std::string ValueText(std::int64_t value) {
    char text[16];
    // The mask keeps the low 32 bits: -1 prints as "0xFFFFFFFF", 5 as "0x0005". Ten characters and
    // the terminator at most, so the buffer suffices.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value & 0xFFFFFFFF));
    return text;
}

bool IsHexText(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    const std::string_view prefix = text.substr(start, 2);
    return prefix == "0x" || prefix == "0X";
}

// A "0x" number of a signed input read as the two's complement of its width ("0xFF" of 8 bits
// is -1), or of 32 bits ("0xFFFFFFFF", the list's own text of -1).
std::int64_t SignedFromHex(std::int64_t value, std::uint32_t bytes) {
    if (value < 0 || value > 0xFFFFFFFF || bytes == 0 || bytes > 4) {
        return value;
    }
    const std::int64_t width = std::int64_t{1} << (8 * bytes);
    // For one byte width is 256: 0x80 to 0xFF become -128 to -1, while 0x7F stays 127.
    if (value >= width / 2 && value < width) {
        return value - width;
    }
    // 0xFFFFFFFE becomes -2 even for one byte, but 0x1FF stays 511 and is left to the caller's
    // range check.
    if (value >= 0x80000000) {
        return value - 0x100000000;
    }
    return value;
}

}  // namespace

EnumListModel::EnumListModel(const std::array<EnumEntry, kEnumEntryCount>& entries) {
    for (std::size_t i = 0; i < kEnumEntryCount; ++i) {
        rows_[i].checked = entries[i].enabled != 0;
        rows_[i].label = entries[i].label;
        rows_[i].valueText = ValueText(entries[i].value);
    }
}

std::string EnumListModel::IndexText(std::size_t row) {
    return std::to_string(row);
}

void EnumListModel::SetChecked(std::size_t row, bool checked) {
    if (row < kEnumEntryCount) {
        rows_[row].checked = checked;
    }
}

void EnumListModel::SetLabel(std::size_t row, const std::string& text) {
    if (row < kEnumEntryCount) {
        rows_[row].label = text;
    }
}

void EnumListModel::SetValueText(std::size_t row, const std::string& text) {
    if (row < kEnumEntryCount) {
        rows_[row].valueText = text;
    }
}

bool EnumListModel::Store(std::array<EnumEntry, kEnumEntryCount>& entries,
                          const std::optional<target::ValidRange>& range, std::uint32_t dataSize) {
    bool valid = range.has_value();
    for (std::size_t i = 0; i < kEnumEntryCount; ++i) {
        EnumRow& row = rows_[i];
        EnumEntry& entry = entries[i];
        entry.label = support::CutUtf8Bytes(row.label, kMaxLabelBytes);
        entry.enabled = row.checked ? 1 : 0;
        // Label and check box are already stored by now; without a range the entry's value and the
        // row's text stay untouched.
        if (!range) {
            continue;
        }
        std::string text = row.valueText;
        // Dropping an earlier mark first lets "12*" parse as "12" and keeps marks from piling up
        // over repeated calls.
        if (!text.empty() && text.back() == kInvalidMark) {
            text.pop_back();
        }
        const target::IntegerScan scan = target::ScanInteger(text);
        std::int64_t value = target::ParseInteger(text);
        if (range->minValue < 0 && IsHexText(text)) {
            value = SignedFromHex(value, ByteCountOf(dataSize));
        }
        if (scan.consumed > 0 && !scan.overflow && value >= range->minValue &&
            value <= range->maxValue) {
            entry.value = value;
            entry.valueText = support::CutUtf8Bytes(text, kMaxValueBytes);
            row.valueText = text;
            continue;
        }
        // Only the text is cleared; entry.value keeps its previous number.
        entry.valueText.clear();
        row.valueText = text + kInvalidMark;
        valid = false;
    }
    return valid;
}

}  // namespace vimo::inputs
