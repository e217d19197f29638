/*
 * Drives the model behind an input's property page the way a user would, and checks its lists, the
 * bound address, the stored settings and the message boxes. A test builds a configuration, opens a
 * page on it, makes choices and in most cases presses OK through Apply, whose outcome tells
 * whether the page is accepted, stays open or closes. Choices such as format and size already show
 * in the page's configuration before OK. Answers to questions are queued on the scripted message
 * service before the call that asks. Clearing that service drops queued answers too, so a test
 * clears first and queues afterwards.
 */
#include "vimo/inputs/input_page_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input_page_fixture.h"
#include "vimo/inputs/input_page_texts.h"
#include "vimo/inputs/input_pane.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {
namespace {

using target::FocusMove;
using target::PageField;
using target::PageOutcome;
using testing::Counting;

// Message box captions join the page title and the caption given to Open with " - ", so these two
// fit only pages opened as "Input 2" and "Input 3".
constexpr const char* kEditCaption = "User Input Edit Field Properties - Input 2";
constexpr const char* kComboCaption = "User Input Combo Box Properties - Input 3";

// The trailing space belongs to the text; the tests compare whole strings, so trimming it here
// would make them fail.
const std::string kAddressWarning =
    "Warning! User specified absolute address value is outside valid range. Please re-enter. ";
const std::string kLabelBlank = "User defined description text is blank. Proceed anyway?";
const std::string kIncomplete =
    "Warning! Control property settings are incomplete!, please try again.";

// Input 2 of group 1 on an absolute address of a data memory 0x000 .. 0x7FF.
UserInputConfig EditInput(std::uint32_t size = input_code::kBits16,
                          std::uint32_t range = input_code::kSigned) {
    // Id 102 is group 1, position 2, which makes this an edit field page.
    UserInputConfig c = UserInputConfig::Defaults(102);
    c.enabled = 1;
    c.source = input_code::kDataAddress;
    c.addressText = "0x100";
    c.dataSize = size;
    c.dataRange = range;
    // The last valid address: 0x7FE passes on an 8-bit input, 0x800 is refused.
    c.memory.memoryEnd = 0x7FF;
    return c;
}

// Input 3 of group 7 (a combo box), likewise.
UserInputConfig ComboInput() {
    // Only source, address text and memory are carried over. Size and range stay those of
    // Defaults(703), so arguments added to EditInput would not reach the combo page.
    UserInputConfig c = EditInput();
    UserInputConfig combo = UserInputConfig::Defaults(703);
    combo.enabled = 1;
    combo.source = c.source;
    combo.addressText = c.addressText;
    combo.memory = c.memory;
    return combo;
}

// The address text is emptied so that a later switch to "Data" starts with a blank field instead
// of the 0x100 of EditInput.
UserInputConfig SymbolInput(std::uint32_t source = input_code::kSymbol) {
    UserInputConfig c = EditInput();
    c.source = source;
    c.addressText.clear();
    return c;
}

// The base class owns the messages and symbols the page works with. As a member of the derived
// class, the page is destroyed before them.
class InputPage : public testing::InputPageTest {
  protected:
    // Opening again replaces the page, so references taken from the previous one, such as its
    // Binding() or Config(), must not be used afterwards. The caption ends up behind the page
    // title in message boxes.
    InputPageModel& Open(const UserInputConfig& config, const char* caption = "Input 2") {
        page = std::make_unique<InputPageModel>(config, caption, &symbols, messages);
        return *page;
    }
    // Looks the item up in the tree of the page now open, so Open has to come first.
    void Select(const std::string& name) {
        page->SelectSymbol(fakes::PageSymbolTable::Item(page->Binding().Tree(), name));
    }

