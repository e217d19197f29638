/*
 * Holds the state and rules behind the property page of one input, either an edit field or a combo
 * box. Choices of source, symbol, size and range go through binding_; when size or range changes,
 * the format list and the increment or length list are rebuilt to match. The increment, the
 * enumerated rows and the label wait in their own members until Apply copies them into config_.
 * Apply then checks address, label and completeness in that order and sets configured only at its
 * end. Questions go through the message service, and their answers decide where the focus goes and
 * whether the page closes.
 */
#include "vimo/inputs/input_page_model.h"

#include "vimo/inputs/input_page_texts.h"
#include "vimo/inputs/input_pane.h"
#include "vimo/inputs/input_texts.h"
#include "vimo/support/strings.h"

namespace vimo::inputs {

namespace {

// SetLabelText cuts the label to this length.
constexpr std::size_t kMaxLabelBytes = UserInputConfig::kTextSize - 1;
constexpr std::uint32_t kSequenceTypeCount = 8;

std::optional<target::DataSize> DataSizeOf(std::uint32_t code) {
    switch (code) {
        case input_code::kBits8:
            return target::DataSize::Bits8;
        case input_code::kBits16:
            return target::DataSize::Bits16;
        case input_code::kBits24:
            return target::DataSize::Bits24;
        case input_code::kBits32:
            return target::DataSize::Bits32;
        default:
            return std::nullopt;
    }
}

std::optional<target::DataRange> DataRangeOf(std::uint32_t code) {
    switch (code) {
        case input_code::kSigned:
            return target::DataRange::Signed;
        case input_code::kUnsigned:
            return target::DataRange::Unsigned;
        default:
            return std::nullopt;
    }
}

std::string EnumListCaption() {
    return support::LoadText(input_page_text::kEnumList);
}

}  // namespace

// The later members are built from config_, because the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so config_ must stay declared
// ahead of combo_, binding_, enumList_ and labelText_, and combo_ ahead of binding_.
InputPageModel::InputPageModel(UserInputConfig config, std::string caption,
                               target::PageSymbolSource* symbols, support::MessageService& messages)
    : config_(std::move(config)),
      caption_(std::move(caption)),
      messages_(messages),
      combo_(config_.kind == input_code::kComboBox),
      binding_(config_, symbols, combo_ ? "0x0" : ""),
      enumList_(config_.enumEntries),
      labelText_(config_.label) {
    format_.Add(target::Caption(target::DisplayFormat::Decimal), input_code::kDecimal);
    format_.Add(target::Caption(target::DisplayFormat::Hex), input_code::kHex);
    if (combo_) {
        for (std::uint32_t code = 0; code < kSequenceTypeCount; ++code) {
            // The code is added to the first text id, so the eight sequence texts must have
            // consecutive ids in the order of their codes.
            sequenceType_.Add(
                support::LoadText(input_page_text::kSequenceEven + static_cast<int>(code)), code);
        }
        sequenceType_.Select(config_.sequenceType);
        format_.Select(config_.displayFormat);
        RebuildLengths();
        // A combo box gets neither fractional nor enumerated format, and no increments.
        return;
    }
    format_.Add(target::Caption(target::DisplayFormat::Fractional), input_code::kFractional);
    format_.Add(EnumListCaption(), input_code::kEnumList);
    // Runs before the increments are built, because it may change displayFormat, on which their
    // texts depend.
    ApplyFormatRule();
    RebuildIncrements(config_.incrementIndex);
}

std::string InputPageModel::PageTitle() const {
    return support::LoadText(combo_ ? kTextComboBoxProperties : kTextEditFieldProperties);
}

std::string InputPageModel::SettingsCaption() const {
    return support::LoadText(combo_ ? input_page_text::kComboBoxSettings
                                    : input_page_text::kEditFieldSettings);
}

std::string InputPageModel::EnumHint() {
    return support::LoadText(kTextEnumListHint);
}

std::string InputPageModel::MessageCaption() const {
    return PageTitle() + " - " + caption_;
}

support::MessageAnswer InputPageModel::Ask(int textId, support::MessageStyle style) {
    return messages_.Show(support::LoadText(textId), MessageCaption(), style);
}

bool InputPageModel::EnumListShown() const {
    return !combo_ && config_.displayFormat == input_code::kEnumList;
}

std::optional<target::ValidRange> InputPageModel::PageRange() const {
    // There is no range for fractions, nor when size or range is unselected or has an unknown
    // code. Apply hands the result to the enumerated list, which must cope with an empty one.
    if (config_.displayFormat == input_code::kFractional) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> sizeCode = binding_.SelectedSize();
    const std::optional<std::uint32_t> rangeCode = binding_.SelectedRange();
    if (!sizeCode || !rangeCode) {
        return std::nullopt;
    }
    const std::optional<target::DataSize> size = DataSizeOf(*sizeCode);
    const std::optional<target::DataRange> range = DataRangeOf(*rangeCode);
    if (!size || !range) {
        return std::nullopt;
    }
    return target::ComputeValidRange(*size, *range, ByteCountOf(*sizeCode));
}

void InputPageModel::ApplyFormatRule() {
    if (combo_) {
        return;
    }
    if (config_.dataRange == input_code::kUnsigned) {
        // An unsigned input has no fractional format, so the entry goes, and an input that was
        // using it falls back to decimal.
        format_.Remove(input_code::kFractional);
        if (config_.displayFormat == input_code::kFractional) {
            config_.displayFormat = input_code::kDecimal;
        }
    } else if (config_.dataRange == input_code::kSigned && !format_.Has(input_code::kFractional)) {
        // The enumerated entry is taken out and added again so that fractional comes before it, as
        // in the constructor.
        format_.Remove(input_code::kEnumList);
        format_.Add(target::Caption(target::DisplayFormat::Fractional), input_code::kFractional);
        format_.Add(EnumListCaption(), input_code::kEnumList);
    }
    // Comes last, after the entries and perhaps displayFormat have changed.
    format_.Select(config_.displayFormat);
}

void InputPageModel::RebuildIncrements(std::uint32_t selectIndex) {
    increment_.items.clear();
    const std::vector<std::string> texts =
        UserInputConfig::IncrementList(config_.displayFormat, config_.dataSize);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        increment_.Add(texts[i], static_cast<std::uint32_t>(i));
    }
    // An index the new list lacks, such as 9 when only ".1" and ".01" are offered, selects the
    // first entry; an empty list has -1, nothing selected.
    if (!increment_.Select(selectIndex)) {
        increment_.selected = increment_.items.empty() ? -1 : 0;
    }
}

