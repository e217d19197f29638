#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vimo/inputs/user_input_config.h"
#include "vimo/target/codec.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/property_page.h"

namespace vimo::inputs {

// What a selection in the symbol tree came to.
enum class SymbolChoice {
    kIgnored,  // no item, or one the symbols cannot resolve: nothing changed
    kBound,    // the input is bound to it; size and signedness follow it
    kRefused,  // a size no data size code covers (8 bytes, a structure): the previous symbol
               // stays bound and selected
};

// The binding section both input pages share: the "Dynamic" / "SFRs" / "Data" / "Program" radio
// buttons, the symbol tree with "Selected Variable:" and "Address:", the address field with its
// range text, the "Data Size:" and "Data Range:" lists and "Allow Refresh Update". It edits the
// page's working copy in place; the page rebuilds its other lists after each change here.
// Single thread (the page's); the copy and the symbol source, when given, must outlive it.
class InputBindingSection {
  public:
    // emptyAddressText: what the address field shows for "Data" when neither a stored nor a
    // typed address exists ("" on the edit field page, "0x0" on the combo box page).
    InputBindingSection(UserInputConfig& config, target::PageSymbolSource* symbols,
                        std::string emptyAddressText);

    // ---- user actions (each sets the copy's `changed`) ----
    // "Dynamic" (kSymbol), "SFRs" (kSfrSymbol) or "Data" (kDataAddress).
    void ChooseSource(std::uint32_t source);
    SymbolChoice SelectSymbol(const target::SymbolTreeItem* item);
    // While a symbol is bound the size snaps back to the symbol's and the signedness is the
    // symbol's.
    void ChooseDataSize(std::uint32_t code);
    void ChooseDataRange(std::uint32_t code);
    void SetAddressText(const std::string& text);
    void SetAllowRefresh(bool on);
    // The program was loaded again: a symbol source's tree filled from the program now loaded
    // and the stored symbol resolved again, its address shown and its size and signedness
    // followed. A name the program lacks, or one now of a size no code covers, keeps the
    // binding as it was (the pane's symbol check disables such an input).
    void ReloadSymbols();

    // ---- what OK reads and stores ----
    // The size code chosen: the list's item, or kBits24 for a bound 3-byte symbol (which no item
    // shows); none when nothing is selected.
    std::optional<std::uint32_t> SelectedSize() const;
    std::optional<std::uint32_t> SelectedRange() const;
    // "Data": the typed text into addressText and, parsed, into address and the binding (with
    // the size's bytes), the symbol name dropped. A symbol: the bound symbol's address, or
    // kNoAddress when none is bound.
    void StoreAddress();
    // The typed address checked against the data memory's end (silent).
    target::AddressValidation CheckAddress() const;

    // ---- state shown ----
    bool AbsoluteMode() const { return config_.source == input_code::kDataAddress; }
    bool SymbolMode() const;
    bool DynamicChecked() const { return config_.source == input_code::kSymbol; }
    bool SfrChecked() const { return config_.source == input_code::kSfrSymbol; }
    bool DataChecked() const { return AbsoluteMode(); }
    bool ProgramEnabled() const { return false; }
    // A symbol source is chosen and a symbol of a size the input can hold is bound.
    bool SymbolBound() const { return SymbolMode() && symbolSize_.has_value(); }
    target::SymbolTree& Tree() { return symbolTree_.Tree(); }
    bool TreeEnabled() const { return SymbolMode(); }
    const std::string& SelectedName() const { return symbolTree_.SelectedName(); }
    const std::string& SelectedAddress() const { return symbolTree_.SelectedAddress(); }
    bool AddressEditEnabled() const { return AbsoluteMode(); }
    const std::string& AddressText() const { return addressText_; }
    // The data memory's range beside "Range:" ("Data" only; empty otherwise).
    const std::string& RangeText() const { return rangeText_; }
    const target::PageCombo& SizeCombo() const { return size_; }
    const target::PageCombo& RangeCombo() const { return range_; }
    bool AllowRefreshChecked() const { return config_.allowRefresh != 0; }

  private:
    void FillTree();
    void ShowAbsolute();
    // Size and signedness from the bound symbol; the signedness list disabled.
    void SnapToSymbol();
    void SelectSize(std::uint32_t code);
    // The tree's selection put back on the bound symbol (none when no symbol is bound).
    void RestoreTreeSelection();

    UserInputConfig& config_;
    target::PageSymbolSource* symbols_;
    std::string emptyAddressText_;
    target::PageSymbolTree symbolTree_;
    // The data size code of the bound symbol; none while no symbol is bound.
    std::optional<std::uint32_t> symbolSize_;
    bool symbolSigned_ = false;
    target::PageCombo size_;
    target::PageCombo range_;
    std::string addressText_;
    // The address last typed, shown again when "Data" is chosen and none is stored.
    std::optional<std::string> typedAddress_;
    std::string rangeText_;
};

}  // namespace vimo::inputs