    std::unique_ptr<InputPageModel> page;
};

// ---- lists ----------------------------------------------------------------------------------

TEST_F(InputPage, UnsignedWhileFractionalGivesDecimalAndTheIntegerIncrements) {
    Open(EditInput());
    EXPECT_EQ(fakes::Texts(page->FormatCombo()),
              (std::vector<std::string>{"Decimal", "Hex", "Fractional", "Enum List"}));
    // Fractional is on offer because EditInput is signed. It has an increment list of its own,
    // which the next change has to swap out.
    page->ChooseDisplayFormat(input_code::kFractional);
    EXPECT_EQ(fakes::Texts(page->IncrementCombo()),
              UserInputConfig::IncrementList(input_code::kFractional, input_code::kBits16));

    // Unsigned removes Fractional while it is the chosen format. The page must then fall back to
    // Decimal, rebuild the increments as 1 to 16 and select the first, or it would keep a format
    // its list no longer holds.
    page->ChooseDataRange(input_code::kUnsigned);
    EXPECT_EQ(fakes::Texts(page->FormatCombo()),
              (std::vector<std::string>{"Decimal", "Hex", "Enum List"}));
    EXPECT_EQ(page->FormatCombo().SelectedCode(), input_code::kDecimal);
    // The fallback reaches the configuration at once, without OK.
    EXPECT_EQ(page->Config().displayFormat, input_code::kDecimal);
    EXPECT_EQ(fakes::Texts(page->IncrementCombo()), Counting(16));
    EXPECT_EQ(page->IncrementCombo().selected, 0);

    // Back to Signed: Fractional returns before Enum List and the format stays.
    page->ChooseDisplayFormat(input_code::kEnumList);
    page->ChooseDataRange(input_code::kSigned);
    EXPECT_EQ(fakes::Texts(page->FormatCombo()),
              (std::vector<std::string>{"Decimal", "Hex", "Fractional", "Enum List"}));
    // Enum List sits at index 2 without Fractional and at 3 with it. The selection has to follow
    // the code and not the index.
    EXPECT_EQ(page->FormatCombo().SelectedCode(), input_code::kEnumList);
    EXPECT_TRUE(page->EnumListShown());
}

// Both incrementIndex and the combo's selection count from 0, so a stored 5 selects the sixth
// step.
TEST_F(InputPage, TheIncrementListStartsAtTheStoredStepAndAtTheFirstAfterAChange) {
    UserInputConfig c = EditInput();
    c.incrementIndex = 5;
    Open(c);
    EXPECT_EQ(page->IncrementCombo().selected, 5);
    page->ChooseIncrement(7);
    EXPECT_EQ(page->IncrementCombo().selected, 7);
    // A new size brings a new increment list, so the old index 7 is dropped and not carried into
    // it.
    page->ChooseDataSize(input_code::kBits8);
    EXPECT_EQ(page->IncrementCombo().selected, 0);
    page->ChooseIncrement(3);
    // What OK stores is the step chosen after the size change, 3, and neither the opening 5 nor
    // the dropped 7.
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->Config().incrementIndex, 3u);
    EXPECT_EQ(page->Config().dataSize, input_code::kBits8);
    EXPECT_EQ(page->Config().changed, 1u);
}

TEST_F(InputPage, SequenceLengthsFollowTypeAndSize) {
    struct Case {
        std::uint32_t type;
        std::uint32_t size;
        int count;
    };
    // Powers of two offer one length per bit: 8, 16 or 32. The sequential and odd types offer 32
    // lengths on 8 and 16 bits alike.
    for (const Case c : {Case{input_code::kPowersOfTwoWithZero, input_code::kBits16, 16},
                         Case{input_code::kPowersOfTwo, input_code::kBits8, 8},
                         Case{input_code::kPowersOfTwo, input_code::kBits32, 32},
                         Case{input_code::kSequential, input_code::kBits8, 32},
                         Case{input_code::kOddWithZero, input_code::kBits16, 32}}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.size));
        UserInputConfig config = ComboInput();
        // Index 3 lies within the shortest list here, the 8 lengths of 2 ^ n on 8 bits, so it must
        // survive each change of size and type.
        config.sequenceLengthIndex = 3;
        Open(config, "Input 3");
        page->ChooseDataSize(c.size);
        page->ChooseSequenceType(c.type);
        EXPECT_EQ(fakes::Texts(page->SequenceLengthCombo()), Counting(c.count));
        EXPECT_EQ(page->SequenceLengthCombo().selected, 3);
    }
}

