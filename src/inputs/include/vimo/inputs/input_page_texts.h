#pragma once

namespace vimo::inputs {

// String-table ids of the property pages' own texts (resources/strings/inputs.inc, private ids
// 66100..66199). The established ones (titles, questions) are in input_texts.h; the binding
// section's captions ("8 Bits", "Signed", "Decimal", "Dynamic", ...) are the target layer's.
namespace input_page_text {
constexpr int kEnumList = 66100;        // "Enum List", the fourth entry format
constexpr int kIncrementSize = 66101;   // "Increment Size:"
constexpr int kEntryFormat = 66102;     // "Entry Format:"
constexpr int kSequenceType = 66103;    // "Sequence Type:"
constexpr int kSequenceLength = 66104;  // "Sequence Length:"
constexpr int kSequenceEven = 66105;    // "Even" .. "Sequential (Include 0)": codes 0..7 follow
constexpr int kLabelText = 66113;       // "Label Text:"
constexpr int kLabelPreview = 66114;    // "Label Preview:"
constexpr int kDisplayLabels = 66115;
constexpr int kDisplayValues = 66116;
constexpr int kIndexColumn = 66117;      // "Index"
constexpr int kEnumLabelColumn = 66118;  // "Enum Label"
constexpr int kEnumValueColumn = 66119;  // "Enum Value"
constexpr int kGeneral = 66120;          // the group page's title
constexpr int kGroupName = 66121;        // "Group Name:"
constexpr int kEditFieldSettings = 66122;
constexpr int kComboBoxSettings = 66123;
constexpr int kSymbolSizeRefused = 66130;  // "%s": the variable's name
}  // namespace input_page_text

}  // namespace vimo::inputs
