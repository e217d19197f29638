/*
 * Drives the property page of an on/off control without drawing it: it holds a working copy of the
 * settings plus the texts, lists and enabled flags to display. Each choice updates settings_, then
 * recomputes the valid range and refreshes the value fields, in that order, because the default
 * texts depend on the new limits. Typed values go to the page values first; Apply checks
 * everything and then stores the values the control uses. In 1-bit mode the mask list takes the
 * place of the typed true value.
 */
#include "vimo/controls/boolean_property_page_model.h"

#include <algorithm>
#include <cstdio>

#include "vimo/controls/control_pane.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/strings.h"
#include "vimo/target/control_codes.h"

namespace vimo::controls {

namespace {

using target::ControlKind;
using target::DataRange;
using target::DataSize;
using target::DisplayFormat;

std::string HexText(std::uint64_t value) {
    // The longest result is 0x, 16 digits and the terminator, 19 characters, so the buffer cannot
    // truncate it.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Other widths give no code, 3 bytes included, and SelectSymbol then treats the symbol as
// unsupported. Zero also gives none, but SelectSymbol handles that case separately.
std::optional<std::uint32_t> SizeCodeOfBytes(std::uint32_t bytes) {
    switch (bytes) {
        case 1:
            return boolean_code::kBits8;
        case 2:
            return boolean_code::kBits16;
        case 4:
            return boolean_code::kBits32;
        default:
            return std::nullopt;
    }
}

// Gives the index of the lowest set bit, which is also the position of that bit in the mask list:
// 0x18 gives 3. A zero mask gives 0, the same as mask 0x1.
int LowestBit(std::uint32_t mask) {
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit)) {
            return bit;
        }
    }
    return 0;
}

// The size entries the combo offers besides "1 Bit": 8, 16 and 32 bits; 24 bits only when a file
// brought that code, since the page does not offer it itself.
void FillSizes(target::PageCombo& combo, std::uint32_t storedCode) {
    combo.items.clear();
    combo.Add(target::Caption(DataSize::Bit1), boolean_code::kBit1);
    combo.Add(target::Caption(DataSize::Bits8), boolean_code::kBits8);
    combo.Add(target::Caption(DataSize::Bits16), boolean_code::kBits16);
    combo.Add(target::Caption(DataSize::Bits32), boolean_code::kBits32);
    if (storedCode == boolean_code::kBits24) {
        combo.Add(target::Caption(DataSize::Bits24), boolean_code::kBits24);
    }
    // The unsupported entry is listed only while it is the stored code, so that the selection
    // below has an entry to match.
    if (storedCode == boolean_code::kSizeUnsupported) {
        combo.Add(target::UnsupportedCaption(), boolean_code::kSizeUnsupported);
    }
    combo.Select(storedCode);
}

void FillRanges(target::PageCombo& combo, std::uint32_t storedCode) {
    combo.items.clear();
    combo.Add(target::Caption(DataRange::Signed), boolean_code::kSigned);
    combo.Add(target::Caption(DataRange::Unsigned), boolean_code::kUnsigned);
    if (storedCode == boolean_code::kRangeUnsupported) {
        combo.Add(target::UnsupportedCaption(), boolean_code::kRangeUnsupported);
    }
    combo.Select(storedCode);
}

}  // namespace