TEST_F(InputPage, TheComboPageOffersDecimalHexAndTheEightSequences) {
    UserInputConfig config = ComboInput();
    config.sequenceType = input_code::kPowersOfTwo;
    config.sequenceLengthIndex = 20;  // beyond the 16 lengths of 2 ^ n on 16 bits
    Open(config, "Input 3");
    EXPECT_TRUE(page->ComboPage());
    EXPECT_EQ(fakes::Texts(page->FormatCombo()), (std::vector<std::string>{"Decimal", "Hex"}));
    EXPECT_EQ(
        fakes::Texts(page->SequenceTypeCombo()),
        (std::vector<std::string>{"Even", "Even (Include 0)", "Odd", "Odd (Include 0)", "2 ^ n",
                                  "2^n (Include 0)", "Sequential", "Sequential (Include 0)"}));
    // The stored 20 is cut to the last of 16 entries, index 15, for display only.
    EXPECT_EQ(page->SequenceLengthCombo().selected, 15);
    EXPECT_FALSE(page->EnumListShown());
    EXPECT_EQ(page->SettingsCaption(), "Combo Box Control Settings");

    page->ChooseSequenceType(input_code::kSequential);
    // With 32 lengths on offer the 20 is back, which shows that the cut above did not overwrite
    // the stored index.
    EXPECT_EQ(page->SequenceLengthCombo().selected, 20);
    // An explicit choice, unlike the cut, does replace the stored 20, and 4 is what OK keeps.
    page->ChooseSequenceLength(4);
    page->ChooseDisplayFormat(input_code::kHex);
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->Config().sequenceType, input_code::kSequential);
    EXPECT_EQ(page->Config().sequenceLengthIndex, 4u);
    EXPECT_EQ(page->Config().displayFormat, input_code::kHex);
}

// ---- the enumerated list --------------------------------------------------------------------

TEST_F(InputPage, TheEnumeratedListShowsTheStoredRows) {
    UserInputConfig c = EditInput();
    c.displayFormat = input_code::kEnumList;
    c.enumEntries[0].value = 5;
    c.enumEntries[0].enabled = 1;
    c.enumEntries[1].value = -1;
    c.enumEntries[1].label = "Off";
    Open(c);
    const auto& rows = page->EnumList().Rows();
    // A small value is shown with four hex digits and a negative one with eight, as its 32-bit
    // pattern: 5 gives 0x0005, -1 gives 0xFFFFFFFF.
    EXPECT_EQ(rows[0], (EnumRow{true, "Enum0", "0x0005"}));
    EXPECT_EQ(rows[1], (EnumRow{false, "Off", "0xFFFFFFFF"}));
    EXPECT_EQ(rows[31].label, "Enum31");
    EXPECT_EQ(EnumListModel::IndexText(31), "31");
    EXPECT_EQ(InputPageModel::EnumHint(),
              "Click on label and value fields to enter data. Select checkbox to enable the enum "
              "item entry.");

    // Shown as the list has them, a negative value reads back as itself.
    page->SetEnumLabel(2, std::string(40, 'L'));
    page->ChooseShowLabels(false);
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    // The row still reads 0xFFFFFFFF and the input is signed with 16 bits. The text has to be
    // taken as the 32-bit pattern of -1, not as 4294967295, which would be out of range.
    EXPECT_EQ(page->Config().enumEntries[1].value, -1);
    EXPECT_EQ(page->Config().enumEntries[0].enabled, 1);
    // Labels are cut to 31 characters, so 9 of the 40 typed are lost.
    EXPECT_EQ(page->Config().enumEntries[2].label, std::string(31, 'L'));
    EXPECT_EQ(page->Config().showLabels, 0);
}

