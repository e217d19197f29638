// The user-input records of the frozen golden panel, read through the panel's record registry
// and decoded by the input layer's own classes: the values are written out by hand, the same
// ones golden_panel_test.cpp finds at their byte offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vimo/config/config_file.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_format.h"
#include "vimo/config/record_store.h"
#include "vimo/core/panel_records.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/inputs/user_input_config.h"

namespace vimo::core {
namespace {

// Loads the inputs section of the panel into store_ before each test. A failed ASSERT in SetUp
// makes gtest skip the test body, so the tests can rely on the load having worked.
class GoldenInputs : public ::testing::Test {
  protected:
    void SetUp() override {
        // The record kinds must be registered before the load, because store_ is built on this
        // registry.
        ASSERT_TRUE(RegisterPanelRecords(registry_).ok());
        // Without VIMO_TEST_DATA the path is relative, so the test has to be started from the
        // directory that holds tests/data.
        const char* data = std::getenv("VIMO_TEST_DATA");
        std::ifstream in(std::string(data ? data : "tests/data") + "/panels/golden.vimo",
                         std::ios::binary);
        // A file that cannot be opened gives an empty vector here rather than an error.
        config::MemoryFile file(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}),
                                true);
        config::ConfigFile panel(messages_);
        int result = 0;
        ASSERT_TRUE(
            panel.LoadSectionFrom(file, "golden.vimo", store_, config::kSectionInputs, result));
    }

    // Fetches and decodes one input record. The checks are EXPECT because gtest's ASSERT needs a
    // function that returns void; after a failure the test goes on with whatever input holds.
    inputs::UserInputConfig Input(std::uint32_t inputId) {
        EXPECT_TRUE(store_.WasLoaded(inputs::UserInputConfig::kKind, inputId)) << inputId;
        inputs::UserInputConfig input;
        EXPECT_TRUE(
            records::DecodeRecord(store_.Get(inputs::UserInputConfig::kKind, inputId), input))
            << inputId;
        return input;
    }

    records::RecordRegistry registry_;
    fakes::ScriptedMessageService messages_;
    // store_ is constructed from registry_, so it has to be declared after it.
    config::RecordStore store_{registry_};
};

TEST_F(GoldenInputs, GroupRecordsDecodeToTheirNamesAndBoxes) {
    // Indexed by group number minus one. The ids do not rise with the number, group 6 having 503
    // and group 7 having 442, so they are listed rather than computed.
    const std::uint32_t boxes[] = {388, 396, 409, 420, 431, 503, 442};
    for (std::uint32_t number = 1; number <= 7; ++number) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(store_.WasLoaded(inputs::UserInputGroup::kKind, number));
        inputs::UserInputGroup group;
        ASSERT_TRUE(
            records::DecodeRecord(store_.Get(inputs::UserInputGroup::kKind, number), group));
        EXPECT_EQ(group.reserved0, 0u);
        EXPECT_EQ(group.reserved4, 0u);
        EXPECT_EQ(group.boxId, boxes[number - 1]);
        EXPECT_EQ(group.groupNumber, number);
        EXPECT_EQ(group.name,
                  number == 1 ? "Motor" : "User Defined Group " + std::to_string(number));
    }
}

// An untouched input is disabled, has an address of all ones, and carries texts numbered 4, like
// the last digit of its id 604.
TEST_F(GoldenInputs, AnInputAtItsDefaultsDecodesAsTheDefaults) {
    const inputs::UserInputConfig plain = Input(604);
    EXPECT_EQ(plain.inputId, 604u);
    EXPECT_EQ(plain.controlId, 314u);
    EXPECT_EQ(plain.kind, 0u);
    EXPECT_EQ(plain.enabled, 0u);
    EXPECT_EQ(plain.keepCaption, 1u);
    EXPECT_EQ(plain.allowRefresh, 1);
    EXPECT_EQ(plain.hasEnumBlock, 1);
    EXPECT_EQ(plain.address, 0xFFFFFFFFu);
    EXPECT_EQ(plain.dataSize, 1u);
    EXPECT_EQ(plain.sequenceType, 6u);
    EXPECT_EQ(plain.sequenceLengthIndex, 1u);
    EXPECT_EQ(plain.value, 0);
    EXPECT_EQ(plain.label, "User Description 4");
    EXPECT_EQ(plain.caption, "Input 4");
    EXPECT_EQ(plain.valueText, "0");
    EXPECT_EQ(plain.showLabels, 1);
    EXPECT_EQ(plain.enumEntries[31].label, "Enum31");
    // And its bytes are those of our own defaults for that input.
    EXPECT_EQ(store_.Get(5, 604), records::EncodeRecord(inputs::UserInputConfig::Defaults(604)));
}

