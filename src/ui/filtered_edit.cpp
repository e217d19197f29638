/*
 * Limits what the user can enter into a line edit to the characters of a filter mode, and reports
 * Enter and Tab through KeyReported instead of leaving them to QLineEdit. Both checks read mode_:
 * the validator for a change of the text, keyPressEvent for typed characters.
 */
#include "vimo/ui/filtered_edit.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPointer>
#include <QValidator>

namespace vimo::ui {
namespace {

// Judges one character without regard to its place or number, so 1--2 passes kDecimal. Digits of
// other scripts pass under kAny alone.
bool IsAllowedChar(FilterMode mode, QChar c) {
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    switch (mode) {
        case FilterMode::kDecimal:
            return digit || u == u'-';
        case FilterMode::kHex:
            return digit || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'x' ||
                   u == u'X' || u == u'-';
        case FilterMode::kFractional:
            return digit || u == u'.' || u == u'-';
        case FilterMode::kEnumList:
            return false;
        case FilterMode::kDigits:
            return digit;
        case FilterMode::kDigitsPoint:
            return digit || u == u'.';
        case FilterMode::kAny:
            return true;
    }
    return false;
}

// Applies the character set to every change of the text made by the user, typed or pasted;
// texts set by the program are not filtered.
class CharacterSetValidator : public QValidator {
  public:
    CharacterSetValidator(const FilterMode& mode, QObject* parent)
        : QValidator(parent), mode_(mode) {}

    // Intermediate is never returned, so a refused change is dropped whole: pasting 12a under
    // kDigits inserts nothing.
    State validate(QString& input, int&) const override {
        return IsAllowedText(mode_, input) ? Acceptable : Invalid;
    }

  private:
    // Refers to the edit's own mode_, so SetFilterMode takes effect without a new validator.
    const FilterMode& mode_;
};

}  // namespace

bool IsAllowedText(FilterMode mode, const QString& text) {
    for (const QChar c : text) {
        if (!IsAllowedChar(mode, c)) {
            return false;
        }
    }
    return true;
}

FilteredEdit::FilteredEdit(int fieldId, QWidget* parent) : QLineEdit(parent), fieldId_(fieldId) {
    setFont(ValueFont());
    setValidator(new CharacterSetValidator(mode_, this));
}

QFont FilteredEdit::ValueFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    font.setWeight(QFont::Bold);
    return font;
}

void FilteredEdit::SetFilterMode(FilterMode mode) {
    mode_ = mode;
}

// Tab is taken here because QWidget's event handling would use it to move the focus before
// keyPressEvent saw it.
bool FilteredEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool backwards =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            const int reported = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
            // A receiver of the signal may delete this edit, so the pointer is checked before the
            // edit is touched again.
            const QPointer<FilteredEdit> self(this);
            emit KeyReported(fieldId_, reported);
            if (self != nullptr) {
                focusNextPrevChild(!backwards);
            }
            return true;
        }
    }
    return QLineEdit::event(event);
}

void FilteredEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit KeyReported(fieldId_, event->key());
        event->accept();
        return;
    }
    // Typed characters are judged here too: Qt lets every change through while the text is one
    // the program set with foreign characters in it, which the validator would refuse.
    const QString typed = event->text();
    // Keys such as Backspace carry a control character or no text and go on to QLineEdit whatever
    // the mode.
    if (!typed.isEmpty() && typed.front().isPrint() && !IsAllowedText(mode_, typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace vimo::ui