// Builds the page state from stored settings. The lists are filled first, then the address source
// decides whether the symbol tree or the address field is active, and the value fields come last.
BooleanPropertyPageModel::BooleanPropertyPageModel(BooleanSettings settings, std::string caption,
                                                   target::PageSymbolSource* symbols,
                                                   support::MessageService& messages)
    : settings_(std::move(settings)),
      caption_(std::move(caption)),
      messages_(messages),
      symbolTree_(symbols) {
    labelText_ = settings_.alternateLabel;
    FillSizes(size_, settings_.dataSize);
    FillRanges(range_, settings_.dataRange);
    format_.Add(target::Caption(DisplayFormat::Decimal), boolean_code::kDecimal);
    format_.Add(target::Caption(DisplayFormat::Hex), boolean_code::kHex);
    format_.Add(target::Caption(DisplayFormat::Fractional), boolean_code::kFractional);
    format_.Select(settings_.displayFormat);

    switch (settings_.addressSource) {
        case boolean_code::kSymbol:
        case boolean_code::kSfrSymbol:
            treeEnabled_ = true;
            FillTree();
            symbolTree_.ShowStored(settings_.symbolName, settings_.binding);
            // The symbol itself fixes the size, range, format and mask of a bit field, so these
            // lists are locked.
            if (IsBitField()) {
                size_.enabled = false;
                range_.enabled = false;
                format_.enabled = false;
                mask_.enabled = false;
            }
            break;
        default:
            addressEnabled_ = true;
            addressText_ = settings_.addressText;
            rangeText_ = target::AddressRangeText(settings_.memory);
            break;
    }
    RecomputeRange();
    UpdateFractionalAvailability();
    trueText_ = settings_.trueText;
    falseText_ = settings_.falseText;
    // Seeds the page values from the accepted ones, so that a change of display format has numbers
    // to reformat before anything is typed.
    settings_.pageTrueValue = settings_.trueValue;
    settings_.pageFalseValue = settings_.falseValue;
    // Has to follow the loading of falseText_, because 1-bit mode replaces that text with 0x0.
    ShowValueFields();
}

std::string BooleanPropertyPageModel::PageTitle() {
    return support::LoadText(boolean_page_text::kTitle);
}

std::optional<DataSize> BooleanPropertyPageModel::Size() const {
    return target::DecodeDataSize(ControlKind::Boolean, settings_.dataSize);
}

// The format actually in force: hex for 1 bit whatever is stored, and decimal when the stored code
// cannot be decoded.
DisplayFormat BooleanPropertyPageModel::ValueFormat() const {
    if (OneBit()) {
        return DisplayFormat::Hex;
    }
    return target::DecodeDisplayFormat(ControlKind::Boolean, settings_.displayFormat)
        .value_or(DisplayFormat::Decimal);
}

std::uint32_t BooleanPropertyPageModel::ByteCount() const {
    return boolean_code::ByteCount(settings_.dataSize);
}

// The name is tested too, so a storage class in the binding does not count as a bit field while no
// symbol is chosen.
bool BooleanPropertyPageModel::IsBitField() const {
    return settings_.BoundToSymbol() && !settings_.symbolName.empty() &&
           settings_.binding.storageClass == host::storage_class::kBitField;
}

// Width of the variable behind the control. An absolute address has no symbol to give a width, so
// 4 is used; a symbol may give 0, meaning its size is not known.
std::uint32_t BooleanPropertyPageModel::VariableBytes() const {
    return settings_.BoundToSymbol() ? settings_.binding.elementSize : 4;
}

target::SymbolTreeKind BooleanPropertyPageModel::TreeKind() const {
    return settings_.addressSource == boolean_code::kSfrSymbol ? target::SymbolTreeKind::Registers
                                                               : target::SymbolTreeKind::Globals;
}

void BooleanPropertyPageModel::FillTree() {
    symbolTree_.Fill(TreeKind(), settings_.symbolName);
}

// Refreshes the tree after symbols load or the target resets. With an absolute address the message
// is ignored.
void BooleanPropertyPageModel::OnPaneMessage(std::uint32_t message) {
    if ((message == kPaneSymbolsLoaded || message == kPaneTargetReset) &&
        settings_.BoundToSymbol()) {
        symbolTree_.Refresh(TreeKind(), settings_.symbolName, settings_.binding);
    }
}

// Derives the limits and the fraction scale that ResetValues, ShowValues and CheckValues rely on,
// so it must run before them after any change of size, range or format.
void BooleanPropertyPageModel::RecomputeRange() {
    // Only 1-bit mode uses this width, since a single bit is accessed inside a wider variable: a
    // 2-byte symbol gives 2, an absolute address 4, and a symbol of unknown size 2. Other sizes
    // use their own byte count.
    const std::uint32_t bytes = VariableBytes() != 0 ? VariableBytes() : 2;
    const auto range = target::ComputeValidRange(
        ControlKind::Boolean, {settings_.dataSize, settings_.dataRange, settings_.displayFormat},
        OneBit() ? bytes : ByteCount());
    if (!range) {
        // If no range exists for the combination, the previous limits and scale stay in force.
        return;
    }
    settings_.maxValue = range->maxValue;
    settings_.minValue = range->minValue;
    settings_.fractionScale = range->fractionScale;
}

