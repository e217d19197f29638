#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "vimo/inputs/user_input_config.h"
#include "vimo/target/codec.h"

namespace vimo::inputs {

// One row of the enumerated list as the check list shows it.
struct EnumRow {
    bool checked = false;
    std::string label;
    std::string valueText;  // as typed; "*" appended once OK found it invalid

    friend bool operator==(const EnumRow&, const EnumRow&) = default;
};

// The enumerated list of the edit field page as data: 32 rows ("Index", "Enum Label",
// "Enum Value" with its check box), edited in place, and OK's check of their values. Single
// thread (the page's).
class EnumListModel {
  public:
    // The marking of a value OK found invalid.
    static constexpr char kInvalidMark = '*';

    // The rows of the stored entries: check box = enabled, the label, the stored value printed
    // with "0x%04X" (its low 32 bits).
    explicit EnumListModel(const std::array<EnumEntry, kEnumEntryCount>& entries);

    // row 0..31; another row is ignored.
    void SetChecked(std::size_t row, bool checked);
    void SetLabel(std::size_t row, const std::string& text);
    void SetValueText(std::size_t row, const std::string& text);

    // OK: each row's label (at most 31 bytes) and check box into entries; its value text (a
    // "*" mark dropped) parsed with automatic base and, within range, stored as value with the
    // text (at most 15 bytes) as valueText. A text without digits, or a number outside range,
    // gets "*" appended in the list (once) and an empty valueText. For a signed range a "0x"
    // text is read as the two's complement of the data width, or of 32 bits, so the values this
    // list shows for negative entries read back as themselves. Without a range nothing is
    // stored or marked. False when a value was invalid or there was no range.
    bool Store(std::array<EnumEntry, kEnumEntryCount>& entries,
               const std::optional<target::ValidRange>& range, std::uint32_t dataSize);

    const std::array<EnumRow, kEnumEntryCount>& Rows() const { return rows_; }
    // The "Index" column: "%d" of the row number.
    static std::string IndexText(std::size_t row);

  private:
    std::array<EnumRow, kEnumEntryCount> rows_;
};

}  // namespace vimo::inputs
