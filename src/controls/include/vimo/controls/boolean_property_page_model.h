#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vimo/controls/boolean_settings.h"
#include "vimo/controls/slider_property_page_model.h"
#include "vimo/support/message_service.h"
#include "vimo/target/symbol_tree.h"

namespace vimo::controls {

// The "Boolean Control Properties" page without its widgets: the working copy of one boolean's
// settings, the lists and states of the page's controls (which value fields show for the size,
// the mask list of a one-bit control, the locks of a bit field) and every rule of the page (the
// values a size, range or format gives, the value checks and OK's checks with their messages).
// The Qt page shows this state after each call and forwards the user's actions. Single thread;
// the symbol source, when given, and the message service must outlive the model.
class BooleanPropertyPageModel {
  public:
    // settings: the working copy (with the memory limits); caption: "Boolean 3".
    BooleanPropertyPageModel(BooleanSettings settings, std::string caption,
                             target::PageSymbolSource* symbols, support::MessageService& messages);

    // ---- user actions ----
    void ChooseAddressSource(std::uint32_t sourceCode);
    void SelectSymbol(const target::SymbolTreeItem* item);
    void ChooseDataSize(std::uint32_t code);
    void ChooseDataRange(std::uint32_t code);
    void ChooseDisplayFormat(std::uint32_t code);
    void ChooseMask(int index);
    // The user finished editing a value: both are checked; valid values are kept, otherwise the
    // warning is shown and the values reset. Returns the field found wrong.
    target::PageField EditValues(const std::string& trueText, const std::string& falseText);
    void SetAddressText(const std::string& text) { addressText_ = text; }
    target::FocusMove AddressKey(bool enter);
    void SetLabelText(const std::string& text) { labelText_ = text; }
    void SetAllowRefresh(bool on) { settings_.allowRefresh = on ? 1 : 0; }
    target::PageApplyResult Apply();
    // A host message the pane passes on to its open pages: after a program load (0x34FD) or a
    // target reset (0x34FF) a page bound to a symbol fills its tree again from the program now
    // loaded and shows its variable as that program has it. Others are ignored.
    void OnPaneMessage(std::uint32_t message);

    // ---- state shown ----
    const BooleanSettings& Settings() const { return settings_; }
    const std::string& Caption() const { return caption_; }
    const target::PageCombo& SizeCombo() const { return size_; }
    const target::PageCombo& RangeCombo() const { return range_; }
    const target::PageCombo& FormatCombo() const { return format_; }
    const target::PageCombo& MaskCombo() const { return mask_; }
    target::SymbolTree& Tree() { return symbolTree_.Tree(); }
    bool TreeEnabled() const { return treeEnabled_; }
    bool AddressEditEnabled() const { return addressEnabled_; }
    // "1 Bit": the mask combo replaces the TRUE edit and the FALSE edit is locked at "0x0".
    bool OneBit() const { return settings_.dataSize == boolean_code::kBit1; }
    bool TrueEditShown() const { return !OneBit(); }
    bool FalseEditEnabled() const { return !OneBit(); }
    const std::string& TrueLabel() const { return trueLabel_; }
    const std::string& FalseLabel() const { return falseLabel_; }
    const std::string& SelectedName() const { return symbolTree_.SelectedName(); }
    const std::string& SelectedAddress() const { return symbolTree_.SelectedAddress(); }
    const std::string& RangeText() const { return rangeText_; }
    const std::string& AddressText() const { return addressText_; }
    const std::string& TrueText() const { return trueText_; }
    const std::string& FalseText() const { return falseText_; }
    const std::string& LabelText() const { return labelText_; }
    target::DisplayFormat ValueFormat() const;

    static std::string PageTitle();

  private:
    std::optional<target::DataSize> Size() const;
    std::uint32_t ByteCount() const;
    // The variable's byte size for the masks and the one-bit range; 0 when unknown.
    std::uint32_t VariableBytes() const;
    bool IsBitField() const;
    // The tree of the address source: registers for SFRs, global symbols otherwise.
    target::SymbolTreeKind TreeKind() const;
    void FillTree();
    void RecomputeRange();
    void ShowValueFields();
    void FillMasks();
    void ResetValues();
    // Step 2 of a change: keep (and reprint) valid values, or reset them.
    void ShowValues(bool keep);
    void UpdateFractionalAvailability();
    target::PageField CheckValues(const std::string& trueText, const std::string& falseText) const;
    std::int64_t ParseTyped(const std::string& text) const;
    void StoreValues();
    std::string ApplyCaption() const;

    BooleanSettings settings_;
    std::string caption_;
    support::MessageService& messages_;
    target::PageSymbolTree symbolTree_;
    target::PageCombo size_;
    target::PageCombo range_;
    target::PageCombo format_;
    target::PageCombo mask_;
    bool treeEnabled_ = false;
    bool addressEnabled_ = false;
    std::string trueLabel_;
    std::string falseLabel_;
    std::string rangeText_;
    std::string addressText_;
    std::string trueText_;
    std::string falseText_;
    std::string labelText_;
};

// String-table ids of the page's texts (the limit and incomplete messages are the slider
// page's).
namespace boolean_page_text {
constexpr int kTitle = 69010;       // "Boolean Control Properties"
constexpr int kValueReset = 69011;  // live warning
constexpr int kTrueLabel = 69012;   // "TRUE Value:"
constexpr int kFalseLabel = 69013;  // "FALSE Value:"
constexpr int kMaskTrue = 69014;    // "Bit Mask TRUE:"
constexpr int kMaskFalse = 69015;   // "Bit Mask FALSE:"
}  // namespace boolean_page_text

}  // namespace vimo::controls
