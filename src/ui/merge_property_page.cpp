/*
 * Shows a MergePageModel as check boxes, one per sibling plus one for separate axes, beside a
 * fixed text on the restrictions. A click goes to the model first, and ShowModel then redraws all
 * boxes from it, so a change that affects other boxes shows at once.
 */
#include "vimo/ui/merge_property_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "vimo/ui/page_widgets.h"

namespace vimo::ui {

MergePropertyPage::MergePropertyPage(graphs::MergePageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    auto* merge = new QGroupBox(Text(graphs::merge_page_text::kMergeGroup), this);
    outer->addWidget(merge);
    outer->addStretch();
    auto* mergeLayout = new QHBoxLayout(merge);

    auto* left = new QVBoxLayout;
    auto* source = new QGroupBox(Text(graphs::merge_page_text::kSourceGroup), merge);
    auto* sourceLayout = new QVBoxLayout(source);
    // The number of boxes is fixed by siblingBoxes, and Boxes() must have at least that many
    // entries. Position i ties a widget to its model entry here, in the click handler and in
    // ShowModel.
    for (std::size_t i = 0; i < siblingBoxes.size(); ++i) {
        QCheckBox* box = new QCheckBox(QString::fromStdString(model_.Boxes()[i].caption), source);
        sourceLayout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
            model_.SetSiblingChecked(i, checked);
            ShowModel();
        });
        siblingBoxes[i] = box;
    }
    left->addWidget(source);
    separateAxesBox = new QCheckBox(Text(graphs::merge_page_text::kSeparateAxes), merge);
    connect(separateAxesBox, &QCheckBox::clicked, this, [this](bool checked) {
        model_.SetSeparateAxes(checked);
        ShowModel();
    });
    left->addWidget(separateAxesBox);
    left->addStretch();
    mergeLayout->addLayout(left);

    restrictions =
        new QLabel(QString::fromStdString(graphs::MergePageModel::RestrictionsText()), merge);
    restrictions->setWordWrap(true);
    restrictions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mergeLayout->addWidget(restrictions, 1);
    // Has to come last, as it dereferences each sibling box and separateAxesBox.
    ShowModel();
}

void MergePropertyPage::ShowModel() {
    for (std::size_t i = 0; i < siblingBoxes.size(); ++i) {
        const graphs::MergeBox& shown = model_.Boxes()[i];
        // Keeps setChecked from emitting toggled while the model's state is copied in; each
        // blocker ends with its pass through the loop.
        const QSignalBlocker quiet(siblingBoxes[i]);
        siblingBoxes[i]->setChecked(shown.checked);
        siblingBoxes[i]->setEnabled(shown.enabled);
    }
    const QSignalBlocker quiet(separateAxesBox);
    separateAxesBox->setChecked(model_.SeparateAxesChecked());
    separateAxesBox->setEnabled(model_.SeparateAxesEnabled());
}

}  // namespace vimo::ui
