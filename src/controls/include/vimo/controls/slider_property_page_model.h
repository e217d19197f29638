#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vimo/controls/slider_settings.h"
#include "vimo/support/message_service.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/property_page.h"

namespace vimo::controls {

// The display format combo of a page offers "Fractional" only for a Signed range: for Unsigned
// it is removed (a Fractional format becomes Decimal), for Signed it is added back when missing.
// The stored format is then selected. Range and format codes are those of sliders and booleans
// alike (0 Signed, 1 Unsigned; 0 Decimal, 1 Hex, 2 Fractional).
void OfferFractionalFor(target::PageCombo& format, std::uint32_t dataRange,
                        std::uint32_t& displayFormat);

// The "Slider Control Properties" page without its widgets: the working copy of one slider's
// settings, the lists and states of the page's controls, and every rule of the page (which
// entries the combos offer, the limits a size, range or format gives, the live limit check and
// the checks of OK with their messages). The Qt page shows this state after each call and
// forwards the user's actions. Single thread (the user-interface thread); the symbol source,
// when given, and the message service must outlive the model.
class SliderPropertyPageModel {
  public:
    // settings: the working copy (the pane has set the increments and memory limits);
    // caption: the slider's caption ("Slider 3"), used in message captions.
    SliderPropertyPageModel(SliderSettings settings, std::string caption,
                            target::PageSymbolSource* symbols, support::MessageService& messages);

    // ---- user actions ----
    void ChooseAddressSource(std::uint32_t sourceCode);
    // A tree selection; nullptr clears nothing.
    void SelectSymbol(const target::SymbolTreeItem* item);
    void ChooseDataSize(std::uint32_t code);
    void ChooseDataRange(std::uint32_t code);
    void ChooseDisplayFormat(std::uint32_t code);
    // The user finished editing a limit: both texts are checked; valid limits are kept,
    // otherwise the warning is shown and the full range restored. Returns the field found wrong.
    target::PageField EditLimits(const std::string& upperText, const std::string& lowerText);
    void SetAddressText(const std::string& text);
    // Tab or Enter in the address edit: the address is checked (with its message).
    target::FocusMove AddressKey(bool enter);
    void SetArrowText(const std::string& text) { arrowText_ = text; }
    void SetPageText(const std::string& text) { pageText_ = text; }
    void SetLabelText(const std::string& text) { labelText_ = text; }
    void SetAllowRefresh(bool on);
    void SetApplyRunTimeChanges(bool on);
    void SetDisableRealtimeNotify(bool on);
    void ChooseRunTimeMethod(std::uint8_t method);
    // OK: the checks in order, with their questions.
    target::PageApplyResult Apply();
    // A host message the pane passes on to its open pages: after a program load (0x34FD) or a
    // target reset (0x34FF) a page bound to a symbol fills its tree again from the program now
    // loaded and shows its variable as that program has it. Others are ignored.
    void OnPaneMessage(std::uint32_t message);

    // ---- state shown ----
    const SliderSettings& Settings() const { return settings_; }
    const std::string& Caption() const { return caption_; }
    const target::PageCombo& SizeCombo() const { return size_; }
    const target::PageCombo& RangeCombo() const { return range_; }
    const target::PageCombo& FormatCombo() const { return format_; }
    const target::PageCombo& MethodCombo() const { return method_; }
    target::SymbolTree& Tree() { return symbolTree_.Tree(); }
    bool TreeEnabled() const { return treeEnabled_; }
    bool AddressEditEnabled() const { return addressEnabled_; }
    bool ProgramRadioShown() const { return false; }
    const std::string& SelectedName() const { return symbolTree_.SelectedName(); }
    const std::string& SelectedAddress() const { return symbolTree_.SelectedAddress(); }
    const std::string& RangeText() const { return rangeText_; }
    const std::string& AddressText() const { return addressText_; }
    const std::string& UpperText() const { return upperText_; }
    const std::string& LowerText() const { return lowerText_; }
    const std::string& ArrowText() const { return arrowText_; }
    const std::string& PageText() const { return pageText_; }
    const std::string& LabelText() const { return labelText_; }
    // The character set of the limit edits.
    target::DisplayFormat LimitFormat() const;

    // The title of the page and the caption of its live warning.
    static std::string PageTitle();

  private:
    std::optional<target::DataSize> Size() const;
    std::optional<target::DataRange> Range() const;
    std::uint32_t ByteCount() const;
    void RecomputeRange();
    // Shows the limits again: kept when keep is set and they lie in the range, else the full
    // range; the increments follow with "%d" when not 0.
    void ShowLimits(bool keep);
    void ShowFullRange();
    void UpdateFractionalAvailability();
    void FillTree();
    // The silent limit check: the field found wrong, kNone when valid.
    target::PageField CheckLimits(const std::string& upperText, const std::string& lowerText) const;
    void StoreParsedLimits(const std::string& upperText, const std::string& lowerText);
    std::string ApplyCaption() const;
    support::MessageAnswer Ask(int textId, support::MessageStyle style, bool withPageCaption);
    bool CheckIncrement(const std::string& text, std::uint16_t& increment, int textId,
                        target::PageField field, target::PageApplyResult& result);

    SliderSettings settings_;
    std::string caption_;
    support::MessageService& messages_;
    target::PageSymbolTree symbolTree_;
    target::PageCombo size_;
    target::PageCombo range_;
    target::PageCombo format_;
    target::PageCombo method_;
    bool treeEnabled_ = false;
    bool addressEnabled_ = false;
    std::string rangeText_;
    std::string addressText_;
    std::string upperText_;
    std::string lowerText_;
    std::string arrowText_;
    std::string pageText_;
    std::string labelText_;
};

// String-table ids of the page's texts.
namespace slider_page_text {
constexpr int kTitle = 69000;            // "Slider Control Properties"
constexpr int kLimitReset = 69001;       // live warning
constexpr int kLimitsInvalid = 69002;    // OK: limits
constexpr int kArrowTooLarge = 69003;    // OK: arrow increment
constexpr int kPageTooLarge = 69004;     // OK: page increment
constexpr int kIncomplete = 69005;       // OK: incomplete settings
constexpr int kMethodHaltReset = 69006;  // "Halt, Reset, Write, Run"
constexpr int kMethodHalt = 69007;       // "Halt, Write, Run"
}  // namespace slider_page_text

}  // namespace vimo::controls
