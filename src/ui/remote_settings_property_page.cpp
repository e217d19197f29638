/*
 * Builds the remote settings page and keeps its widgets a view of the model. A user action calls a
 * model setter, and where other fields may depend on it ShowModel then redraws the whole page from
 * the model. The redraw blocks the signals of the lists and check boxes, so it is not taken for a
 * new edit. Apply hands the final step to the model.
 */
#include "vimo/ui/remote_settings_property_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "vimo/support/wait_cursor.h"
#include "vimo/ui/dialog_units.h"
#include "vimo/ui/page_widgets.h"
#include "vimo/ui/qt_wait_cursor.h"

namespace vimo::ui {
namespace {

namespace text = remote::remote_page_text;

// Shows a list's items, selection and enable state without signalling a change.
void ShowList(QComboBox& combo, const remote::SettingsList& list) {
    const QSignalBlocker quiet(&combo);
    // The combo is refilled only if the count, a text or a value differs. With three equal texts
    // but a changed second value, the loop stops after i = 1 and the list is rebuilt; an unchanged
    // list keeps its items.
    bool same = combo.count() == static_cast<int>(list.items.size());
    for (int i = 0; same && i < combo.count(); ++i) {
        const remote::SettingsListItem& item = list.items[static_cast<std::size_t>(i)];
        same = combo.itemText(i) == Q(item.text) && combo.itemData(i).toUInt() == item.value;
    }
    if (!same) {
        combo.clear();
        for (const remote::SettingsListItem& item : list.items) {
            combo.addItem(Q(item.text), QVariant::fromValue(item.value));
        }
    }
    // The index is set after a refill because clear() drops the selection and the first item added
    // to an empty combo becomes current. An index of -1 leaves nothing selected.
    combo.setCurrentIndex(list.selected);
    combo.setEnabled(list.enabled);
}

}  // namespace

QSize RemoteSettingsPropertyPage::DesignedSize() {
    return {UnitsAcross(195), UnitsDown(126)};
}

RemoteSettingsPropertyPage::RemoteSettingsPropertyPage(remote::RemoteSettingsPageModel& model,
                                                       QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    serialGroup = new QGroupBox(Text(text::kSerialGroup), this);
    auto* serial = new QGridLayout(serialGroup);
    portCombo = new QComboBox(serialGroup);
    portCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    portCombo->setToolTip(Text(text::kTipComPort));
    baudCombo = new QComboBox(serialGroup);
    baudCombo->setToolTip(Text(text::kTipBaudRate));
    serial->addWidget(new QLabel(Text(text::kComPort), serialGroup), 0, 0);
    serial->addWidget(portCombo, 1, 0);
    serial->addWidget(new QLabel(Text(text::kBaudRate), serialGroup), 0, 1);
    serial->addWidget(baudCombo, 1, 1);
    // The two columns share the width about 2 to 1, so of 300 pixels the port gets roughly 200 and
    // the baud rate 100.
    serial->setColumnStretch(0, 2);
    serial->setColumnStretch(1, 1);
    outer->addWidget(serialGroup);

    zephGroup = new QGroupBox(Text(text::kZephGroup), this);
    auto* zeph = new QVBoxLayout(zephGroup);
    enableBox = new QCheckBox(Text(text::kEnableCommunication), zephGroup);
    enableBox->setToolTip(Text(text::kTipEnable));
    transmitBox = new QCheckBox(Text(text::kTransmitOnChange), zephGroup);
    transmitBox->setToolTip(Text(text::kTipTransmit));
    zeph->addWidget(enableBox);
    zeph->addWidget(transmitBox);
    auto* testRow = new QHBoxLayout;
    testButton = new QPushButton(Text(text::kTest), zephGroup);
    testButton->setToolTip(Text(text::kTipTest));
    // Push buttons in a dialog are auto-default, so Enter could press this one; switching that off
    // keeps Enter from starting a connection test.
    testButton->setAutoDefault(false);
    statusField = new QLineEdit(zephGroup);
    statusField->setReadOnly(true);
    statusField->setToolTip(Text(text::kTipStatus));
    testRow->addWidget(testButton);
    testRow->addWidget(new QLabel(Text(text::kConnectionStatus), zephGroup));
    testRow->addWidget(statusField, 1);
    zeph->addLayout(testRow);
    outer->addWidget(zephGroup);
    outer->addStretch();

    // activated is emitted for a user's choice only, not for the setCurrentIndex calls of a
    // redraw.
    connect(portCombo, &QComboBox::activated, this, [this](int index) {
        model_.SelectPort(index);
        ShowModel();
    });
    connect(baudCombo, &QComboBox::activated, this, [this](int index) {
        model_.SelectBaudRate(index);
        ShowModel();
    });
    // toggled, unlike clicked, is also emitted by setChecked, which is why ShowModel has to block
    // this box while it redraws.
    connect(enableBox, &QCheckBox::toggled, this, [this](bool on) {
        model_.SetEnableCommunication(on);
        ShowModel();
    });
    connect(transmitBox, &QCheckBox::toggled, this,
            [this](bool on) { model_.SetTransmitOnChange(on); });
    connect(testButton, &QPushButton::clicked, this, [this] {
        // The test waits for the monitor's answers (up to the link's deadlines).
        QtWaitCursor cursor;
        // Declared after the cursor, so the scope is destroyed first, while the object it points
        // to still exists. The redraw below still runs inside the scope.
        const support::WaitCursorScope wait(&cursor);
        (void)model_.Test();  // the status field shows the outcome
        ShowModel();
    });
    ShowModel();
}

QSize RemoteSettingsPropertyPage::minimumSizeHint() const {
    // As designed, but never smaller than the texts of this desktop's font need.
    return DesignedSize().expandedTo(QWidget::minimumSizeHint());
}

target::PageApplyResult RemoteSettingsPropertyPage::Apply() {
    model_.Ok();
    return {};
}

void RemoteSettingsPropertyPage::ShowModel() {
    ShowList(*portCombo, model_.Ports());
    ShowList(*baudCombo, model_.BaudRates());
    // Both blockers live to the end of the function and so cover the two setChecked calls; without
    // them a redraw would call back into the model's setters.
    const QSignalBlocker quietEnable(enableBox);
    const QSignalBlocker quietTransmit(transmitBox);
    enableBox->setChecked(model_.EnableCommunication());
    transmitBox->setChecked(model_.TransmitOnChange());
    transmitBox->setEnabled(model_.TransmitOnChangeEnabled());
    statusField->setText(Q(model_.StatusText()));
}

}  // namespace vimo::ui