// Lists one single-bit mask per bit of the variable, so that the list index equals the bit number.
void BooleanPropertyPageModel::FillMasks() {
    mask_.items.clear();
    int count = 32;
    if (!IsBitField() && settings_.addressSource != boolean_code::kDataAddress &&
        settings_.addressSource != boolean_code::kProgramAddress) {
        // A 1-byte symbol gets 8 masks, 0x1 to 0x80, and an unknown size gets 16. An 8-byte symbol
        // would give 64 but is capped at 32, because shifting 1u by 32 or more is undefined.
        count = settings_.binding.elementSize != 0
                    ? 8 * static_cast<int>(settings_.binding.elementSize)
                    : 16;
        count = std::min(count, 32);
    }
    for (int bit = 0; bit < count; ++bit) {
        mask_.Add(HexText(1u << bit), 1u << bit);
    }
    const int index = static_cast<int>(settings_.maskIndex);
    // A stored index beyond the list falls back to the first mask: index 12 with 8 entries selects
    // 0. The stored maskIndex itself is not changed here.
    mask_.selected = index < count ? index : 0;
}

// Sets the labels for the current mode. For 1 bit it also fills the mask list, turns off range and
// format and stores hex as the display format. It does not turn those lists back on for other
// sizes; that is left to the caller.
void BooleanPropertyPageModel::ShowValueFields() {
    if (OneBit()) {
        trueLabel_ = support::LoadText(boolean_page_text::kMaskTrue);
        falseLabel_ = support::LoadText(boolean_page_text::kMaskFalse);
        FillMasks();
        falseText_ = "0x0";
        range_.enabled = false;
        format_.enabled = false;
        settings_.displayFormat = boolean_code::kHex;
        format_.Select(boolean_code::kHex);
        return;
    }
    trueLabel_ = support::LoadText(boolean_page_text::kTrueLabel);
    falseLabel_ = support::LoadText(boolean_page_text::kFalseLabel);
}

// Puts the page values back to 0 and 1 with matching texts in the current format. For fractions
// the true text is built from maxValue and fractionScale, so RecomputeRange must have run before.
void BooleanPropertyPageModel::ResetValues() {
    settings_.pageFalseValue = 0;
    settings_.pageTrueValue = 1;
    // The texts are built anew and moved in: GCC 12 misreads a literal assigned over a string
    // that may hold text as an overlapping copy (-Wrestrict) in optimised builds.
    std::string falseText;
    std::string trueText;
    switch (ValueFormat()) {
        case DisplayFormat::Fractional:
            falseText = target::FormatFraction(0, settings_.fractionScale);
            trueText = target::FormatFraction(settings_.maxValue, settings_.fractionScale);
            break;
        case DisplayFormat::Hex:
            falseText.append("0x0");
            trueText.append("0x1");
            break;
        case DisplayFormat::Decimal:
            falseText.append("0");
            trueText.append("1");
            break;
    }
    falseText_ = OneBit() ? std::string("0x0") : std::move(falseText);
    trueText_ = std::move(trueText);
}

// Shows the page values in the current format if keep is set, and otherwise resets them. Keeping
// also needs a decodable size, a non-fractional format and both values within the limits: with a
// maximum of 127, a true value of 200 resets both fields, not just the one out of range.
void BooleanPropertyPageModel::ShowValues(bool keep) {
    const std::optional<DataSize> size = Size();
    const auto inRange = [this](std::int64_t v) {
        return v >= settings_.minValue && v <= settings_.maxValue;
    };
    if (keep && size && ValueFormat() != DisplayFormat::Fractional &&
        inRange(settings_.pageTrueValue) && inRange(settings_.pageFalseValue)) {
        trueText_ = target::FormatInteger(settings_.pageTrueValue, ValueFormat(), *size);
        falseText_ = target::FormatInteger(settings_.pageFalseValue, ValueFormat(), *size);
        return;
    }
    ResetValues();
}

