/*
 * Checks the rules by which input configurations and groups get their defaults, are reset and are
 * copied. Configured() supplies a source with many values off their defaults, so a field that a
 * reset or copy forgets shows up. The stored part is compared through its encoded record, which
 * takes in the reserved bytes as well; binding, memory bounds and value range are compared member
 * by member.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vimo/inputs/user_input_config.h"
#include "vimo/records/record_layout.h"

namespace vimo::inputs {
namespace {

// The number in both texts is the last digit of the input id, so 305 gives "Input 5". An unknown
// id is still kept in inputId, while the control id stays 0 and the texts stay empty.
TEST(UserInputDefaults, EachInputGetsItsControlKindLabelAndCaption) {
    const struct {
        std::uint32_t inputId;
        std::uint32_t controlId;
        std::uint32_t kind;
        const char* label;
        const char* caption;
    } cases[] = {
        {101, 291, 0, "User Description 1", "Input 1"},
        {305, 302, 0, "User Description 5", "Input 5"},
        {602, 317, 0, "User Description 2", "Input 2"},
        {701, 453, 1, "User Description 1", "Input 1"},
        {704, 456, 1, "User Description 4", "Input 4"},
        // None of the 35: no control, no texts.
        {0, 0, 0, "", ""},
        {106, 0, 0, "", ""},
        {806, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputId);
        const UserInputConfig d = UserInputConfig::Defaults(c.inputId);
        EXPECT_EQ(d.inputId, c.inputId);
        EXPECT_EQ(d.controlId, c.controlId);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.label, c.label);
        EXPECT_EQ(d.caption, c.caption);
    }
}

// Box ids do not rise with the group number: 6 has 503 but 7 has 442. The numbers 0 and 8 lie just
// outside the range and keep their number without a box or name.
TEST(UserInputDefaults, GroupsGetTheirNameAndBox) {
    const struct {
        std::uint32_t number;
        std::uint32_t boxId;
        const char* name;
    } cases[] = {{1, 388, "User Defined Group 1"},
                 {4, 420, "User Defined Group 4"},
                 {6, 503, "User Defined Group 6"},
                 {7, 442, "User Defined Group 7"},
                 {0, 0, ""},
                 {8, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const UserInputGroup g = UserInputGroup::Defaults(c.number);
        EXPECT_EQ(g.groupNumber, c.number);
        EXPECT_EQ(g.boxId, c.boxId);
        EXPECT_EQ(g.name, c.name);
    }
}

// Starts from input 203 and also sets reserved bytes, so tests can tell whether those are reset or
// copied. Numbers and their texts agree, as in 31 and "0x1F".
UserInputConfig Configured() {
    UserInputConfig c = UserInputConfig::Defaults(203);
    c.enabled = 1;
    c.configured = 1;
    c.changed = 1;
    c.keepCaption = 0;
    c.allowRefresh = 0;
    c.reserved30[5] = 9;
    c.address = 0x840;
    c.source = input_code::kDataAddress;
    c.dataSize = input_code::kBits8;
    c.dataRange = input_code::kUnsigned;
    c.displayFormat = input_code::kHex;
    c.incrementIndex = 3;
    c.sequenceType = input_code::kOdd;
    c.sequenceLengthIndex = 9;
    c.comboSelection = 2;
    c.value = 31;
    c.reserved140[0] = 7;
    c.symbolName = "speed";
    c.label = "Target";
    c.caption = "Fan";
    c.addressText = "0x840";
    c.valueText = "0x1F";
    c.showLabels = 0;
    c.enumIndex = 4;
    c.enumEntries[4] = {"Boost", "0x10", 16, 1, {}};
    // From here on the values belong to the run-time part, which the encoded record does not show.
    c.binding.startAddress = 0x840;
    c.binding.elementSize = 1;
    c.binding.watchHandle = 77;
    c.memory.memoryEnd = 0xFFFF;
    c.minValue = 0;
    c.maxValue = 255;
    return c;
}

TEST(UserInputReset, EveryFieldReturnsToItsDefaultWithTheGivenIdsAndKind) {
    UserInputConfig c = Configured();
    // The control id 288 must be the one that Defaults(102) carries, since the expected record is
    // changed in its kind alone.
    c.ResetInput(288, 102, input_code::kKindUnknown);
    UserInputConfig expected = UserInputConfig::Defaults(102);
    expected.kind = input_code::kKindUnknown;
    EXPECT_EQ(records::EncodeRecord(c), records::EncodeRecord(expected));
    EXPECT_EQ(c.caption, "Input 2");
    EXPECT_EQ(c.label, "User Description 2");
    // A reset entry gets its numbered label back, not an empty one.
    EXPECT_EQ(c.enumEntries[4].label, "Enum4");
    EXPECT_EQ(c.enumEntries[4].enabled, 0);
    EXPECT_EQ(c.keepCaption, 1u);
    // The run-time part too.
    EXPECT_EQ(c.binding.startAddress, 0u);
    EXPECT_EQ(c.binding.watchHandle, 0u);
    EXPECT_EQ(c.memory.memoryEnd, 0u);
    // The default range is that of a signed 16-bit value.
    EXPECT_EQ(c.minValue, -32768);
    EXPECT_EQ(c.maxValue, 32767);

    // An id outside the 35 keeps the ids given and gets no texts.
    c.ResetInput(5, 99, input_code::kEditField);
    EXPECT_EQ(c.controlId, 5u);
    EXPECT_EQ(c.inputId, 99u);
    EXPECT_EQ(c.caption, "");
    EXPECT_EQ(c.label, "");
}

TEST(UserInputCopy, CopiesEveryStoredFieldTheBindingTheBoundsAndTheRange) {
    const UserInputConfig from = Configured();
    UserInputConfig to = UserInputConfig::Defaults(101);
    to.binding.watchHandle = 5;  // the binding's copy rule keeps the copy's own watch item
    EXPECT_EQ(to.CopyFrom(from), 1u);
    // The target began as input 101 and the source is 203, so equal records mean that the ids are
    // copied too.
    EXPECT_EQ(records::EncodeRecord(to), records::EncodeRecord(from));
    EXPECT_EQ(to.reserved140[0], 7);
    EXPECT_EQ(to.binding.startAddress, 0x840u);
    EXPECT_EQ(to.binding.watchHandle, 5u);
    EXPECT_EQ(to.memory.memoryEnd, 0xFFFFu);
    EXPECT_EQ(to.maxValue, 255);

    // The result follows the configured flag of the source, so 0 does not mean that nothing was
    // copied. The target's flag was 1 after the first copy and its change to 0 proves the second.
    UserInputConfig unconfigured = from;
    unconfigured.configured = 0;
    EXPECT_EQ(to.CopyFrom(unconfigured), 0u);
    EXPECT_EQ(to.configured, 0u);
}

TEST(UserInputCopy, AnUnknownKindKeepsTheOwnKindAndAKnownOneIsTaken) {
    const struct {
        std::uint32_t ownKind;
        std::uint32_t sourceKind;
        std::uint32_t result;
    } cases[] = {{1, 2, 1}, {0, 2, 0}, {0, 1, 1}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownKind << " <- " << c.sourceKind);
        UserInputConfig to = UserInputConfig::Defaults(701);
        to.kind = c.ownKind;
        UserInputConfig from = Configured();
        from.kind = c.sourceKind;
        to.CopyFrom(from);
        EXPECT_EQ(to.kind, c.result);
        // An unknown source kind holds back the kind alone; the other fields are still taken.
        EXPECT_EQ(to.symbolName, "speed");
    }
}

// The ids are unsigned but judged as signed: 0x80000000 and 0xFFFFFFFF count as negative and are
// refused like 0.
TEST(UserInputCopy, ASourceWithoutControlIdOrPositiveInputIdIsRefused) {
    const struct {
        std::uint32_t controlId;
        std::uint32_t inputId;
    } cases[] = {{0, 203}, {293, 0}, {293, 0x80000000}, {293, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlId << " " << c.inputId);
        UserInputConfig from = Configured();
        from.controlId = c.controlId;
        from.inputId = c.inputId;
        UserInputConfig to = UserInputConfig::Defaults(101);
        EXPECT_EQ(to.CopyFrom(from), 0u);
        // A refused copy must leave the target as it was. The source is configured, so the 0 above
        // comes from the refusal.
        EXPECT_EQ(records::EncodeRecord(to), records::EncodeRecord(UserInputConfig::Defaults(101)));
    }
}

}  // namespace
}  // namespace vimo::inputs
