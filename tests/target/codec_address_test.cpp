// Absolute address validation and the range text. An address that does not fit in 32 bits is
// refused, not truncated.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "vimo/fakes/scripted_message_service.h"
#include "vimo/support/message_service.h"
#include "vimo/target/codec.h"

namespace vimo::target {
namespace {

// The text is compared in full, so the trailing space is part of what is expected.
constexpr const char* kWarning =
    "Warning! User specified absolute address value is outside valid range. Please re-enter. ";

// One address text checked against one memory end. The end is exclusive: with 0x7FF the highest
// address accepted is 0x7FE.
struct AddressCase {
    std::string text;
    std::uint32_t memoryEnd;
    std::optional<std::uint32_t> accepted;  // the address when valid
};

class ValidateAddressCases : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ValidateAddressCases, SilentCheck) {
    const AddressCase& c = GetParam();
    const AddressValidation check = ValidateAbsoluteAddress(c.text, c.memoryEnd);
    EXPECT_EQ(check.valid, c.accepted.has_value()) << '"' << c.text << '"';
    // A refused text reports address 0, which is also the result for the valid text "0". Callers
    // have to look at valid before they use the address.
    EXPECT_EQ(check.address, c.accepted.value_or(0)) << '"' << c.text << '"';
    // This overload has no message service to ask, so the answer stays kNotShown even when the
    // text is refused.
    EXPECT_EQ(check.answer, support::kNotShown);
}

// "0400" is octal, 4 * 64 = 256 = 0x100. "-0x100" would be 0xFFFFFF00 as a 32-bit pattern and so
// below the end 0xFFFFFFFF; it is the sign that gets it refused, while "-0" is simply 0. With an
// end of 0 no address is left, not even 0.
INSTANTIATE_TEST_SUITE_P(
    Codec, ValidateAddressCases,
    ::testing::Values(
        AddressCase{"0x100", 0x7FF, 0x100}, AddressCase{"0", 0x7FF, 0u},
        AddressCase{"256", 0x7FF, 256u}, AddressCase{"0400", 0x7FF, 0x100},
        AddressCase{"  0x10", 0x7FF, 0x10},
        AddressCase{"0x10zz", 0x7FF, 0x10},  // stops at the foreign character
        AddressCase{"0x7FE", 0x7FF, 0x7FE},
        // the end address itself is refused
        AddressCase{"0x7FF", 0x7FF, std::nullopt}, AddressCase{"0x800", 0x7FF, std::nullopt},
        // empty text counts as 0xFFFFFFFF
        AddressCase{"", 0x7FF, std::nullopt}, AddressCase{"", 0xFFFFFFFF, std::nullopt},
        AddressCase{"-1", 0x7FF, std::nullopt}, AddressCase{"-0x100", 0xFFFFFFFF, std::nullopt},
        AddressCase{"-0", 0x7FF, 0u}, AddressCase{"0", 0, std::nullopt},
        AddressCase{"0xFFFFFFFE", 0xFFFFFFFF, 0xFFFFFFFE},
        AddressCase{"0xFFFFFFFF", 0xFFFFFFFF, std::nullopt}));

// Parsed into 64 bits and compared by their low 32 bits, these texts would become the small
// valid addresses 0x10, 0x10 and 0x7F0.
INSTANTIATE_TEST_SUITE_P(OversizedIsRefused, ValidateAddressCases,
                         ::testing::Values(AddressCase{"0x100000010", 0x7FF, std::nullopt},
                                           AddressCase{"4294967312", 0x7FF, std::nullopt},
                                           AddressCase{"0x10000000000000010", 0x7FF, std::nullopt},
                                           AddressCase{"18446744073709551632", 0x7FF, std::nullopt},
                                           AddressCase{"-0xFFFFF810", 0x7FF, std::nullopt},
                                           AddressCase{"0x100000000", 0xFFFFFFFF, std::nullopt}));

// An empty result means negative or wider than 32 bits, with 4294967295 the last decimal value
// that fits. Empty text does give a value, 0xFFFFFFFF, and because the end is exclusive that value
// can never lie below a 32-bit memory end.
TEST(ParseAbsoluteAddress, ThirtyTwoBitsOrNothing) {
    EXPECT_EQ(ParseAbsoluteAddress(""), 0xFFFFFFFFu);
    EXPECT_EQ(ParseAbsoluteAddress("0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseAbsoluteAddress("4294967295"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseAbsoluteAddress("0x1000"), 0x1000u);
    EXPECT_EQ(ParseAbsoluteAddress("abc"), 0u);
    EXPECT_FALSE(ParseAbsoluteAddress("0x100000000"));
    EXPECT_FALSE(ParseAbsoluteAddress("4294967296"));
    EXPECT_FALSE(ParseAbsoluteAddress("-5"));
    EXPECT_FALSE(ParseAbsoluteAddress("99999999999999999999999"));
}

TEST(ValidateAbsoluteAddressWithMessage, ShowsTheWarningUnderTheBuiltCaption) {
    fakes::ScriptedMessageService messages;
    // A non-default answer shows that the pressed button is passed through to check.answer.
    messages.QueueAnswer(support::IDCANCEL);
    const AddressValidation check = ValidateAbsoluteAddress(
        "0x800", 0x7FF, messages, "Boolean Control Properties", "Boolean 3");
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.answer, support::IDCANCEL);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kWarning);
    EXPECT_EQ(shown[0].text.back(), ' ');
    EXPECT_EQ(shown[0].caption, "Boolean Control Properties - Boolean 3");
    // Only the button bits are compared, so an icon bit in the style does not affect this test.
    EXPECT_EQ(shown[0].style & support::kButtonMask, support::MB_OKCANCEL);
}

// Pressing OK does not accept the address. The answer only reports the button, and valid stays
// false.
TEST(ValidateAbsoluteAddressWithMessage, InvalidWhicheverButtonIsPressed) {
    fakes::ScriptedMessageService messages;
    messages.QueueAnswer(support::IDOK);
    const AddressValidation check =
        ValidateAbsoluteAddress("", 0x7FF, messages, "Slider Control Properties", "Slider 1");
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.answer, support::IDOK);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "Slider Control Properties - Slider 1");
}