void BooleanPropertyPageModel::UpdateFractionalAvailability() {
    OfferFractionalFor(format_, settings_.dataRange, settings_.displayFormat);
}

// Switches between symbol and absolute address. For a symbol only the tree is prepared, and size,
// range and values wait until SelectSymbol is called. For an address everything is rebuilt at once
// and typed values are discarded.
void BooleanPropertyPageModel::ChooseAddressSource(std::uint32_t sourceCode) {
    settings_.addressSource = sourceCode;
    settings_.settingsChanged = 1;
    if (sourceCode == boolean_code::kSymbol || sourceCode == boolean_code::kSfrSymbol) {
        treeEnabled_ = true;
        addressEnabled_ = false;
        FillTree();
        return;
    }
    treeEnabled_ = false;
    addressEnabled_ = true;
    addressText_ = settings_.addressText;
    rangeText_ = target::AddressRangeText(settings_.memory);
    // SelectSymbol may have cut the size list down to the symbol's own size or locked the lists,
    // so they are filled and enabled again here.
    FillSizes(size_, settings_.dataSize);
    FillRanges(range_, settings_.dataRange);
    size_.enabled = true;
    range_.enabled = !OneBit();
    format_.enabled = !OneBit();
    mask_.enabled = true;
    RecomputeRange();
    ShowValueFields();
    ShowValues(false);
}

// Takes over a symbol from the tree and adapts the lists to it. There are four cases: a bit field,
// an unknown size, a width of 1, 2 or 4 bytes, and any other width. A null item changes nothing.
void BooleanPropertyPageModel::SelectSymbol(const target::SymbolTreeItem* item) {
    if (item == nullptr) {
        return;
    }
    // The name and binding come first, because every branch below depends on them.
    settings_.symbolName = symbolTree_.Choose(*item, settings_.binding);
    settings_.settingsChanged = 1;

    if (IsBitField()) {
        // A bit field is presented as 1 bit, unsigned and hex, with no choices left open.
        FillSizes(size_, boolean_code::kBit1);
        FillRanges(range_, boolean_code::kUnsigned);
        settings_.dataSize = boolean_code::kBit1;
        settings_.dataRange = boolean_code::kUnsigned;
        settings_.displayFormat = boolean_code::kHex;
        // Must be set before ShowValueFields, because FillMasks takes its selection from
        // maskIndex.
        settings_.maskIndex = static_cast<std::uint32_t>(LowestBit(settings_.binding.bitMask));
        settings_.maskValue = settings_.binding.bitMask;
        UpdateFractionalAvailability();
        RecomputeRange();
        ShowValueFields();
        // Locked last. This branch returns early, so the code below that enables the format list
        // does not run.
        size_.enabled = false;
        range_.enabled = false;
        format_.enabled = false;
        mask_.enabled = false;
        settings_.trueValue = settings_.binding.bitMask;
        return;
    }
    mask_.enabled = true;
    const std::uint32_t bytes = settings_.binding.elementSize;
    const std::optional<std::uint32_t> sizeCode = SizeCodeOfBytes(bytes);
    if (bytes == 0) {
        // Without a known size the user picks both size and range. An unsupported range left by an
        // earlier symbol is replaced by signed, so the list offers only usable entries.
        FillSizes(size_, settings_.dataSize);
        FillRanges(range_, settings_.dataRange == boolean_code::kRangeUnsupported
                               ? boolean_code::kSigned
                               : settings_.dataRange);
        settings_.dataRange = range_.SelectedCode().value_or(boolean_code::kSigned);
        size_.enabled = true;
        range_.enabled = true;
    } else if (sizeCode) {
        // The symbol's width and sign flag determine size and range, so the range list is locked.
        settings_.dataSize = *sizeCode;
        settings_.dataRange = (settings_.binding.flags & target::kBindingSigned) != 0
                                  ? boolean_code::kSigned
                                  : boolean_code::kUnsigned;
        // Only 1 bit and the symbol's own width are offered; a 2-byte symbol gets 1 bit and 16
        // bits. ChooseDataSize relies on this list to reject other sizes.
        size_.items.clear();
        size_.Add(target::Caption(DataSize::Bit1), boolean_code::kBit1);
        size_.Add(target::Caption(*target::DecodeDataSize(ControlKind::Boolean, *sizeCode)),
                  *sizeCode);
        size_.Select(*sizeCode);
        FillRanges(range_, settings_.dataRange);
        size_.enabled = true;
        range_.enabled = false;
    } else {
        // Widths such as 3 or 8 bytes have no size code here. Apply does not accept the page while
        // these codes are stored.
        settings_.dataSize = boolean_code::kSizeUnsupported;
        settings_.dataRange = boolean_code::kRangeUnsupported;
        FillSizes(size_, boolean_code::kSizeUnsupported);
        FillRanges(range_, boolean_code::kRangeUnsupported);
        size_.enabled = false;
        range_.enabled = false;
    }
    // Enabled before ShowValueFields, which turns the format and range lists off again if the size
    // is still 1 bit.
    format_.enabled = true;
    UpdateFractionalAvailability();
    RecomputeRange();
    ShowValueFields();
    ShowValues(false);
}

