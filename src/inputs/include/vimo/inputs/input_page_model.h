#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vimo/inputs/enum_list_model.h"
#include "vimo/inputs/input_binding_section.h"
#include "vimo/inputs/user_input_config.h"
#include "vimo/support/message_service.h"
#include "vimo/target/codec.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/property_page.h"

namespace vimo::inputs {

// One input's page of a group's property sheet without its widgets: "User Input Edit Field
// Properties" for the edit fields of groups 1..6, "User Input Combo Box Properties" for the
// combo boxes of group 7. Both share the binding section, the label and OK's checks; the edit
// field page adds the entry format, the increment list and the enumerated list, the combo box
// page the display format and the generated sequence. The model holds the working copy, the
// state of every control as data and every rule with its messages; the Qt page shows this state
// after each call and forwards the user's actions.
//
// Single thread (the user-interface thread). The symbol source, when given, and the message
// service must outlive the model. A question that was not shown (support::kNotShown, the window
// hidden) is taken as its cancelling answer: Cancel for the OK/Cancel questions, No for the
// Yes/No ones.
class InputPageModel {
  public:
    // config: the working copy (the pane's SheetCopies); kind kComboBox gives the combo box
    // page, any other kind the edit field page. caption: the input's "Input 1" .. "Input 5".
    InputPageModel(UserInputConfig config, std::string caption, target::PageSymbolSource* symbols,
                   support::MessageService& messages);
    InputPageModel(const InputPageModel&) = delete;
    InputPageModel& operator=(const InputPageModel&) = delete;

    // ---- user actions: the binding section ----
    void ChooseSource(std::uint32_t source);
    // A tree selection. A variable no data size covers (8 bytes, a structure) is refused with a
    // message under the page's caption and the previous symbol stays.
    void SelectSymbol(const target::SymbolTreeItem* item);
    void ChooseDataSize(std::uint32_t code);
    void ChooseDataRange(std::uint32_t code);
    void SetAddressText(const std::string& text) { binding_.SetAddressText(text); }
    void SetAllowRefresh(bool on) { binding_.SetAllowRefresh(on); }
    // Tab (enter false) or Enter in the address field: an invalid address shows its warning
    // with OK only; Tab then goes back into the field, Enter stays; a valid Enter moves on.
    target::FocusMove AddressKey(bool enter);

    // ---- user actions: the lists ----
    // "Entry Format:" (edit field page) or "Display Format:" (combo box page).
    void ChooseDisplayFormat(std::uint32_t code);
    // Positions in the "Increment Size:" and "Sequence Length:" lists.
    void ChooseIncrement(std::uint32_t index);
    void ChooseSequenceType(std::uint32_t code);
    void ChooseSequenceLength(std::uint32_t index);
    // The enumerated list's cells (row 0..31) and "Display Labels" (true) / "Display Values".
    void SetEnumChecked(std::size_t row, bool checked);
    void SetEnumLabel(std::size_t row, const std::string& text);
    void SetEnumValueText(std::size_t row, const std::string& text);
    void ChooseShowLabels(bool labels);
    // "Label Text:", cut to 259 bytes.
    void SetLabelText(const std::string& text);
    // Tab or Enter in the label field: an empty label asks "... blank. Proceed anyway?" with
    // Yes/No. Yes and Enter move on, No and Tab go back into the field; otherwise the focus
    // takes its usual way (Enter on a label moves on).
    target::FocusMove LabelKey(bool enter);

    // OK: the lists, the enumerated values, the label and the address stored, then the address,
    // label and completeness checks in this order with their questions. kAccepted: Config() is
    // configured and is what the pane applies; kClosed: the sheet closes with the input
    // unconfigured.
    target::PageApplyResult Apply();
    // The pane's notices that the program's symbols changed (kPaneSymbolsChanged,
    // kPaneSymbolsReloaded): the binding section reads the program now loaded and the lists
    // follow a symbol whose size or signedness changed. Others are ignored.
    void OnPaneMessage(std::uint32_t message);

    // ---- state shown ----
    const UserInputConfig& Config() const { return config_; }
    const std::string& Caption() const { return caption_; }
    bool ComboPage() const { return combo_; }
    // "User Input Edit Field Properties" or "User Input Combo Box Properties".
    std::string PageTitle() const;
    // "Edit Field Control Settings" or "Combo Box Control Settings".
    std::string SettingsCaption() const;
    InputBindingSection& Binding() { return binding_; }
    const InputBindingSection& Binding() const { return binding_; }
    const target::PageCombo& FormatCombo() const { return format_; }
    const target::PageCombo& IncrementCombo() const { return increment_; }        // edit field page
    const target::PageCombo& SequenceTypeCombo() const { return sequenceType_; }  // combo page
    const target::PageCombo& SequenceLengthCombo() const { return sequenceLength_; }
    // The enumerated list shows for the entry format "Enum List" (edit field page only).
    bool EnumListShown() const;
    const EnumListModel& EnumList() const { return enumList_; }
    bool ShowLabelsChecked() const { return config_.showLabels != 0; }
    const std::string& LabelText() const { return labelText_; }
    // "Label Preview:": the label as the pane will show it.
    const std::string& LabelPreview() const { return labelText_; }
    // The range enumerated values must lie in, from the selected size and signedness; none for
    // Fractional or while no size or signedness is selected.
    std::optional<target::ValidRange> PageRange() const;

    // The enumerated list's hint (#1043).
    static std::string EnumHint();

  private:
    // "Fractional" offered only while "Signed" is selected, "Enum List" always last.
    void ApplyFormatRule();
    // The increment or sequence length list rebuilt after a change of size, signedness or
    // format.
    void RebuildLists();
    void RebuildIncrements(std::uint32_t selectIndex);
    void RebuildLengths();
    // After a change in the binding section: the lists follow when size or signedness moved.
    void AfterBindingChange(std::uint32_t oldSize, std::uint32_t oldRange);
    std::string MessageCaption() const;  // "<page title> - Input k"
    support::MessageAnswer Ask(int textId, support::MessageStyle style);

    UserInputConfig config_;
    std::string caption_;
    support::MessageService& messages_;
    bool combo_ = false;
    InputBindingSection binding_;
    target::PageCombo format_;
    target::PageCombo increment_;
    target::PageCombo sequenceType_;
    target::PageCombo sequenceLength_;
    EnumListModel enumList_;
    std::string labelText_;
};

}  // namespace vimo::inputs
