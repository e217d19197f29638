#pragma once

#include <array>
#include <cstdint>

#include "vimo/inputs/input_codes.h"
#include "vimo/inputs/input_texts.h"

// Where each of the 35 inputs sits in the "Dynamic Data Input" pane: its input id (group × 100 +
// position), the window ids of its controls and the string-table ids of its texts. The field's
// id is the input's controlId, which panel files store, so this table is part of the file
// format. Everything here is constexpr and thread-safe.
namespace vimo::inputs {

constexpr std::uint32_t kGroupCount = 7;
constexpr std::uint32_t kInputsPerGroup = 5;
constexpr std::uint32_t kComboGroup = 7;  // groups 1..6 hold edit fields

// The window ids of one input's controls.
struct InputWindowIds {
    std::uint32_t frameBox;
    std::uint32_t checkBox;
    std::uint32_t label;
    std::uint32_t field;  // the edit field, or the combo box of group 7: the controlId
    std::uint32_t spin;   // 0 for a combo box
};

// Index [group − 1][position − 1].
constexpr std::array<std::array<InputWindowIds, kInputsPerGroup>, kGroupCount> kInputWindowIds{{
    {{{459, 387, 389, 291, 504},
      {460, 390, 391, 288, 505},
      {461, 392, 393, 289, 506},
      {462, 394, 395, 290, 507},
      {463, 407, 408, 297, 508}}},
    {{{464, 397, 398, 295, 509},
      {465, 399, 400, 292, 510},
      {466, 401, 402, 293, 511},
      {467, 403, 404, 294, 512},
      {468, 405, 406, 296, 513}}},
    {{{469, 410, 411, 301, 514},
      {470, 412, 413, 298, 515},
      {471, 414, 415, 299, 516},
      {472, 416, 417, 300, 517},
      {473, 418, 419, 302, 518}}},
    {{{474, 421, 422, 306, 519},
      {475, 423, 424, 303, 520},
      {476, 425, 426, 304, 521},
      {477, 427, 428, 305, 522},
      {478, 429, 430, 307, 523}}},
    {{{479, 432, 433, 311, 524},
      {480, 434, 435, 308, 525},
      {481, 436, 437, 309, 526},
      {482, 438, 439, 310, 527},
      {483, 440, 441, 312, 528}}},
    {{{498, 458, 489, 315, 529},
      {499, 490, 491, 317, 530},
      {500, 492, 493, 313, 531},
      {501, 494, 495, 314, 532},
      {502, 496, 497, 316, 533}}},
    {{{484, 443, 444, 453, 0},
      {485, 445, 446, 454, 0},
      {486, 447, 448, 455, 0},
      {487, 449, 450, 456, 0},
      {488, 451, 452, 457, 0}}},
}};

// The group boxes of groups 1..7.
constexpr std::array<std::uint32_t, kGroupCount> kGroupBoxIds{388, 396, 409, 420, 431, 503, 442};

constexpr std::uint32_t InputIdOf(std::uint32_t group, std::uint32_t position) {
    return group * 100 + position;
}
constexpr std::uint32_t GroupOf(std::uint32_t inputId) {
    return inputId / 100;
}
constexpr std::uint32_t PositionOf(std::uint32_t inputId) {
    return inputId % 100;
}

constexpr bool IsGroup(std::uint32_t group) {
    return group >= 1 && group <= kGroupCount;
}
constexpr bool IsPosition(std::uint32_t position) {
    return position >= 1 && position <= kInputsPerGroup;
}
// One of the 35: 101..105, 201..205, ..., 701..705.
constexpr bool IsInputId(std::uint32_t inputId) {
    return IsGroup(GroupOf(inputId)) && IsPosition(PositionOf(inputId));
}

// The window ids of an input; all 0 for an id that is none of the 35.
constexpr InputWindowIds WindowIdsOf(std::uint32_t inputId) {
    return IsInputId(inputId) ? kInputWindowIds[GroupOf(inputId) - 1][PositionOf(inputId) - 1]
                              : InputWindowIds{0, 0, 0, 0, 0};
}
// The input's controlId (its edit field or combo box); 0 for an id that is none of the 35.
constexpr std::uint32_t ControlIdOf(std::uint32_t inputId) {
    return WindowIdsOf(inputId).field;
}
// The input id whose field has that window id; 0 when no input's has.
constexpr std::uint32_t InputIdOfControl(std::uint32_t controlId) {
    for (std::uint32_t group = 1; group <= kGroupCount; ++group) {
        for (std::uint32_t position = 1; position <= kInputsPerGroup; ++position) {
            if (controlId != 0 && kInputWindowIds[group - 1][position - 1].field == controlId) {
                return InputIdOf(group, position);
            }
        }
    }
    return 0;
}
// input_code::kComboBox for group 7, kEditField for the others.
constexpr std::uint32_t KindOfGroup(std::uint32_t group) {
    return group == kComboGroup ? input_code::kComboBox : input_code::kEditField;
}

// The box id of group 1..7; 0 for another number.
constexpr std::uint32_t BoxIdOf(std::uint32_t group) {
    return IsGroup(group) ? kGroupBoxIds[group - 1] : 0;
}
// The group of a box id; 0 when it is no group box.
constexpr std::uint32_t GroupOfBoxId(std::uint32_t boxId) {
    for (std::uint32_t group = 1; group <= kGroupCount; ++group) {
        if (boxId != 0 && kGroupBoxIds[group - 1] == boxId) {
            return group;
        }
    }
    return 0;
}

// String-table ids: "Input k" (the check box's caption), "User Description k" (the label) by
// position, "User Defined Group n" by group (the automated event list's copy is
// kTextGroupOfList1 + n − 1); 0 for a position or group out of range.
constexpr int CaptionTextIdOf(std::uint32_t position) {
    return IsPosition(position) ? kTextInput1 + static_cast<int>(position) - 1 : 0;
}
constexpr int LabelTextIdOf(std::uint32_t position) {
    return IsPosition(position) ? kTextUserDescription1 + static_cast<int>(position) - 1 : 0;
}
constexpr int GroupNameTextIdOf(std::uint32_t group) {
    return IsGroup(group) ? kTextUserDefinedGroup1 + static_cast<int>(group) - 1 : 0;
}

}  // namespace vimo::inputs