TEST_F(InputPage, EnumeratedValuesMustLieInThePagesRange) {
    struct Case {
        std::uint32_t size;
        std::uint32_t range;
        const char* text;
        std::optional<std::int64_t> value;  // none: refused
    };
    using namespace input_code;
    // Decimal text must lie in the range as a number, while hex on a signed input may be a bit
    // pattern. On signed 8 bits 0xFF is therefore -1, but 200 is refused because it exceeds 127.
    // Hex gives no way round the limit: 0x12C is 300 and fails on unsigned 8 bits. Empty text is
    // refused too.
    const Case cases[] = {
        {kBits8, kUnsigned, "300", std::nullopt},       {kBits8, kUnsigned, "255", 255},
        {kBits8, kUnsigned, "0x12C", std::nullopt},     {kBits8, kSigned, "0xFF", -1},
        {kBits8, kSigned, "200", std::nullopt},         {kBits8, kSigned, "-128", -128},
        {kBits16, kSigned, "0xFFFFFFFF", -1},           {kBits16, kSigned, "40000", std::nullopt},
        {kBits32, kUnsigned, "0xFFFFFFFF", 4294967295}, {kBits32, kUnsigned, "-1", std::nullopt},
        {kBits16, kUnsigned, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.size) + "/" +
                     std::to_string(c.range));
        // One message service serves the whole loop; without this, a refusal in one case would be
        // counted in the next.
        messages.Clear();
        UserInputConfig config = EditInput(c.size, c.range);
        config.displayFormat = kEnumList;
        Open(config);
        page->SetEnumValueText(3, c.text);
        page->SetEnumChecked(3, true);
        const target::PageApplyResult result = page->Apply();  // OK to the question
        const EnumEntry& entry = page->Config().enumEntries[3];
        // The check mark is stored even when the value beside it is refused.
        EXPECT_EQ(entry.enabled, 1);
        // Asks whether a value is expected at all, not whether it differs from zero.
        if (c.value) {
            EXPECT_EQ(result.outcome, PageOutcome::kAccepted);
            EXPECT_EQ(entry.value, *c.value);
            EXPECT_EQ(entry.valueText, c.text);
            EXPECT_TRUE(Shown().empty());
        } else {
            EXPECT_EQ(result.outcome, PageOutcome::kStay);
            // A refused text gets an asterisk in the list, while the configuration keeps neither
            // the text nor a value: "300" becomes "300*" with an empty valueText and 0.
            EXPECT_EQ(page->EnumList().Rows()[3].valueText, std::string(c.text) + "*");
            EXPECT_EQ(entry.valueText, "");
            EXPECT_EQ(entry.value, 0);
            EXPECT_EQ(page->Config().configured, 0u);
            ASSERT_EQ(Shown(), std::vector{kIncomplete});
            EXPECT_EQ(messages.Messages()[0].caption, kEditCaption);
            EXPECT_EQ(messages.Messages()[0].style, support::MB_OKCANCEL);
        }
    }
}

TEST_F(InputPage, AMarkedValueIsTakenOnceItFitsAndMarkedOnlyOnce) {
    UserInputConfig config = EditInput(input_code::kBits8, input_code::kUnsigned);
    config.displayFormat = input_code::kEnumList;
    Open(config);
    page->SetEnumValueText(0, "300");
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kStay);
    // A second OK on the marked row must not give "300**".
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kStay);
    EXPECT_EQ(page->EnumList().Rows()[0].valueText, "300*");

    // 300 exceeds the 255 of unsigned 8 bits but fits the 65535 of 16 bits, so the next OK accepts
    // it and takes the asterisk off both the row and the stored text.
    page->ChooseDataSize(input_code::kBits16);
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->EnumList().Rows()[0].valueText, "300");
    EXPECT_EQ(page->Config().enumEntries[0].value, 300);
    EXPECT_EQ(page->Config().enumEntries[0].valueText, "300");
}

TEST_F(InputPage, ThePagesRange) {
    struct Case {
        std::uint32_t size;
        std::uint32_t range;
        std::uint32_t format;
        std::optional<target::ValidRange> expected;
    };
    using namespace input_code;
    // The third number is the top bit of the size, 1 << (bits - 1): 0x80 for 8 bits and 0x8000 for
    // 16, whether signed or not. Fractional has no integer range, hence the empty result.
    const Case cases[] = {
        {kBits32, kUnsigned, kDecimal, target::ValidRange{0, 4294967295, 0x80000000}},
        {kBits8, kSigned, kEnumList, target::ValidRange{-128, 127, 0x80}},
        {kBits16, kUnsigned, kHex, target::ValidRange{0, 65535, 0x8000}},
        {kBits16, kSigned, kFractional, std::nullopt},
    };
    for (const Case& c : cases) {
        UserInputConfig config = EditInput(c.size, c.range);
        config.displayFormat = c.format;
        Open(config);
        EXPECT_EQ(page->PageRange(), c.expected) << c.size << " " << c.range << " " << c.format;
    }
    // A 3-byte symbol: 24 bits, which no size item shows.
    Open(SymbolInput());
    // Three bytes give 2^24 - 1 = 16777215 as the upper end, so the range comes from the symbol
    // and not from the size list.
    Select("wide");
    EXPECT_EQ(page->PageRange(), (target::ValidRange{0, 16777215, 0x800000}));
}

