/*
 * Keeps one input's data source, either a symbol from the tree or a typed absolute address, in
 * step with the size and range lists shown for it. The constructor fills the lists and loads the
 * state from the configuration; the Choose, Select and Set calls then edit it, marking the
 * configuration changed when they take effect. While a symbol is bound, its size and sign overrule
 * the lists. The address fields are settled only by StoreAddress, so it has to run after the last
 * edit.
 */
#include "vimo/inputs/input_binding_section.h"

#include "vimo/support/strings.h"

namespace vimo::inputs {

namespace {

// 259 bytes, one less than the 260-byte text field of the record.
constexpr std::size_t kMaxTextBytes = UserInputConfig::kTextSize - 1;

target::SymbolTreeKind TreeKindOf(std::uint32_t source) {
    return source == input_code::kSfrSymbol ? target::SymbolTreeKind::Registers
                                            : target::SymbolTreeKind::Globals;
}

// The size code of a binding, when an input can hold it.
std::optional<std::uint32_t> SizeCodeOf(const target::VariableBinding& binding) {
    // Only elements of 1 to 4 bytes have a code, so an 8-byte element yields nullopt and cannot be
    // bound.
    std::uint32_t code = 0;
    if (!DataSizeOfBytes(binding.elementSize, code)) {
        return std::nullopt;
    }
    return code;
}

}  // namespace

InputBindingSection::InputBindingSection(UserInputConfig& config, target::PageSymbolSource* symbols,
                                         std::string emptyAddressText)
    : config_(config),
      symbols_(symbols),
      emptyAddressText_(std::move(emptyAddressText)),
      symbolTree_(symbols) {
    // The items have to exist before Select can find the configuration's codes among them.
    size_.Add(target::Caption(target::DataSize::Bits8), input_code::kBits8);
    size_.Add(target::Caption(target::DataSize::Bits16), input_code::kBits16);
    size_.Add(target::Caption(target::DataSize::Bits32), input_code::kBits32);
    range_.Add(target::Caption(target::DataRange::Signed), input_code::kSigned);
    range_.Add(target::Caption(target::DataRange::Unsigned), input_code::kUnsigned);
    size_.Select(config_.dataSize);
    range_.Select(config_.dataRange);

    if (SymbolMode()) {
        // The copy's binding read again from the program now loaded; a name it lacks keeps the
        // copy's binding, which the pane's symbol check judges.
        symbolTree_.Refresh(TreeKindOf(config_.source), config_.symbolName, config_.binding);
        symbolTree_.ShowStored(config_.symbolName, config_.binding);
        if (!config_.symbolName.empty()) {
            // The sign comes from a look-up of its own: a binding's assignment keeps its own
            // flags. Without one the stored size and signedness stand.
            target::VariableBinding probe = config_.binding;
            if (symbols_ != nullptr && symbols_->Resolve(config_.symbolName, probe)) {
                symbolSize_ = SizeCodeOf(probe);
                symbolSigned_ = (probe.flags & target::kBindingSigned) != 0;
            } else {
                symbolSize_ = SizeCodeOf(config_.binding);
                symbolSigned_ = config_.dataRange == input_code::kSigned;
            }
        }
        // An element size without a code leaves symbolSize_ empty, and SnapToSymbol dereferences
        // it.
        if (SymbolBound()) {
            SnapToSymbol();
        }
    } else if (AbsoluteMode()) {
        ShowAbsolute();
    }
}

bool InputBindingSection::SymbolMode() const {
    return config_.source == input_code::kSymbol || config_.source == input_code::kSfrSymbol;
}

void InputBindingSection::FillTree() {
    symbolTree_.Fill(TreeKindOf(config_.source), config_.symbolName);
}

void InputBindingSection::ShowAbsolute() {
    // The stored address wins, then the text typed in this section, then the text given for an
    // empty field. typedAddress_ lets typed text survive a switch to a symbol source and back
    // while no address is stored.
    if (!config_.addressText.empty()) {
        addressText_ = config_.addressText;
    } else {
        addressText_ = typedAddress_.value_or(emptyAddressText_);
    }
    rangeText_ = target::AddressRangeText(config_.memory);
    size_.enabled = true;
    range_.enabled = true;
}

void InputBindingSection::SelectSize(std::uint32_t code) {
    if (!size_.Select(code)) {
        size_.selected = -1;  // 24 bits: no item shows it
    }
}

// Requires symbolSize_ to be set. Copies the symbol's size and sign into the configuration and
// both lists: a signed 2-byte symbol gives kBits16 and kSigned. The range list is locked because
// the symbol dictates the sign.
void InputBindingSection::SnapToSymbol() {
    config_.dataSize = *symbolSize_;
    config_.dataRange = symbolSigned_ ? input_code::kSigned : input_code::kUnsigned;
    SelectSize(config_.dataSize);
    range_.Select(config_.dataRange);
    range_.enabled = false;
}

void InputBindingSection::RestoreTreeSelection() {
    // Goes by the configured name, which a refused choice has not touched; with no name, or one
    // the tree lacks, nothing stays selected.
    if (config_.symbolName.empty() || !target::SelectByName(Tree(), config_.symbolName)) {
        Tree().Select(nullptr);
    }
}

void InputBindingSection::ChooseSource(std::uint32_t source) {
    config_.source = source;
    config_.changed = 1;
    // The address range text belongs to absolute mode only; ShowAbsolute fills it again.
    rangeText_.clear();
    if (AbsoluteMode()) {
        ShowAbsolute();
        return;
    }
    FillTree();
    // symbolSize_ and symbolSigned_ outlive a change of source, so a symbol still bound imposes
    // its size and sign again after absolute mode let the user alter them.
    if (SymbolBound()) {
        SnapToSymbol();
    } else {
        range_.enabled = true;
    }
}

SymbolChoice InputBindingSection::SelectSymbol(const target::SymbolTreeItem* item) {
    if (item == nullptr || !SymbolMode()) {
        return SymbolChoice::kIgnored;
    }
    // Resolved into a copy first: a refused or unknown symbol must leave the bound one intact.
    target::VariableBinding probe = config_.binding;
    if (symbols_ == nullptr || !symbols_->Resolve(target::FullNameOf(*item), probe)) {
        RestoreTreeSelection();
        return SymbolChoice::kIgnored;
    }
    const std::optional<std::uint32_t> size = SizeCodeOf(probe);
    // The symbol resolved but its element fits no input, for example 8 bytes; kRefused lets the
    // caller tell this from a symbol that could not be looked up.
    if (!size) {
        RestoreTreeSelection();
        return SymbolChoice::kRefused;
    }
    // The first write to the configuration, made only once the look-up and the size check have
    // both passed.
    config_.symbolName = symbolTree_.Choose(*item, config_.binding);
    target::SelectByName(Tree(), config_.symbolName);
    symbolSize_ = size;
    symbolSigned_ = (probe.flags & target::kBindingSigned) != 0;
    SnapToSymbol();
    config_.changed = 1;
    return SymbolChoice::kBound;
}

void InputBindingSection::ChooseDataSize(std::uint32_t code) {
    config_.changed = 1;
    // A bound symbol's size is not the user's to choose, so the pick is undone in the list as
    // well.
    if (SymbolBound()) {
        SnapToSymbol();
        return;
    }
    config_.dataSize = code;
    SelectSize(code);
}

void InputBindingSection::ChooseDataRange(std::uint32_t code) {
    config_.changed = 1;
    if (SymbolBound()) {
        SnapToSymbol();
        return;
    }
    config_.dataRange = code;
    range_.Select(code);
}

void InputBindingSection::SetAddressText(const std::string& text) {
    addressText_ = text;
    // Kept apart from addressText_, which ShowAbsolute overwrites.
    typedAddress_ = text;
    config_.changed = 1;
}

void InputBindingSection::SetAllowRefresh(bool on) {
    config_.allowRefresh = on ? 1 : 0;
    config_.changed = 1;
}

void InputBindingSection::ReloadSymbols() {
    if (!SymbolMode()) {
        return;
    }
    FillTree();
    if (symbols_ == nullptr || config_.symbolName.empty()) {
        return;
    }
    target::VariableBinding probe = config_.binding;
    // A symbol that is gone or no longer fits keeps its previous binding, size and sign; Refresh
    // runs only after both checks.
    if (!symbols_->Resolve(config_.symbolName, probe)) {
        return;
    }
    const std::optional<std::uint32_t> size = SizeCodeOf(probe);
    if (!size) {
        return;
    }
    symbolTree_.Refresh(TreeKindOf(config_.source), config_.symbolName, config_.binding);
    symbolSize_ = size;
    symbolSigned_ = (probe.flags & target::kBindingSigned) != 0;
    SnapToSymbol();
}

std::optional<std::uint32_t> InputBindingSection::SelectedSize() const {
    // A bound 3-byte symbol has no item in the size list, so its code comes from symbolSize_
    // rather than the selection.
    if (SymbolBound()) {
        return symbolSize_;
    }
    return size_.SelectedCode();
}

std::optional<std::uint32_t> InputBindingSection::SelectedRange() const {
    return range_.SelectedCode();
}

void InputBindingSection::StoreAddress() {
    if (AbsoluteMode()) {
        config_.symbolName.clear();
        // Cut before parsing, so the stored address always matches the stored text. Text that does
        // not parse is still stored, with kNoAddress as its address; CheckAddress is the call that
        // reports on it.
        config_.addressText = support::CutUtf8Bytes(addressText_, kMaxTextBytes);
        config_.address = target::ParseAbsoluteAddress(config_.addressText).value_or(kNoAddress);
        // A fresh binding: nothing of a symbol bound before (its type, its name) may follow
        // the address.
        config_.binding = target::VariableBinding{};
        config_.binding.startAddress = config_.address;
        config_.binding.baseAddress = config_.address;
        // Takes the size from dataSize, so that must be final by now: 32 bits gives an element and
        // total size of 4 bytes.
        config_.binding.elementSize = ByteCountOf(config_.dataSize);
        config_.binding.totalSize = config_.binding.elementSize;
        return;
    }
    config_.address = SymbolBound() ? config_.binding.startAddress : kNoAddress;
}

target::AddressValidation InputBindingSection::CheckAddress() const {
    return target::ValidateAbsoluteAddress(addressText_, config_.memory.memoryEnd);
}

}  // namespace vimo::inputs