// The four inputs differ in kind: 101 is bound to a symbol and holds a negative value, 203 is
// bound to a typed address, 305 shows an enum list, and 702 is a combo with a sequence.
TEST_F(GoldenInputs, ConfiguredInputsDecodeToTheirBindingsFormatsAndLists) {
    const inputs::UserInputConfig symbol = Input(101);
    EXPECT_EQ(symbol.controlId, 291u);
    EXPECT_EQ(symbol.enabled, 1u);
    EXPECT_EQ(symbol.configured, 1u);
    EXPECT_EQ(symbol.address, 0x0120u);
    EXPECT_EQ(symbol.incrementIndex, 4u);
    EXPECT_EQ(symbol.value, -5);
    EXPECT_EQ(symbol.symbolName, "setPoint");
    EXPECT_EQ(symbol.label, "Target speed");
    EXPECT_EQ(symbol.valueText, "-5");

    const inputs::UserInputConfig address = Input(203);
    EXPECT_EQ(address.controlId, 293u);
    EXPECT_EQ(address.address, 0x0840u);
    EXPECT_EQ(address.source, 2u);
    EXPECT_EQ(address.dataSize, 0u);
    EXPECT_EQ(address.dataRange, 1u);
    EXPECT_EQ(address.displayFormat, 1u);
    // The value and its text are separate fields and must agree: 31 is 0x1F in this input's hex
    // format.
    EXPECT_EQ(address.value, 31);
    EXPECT_EQ(address.addressText, "0x840");
    EXPECT_EQ(address.valueText, "0x1F");

    const inputs::UserInputConfig list = Input(305);
    EXPECT_EQ(list.controlId, 302u);
    EXPECT_EQ(list.displayFormat, 3u);
    EXPECT_EQ(list.value, 16);
    EXPECT_EQ(list.showLabels, 0);
    // Index 2 is the third entry, Boost, whose value 0x10 = 16 is also the value of the input
    // itself.
    EXPECT_EQ(list.enumIndex, 2);
    const struct {
        const char* label;
        const char* valueText;
        std::int64_t value;
    } entries[] = {{"Off", "0", 0}, {"On", "1", 1}, {"Boost", "0x10", 16}};
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.enumEntries[i].label, entries[i].label);
        EXPECT_EQ(list.enumEntries[i].valueText, entries[i].valueText);
        EXPECT_EQ(list.enumEntries[i].value, entries[i].value);
        EXPECT_EQ(list.enumEntries[i].enabled, 1);
    }
    // Three entries are in use, so index 3 is the first one left disabled.
    EXPECT_EQ(list.enumEntries[3].enabled, 0);

    const inputs::UserInputConfig combo = Input(702);
    EXPECT_EQ(combo.controlId, 454u);
    EXPECT_EQ(combo.kind, 1u);
    EXPECT_EQ(combo.sequenceType, 4u);
    EXPECT_EQ(combo.sequenceLengthIndex, 7u);
    // The selected row and the value behind it are separate fields, 3 and 8, so both are checked.
    EXPECT_EQ(combo.comboSelection, 3u);
    EXPECT_EQ(combo.value, 8);
    EXPECT_EQ(combo.symbolName, "prescaler");
}

}  // namespace
}  // namespace vimo::core
