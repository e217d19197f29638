/*
 * Keeps the working state behind the slider's property page: settings_ holds codes and numbers,
 * while separate fields hold the texts as the user sees them. The constructor fills the lists and
 * texts from the settings. Later choices of size, range or format store a code, recompute the
 * valid range and then rewrite the limit texts, in that order, because the texts are built from
 * the range. Limits go through CheckLimits before StoreParsedLimits, both on editing and in Apply.
 * Apply tests address, limits, increments and completeness in turn, writing to settings_ as it
 * goes.
 */
#include "vimo/controls/slider_property_page_model.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "vimo/controls/control_pane.h"
#include "vimo/support/strings.h"
#include "vimo/target/control_codes.h"

namespace vimo::controls {

namespace {

using target::ControlKind;
using target::DataRange;
using target::DataSize;
using target::DisplayFormat;

std::string DecimalText(std::int64_t value) {
    return std::to_string(value);
}

// Finds a minus anywhere in the text, not just in front, so Apply can test what was typed rather
// than the parsed number.
bool HasMinus(const std::string& text) {
    return text.find('-') != std::string::npos;
}

void FillCombo(target::PageCombo& combo, std::span<const target::CodeEntry<DataSize>> entries) {
    // The code is the item's key: later Select, Has and Remove calls go by it, not by caption or
    // position.
    for (const auto& e : entries) {
        combo.Add(target::Caption(e.value), e.code);
    }
}

}  // namespace

// Keeps the format list in step with the data range and may rewrite the caller's displayFormat.
// Unsigned data loses the fractional entry, and a current fractional choice falls back to decimal,
// so the Select at the end does not name the removed item. Signed data gets the entry back, once,
// however often this runs. Other range codes leave the list as it is.
void OfferFractionalFor(target::PageCombo& format, std::uint32_t dataRange,
                        std::uint32_t& displayFormat) {
    if (dataRange == slider_code::kUnsigned) {
        format.Remove(slider_code::kFractional);
        if (displayFormat == slider_code::kFractional) {
            displayFormat = slider_code::kDecimal;
        }
    } else if (dataRange == slider_code::kSigned && !format.Has(slider_code::kFractional)) {
        format.Add(target::Caption(DisplayFormat::Fractional), slider_code::kFractional);
    }
    format.Select(displayFormat);
}

// ---- SliderPropertyPageModel -----------------------------------------------------------------

SliderPropertyPageModel::SliderPropertyPageModel(SliderSettings settings, std::string caption,
                                                 target::PageSymbolSource* symbols,
                                                 support::MessageService& messages)
    : settings_(std::move(settings)),
      caption_(std::move(caption)),
      messages_(messages),
      symbolTree_(symbols) {
    const target::ControlCodeTable& table = target::CodeTable(ControlKind::Slider);
    FillCombo(size_, table.dataSizes);
    // The unsupported entry is listed just when the stored settings hold that code, so that the
    // Select below has an item to find.
    if (settings_.dataSize == table.dataSizeUnsupported) {
        size_.Add(target::UnsupportedCaption(), table.dataSizeUnsupported);
    }
    for (const auto& e : table.dataRanges) {
        range_.Add(target::Caption(e.value), e.code);
    }
    if (settings_.dataRange == table.dataRangeUnsupported) {
        range_.Add(target::UnsupportedCaption(), table.dataRangeUnsupported);
    }
    // The table's formats all go in first, whatever the range; UpdateFractionalAvailability at the
    // end of the constructor takes the fractional one out for unsigned data.
    for (const auto& e : table.displayFormats) {
        format_.Add(target::Caption(e.value), e.code);
    }
    size_.Select(settings_.dataSize);
    range_.Select(settings_.dataRange);
    format_.Select(settings_.displayFormat);
    method_.Add(support::LoadText(slider_page_text::kMethodHaltReset), kHaltResetWriteRun);
    method_.Add(support::LoadText(slider_page_text::kMethodHalt), kHaltWriteRun);
    method_.Select(settings_.runTimeMethod);
    method_.enabled = settings_.applyRunTimeChanges != 0;
    labelText_ = settings_.alternateLabel;

    switch (settings_.addressSource) {
        case slider_code::kSymbol:
            treeEnabled_ = true;
            // With a symbol, size and range follow from the variable, so their lists are locked.
            // SelectSymbol unlocks them when the variable's element size is 0.
            size_.enabled = false;
            range_.enabled = false;
            FillTree();
            symbolTree_.ShowStored(settings_.symbolName, settings_.binding);
            break;
        case slider_code::kDataAddress:
            addressEnabled_ = true;
            addressText_ = settings_.addressText;
            rangeText_ = target::AddressRangeText(settings_.memory);
            break;
        default:
            // Any other source code enables neither the tree nor the address field, and an empty
            // stored address is shown as 0x0.
            addressText_ = settings_.addressText.empty() ? "0x0" : settings_.addressText;
            break;
    }

    // Must come before the limit texts, because ShowLimits compares the stored limits with the
    // minValue and maxValue set here.
    RecomputeRange();
    // Stored texts are shown as typed instead of being formatted from the numbers. This matters
    // after Apply has moved unsigned limits into position space: an upper limit of 40000 is then
    // stored as a lowerLimit of -7233, but its text still reads 40000.
    if (!settings_.upperLimitText.empty() && !settings_.lowerLimitText.empty()) {
        upperText_ = settings_.upperLimitText;
        lowerText_ = settings_.lowerLimitText;
        // An increment of 0 counts as not set, so its text is left alone.
        if (settings_.arrowIncrement != 0) {
            arrowText_ = DecimalText(settings_.arrowIncrement);
        }
        if (settings_.pageIncrement != 0) {
            pageText_ = DecimalText(settings_.pageIncrement);
        }
    } else {
        ShowLimits(true);
    }
    UpdateFractionalAvailability();
}

std::string SliderPropertyPageModel::PageTitle() {
    return support::LoadText(slider_page_text::kTitle);
}

// Empty when the stored code does not decode. The limit methods take that as an unfinished choice:
// CheckLimits raises no objection and ShowFullRange changes nothing.
std::optional<DataSize> SliderPropertyPageModel::Size() const {
    return target::DecodeDataSize(ControlKind::Slider, settings_.dataSize);
}

std::optional<DataRange> SliderPropertyPageModel::Range() const {
    return target::DecodeDataRange(ControlKind::Slider, settings_.dataRange);
}

// A code that does not decode counts as decimal, so callers have a format to work with even for
// incomplete settings.
target::DisplayFormat SliderPropertyPageModel::LimitFormat() const {
    return target::DecodeDisplayFormat(ControlKind::Slider, settings_.displayFormat)
        .value_or(DisplayFormat::Decimal);
}

std::uint32_t SliderPropertyPageModel::ByteCount() const {
    switch (settings_.dataSize) {
        case slider_code::kBits8:
            return 1;
        case slider_code::kBits32:
            return 4;
        case 3:  // 24 bits, a code no slider list offers but a file may hold
            return 3;
        // 16-bit data takes this path, as does any code without its own case. The result is
        // therefore never 0, which SelectSymbol would read as an unknown element size once Apply
        // has put it into the binding.
        default:
            return 2;
    }
}

// Derives minValue, maxValue and fractionScale from size, range and format together, so it has to
// run after any of the three changes. If they give no valid range, the previous one stays. The
// limits themselves are not touched; callers decide afterwards whether to keep or reset them.
void SliderPropertyPageModel::RecomputeRange() {
    const auto range = target::ComputeValidRange(
        ControlKind::Slider, {settings_.dataSize, settings_.dataRange, settings_.displayFormat},
        ByteCount());
    if (!range) {
        return;
    }
    settings_.maxValue = range->maxValue;
    settings_.minValue = range->minValue;
    settings_.fractionScale = range->fractionScale;
}

// Resets the numeric limits and their texts together to the whole valid range. It trusts the range
// already in settings_, so RecomputeRange has to run first.
void SliderPropertyPageModel::ShowFullRange() {
    const std::optional<DataSize> size = Size();
    if (!size || !Range()) {
        return;
    }
    settings_.upperLimit = settings_.maxValue;
    switch (LimitFormat()) {
        case DisplayFormat::Fractional:
            // The fractional scale starts at 0 rather than at minValue, matching CheckLimits,
            // which refuses a negative fraction.
            settings_.lowerLimit = 0;
            lowerText_ = target::FormatFraction(0, settings_.fractionScale);
            upperText_ = target::FormatFraction(settings_.maxValue, settings_.fractionScale);
            break;
        case DisplayFormat::Hex:
            settings_.lowerLimit = settings_.minValue;
            upperText_ = target::FormatInteger(settings_.upperLimit, DisplayFormat::Hex, *size,
                                               target::HexStyle::RangeEnd);
            lowerText_ = target::FormatInteger(settings_.lowerLimit, DisplayFormat::Hex, *size,
                                               target::HexStyle::RangeEnd);
            break;
        case DisplayFormat::Decimal:
            settings_.lowerLimit = settings_.minValue;
            upperText_ = DecimalText(settings_.upperLimit);
            lowerText_ = DecimalText(settings_.lowerLimit);
            break;
    }
}

// With keep set, the present limits survive if they are in order, lie inside the valid range, have
// a decodable size and are not shown as fractions; otherwise the full range replaces them. With a
// range of -128 to 127, limits of 0 to 100 stay, while 0 to 1000 become -128 to 127. Without keep,
// the limits are reset even if they would fit.
void SliderPropertyPageModel::ShowLimits(bool keep) {
    const std::optional<DataSize> size = Size();
    const bool inRange = settings_.minValue <= settings_.lowerLimit &&
                         settings_.lowerLimit <= settings_.upperLimit &&
                         settings_.upperLimit <= settings_.maxValue;
    if (keep && inRange && size && LimitFormat() != DisplayFormat::Fractional) {
        const auto style = target::HexStyle::RangeEnd;
        upperText_ = target::FormatInteger(settings_.upperLimit, LimitFormat(), *size, style);
        lowerText_ = target::FormatInteger(settings_.lowerLimit, LimitFormat(), *size, style);
    } else {
        ShowFullRange();
    }
    if (settings_.arrowIncrement != 0) {
        arrowText_ = DecimalText(settings_.arrowIncrement);
    }
    if (settings_.pageIncrement != 0) {
        pageText_ = DecimalText(settings_.pageIncrement);
    }
}

void SliderPropertyPageModel::UpdateFractionalAvailability() {
    OfferFractionalFor(format_, settings_.dataRange, settings_.displayFormat);
}

void SliderPropertyPageModel::FillTree() {
    symbolTree_.Fill(target::SymbolTreeKind::Globals, settings_.symbolName);
}

void SliderPropertyPageModel::OnPaneMessage(std::uint32_t message) {
    // The tree matters just while a symbol is the address source, so both messages are ignored for
    // other sources.
    if ((message == kPaneSymbolsLoaded || message == kPaneTargetReset) &&
        settings_.addressSource == slider_code::kSymbol) {
        symbolTree_.Refresh(target::SymbolTreeKind::Globals, settings_.symbolName,
                            settings_.binding);
    }
}

// Choosing the symbol source leaves size, range and limits as they stand until SelectSymbol
// delivers a variable. Any other code is treated as an absolute address: the user must be able to
// state size and range, so both lists open again, and the limits return to the full range.
void SliderPropertyPageModel::ChooseAddressSource(std::uint32_t sourceCode) {
    settings_.addressSource = sourceCode;
    settings_.changed = 1;
    if (sourceCode == slider_code::kSymbol) {
        treeEnabled_ = true;
        addressEnabled_ = false;
        FillTree();
        return;
    }
    treeEnabled_ = false;
    size_.enabled = true;
    range_.enabled = true;
    addressEnabled_ = true;
    addressText_ = settings_.addressText;
    rangeText_ = target::AddressRangeText(settings_.memory);
    RecomputeRange();
    ShowFullRange();
}

void SliderPropertyPageModel::SelectSymbol(const target::SymbolTreeItem* item) {
    if (item == nullptr) {
        return;
    }
    const target::ControlCodeTable& table = target::CodeTable(ControlKind::Slider);
    // Choose has to come first: the flags and elementSize read below belong to the newly chosen
    // variable.
    settings_.symbolName = symbolTree_.Choose(*item, settings_.binding);

    const bool isSigned = (settings_.binding.flags & target::kBindingSigned) != 0;
    // Stays empty for element sizes other than 1, 2 and 4. A variable of 8 bytes, for example,
    // ends up on the unsupported entry below.
    std::optional<std::uint32_t> sizeCode;
    switch (settings_.binding.elementSize) {
        case 1:
            sizeCode = slider_code::kBits8;
            break;
        case 2:
            sizeCode = slider_code::kBits16;
            break;
        case 4:
            sizeCode = slider_code::kBits32;
            break;
        default:
            break;
    }
    if (settings_.binding.elementSize == 0) {
        // Unknown size: the user says what the variable is.
        size_.enabled = true;
        range_.enabled = true;
        // The user now has to pick real values, so the unsupported entries go. The stored codes
        // stay as they were until ChooseDataSize or ChooseDataRange replaces them.
        size_.Remove(table.dataSizeUnsupported);
        range_.Remove(table.dataRangeUnsupported);
    } else {
        size_.enabled = false;
        range_.enabled = false;
        settings_.dataRange = isSigned ? slider_code::kSigned : slider_code::kUnsigned;
        if (sizeCode) {
            settings_.dataSize = *sizeCode;
            size_.Remove(table.dataSizeUnsupported);
            range_.Remove(table.dataRangeUnsupported);
        } else {
            settings_.dataSize = table.dataSizeUnsupported;
            // Prevents a second unsupported entry when several variables of unusual size are
            // chosen one after another.
            if (!size_.Has(table.dataSizeUnsupported)) {
                size_.Add(target::UnsupportedCaption(), table.dataSizeUnsupported);
            }
        }
        size_.Select(settings_.dataSize);
        range_.Select(settings_.dataRange);
    }
    // The range code must be final here. This call may turn a fractional format into decimal,
    // RecomputeRange takes the format as input, and ShowLimits then writes the texts in it. Limits
    // that still fit survive the change of variable.
    UpdateFractionalAvailability();
    RecomputeRange();
    ShowLimits(true);
    settings_.changed = 1;
}

void SliderPropertyPageModel::ChooseDataSize(std::uint32_t code) {
    settings_.dataSize = code;
    size_.Select(code);
    RecomputeRange();
    // A new size discards the old limits even if they would fit, as a new data range does.
    ShowLimits(false);
    settings_.changed = 1;
}

void SliderPropertyPageModel::ChooseDataRange(std::uint32_t code) {
    settings_.dataRange = code;
    range_.Select(code);
    // Goes before RecomputeRange because it can change displayFormat, which is one of the inputs
    // to the range.
    UpdateFractionalAvailability();
    RecomputeRange();
    ShowLimits(false);
    settings_.changed = 1;
}

void SliderPropertyPageModel::ChooseDisplayFormat(std::uint32_t code) {
    settings_.displayFormat = code;
    format_.Select(code);
    RecomputeRange();
    // Changing the notation keeps the limits where possible. Switching to fractional resets them,
    // because ShowLimits does not keep limits in that format.
    ShowLimits(true);
    settings_.changed = 1;
}

// Names the field to blame, or kNone. It works on texts rather than stored numbers, so that a pair
// can be tested before it replaces the stored limits. The bounds come from settings_, so the range
// must be up to date.
target::PageField SliderPropertyPageModel::CheckLimits(const std::string& upperText,
                                                       const std::string& lowerText) const {
    const std::optional<DataRange> range = Range();
    if (!range || !Size()) {
        return target::PageField::kNone;  // the incomplete settings are OK's last check
    }
    if (LimitFormat() == DisplayFormat::Fractional) {
        const std::optional<double> u = target::ParseFraction(upperText);
        const std::optional<double> l = target::ParseFraction(lowerText);
        // The lower limit lies in [0, 1), the upper in (0, 1], and they must differ: 0.25 and 1.0
        // pass, 0.5 and 0.5 fail. Whatever is wrong, including a text that does not parse, is
        // reported at the upper limit.
        const bool valid = u && l && *l >= 0.0 && *l < 1.0 && *u > 0.0 && *u <= 1.0 && *l < *u;
        return valid ? target::PageField::kNone : target::PageField::kUpperLimit;
    }
    const std::int64_t u = target::ParseInteger(upperText);
    const std::int64_t l = target::ParseInteger(lowerText);
    // Two zeros would leave the slider no travel, so the pair is refused before the range is
    // looked at.
    if (u == 0 && l == 0) {
        return target::PageField::kUpperLimit;
    }
    if (*range == DataRange::Unsigned) {
        if (l < 0) {
            return target::PageField::kLowerLimit;
        }
        if (settings_.dataSize == slider_code::kBits8) {
            // For 8 bits the order is tested before the upper bound, so with a maximum of 255, an
            // upper limit of 300 and a lower of 400 put the blame on the lower limit.
            if (l > u) {
                return target::PageField::kLowerLimit;
            }
            return u > settings_.maxValue ? target::PageField::kUpperLimit
                                          : target::PageField::kNone;
        }
        // 16 and 32 bits: the trackbar has 65536 positions.
        if (u > 65535) {
            // The bound is a constant rather than maxValue because Apply may have set maxValue to
            // 32767 for position space, and a typed 40000 must still pass when it is checked
            // again.
            return target::PageField::kUpperLimit;
        }
        return l > u ? target::PageField::kLowerLimit : target::PageField::kNone;
    }
    if (l < settings_.minValue) {
        return target::PageField::kLowerLimit;
    }
    if (u > settings_.maxValue) {
        return target::PageField::kUpperLimit;
    }
    return l > u ? target::PageField::kLowerLimit : target::PageField::kNone;
}

// Expects texts that CheckLimits has accepted. Fractions are scaled by maxValue, so that must be
// current; if either one does not parse, both stored limits stay.
void SliderPropertyPageModel::StoreParsedLimits(const std::string& upperText,
                                                const std::string& lowerText) {
    if (LimitFormat() == DisplayFormat::Fractional) {
        const std::optional<double> u = target::ParseFraction(upperText);
        const std::optional<double> l = target::ParseFraction(lowerText);
        if (u && l) {
            settings_.upperLimit = target::FractionToInteger(*u, settings_.maxValue);
            settings_.lowerLimit = target::FractionToInteger(*l, settings_.maxValue);
        }
        return;
    }
    settings_.upperLimit = target::ParseInteger(upperText);
    settings_.lowerLimit = target::ParseInteger(lowerText);
}

// Stores a valid pair at once. After a refused pair the user sees a message and both texts return
// to the full range, so a correct half of the pair is replaced too. The returned field still tells
// the caller which entry was at fault.
target::PageField SliderPropertyPageModel::EditLimits(const std::string& upperText,
                                                      const std::string& lowerText) {
    upperText_ = upperText;
    lowerText_ = lowerText;
    const target::PageField wrong = CheckLimits(upperText, lowerText);
    if (wrong == target::PageField::kNone) {
        StoreParsedLimits(upperText, lowerText);
        return wrong;
    }
    Ask(slider_page_text::kLimitReset, support::MB_OK, false);
    ShowFullRange();
    return wrong;
}

void SliderPropertyPageModel::SetAddressText(const std::string& text) {
    addressText_ = text;
}

target::FocusMove SliderPropertyPageModel::AddressKey(bool enter) {
    return target::FocusAfterAddressKey(
        target::ValidateAbsoluteAddress(addressText_, settings_.memory.memoryEnd, messages_,
                                        PageTitle(), caption_),
        enter);
}

void SliderPropertyPageModel::SetAllowRefresh(bool on) {
    settings_.allowRefresh = on ? 1 : 0;
}

// Applying run-time changes and disabling real-time notification exclude each other: switching
// either on clears the other. Switching one off does not bring the other back.
void SliderPropertyPageModel::SetApplyRunTimeChanges(bool on) {
    settings_.applyRunTimeChanges = on ? 1 : 0;
    method_.enabled = on;
    if (on) {
        settings_.disableRealtimeNotify = 0;
    }
}

void SliderPropertyPageModel::SetDisableRealtimeNotify(bool on) {
    settings_.disableRealtimeNotify = on ? 1 : 0;
    if (on) {
        method_.enabled = false;
        settings_.applyRunTimeChanges = 0;
    }
}

void SliderPropertyPageModel::ChooseRunTimeMethod(std::uint8_t method) {
    settings_.runTimeMethod = method;
    method_.Select(method);
}

std::string SliderPropertyPageModel::ApplyCaption() const {
    return PageTitle() + " - " + caption_;
}

support::MessageAnswer SliderPropertyPageModel::Ask(int textId, support::MessageStyle style,
                                                    bool withPageCaption) {
    return messages_.Show(support::LoadText(textId), withPageCaption ? ApplyCaption() : PageTitle(),
                          style);
}

// True means that Apply may go on, not that the text was good: after Cancel the old increment
// stays and the result is still true. Only a false return fills in result, which Apply then hands
// back.
bool SliderPropertyPageModel::CheckIncrement(const std::string& text, std::uint16_t& increment,
                                             int textId, target::PageField field,
                                             target::PageApplyResult& result) {
    const std::int64_t value = target::ParseInteger(text);
    // The increment must be smaller than the distance between the limits: for 0 to 100, 99 passes
    // and 100 does not. Moving the limits into position space keeps this distance, so the test
    // holds for both forms. The 0xFFFF bound protects the cast to 16 bits.
    const std::int64_t span = settings_.upperLimit - settings_.lowerLimit;
    if (value > 0 && value < span && value <= 0xFFFF) {
        increment = static_cast<std::uint16_t>(value);
        return true;
    }
    if (Ask(textId, support::MB_OKCANCEL, true) == support::IDOK) {
        result = {target::PageOutcome::kStay, field};
        return false;
    }
    return true;  // Cancel goes on with the increment as it was
}

target::PageApplyResult SliderPropertyPageModel::Apply() {
    const target::ControlCodeTable& table = target::CodeTable(ControlKind::Slider);
    const bool absolute = settings_.addressSource != slider_code::kSymbol;
    if (absolute) {
        settings_.symbolName.clear();
        settings_.addressText = addressText_;
        const auto address = static_cast<std::uint32_t>(target::ParseInteger(addressText_));
        settings_.variableAddress = address;
        settings_.binding.startAddress = address;
        // An absolute address has no symbol to supply the element size, so it comes from the
        // chosen data size.
        settings_.binding.elementSize = ByteCount();
        const target::AddressValidation check = target::ValidateAbsoluteAddress(
            addressText_, settings_.memory.memoryEnd, messages_, PageTitle(), caption_);
        if (!check.valid) {
            // The user's answer to the validation message is passed on and decides how Apply ends.
            return target::AfterFailedCheck(check.answer, target::PageField::kAddress);
        }
    } else {
        settings_.variableAddress = settings_.binding.startAddress;
    }

    const target::PageField wrong = CheckLimits(upperText_, lowerText_);
    if (wrong != target::PageField::kNone) {
        return target::AfterFailedCheck(
            Ask(slider_page_text::kLimitsInvalid, support::MB_OKCANCEL, true), wrong);
    }

    // The texts are saved as typed, before the numbers may move into position space, so that the
    // page can show the user's own values when it is built again.
    settings_.upperLimitText = upperText_;
    settings_.lowerLimitText = lowerText_;
    StoreParsedLimits(upperText_, lowerText_);
    const bool wide = settings_.dataSize != slider_code::kBits8;
    if (LimitFormat() != DisplayFormat::Fractional &&
        settings_.dataRange == slider_code::kUnsigned && wide && !HasMinus(upperText_) &&
        !HasMinus(lowerText_)) {
        // Both values are copied first because each new limit is computed from the opposite old
        // one.
        const std::int64_t u = settings_.upperLimit;
        const std::int64_t l = settings_.lowerLimit;
        if (u > 32767) {
            // The trackbar is signed 16-bit: store the range in position space. Limits up to
            // 32767 stay as typed, the case the slider's mapping reads directly.
            settings_.upperLimit = 32767 - l;
            // The axis is mirrored, so the upper limit gives the lower end. Limits of 1000 to
            // 40000 become -7233 to 31767, still 39000 apart.
            settings_.lowerLimit = 32767 - u;
            settings_.maxValue = 32767;
            settings_.minValue = -32768;
        }
    }

    target::PageApplyResult result;
    // Runs after the limits are final, since their distance bounds the increments. The page
    // increment is not checked if the user stays to correct the arrow increment, so one message is
    // dealt with at a time.
    if (!CheckIncrement(arrowText_, settings_.arrowIncrement, slider_page_text::kArrowTooLarge,
                        target::PageField::kArrowIncrement, result) ||
        !CheckIncrement(pageText_, settings_.pageIncrement, slider_page_text::kPageTooLarge,
                        target::PageField::kPageIncrement, result)) {
        return result;
    }

    settings_.alternateLabel = target::NormalizeAlternateLabel(labelText_);
    // CheckLimits lets everything through while size or range does not decode, so unsupported
    // codes and empty limit texts are caught here.
    const bool complete = settings_.dataSize != table.dataSizeUnsupported &&
                          settings_.dataRange != table.dataRangeUnsupported &&
                          !upperText_.empty() && !lowerText_.empty();
    if (complete) {
        settings_.configured = 1;
        return {target::PageOutcome::kAccepted, target::PageField::kNone};
    }
    if (Ask(slider_page_text::kIncomplete, support::MB_OKCANCEL, true) == support::IDOK) {
        return {target::PageOutcome::kStay, target::PageField::kNone};
    }
    // Cancel closes the page with the slider marked as not configured; the other settings written
    // above remain.
    settings_.configured = 0;
    return {target::PageOutcome::kClosed, target::PageField::kNone};
}

}  // namespace vimo::controls
