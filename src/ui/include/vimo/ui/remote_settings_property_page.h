#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QWidget>

#include "vimo/remote/remote_settings_page_model.h"
#include "vimo/target/property_page.h"

namespace vimo::ui {

// The "Settings" page of "VIMO - Remote Communication" (195 × 126 dialog units): the group
// "Serial Communication Settings" with "COM Port" and "Baud Rate", the group "ZEPH Connection
// Settings" with the two options, "Test" and "Connection Status:". It shows a
// RemoteSettingsPageModel and forwards the user's actions to it; the model must outlive the
// page. GUI thread only.
class RemoteSettingsPropertyPage : public QWidget {
    Q_OBJECT

  public:
    explicit RemoteSettingsPropertyPage(remote::RemoteSettingsPageModel& model,
                                        QWidget* parent = nullptr);

    // OK: the model takes the page's choices into the link's settings.
    target::PageApplyResult Apply();
    remote::RemoteSettingsPageModel& Model() { return model_; }

    // The page's size in pixels as designed.
    static QSize DesignedSize();
    QSize minimumSizeHint() const override;

    // The widgets, for tests.
    QGroupBox* serialGroup;
    QComboBox* portCombo;
    QComboBox* baudCombo;
    QGroupBox* zephGroup;
    QCheckBox* enableBox;
    QCheckBox* transmitBox;
    QPushButton* testButton;
    QLineEdit* statusField;

  private:
    void ShowModel();

    remote::RemoteSettingsPageModel& model_;
};

}  // namespace vimo::ui
