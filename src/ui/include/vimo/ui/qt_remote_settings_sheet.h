#pragma once

#include <QObject>
#include <QWidget>

#include "vimo/core/remote_settings_sheet.h"
#include "vimo/support/help.h"
#include "vimo/ui/property_sheet.h"

namespace vimo::ui {

// The remote settings sheet as a modal property sheet "VIMO - Remote Communication" with the one
// page "Settings" (no Apply); Help and F1 open help topic 1009 through the help service (none
// without one). A child of the window it opens over, so it lives as long as that window. GUI
// thread only.
class QtRemoteSettingsSheet : public QObject, public core::RemoteSettingsSheet {
    Q_OBJECT

  public:
    QtRemoteSettingsSheet(support::HelpService* help, QWidget* owner);

    int ShowRemoteSettings(remote::RemoteSettingsPageModel& model) override;

  signals:
    // The sheet is about to run (tests close it from here).
    void SheetOpened(vimo::ui::PropertySheet* sheet);

  private:
    support::HelpService* help_;
    QWidget* owner_;
};

}  // namespace vimo::ui
