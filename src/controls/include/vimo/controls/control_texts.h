/*
 * Gives compile-time numbers to the pane's captions, hints, warnings and menu texts; each value
 * has to match its entry in the string resources, so changing one side alone shows a wrong text or
 * none.
 */
#pragma once

namespace vimo::controls {

// String-table ids of the control pane's texts (resources/strings/controls.inc).
constexpr int kTextSlider1 = 64000;   // "Slider 1" .. "Slider 9" follow
// Column n has id 64010 + n - 1, so boolean 3 is 64012 and boolean 9 is 64018.
constexpr int kTextBoolean1 = 64010;  // "Boolean 1" .. "Boolean 9" follow
constexpr int kTextConfigureHint = 64020;
constexpr int kTextCurrentSliderValue = 64021;
constexpr int kTextVariableOrAddress = 64022;
constexpr int kTextConfiguredBooleanValue = 64023;
constexpr int kText1BitValue = 64024;
constexpr int kText8BitValue = 64025;
constexpr int kText16BitValue = 64026;
constexpr int kText32BitValue = 64027;
// Breaks the size order: 24 bits comes after 32, so an id can't be computed from the width.
constexpr int kText24BitValue = 64028;
constexpr int kTextRunTimeChangeActive = 64030;
constexpr int kTextNativeRealtimeActive = 64031;
constexpr int kTextNativeRealtimeNotifyDisabled = 64032;
constexpr int kTextSymbolPropertiesChanged = 64040;
constexpr int kTextSymbolNoLongerAvailable = 64041;
constexpr int kTextControlsNotWritten = 64042;  // "%s": one variable a line
constexpr int kTextBadColorRange = 64050;
constexpr int kTextBadColorRangeCaption = 64051;
constexpr int kTextOn = 64060;
constexpr int kTextOff = 64061;
// These three ids run in the order of ResetWhich: All, EnabledOnly, DisabledOnly.
constexpr int kTextResetAllControls = 64070;
constexpr int kTextResetEnabledControls = 64071;
constexpr int kTextResetDisabledControls = 64072;
constexpr int kTextDynamicDataControl = 64080;
constexpr int kTextSliderProperties = 64081;
constexpr int kTextBooleanProperties = 64082;

}  // namespace vimo::controls