void InputPageModel::RebuildLengths() {
    sequenceLength_.items.clear();
    const std::uint32_t count =
        UserInputConfig::SequenceLengthCount(config_.sequenceType, config_.dataSize);
    for (std::uint32_t i = 0; i < count; ++i) {
        sequenceLength_.Add(std::to_string(i + 1), i);
    }
    // A stored length the list no longer offers shows as the longest it does.
    if (!sequenceLength_.Select(config_.sequenceLengthIndex)) {
        // With an unknown size and a powers-of-two type the count is 0, which gives -1, nothing
        // selected. config_ keeps its stored index until Apply.
        sequenceLength_.selected = static_cast<int>(count) - 1;
    }
}

void InputPageModel::RebuildLists() {
    if (combo_) {
        RebuildLengths();
    } else {
        // Goes back to the first increment, because an index means different steps in different
        // formats: 1 is "2" for decimal but ".01" for fractional.
        RebuildIncrements(0);
    }
}

void InputPageModel::AfterBindingChange(std::uint32_t oldSize, std::uint32_t oldRange) {
    // Rebuilding would reset the chosen increment to the first, so an unchanged size and range
    // leave the lists alone.
    if (config_.dataSize == oldSize && config_.dataRange == oldRange) {
        return;
    }
    ApplyFormatRule();
    RebuildLists();
}

