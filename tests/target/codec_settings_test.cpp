// The per-control binding settings.
#include <gtest/gtest.h>

#include <string>

#include "vimo/target/binding_settings.h"

namespace vimo::target {
namespace {

// The defaults form the signed 16-bit range with its scale of 0x8000, so limits and scale already
// agree before ApplyRange is called.
TEST(BindingSettings, Defaults) {
    const BindingSettings s;
    EXPECT_EQ(s.minValue, -32768);
    EXPECT_EQ(s.maxValue, 32767);
    EXPECT_EQ(s.fractionScale, 0x8000);
    EXPECT_TRUE(s.alternateLabel.empty());
    EXPECT_TRUE(s.allowRefresh);
    EXPECT_FALSE(s.configured);
    EXPECT_TRUE(s.symbolName.empty());
    EXPECT_TRUE(s.addressText.empty());
    EXPECT_EQ(s.memory, MemoryLimits{});
}

TEST(BindingSettings, ApplyRangeTakesLimitsAndScale) {
    BindingSettings s;
    // The dereference needs a combination that has a range; on an empty optional it would be
    // undefined.
    s.ApplyRange(*ComputeValidRange(DataSize::Bits8, DataRange::Signed, 1));
    EXPECT_EQ(s.minValue, -128);
    EXPECT_EQ(s.maxValue, 127);
    EXPECT_EQ(s.fractionScale, 0x80);
}

// The copy is taken after the fields are filled, so equality compares set values and not just
// defaults.
TEST(BindingSettings, CopiesAsAValue) {
    BindingSettings s;
    s.symbolName = "s.x";
    s.memory = {0x800, 0x47FF, 1, 2};
    s.SetAlternateLabel("Speed");
    const BindingSettings copy = s;
    EXPECT_EQ(copy, s);
    EXPECT_EQ(copy.memory.memoryEnd, 0x47FFu);
}

struct LabelCase {
    std::string typed;
    std::string stored;
};

class AlternateLabelCases : public ::testing::TestWithParam<LabelCase> {};

// The setter and the free function must agree, so both are held to the same stored text.
TEST_P(AlternateLabelCases, IsStoredNormalized) {
    BindingSettings s;
    s.SetAlternateLabel(GetParam().typed);
    EXPECT_EQ(s.alternateLabel, GetParam().stored);
    EXPECT_EQ(NormalizeAlternateLabel(GetParam().typed), GetParam().stored);
}

// The limit is 15 bytes, not characters. The two-byte character after 14 letters would end at byte
// 16 and is dropped whole; after 13 letters it ends at byte 15 and stays. Blanks around other text
// are kept.
INSTANTIATE_TEST_SUITE_P(
    Codec, AlternateLabelCases,
    ::testing::Values(LabelCase{"Motor speed", "Motor speed"}, LabelCase{"", ""},
                      LabelCase{"   ", ""}, LabelCase{" \t ", ""},
                      LabelCase{" lead and tail ", " lead and tail "},
                      LabelCase{"0123456789ABCDE", "0123456789ABCDE"},
                      LabelCase{"0123456789ABCDEFGH", "0123456789ABCDE"},
                      // fifteen blanks and more: the kept part is blank, so it is empty
                      LabelCase{std::string(15, ' ') + "x", ""},
                      // a character is never split at the cut
                      LabelCase{"abcdefghijklmn\xC3\xA4", "abcdefghijklmn"},
                      LabelCase{"abcdefghijklm\xC3\xA4", "abcdefghijklm\xC3\xA4"}));

}  // namespace
}  // namespace vimo::target