// Changes the size and resets the values, since the old ones may not fit the new limits. Passing
// through 1 bit leaves the display format on hex, because ShowValueFields stores it.
void BooleanPropertyPageModel::ChooseDataSize(std::uint32_t code) {
    if (!size_.Has(code)) {
        // A size the symbol does not have: its own stays selected.
        size_.Select(settings_.dataSize);
        return;
    }
    settings_.dataSize = code;
    size_.Select(code);
    settings_.settingsChanged = 1;
    // A symbol of known size also dictates its sign, so its range stays locked when the size
    // changes. For an absolute address the range is open for every size except 1 bit.
    const bool symbolFixed = treeEnabled_ && settings_.binding.elementSize != 0;
    range_.enabled = !OneBit() && !symbolFixed;
    format_.enabled = !OneBit();
    RecomputeRange();
    ShowValueFields();
    ShowValues(false);
}

// Signed and unsigned have different limits, so the values are reset, not converted. Which formats
// are offered also depends on the range.
void BooleanPropertyPageModel::ChooseDataRange(std::uint32_t code) {
    settings_.dataRange = code;
    range_.Select(code);
    settings_.settingsChanged = 1;
    UpdateFractionalAvailability();
    RecomputeRange();
    ShowValues(false);
}

void BooleanPropertyPageModel::ChooseDisplayFormat(std::uint32_t code) {
    settings_.displayFormat = code;
    format_.Select(code);
    settings_.settingsChanged = 1;
    RecomputeRange();
    // A new format changes only how the numbers are written, so they are kept if they still fit.
    // Switching to fractional resets them.
    ShowValues(true);
}

// An index outside the list is ignored. The true value follows the mask at once, index 3 giving
// 0x8, while maskValue and the binding's mask are updated by Apply.
void BooleanPropertyPageModel::ChooseMask(int index) {
    if (index < 0 || index >= static_cast<int>(mask_.items.size())) {
        return;
    }
    mask_.selected = index;
    settings_.maskIndex = static_cast<std::uint32_t>(index);
    settings_.trueValue = mask_.items[static_cast<std::size_t>(index)].code;
    settings_.settingsChanged = 1;
}

// Hex text has no minus sign, so it is sign-extended according to size and range. Decimal text, or
// a size or range that cannot be decoded, gives the number as parsed.
std::int64_t BooleanPropertyPageModel::ParseTyped(const std::string& text) const {
    const std::int64_t value = target::ParseInteger(text);
    const std::optional<DataSize> size = Size();
    const std::optional<DataRange> range =
        target::DecodeDataRange(ControlKind::Boolean, settings_.dataRange);
    if (ValueFormat() == DisplayFormat::Hex && size && range) {
        return target::SignExtendHex(value, *size, *range);
    }
    return value;
}