void InputPageModel::ChooseSource(std::uint32_t source) {
    // Both are copied before binding_ acts, as AfterBindingChange compares them with what config_
    // holds afterwards. The other binding methods follow the same order.
    const std::uint32_t size = config_.dataSize;
    const std::uint32_t range = config_.dataRange;
    binding_.ChooseSource(source);
    AfterBindingChange(size, range);
}

void InputPageModel::SelectSymbol(const target::SymbolTreeItem* item) {
    switch (binding_.SelectSymbol(item)) {
        case SymbolChoice::kBound:
            // A new symbol may keep size and signedness; the format rule and the lists follow
            // it all the same.
            ApplyFormatRule();
            RebuildLists();
            break;
        case SymbolChoice::kRefused:
            messages_.Show(
                support::FormatText(support::LoadText(input_page_text::kSymbolSizeRefused),
                                    target::FullNameOf(*item)),
                MessageCaption(), support::MB_OK | support::MB_ICONEXCLAMATION);
            break;
        case SymbolChoice::kIgnored:
            break;
    }
}

void InputPageModel::OnPaneMessage(std::uint32_t message) {
    if (message != kPaneSymbolsChanged && message != kPaneSymbolsReloaded) {
        return;
    }
    const std::uint32_t size = config_.dataSize;
    const std::uint32_t range = config_.dataRange;
    binding_.ReloadSymbols();
    AfterBindingChange(size, range);
}

void InputPageModel::ChooseDataSize(std::uint32_t code) {
    const std::uint32_t size = config_.dataSize;
    const std::uint32_t range = config_.dataRange;
    binding_.ChooseDataSize(code);
    AfterBindingChange(size, range);
}

void InputPageModel::ChooseDataRange(std::uint32_t code) {
    const std::uint32_t size = config_.dataSize;
    const std::uint32_t range = config_.dataRange;
    binding_.ChooseDataRange(code);
    AfterBindingChange(size, range);
}

void InputPageModel::ChooseDisplayFormat(std::uint32_t code) {
    // A code missing from the list changes nothing, for example fractional after ApplyFormatRule
    // has removed it for unsigned data.
    if (!format_.Select(code)) {
        return;
    }
    config_.displayFormat = code;
    config_.changed = 1;
    RebuildLists();
}

void InputPageModel::ChooseIncrement(std::uint32_t index) {
    // Only the list selection moves here; Apply copies it into incrementIndex.
    if (increment_.Select(index)) {
        config_.changed = 1;
    }
}

void InputPageModel::ChooseSequenceType(std::uint32_t code) {
    if (!sequenceType_.Select(code)) {
        return;
    }
    config_.sequenceType = code;
    config_.changed = 1;
    // The type decides how many lengths there are: for 8-bit data, switching from even numbers to
    // powers of two cuts the list from 32 to 8.
    RebuildLengths();
}

void InputPageModel::ChooseSequenceLength(std::uint32_t index) {
    if (sequenceLength_.Select(index)) {
        // Stored at once, unlike the increment, because RebuildLengths selects from config_ and
        // would otherwise lose the choice.
        config_.sequenceLengthIndex = index;
        config_.changed = 1;
    }
}

void InputPageModel::SetEnumChecked(std::size_t row, bool checked) {
    // Edits of the rows stay in enumList_ until Apply stores them in config_.enumEntries, but
    // changed is set straight away.
    enumList_.SetChecked(row, checked);
    config_.changed = 1;
}

void InputPageModel::SetEnumLabel(std::size_t row, const std::string& text) {
    enumList_.SetLabel(row, text);
    config_.changed = 1;
}

void InputPageModel::SetEnumValueText(std::size_t row, const std::string& text) {
    enumList_.SetValueText(row, text);
    config_.changed = 1;
}

void InputPageModel::ChooseShowLabels(bool labels) {
    config_.showLabels = labels ? 1 : 0;
    config_.changed = 1;
}