// The low 32 bits of this text are 0x10, which lies in range. The warning must appear all the
// same, or the user would end up with an address that was never typed.
TEST(ValidateAbsoluteAddressWithMessage, OversizedAddressIsReported) {
    fakes::ScriptedMessageService messages;
    const AddressValidation check =
        ValidateAbsoluteAddress("0x100000010", 0x7FF, messages, "Graph Properties", "Graph 2");
    EXPECT_FALSE(check.valid);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "Graph Properties - Graph 2");
}

// A valid address has the same answer, kNotShown, as a refused one whose owner window is hidden.
// Only valid tells the two apart.
TEST(ValidateAbsoluteAddressWithMessage, ValidAddressShowsNothing) {
    fakes::ScriptedMessageService messages;
    const AddressValidation check =
        ValidateAbsoluteAddress("0x100", 0x7FF, messages, "Graph Properties", "Graph 1");
    EXPECT_TRUE(check.valid);
    EXPECT_EQ(check.address, 0x100u);
    EXPECT_EQ(check.answer, support::kNotShown);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(ValidateAbsoluteAddressWithMessage, HiddenWindowShowsNothingAndAnswersNotShown) {
    fakes::ScriptedMessageService messages;
    messages.SetOwnerVisible(false);
    const AddressValidation check =
        ValidateAbsoluteAddress("-1", 0x7FF, messages, "Graph Properties", "Graph 1");
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.answer, support::kNotShown);
    EXPECT_TRUE(messages.Messages().empty());
}

// The width comes from the size and not from the last address. A size of 0x10000 needs five digits
// although its last address, 0xFFFF, would fit in four.
TEST(AddressRange, DigitsFollowTheMemorySizeWithAtLeastFour) {
    EXPECT_EQ(AddressDigitCount(0), 4);
    EXPECT_EQ(AddressDigitCount(0x800), 4);
    EXPECT_EQ(AddressDigitCount(0xFFFF), 4);
    EXPECT_EQ(AddressDigitCount(0x10000), 5);
    EXPECT_EQ(AddressDigitCount(0x100000), 6);
    EXPECT_EQ(AddressDigitCount(0xFFFFFFFF), 8);
}

// The third argument is the memory size and sets the least width for both ends, so 0x10000 pads
// 0xFFFF to 0x0FFFF. Longer addresses are written in full: 0x20000000 keeps its eight digits
// although the size asks for five.
TEST(AddressRange, TextIsZeroFilledUpperCaseHex) {
    EXPECT_EQ(FormatAddressRange(0, 0x7FF, 0x800), "0x0000 - 0x07FF");
    EXPECT_EQ(FormatAddressRange(0x800, 0x47FF, 0x4000), "0x0800 - 0x47FF");
    EXPECT_EQ(FormatAddressRange(0, 0xFFFF, 0x10000), "0x00000 - 0x0FFFF");
    EXPECT_EQ(FormatAddressRange(0x1000, 0x1fff, 0x1000), "0x1000 - 0x1FFF");
    EXPECT_EQ(FormatAddressRange(0x20000000, 0x2000FFFF, 0x10000), "0x20000000 - 0x2000FFFF");
}

}  // namespace
}  // namespace vimo::target
