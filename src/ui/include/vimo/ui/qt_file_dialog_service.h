#pragma once

#include <QPointer>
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

  private:
    QPointer<QWidget> owner_;
};

}  // namespace vimo::ui