void InputPageModel::SetLabelText(const std::string& text) {
    labelText_ = support::CutUtf8Bytes(text, kMaxLabelBytes);
    config_.changed = 1;
}

target::FocusMove InputPageModel::AddressKey(bool enter) {
    // Without an absolute address there is nothing to check: Enter moves on and the other key
    // leaves the focus alone.
    if (!binding_.AbsoluteMode()) {
        return enter ? target::FocusMove::kNext : target::FocusMove::kStay;
    }
    const target::AddressValidation check = binding_.CheckAddress();
    if (!check.valid) {
        Ask(target::kTextAddressOutOfRange, support::MB_OK);
    }
    return target::FocusAfterAddressKey(check, enter);
}

target::FocusMove InputPageModel::LabelKey(bool enter) {
    // The question is asked only for an empty label. Yes counts as if a label were there;
    // otherwise Enter stays on the field and the other key goes back.
    const bool goOn = !labelText_.empty() || Ask(kTextDescriptionBlank, support::MB_YESNO) ==
                                                 support::IDYES;  // not shown: No
    if (goOn) {
        return enter ? target::FocusMove::kNext : target::FocusMove::kStay;
    }
    return enter ? target::FocusMove::kStay : target::FocusMove::kBack;
}

target::PageApplyResult InputPageModel::Apply() {
    // 1. The lists.
    const std::optional<std::uint32_t> size = binding_.SelectedSize();
    const std::optional<std::uint32_t> range = binding_.SelectedRange();
    // Gaps are collected here instead of returned at once, so the remaining steps still store what
    // the page holds before the user is asked.
    bool complete = size.has_value() && range.has_value();
    if (size) {
        config_.dataSize = *size;
    }
    if (range) {
        config_.dataRange = *range;
    }
    if (const std::optional<std::uint32_t> format = format_.SelectedCode()) {
        config_.displayFormat = *format;
    }
    if (combo_) {
        config_.sequenceType = sequenceType_.SelectedCode().value_or(config_.sequenceType);
        config_.sequenceLengthIndex =
            sequenceLength_.SelectedCode().value_or(config_.sequenceLengthIndex);
    } else {
        config_.incrementIndex = increment_.SelectedCode().value_or(0);
    }
    // 2. The enumerated values.
    if (EnumListShown() && !enumList_.Store(config_.enumEntries, PageRange(), config_.dataSize)) {
        complete = false;
    }
    // 3. The label, 4. the address.
    config_.label = labelText_;
    binding_.StoreAddress();
    if (binding_.SymbolMode() && !binding_.SymbolBound()) {
        complete = false;  // a symbol source without a symbol has nothing to write to
    }

    // 5. The checks.
    config_.configured = 0;
    if (binding_.AbsoluteMode() && !binding_.CheckAddress().valid) {
        // Not shown counts as Cancel: closed, unconfigured.
        return target::AfterFailedCheck(Ask(target::kTextAddressOutOfRange, support::MB_OKCANCEL),
                                        target::PageField::kAddress);
    }
    // A blank label is allowed once the user answers OK; the completeness check still follows.
    if (config_.label.empty() &&
        Ask(kTextDescriptionBlank, support::MB_OKCANCEL) != support::IDOK) {
        // Cancel, and a question not shown, keep the sheet open on the label.
        return {target::PageOutcome::kStay, target::PageField::kLabel};
    }
    if (!complete) {
        // OK keeps the sheet open; Cancel, and a question not shown, close it unconfigured.
        if (Ask(kTextSettingsIncomplete, support::MB_OKCANCEL) == support::IDOK) {
            return {target::PageOutcome::kStay, target::PageField::kNone};
        }
        return {target::PageOutcome::kClosed, target::PageField::kNone};
    }
    config_.configured = 1;
    return {target::PageOutcome::kAccepted, target::PageField::kNone};
}

}  // namespace vimo::inputs
