/*
 * Runs the remote settings as a modal property sheet with a single page over the caller's model,
 * and returns 1 for an accepted sheet and 0 otherwise.
 */
#include "vimo/ui/qt_remote_settings_sheet.h"

#include "vimo/ui/page_widgets.h"
#include "vimo/ui/remote_settings_property_page.h"

namespace vimo::ui {

QtRemoteSettingsSheet::QtRemoteSettingsSheet(support::HelpService* help, QWidget* owner)
    : QObject(owner), help_(help), owner_(owner) {}

int QtRemoteSettingsSheet::ShowRemoteSettings(remote::RemoteSettingsPageModel& model) {
    PropertySheet sheet(Text(remote::remote_page_text::kSheetCaption), support::kHelpRemoteSettings,
                        help_, owner_);
    auto* page = new RemoteSettingsPropertyPage(model, &sheet);
    sheet.AddPage(page, Text(remote::remote_page_text::kPageTitle),
                  [page] { return page->Apply(); });
    // Emitted before exec(), which blocks until the sheet closes, so directly connected listeners
    // receive it before the user does.
    emit SheetOpened(&sheet);
    sheet.exec();
    return sheet.Result() == PropertySheet::Outcome::kAccepted ? 1 : 0;
}

}  // namespace vimo::ui