// ---- the binding section --------------------------------------------------------------------

TEST_F(InputPage, TheSizeListSnapsBackToTheBoundSymbol) {
    Open(SymbolInput());
    EXPECT_TRUE(page->Binding().TreeEnabled());
    EXPECT_FALSE(page->Binding().AddressEditEnabled());
    EXPECT_TRUE(page->Binding().RangeCombo().enabled);  // nothing bound yet

    Select("level");
    // A reference into the open page: it shows the state after each later call and is valid until
    // the next Open.
    const InputBindingSection& b = page->Binding();
    EXPECT_EQ(b.SelectedName(), "level");
    EXPECT_EQ(b.SelectedAddress(), "0x120");
    EXPECT_EQ(b.SizeCombo().SelectedCode(), input_code::kBits8);
    EXPECT_EQ(b.RangeCombo().SelectedCode(), input_code::kSigned);
    EXPECT_FALSE(b.RangeCombo().enabled);
    // With a symbol bound, its declaration decides. "level" is a signed byte, so asking for 32
    // bits and for Unsigned changes neither the lists nor the configuration.
    page->ChooseDataSize(input_code::kBits32);
    page->ChooseDataRange(input_code::kUnsigned);
    EXPECT_EQ(b.SizeCombo().SelectedCode(), input_code::kBits8);
    EXPECT_EQ(page->Config().dataSize, input_code::kBits8);
    EXPECT_EQ(page->Config().dataRange, input_code::kSigned);

    // An unsigned word takes Fractional off the list.
    Select("count");
    EXPECT_EQ(b.SizeCombo().SelectedCode(), input_code::kBits16);
    EXPECT_EQ(b.RangeCombo().SelectedCode(), input_code::kUnsigned);
    EXPECT_FALSE(page->FormatCombo().Has(input_code::kFractional));

    // Three bytes: no item shows 24 bits, yet it is the size OK stores.
    Select("wide");
    // An index of -1 means that no item is selected. Picking 16 bits afterwards must not turn it
    // into a selection, or the page would show a size the symbol does not have.
    EXPECT_EQ(b.SizeCombo().selected, -1);
    page->ChooseDataSize(input_code::kBits16);
    EXPECT_EQ(b.SizeCombo().selected, -1);
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->Config().dataSize, input_code::kBits24);
    EXPECT_EQ(page->Config().address, 0x300u);
    EXPECT_EQ(page->Config().symbolName, "wide");
    EXPECT_EQ(page->Config().binding.elementSize, 3u);
    EXPECT_EQ(page->Config().configured, 1u);

    // "Data" frees both lists.
    page->ChooseSource(input_code::kDataAddress);
    // The range list was locked by the bound symbol; once the source is an address, size and range
    // are the user's choice again.
    EXPECT_TRUE(b.RangeCombo().enabled);
    page->ChooseDataSize(input_code::kBits32);
    EXPECT_EQ(b.SizeCombo().SelectedCode(), input_code::kBits32);
}

TEST_F(InputPage, AnEightByteVariableIsRefusedAndThePreviousOneStays) {
    Open(SymbolInput());
    // Something valid is bound first, so that the refusal of "stamp" has a selection to go back
    // to.
    Select("count");
    Select("stamp");
    ASSERT_EQ(messages.Messages().size(), 1u);
    // Taken by value, so the record does not depend on the service's own list.
    const auto m = messages.Messages()[0];
    EXPECT_EQ(m.text,
              support::FormatText(support::LoadText(input_page_text::kSymbolSizeRefused), "stamp"));
    EXPECT_EQ(m.caption, kEditCaption);
    EXPECT_EQ(m.style, support::MB_OK | support::MB_ICONEXCLAMATION);
    EXPECT_EQ(page->Config().symbolName, "count");
    EXPECT_EQ(page->Binding().SelectedName(), "count");
    // Has to stop the test when nothing is selected, because the next line dereferences the
    // pointer.
    ASSERT_NE(page->Binding().Tree().Selected(), nullptr);
    EXPECT_EQ(page->Binding().Tree().Selected()->Text(), "count");
    EXPECT_EQ(page->Binding().SizeCombo().SelectedCode(), input_code::kBits16);

    messages.Clear();
    // The refusal leaves nothing behind: OK passes without a question and stores address 0x200 and
    // the 2 bytes of "count".
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->Config().address, 0x200u);
    EXPECT_EQ(page->Config().binding.elementSize, 2u);
}

