/*
 * Checks the mapping between input ids, their group and position, and the window ids of the
 * controls that show them. An input id is group * 100 + position, with seven groups of five
 * inputs. The expected window ids are spelled out in a table, so the functions are compared with
 * independent numbers and not with a second copy of their arithmetic. Lookups run in both
 * directions, and ids that belong to no input must come back as 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "vimo/inputs/input_ids.h"

namespace vimo::inputs {
namespace {

// One row of the pane's window-id table, in its own column form: the frame boxes and spin
// controls are runs of five, the other columns lists in position order.
struct GroupRow {
    std::uint32_t boxId;
    // The frame of position p is firstFrame + p - 1: group 1 starts at 459, so its position 3 has
    // 461.
    std::uint32_t firstFrame;
    std::array<std::uint32_t, 5> checkBoxes;
    std::array<std::uint32_t, 5> labels;
    // Listed one by one because the ids do not follow position: group 1 goes 291, 288, 289, 290,
    // 297.
    std::array<std::uint32_t, 5> fields;
    std::uint32_t firstSpin;  // 0: combo boxes
};

// Row order is part of the data: group g is read as kRows[g - 1], so a moved or inserted row
// shifts the expectations of the groups after it.
constexpr GroupRow kRows[] = {
    {388,
     459,
     {387, 390, 392, 394, 407},
     {389, 391, 393, 395, 408},
     {291, 288, 289, 290, 297},
     504},
    {396,
     464,
     {397, 399, 401, 403, 405},
     {398, 400, 402, 404, 406},
     {295, 292, 293, 294, 296},
     509},
    {409,
     469,
     {410, 412, 414, 416, 418},
     {411, 413, 415, 417, 419},
     {301, 298, 299, 300, 302},
     514},
    {420,
     474,
     {421, 423, 425, 427, 429},
     {422, 424, 426, 428, 430},
     {306, 303, 304, 305, 307},
     519},
    {431,
     479,
     {432, 434, 436, 438, 440},
     {433, 435, 437, 439, 441},
     {311, 308, 309, 310, 312},
     524},
    {503,
     498,
     {458, 490, 492, 494, 496},
     {489, 491, 493, 495, 497},
     {315, 317, 313, 314, 316},
     529},
    {442, 484, {443, 445, 447, 449, 451}, {444, 446, 448, 450, 452}, {453, 454, 455, 456, 457}, 0},
};

TEST(InputIds, EveryInputHasTheWindowIdsOfThePaneTable) {
    for (std::uint32_t group = 1; group <= 7; ++group) {
        const GroupRow& row = kRows[group - 1];
        EXPECT_EQ(BoxIdOf(group), row.boxId);
        EXPECT_EQ(GroupOfBoxId(row.boxId), group);
        EXPECT_EQ(KindOfGroup(group), group == 7 ? 1u : 0u);
        for (std::uint32_t position = 1; position <= 5; ++position) {
            SCOPED_TRACE(testing::Message() << "group " << group << " position " << position);
            // Group 3, position 4 gives 304, which must split back into 3 and 4.
            const std::uint32_t inputId = group * 100 + position;
            EXPECT_EQ(InputIdOf(group, position), inputId);
            EXPECT_TRUE(IsInputId(inputId));
            EXPECT_EQ(GroupOf(inputId), group);
            EXPECT_EQ(PositionOf(inputId), position);
            const InputWindowIds ids = WindowIdsOf(inputId);
            EXPECT_EQ(ids.frameBox, row.firstFrame + position - 1);
            EXPECT_EQ(ids.checkBox, row.checkBoxes[position - 1]);
            EXPECT_EQ(ids.label, row.labels[position - 1]);
            EXPECT_EQ(ids.field, row.fields[position - 1]);
            // The 0 of group 7 must stay 0 at each position; adding position - 1 to it would
            // expect ids 1 to 4 for spin controls the group does not have.
            EXPECT_EQ(ids.spin, row.firstSpin == 0 ? 0 : row.firstSpin + position - 1);
            EXPECT_EQ(ControlIdOf(inputId), row.fields[position - 1]);
            EXPECT_EQ(InputIdOfControl(row.fields[position - 1]), inputId);
        }
    }
}

TEST(InputIds, IdsOutsideTheTableGiveZero) {
    // Values just past the edges: 100 and 106 are positions 0 and 6 of group 1, while 800 and 801
    // fall in group 8.
    for (const std::uint32_t inputId : {0u, 100u, 106u, 800u, 801u, 1u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(inputId);
        EXPECT_FALSE(IsInputId(inputId));
        EXPECT_EQ(ControlIdOf(inputId), 0u);
        EXPECT_EQ(WindowIdsOf(inputId).frameBox, 0u);
    }
    EXPECT_EQ(BoxIdOf(0), 0u);
    EXPECT_EQ(BoxIdOf(8), 0u);
    // A check box, a spin control and nothing: no input's field.
    for (const std::uint32_t id : {0u, 387u, 504u, 9999u}) {
        EXPECT_EQ(InputIdOfControl(id), 0u) << id;
    }
    EXPECT_EQ(GroupOfBoxId(0), 0u);
    // 459 is the first frame box of group 1, whose group box is 388.
    EXPECT_EQ(GroupOfBoxId(459), 0u);
}

TEST(InputIds, TextsFollowPositionAndGroup) {
    // The same number is tried as a position and as a group, so 6 and 7 have a group name but no
    // caption or label: positions end at 5.
    const struct {
        std::uint32_t number;
        int caption;
        int label;
        int group;
    } cases[] = {{0, 0, 0, 0},          {1, 2197, 2212, 2203}, {3, 2199, 2214, 2205},
                 {5, 2201, 2216, 2207}, {6, 0, 0, 2208},       {7, 0, 0, 2209},
                 {8, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(CaptionTextIdOf(c.number), c.caption);
        EXPECT_EQ(LabelTextIdOf(c.number), c.label);
        EXPECT_EQ(GroupNameTextIdOf(c.number), c.group);
    }
}

}  // namespace
}  // namespace vimo::inputs