// Returns the field that is wrong, or kNone. It neither changes the page nor shows a message, so
// EditValues and Apply can each react in their own way.
target::PageField BooleanPropertyPageModel::CheckValues(const std::string& trueText,
                                                        const std::string& falseText) const {
    // In 1-bit mode the true value comes from the mask list, so there is no typed range to check.
    if (OneBit()) {
        return target::PageField::kNone;
    }
    if (ValueFormat() == DisplayFormat::Fractional) {
        const std::optional<double> t = target::ParseFraction(trueText);
        const std::optional<double> f = target::ParseFraction(falseText);
        // Both fractions must parse and lie between 0 and 1, ends included. An error in either one
        // is reported on the upper field.
        const bool valid = t && f && *t >= 0.0 && *t <= 1.0 && *f >= 0.0 && *f <= 1.0;
        return valid ? target::PageField::kNone : target::PageField::kUpperLimit;
    }
    const std::int64_t t = ParseTyped(trueText);
    const std::int64_t f = ParseTyped(falseText);
    // Two zeros would make the states indistinguishable. Other equal pairs, such as 5 and 5, are
    // not rejected here.
    if (t == 0 && f == 0) {
        return target::PageField::kUpperLimit;
    }
    const auto outside = [this](std::int64_t v) {
        // Positive values are compared only with the maximum and negative ones only with the
        // minimum, so zero always passes. With limits -128 to 127, 200 is outside and -5 is not;
        // with a minimum of 0, -5 is outside.
        return (v > 0 && v > settings_.maxValue) || (v < 0 && v < settings_.minValue);
    };
    if (outside(t)) {
        return target::PageField::kUpperLimit;
    }
    return outside(f) ? target::PageField::kLowerLimit : target::PageField::kNone;
}

// Copies the typed texts into the page values, which ShowValues reformats later. The accepted
// trueValue and falseValue are not touched.
void BooleanPropertyPageModel::StoreValues() {
    if (ValueFormat() == DisplayFormat::Fractional) {
        const std::optional<double> t = target::ParseFraction(trueText_);
        const std::optional<double> f = target::ParseFraction(falseText_);
        if (t && f) {
            // Uses the same factor, fractionScale - 1, as Apply, so the same text gives the same
            // integer in both places.
            settings_.pageTrueValue = target::FractionToInteger(*t, settings_.fractionScale - 1);
            settings_.pageFalseValue = target::FractionToInteger(*f, settings_.fractionScale - 1);
        }
        return;
    }
    settings_.pageTrueValue = ParseTyped(trueText_);
    settings_.pageFalseValue = ParseTyped(falseText_);
}

// Takes both texts as typed and checks them together. If either is wrong, a message is shown and
// both fields are reset; the returned field tells the caller which one failed.
target::PageField BooleanPropertyPageModel::EditValues(const std::string& trueText,
                                                       const std::string& falseText) {
    trueText_ = trueText;
    falseText_ = falseText;
    const target::PageField wrong = CheckValues(trueText, falseText);
    if (wrong == target::PageField::kNone) {
        StoreValues();
        return wrong;
    }
    messages_.Show(support::LoadText(boolean_page_text::kValueReset), PageTitle(), support::MB_OK);
    ResetValues();
    return wrong;
}

// Checks the address text when a key is pressed and picks the next focus from the result. Nothing
// is stored; Apply checks the address again.
target::FocusMove BooleanPropertyPageModel::AddressKey(bool enter) {
    return target::FocusAfterAddressKey(
        target::ValidateAbsoluteAddress(addressText_, settings_.memory.memoryEnd, messages_,
                                        PageTitle(), caption_),
        enter);
}

std::string BooleanPropertyPageModel::ApplyCaption() const {
    return PageTitle() + " - " + caption_;
}