TEST_F(InputPage, ASymbolSourceWithoutASymbolIsIncomplete) {
    Open(SymbolInput(input_code::kSfrSymbol));
    Select("stamp");  // refused: nothing bound
    EXPECT_EQ(page->Binding().Tree().Selected(), nullptr);
    // Removes the refusal's message, so that Shown() holds just the question asked by OK. The
    // answer is queued after this because clearing would drop it.
    messages.Clear();
    messages.QueueAnswer(support::IDCANCEL);
    // Cancel to the incomplete question closes the page and leaves the input unconfigured. OK to
    // the same question would keep the page open.
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kClosed);
    EXPECT_EQ(Shown(), std::vector{kIncomplete});
    EXPECT_EQ(page->Config().address, kNoAddress);
    EXPECT_EQ(page->Config().configured, 0u);
}

TEST_F(InputPage, AStoredSymbolGivesItsSignednessWhenThePageOpens) {
    UserInputConfig c = SymbolInput();
    c.symbolName = "level";  // a signed byte, stored as unsigned 16 bits
    // Contradicts the symbol on purpose: "level" is signed, so the page has to open as signed 8
    // bits and offer Fractional despite the stored Unsigned.
    c.dataRange = input_code::kUnsigned;
    Open(c);
    EXPECT_EQ(page->Binding().SizeCombo().SelectedCode(), input_code::kBits8);
    EXPECT_EQ(page->Binding().RangeCombo().SelectedCode(), input_code::kSigned);
    EXPECT_FALSE(page->Binding().RangeCombo().enabled);
    EXPECT_TRUE(page->FormatCombo().Has(input_code::kFractional));
}

TEST_F(InputPage, ANewProgramRebindsTheSymbolAndTheListsFollowIt) {
    UserInputConfig c = SymbolInput();
    c.symbolName = "count";
    Open(c);
    EXPECT_EQ(page->Binding().SelectedAddress(), "0x200");
    // Changes address, size and signedness together, from 0x200, 2 bytes, unsigned to 0x210, 4
    // bytes, signed, so a rebind that misses one of them shows up.
    symbols.Add("count", 0x210, 4, true);
    symbols.Add("stamp", 0x400, 8, false);
    // A repaint must not look the symbol up again: the page keeps 0x200 until the message that
    // symbols were reloaded.
    page->OnPaneMessage(kPaneRepaint);
    EXPECT_EQ(page->Binding().SelectedAddress(), "0x200");

    page->OnPaneMessage(kPaneSymbolsReloaded);
    EXPECT_EQ(page->Binding().SelectedAddress(), "0x210");
    EXPECT_EQ(page->Binding().SizeCombo().SelectedCode(), input_code::kBits32);
    EXPECT_EQ(page->Binding().RangeCombo().SelectedCode(), input_code::kSigned);
    // Fractional was off the list while "count" was unsigned and returns with the signed
    // definition.
    EXPECT_TRUE(page->FormatCombo().Has(input_code::kFractional));
    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_EQ(page->Config().address, 0x210u);
    EXPECT_EQ(page->Config().dataSize, input_code::kBits32);
}

