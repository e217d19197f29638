#include "vimo/ui/qt_file_dialog_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace vimo::ui {

QtFileDialogService::QtFileDialogService(QWidget* owner) : owner_(owner) {}

std::string QtFileDialogService::WithDefaultExtension(const std::string& path,
                                                      const std::string& extension) {
    if (path.empty() || extension.empty() ||
        !QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) {
        return path;
    }
    return path + "." + extension;
}

std::optional<std::string> QtFileDialogService::Choose(const support::FileDialogRequest& request) {
    QPointer<QWidget> focus = QApplication::focusWidget();
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(request.mode == support::FileDialogMode::kSave ? QFileDialog::AcceptSave
                                                                        : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == support::FileDialogMode::kSave ? QFileDialog::AnyFile
                                                                      : QFileDialog::ExistingFile);
    const QString filter = QString::fromStdString(request.filterName);
    dialog.setNameFilter(filter.contains('(')
                             ? filter
                             : filter + " (" + QString::fromStdString(request.filterPattern) + ")");
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (focus != nullptr) {
        focus->setFocus();
    }
    if (!accepted) {
        return std::nullopt;
    }
    return WithDefaultExtension(dialog.selectedFiles().front().toStdString(),
                                request.defaultExtension);
}

}  // namespace vimo::ui
