/*
 * Shows a box with one edit for a group's name and keeps the text in a GroupPageModel. Each edit
 * by the user goes straight to the model, and Apply() lets the model judge the name.
 */
#include "vimo/ui/group_property_page.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "vimo/inputs/input_page_texts.h"
#include "vimo/ui/page_widgets.h"

namespace vimo::ui {

GroupPropertyPage::GroupPropertyPage(inputs::GroupPageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    box = new QGroupBox(Q(model_.BoxCaption()), this);
    outer->addWidget(box);
    outer->addStretch();
    auto* form = new QFormLayout(box);
    nameEdit = new FilteredEdit(0, box);
    nameEdit->SetFilterMode(FilterMode::kAny);
    nameEdit->setText(Q(model_.NameText()));
    form->addRow(Text(inputs::input_page_text::kGroupName), nameEdit);
    connect(nameEdit, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.SetNameText(typed.toStdString()); });
}

target::PageApplyResult GroupPropertyPage::Apply() {
    // Stores the text once more, because a name set by code raises no textEdited. If the model
    // answers kStay, the focus returns to the edit.
    model_.SetNameText(nameEdit->text().toStdString());
    const target::PageApplyResult result = model_.Apply();
    if (result.outcome == target::PageOutcome::kStay) {
        nameEdit->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

}  // namespace vimo::ui