TEST_F(InputPage, DataTakesTheTypedAddressAndDropsTheSymbol) {
    UserInputConfig c = SymbolInput();
    c.symbolName = "count";
    Open(c);
    EXPECT_EQ(page->Binding().SelectedName(), "count");
    EXPECT_EQ(page->Binding().Tree().Selected()->Text(), "count");

    page->ChooseSource(input_code::kDataAddress);
    const InputBindingSection& b = page->Binding();
    EXPECT_FALSE(b.TreeEnabled());
    EXPECT_TRUE(b.AddressEditEnabled());
    EXPECT_FALSE(b.ProgramEnabled());
    // The upper end is the memoryEnd of 0x7FF set in EditInput, shown with four digits.
    EXPECT_EQ(b.RangeText(), "0x0000 - 0x07FF");
    EXPECT_EQ(b.AddressText(), "");
    page->SetAddressText("0x1F0");
    // Goes through the symbol source and back, which could overwrite the typed address with that
    // of the bound "count", 0x200.
    page->ChooseSource(input_code::kSymbol);
    page->ChooseSource(input_code::kDataAddress);
    EXPECT_EQ(b.AddressText(), "0x1F0");  // the last typed text
    page->ChooseDataSize(input_code::kBits32);
    page->SetAllowRefresh(false);

    ASSERT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    const UserInputConfig& s = page->Config();
    EXPECT_EQ(s.source, input_code::kDataAddress);
    EXPECT_EQ(s.addressText, "0x1F0");
    EXPECT_EQ(s.address, 0x1F0u);
    // "count" was bound until the switch; under the address source its name must leave both the
    // symbol name and the binding, while the 32 bits chosen give an element size of 4.
    EXPECT_EQ(s.symbolName, "");
    EXPECT_EQ(s.binding.startAddress, 0x1F0u);
    EXPECT_EQ(s.binding.elementSize, 4u);
    EXPECT_EQ(s.binding.fullName, "");
    EXPECT_EQ(s.allowRefresh, 0);

    // The combo box page shows 0x0 for an empty address.
    UserInputConfig combo = ComboInput();
    combo.addressText.clear();
    Open(combo, "Input 3");
    EXPECT_EQ(page->Binding().AddressText(), "0x0");
}

// ---- OK -------------------------------------------------------------------------------------

TEST_F(InputPage, OkChecksAddressThenLabelThenCompleteness) {
    // Sets up three faults at once: an address past the end, a blank label and the value 300 on
    // unsigned 8 bits. The messages then reveal which check runs first and whether it stops the
    // others.
    UserInputConfig c = EditInput(input_code::kBits8, input_code::kUnsigned);
    c.displayFormat = input_code::kEnumList;
    c.addressText = "0x800";  // the end of data memory is 0x7FF
    Open(c);
    page->SetLabelText("");
    page->SetEnumValueText(0, "300");

    messages.QueueAnswer(support::IDOK);
    // OK to the warning returns to the address field. Just one message appears, so neither label
    // nor completeness was looked at.
    EXPECT_EQ(page->Apply(), (target::PageApplyResult{PageOutcome::kStay, PageField::kAddress}));
    ASSERT_EQ(Shown(), std::vector{kAddressWarning});
    EXPECT_EQ(messages.Messages()[0].caption, kEditCaption);
    EXPECT_EQ(messages.Messages()[0].style, support::MB_OKCANCEL);
    messages.Clear();
    messages.QueueAnswer(support::IDCANCEL);
    // Cancel to the address warning closes the page, still unconfigured.
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kClosed);
    EXPECT_EQ(page->Config().configured, 0u);

    page->SetAddressText("0x7FE");
    messages.Clear();
    // For the blank label, Cancel means going back to fill it in, so the page stays. For the
    // address and the incomplete settings, Cancel closes it.
    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(page->Apply(), (target::PageApplyResult{PageOutcome::kStay, PageField::kLabel}));
    EXPECT_EQ(Shown(), std::vector{kLabelBlank});

    messages.Clear();
    // Two answers for two questions, used in order: OK accepts the blank label, then Cancel meets
    // the incomplete settings.
    messages.QueueAnswer(support::IDOK);
    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kClosed);
    EXPECT_EQ(Shown(), (std::vector{kLabelBlank, kIncomplete}));
    EXPECT_EQ(page->Config().configured, 0u);

    // 200 lies within 0 to 255 and the label is filled, so the last two faults are gone and OK
    // asks nothing.
    page->SetEnumValueText(0, "200");
    page->SetLabelText("Speed");
    messages.Clear();
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kAccepted);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(page->Config().configured, 1u);
    EXPECT_EQ(page->Config().label, "Speed");
    EXPECT_EQ(page->LabelPreview(), "Speed");
}