// Commits the page in a fixed order: mask, address check, value check, then storing. A failed
// check returns before the address and values are stored, and the user's answer to the message
// decides the outcome.
target::PageApplyResult BooleanPropertyPageModel::Apply() {
    if (OneBit()) {
        // With nothing selected the first mask is used, and with an empty list mask 1. Selecting
        // entry 3 stores mask 0x8 and makes the true text 0x8. This happens before the checks, so
        // the mask stays stored even if one of them fails.
        const int index = mask_.selected >= 0 ? mask_.selected : 0;
        const std::uint32_t mask =
            mask_.items.empty() ? 1u : mask_.items[static_cast<std::size_t>(index)].code;
        settings_.maskIndex = static_cast<std::uint32_t>(index);
        settings_.maskValue = mask;
        settings_.binding.bitMask = mask;
        trueText_ = HexText(mask);
    }

    const bool absolute = settings_.addressSource == boolean_code::kDataAddress ||
                          settings_.addressSource == boolean_code::kProgramAddress;
    if (absolute) {
        const target::AddressValidation check = target::ValidateAbsoluteAddress(
            addressText_, settings_.memory.memoryEnd, messages_, PageTitle(), caption_);
        if (!check.valid) {
            return target::AfterFailedCheck(check.answer, target::PageField::kAddress);
        }
    }

    // Texts can be present that never passed EditValues, such as those loaded by the constructor,
    // so they are checked again here.
    const target::PageField wrong = CheckValues(trueText_, falseText_);
    if (wrong != target::PageField::kNone) {
        return target::AfterFailedCheck(
            messages_.Show(support::LoadText(slider_page_text::kLimitsInvalid), ApplyCaption(),
                           support::MB_OKCANCEL),
            wrong);
    }

    if (absolute) {
        // An absolute address drops the symbol name and takes its access width from the chosen
        // data size. For a symbol the address is copied the other way, from the binding.
        settings_.symbolName.clear();
        settings_.addressText = addressText_;
        const auto address = static_cast<std::uint32_t>(target::ParseInteger(addressText_));
        settings_.absoluteAddress = address;
        settings_.binding.startAddress = address;
        settings_.binding.elementSize = ByteCount();
    } else {
        settings_.absoluteAddress = settings_.binding.startAddress;
    }

    const std::optional<DataSize> size = Size();
    if (OneBit()) {
        // The mask serves as the true value. The false value is parsed from its text, which
        // ShowValueFields sets to 0x0.
        settings_.trueValue = settings_.maskValue;
        settings_.falseValue = target::ParseInteger(falseText_);
    } else if (ValueFormat() == DisplayFormat::Fractional) {
        const std::optional<double> t = target::ParseFraction(trueText_);
        const std::optional<double> f = target::ParseFraction(falseText_);
        if (t && f) {
            settings_.trueValue = target::FractionToInteger(*t, settings_.fractionScale - 1);
            settings_.falseValue = target::FractionToInteger(*f, settings_.fractionScale - 1);
        }
    } else {
        settings_.trueValue = ParseTyped(trueText_);
        settings_.falseValue = ParseTyped(falseText_);
    }
    // The hex texts are rebuilt from the stored numbers in padded form. The 1-bit texts are left
    // alone, so the true text still matches its entry in the mask list.
    if (ValueFormat() == DisplayFormat::Hex && size && !OneBit()) {
        trueText_ = target::FormatInteger(settings_.trueValue, DisplayFormat::Hex, *size,
                                          target::HexStyle::Padded);
        falseText_ = target::FormatInteger(settings_.falseValue, DisplayFormat::Hex, *size,
                                           target::HexStyle::Padded);
    }
    // These texts are what BooleanControl shows as its value, so they are stored after the
    // reformatting above.
    settings_.trueText = trueText_;
    settings_.falseText = falseText_;
    settings_.pageTrueText = trueText_;
    settings_.pageFalseText = falseText_;
    settings_.alternateLabel = target::NormalizeAlternateLabel(labelText_);

    // Incomplete settings have already been stored at this point; this only decides whether they
    // count as configured.
    const bool complete = settings_.dataSize != boolean_code::kSizeUnsupported &&
                          settings_.dataRange != boolean_code::kRangeUnsupported &&
                          !trueText_.empty() && !falseText_.empty();
    if (complete) {
        settings_.configured = 1;
        return {target::PageOutcome::kAccepted, target::PageField::kNone};
    }
    // OK keeps the page open for corrections. Any other answer closes it with configured set to 0,
    // and BooleanControl then shows its general value tooltip in place of the one for the size.
    if (messages_.Show(support::LoadText(slider_page_text::kIncomplete), ApplyCaption(),
                       support::MB_OKCANCEL) == support::IDOK) {
        return {target::PageOutcome::kStay, target::PageField::kNone};
    }
    settings_.configured = 0;
    return {target::PageOutcome::kClosed, target::PageField::kNone};
}

}  // namespace vimo::controls
