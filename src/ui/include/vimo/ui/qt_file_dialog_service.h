#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "vimo/support/file_dialog_service.h"

namespace vimo::ui {

// The open and save dialogs of the tool window. GUI thread only.
class QtFileDialogService : public support::FileDialogService {
  public:
    explicit QtFileDialogService(QWidget* owner);

    std::optional<std::string> Choose(const support::FileDialogRequest& request) override;

    // The chosen path with the default extension appended when the file name has none.
    static std::string WithDefaultExtension(const std::string& path, const std::string& extension);
    // The dialog's filters in order: the first, then the further ones ("Name (*.ext)").
    static QStringList NameFilters(const support::FileDialogRequest& request);
    // The extension of filter index of NameFilters (the first's for an index out of range).
    static std::string ExtensionOf(const support::FileDialogRequest& request, int index);

  private:
    QPointer<QWidget> owner_;
};

}  // namespace vimo::ui
