#pragma once

namespace vimo::inputs {

// String-table ids of the input pane's texts (resources/strings/inputs.inc); the private ids of
// the property pages are 66000 on.
constexpr int kTextInput1 = 2197;             // "Input 1" .. "Input 5" follow
constexpr int kTextUserDescription1 = 2212;   // "User Description 1" .. "5"
constexpr int kTextUserDefinedGroup1 = 2203;  // "User Defined Group 1" .. "7", the group names
constexpr int kTextGroupOfList1 = 1147;  // the same texts, as the automated event list names them
constexpr int kTextDynamicDataInput = 2196;  // the pane's and the sheet's title
constexpr int kTextRestorePreviousValue = 2218;
constexpr int kTextConfigureHint = 2219;
constexpr int kTextSymbolPropertiesChanged = 1011;
constexpr int kTextSymbolNoLongerAvailable = 1012;
constexpr int kTextResetIncomplete = 1013;
constexpr int kTextIncrementFactor = 1021;
constexpr int kTextIncrementValue = 2217;
constexpr int kTextCurrentEnumValue = 1025;
constexpr int kTextCurrentEnumName = 1026;
constexpr int kTextAddress = 2174;
constexpr int kTextGroupProperties = 1017;
constexpr int kTextGroupNameBlank = 1018;
constexpr int kTextEditFieldProperties = 2202;
constexpr int kTextComboBoxProperties = 2210;
constexpr int kTextDescriptionBlank = 2211;
constexpr int kTextSettingsIncomplete = 2146;
constexpr int kTextEnumListHint = 1043;

}  // namespace vimo::inputs