TEST_F(InputPage, AQuestionNotShownIsTheCancellingAnswer) {
    struct Case {
        const char* what;
        const char* address;
        const char* label;
        const char* enumValue;
        target::PageApplyResult result;
    };
    // One fault per row, so each result belongs to one question. The results match those of
    // Cancel: address and incomplete settings close the page, a blank label stays with the focus
    // on the label.
    const Case cases[] = {
        {"address", "0x800", "x", "1", {PageOutcome::kClosed, PageField::kNone}},
        {"label", "0x10", "", "1", {PageOutcome::kStay, PageField::kLabel}},
        {"incomplete", "0x10", "x", "300", {PageOutcome::kClosed, PageField::kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserInputConfig config = EditInput(input_code::kBits8, input_code::kUnsigned);
        config.displayFormat = input_code::kEnumList;
        config.addressText = c.address;
        config.label = c.label;
        Open(config);
        page->SetEnumValueText(0, c.enumValue);
        // With the owner hidden no box appears and no answer is queued; the page must still
        // finish, and without marking the input configured.
        messages.SetOwnerVisible(false);
        EXPECT_EQ(page->Apply(), c.result);
        EXPECT_EQ(page->Config().configured, 0u);
    }
}

TEST_F(InputPage, TheComboPageNamesItsOwnTitle) {
    UserInputConfig c = ComboInput();
    // The blank label is just the means to raise a message box, whose caption carries the title
    // under test.
    c.label.clear();
    Open(c, "Input 3");
    messages.QueueAnswer(support::IDCANCEL);
    EXPECT_EQ(page->Apply().outcome, PageOutcome::kStay);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, kComboCaption);
    EXPECT_EQ(page->PageTitle(), "User Input Combo Box Properties");
}

// ---- Tab and Enter --------------------------------------------------------------------------

TEST_F(InputPage, TabAndEnterInTheAddressField) {
    struct Case {
        const char* text;
        bool enter;
        FocusMove move;
    };
    // Enter moves on from a good address and stays on a bad one. Tab gives kStay for a good
    // address and kBack for a bad one, so kStay alone does not tell whether the address was
    // accepted.
    for (const Case c :
         {Case{"0x100", true, FocusMove::kNext}, Case{"0x100", false, FocusMove::kStay},
          Case{"0x800", true, FocusMove::kStay}, Case{"0x800", false, FocusMove::kBack}}) {
        SCOPED_TRACE(std::string(c.text) + (c.enter ? " Enter" : " Tab"));
        messages.Clear();
        Open(EditInput());
        page->SetAddressText(c.text);
        EXPECT_EQ(page->AddressKey(c.enter), c.move);
        if (std::string(c.text) == "0x800") {
            ASSERT_EQ(Shown(), std::vector{kAddressWarning});
            // Leaving the field offers a plain OK, whereas the same warning raised by Apply has OK
            // and Cancel.
            EXPECT_EQ(messages.Messages()[0].style, support::MB_OK);
            EXPECT_EQ(messages.Messages()[0].caption, kEditCaption);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
    }
}

TEST_F(InputPage, TabAndEnterInTheLabelField) {
    struct Case {
        const char* label;
        support::MessageAnswer answer;  // kNotShown: the window hidden
        bool enter;
        FocusMove move;
    };
    using support::IDNO;
    using support::IDYES;
    // Yes to a blank label counts as a filled one, with Enter going on and Tab giving kStay. No is
    // treated like a bad address: Tab gives kBack, Enter kStay. A question that cannot be shown
    // counts as No.
    const Case cases[] = {
        {"Speed", IDNO, true, FocusMove::kNext},
        {"Speed", IDNO, false, FocusMove::kStay},
        {"", IDYES, true, FocusMove::kNext},
        {"", IDYES, false, FocusMove::kStay},
        {"", IDNO, false, FocusMove::kBack},
        {"", IDNO, true, FocusMove::kStay},
        {"", support::kNotShown, false, FocusMove::kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.answer) +
                     (c.enter ? " Enter" : " Tab"));
        messages.Clear();
        // Set on each pass, so that a hidden owner from one case cannot carry over into the next.
        messages.SetOwnerVisible(c.answer != support::kNotShown);
        messages.QueueAnswer(c.answer);
        Open(EditInput());
        page->SetLabelText(c.label);
        EXPECT_EQ(page->LabelKey(c.enter), c.move);
        // A filled label raises no question, and with a hidden owner none is recorded, so those
        // cases expect an empty list.
        const bool asked = std::string(c.label).empty() && c.answer != support::kNotShown;
        // Stops the test on a wrong count before the first message is read below.
        ASSERT_EQ(Shown().size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(messages.Messages()[0].text, kLabelBlank);
            EXPECT_EQ(messages.Messages()[0].style, support::MB_YESNO);
        }
        messages.Clear();  // drops an answer left unused
    }
}

}  // namespace
}  // namespace vimo::inputs
