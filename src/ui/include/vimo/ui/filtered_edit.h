#pragma once

#include <QLineEdit>

namespace vimo::ui {

// Character sets of a filtered edit field: the display formats' sets, and those of the check
// list's columns (digits, digits with ".", any character; hexadecimal is kHex).
enum class FilterMode {
    kDecimal,      // digits and "-"
    kHex,          // digits, "a"-"f", "A"-"F", "x", "X" and "-"
    kFractional,   // digits, "." and "-"
    kEnumList,     // no characters at all
    kDigits,       // digits only
    kDigitsPoint,  // digits and "."
    kAny,          // unrestricted: any character (a name field)
};

// Whether text consists only of characters the mode lets the user type.
bool IsAllowedText(FilterMode mode, const QString& text);

// An edit field that lets only the characters of its mode be typed or pasted (Backspace and
// Delete always work), in the bold fixed-pitch value font. Tab and Enter are reported to the
// owner with the field's id before Tab moves the focus (Shift+Tab backwards); Enter does not
// move it, the owner decides.
class FilteredEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit FilteredEdit(int fieldId = 0, QWidget* parent = nullptr);

    void SetFilterMode(FilterMode mode);
    FilterMode Mode() const { return mode_; }
    int FieldId() const { return fieldId_; }
    void SetFieldId(int fieldId) { fieldId_ = fieldId; }

    // The bold fixed-pitch font of value fields.
    static QFont ValueFont();

  signals:
    // key is Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return or Qt::Key_Enter.
    void KeyReported(int fieldId, int key);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int fieldId_;
    FilterMode mode_ = FilterMode::kDecimal;
};

}  // namespace vimo::ui
