/*
 * Runs a file dialog for a request and returns the chosen path, or nothing if the user cancels. A
 * path without a suffix gets the extension of the file type picked.
 */
#include "vimo/ui/qt_file_dialog_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace vimo::ui {

QtFileDialogService::QtFileDialogService(QWidget* owner) : owner_(owner) {}

// With extension "csv", "data" becomes "data.csv", while "data.txt" and "run.1" already have a
// suffix and stay as they are.
std::string QtFileDialogService::WithDefaultExtension(const std::string& path,
                                                      const std::string& extension) {
    if (path.empty() || extension.empty() ||
        !QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) {
        return path;
    }
    return path + "." + extension;
}

namespace {

// Qt reads the patterns from the parentheses, so a name without them gets its own: "Table" and
// "*.csv" give "Table (*.csv)".
QString FilterText(const std::string& name, const std::string& pattern) {
    const QString filter = QString::fromStdString(name);
    return filter.contains('(') ? filter : filter + " (" + QString::fromStdString(pattern) + ")";
}

}  // namespace

QStringList QtFileDialogService::NameFilters(const support::FileDialogRequest& request) {
    QStringList filters{FilterText(request.filterName, request.filterPattern)};
    for (const support::FileDialogFilter& more : request.moreFilters) {
        filters << FilterText(more.name, more.pattern);
    }
    return filters;
}

// Index 0 is the request's own filter, so filter i is moreFilters[i - 1]. An index of -1, for a
// filter not found, gives the default extension.
std::string QtFileDialogService::ExtensionOf(const support::FileDialogRequest& request, int index) {
    if (index >= 1 && static_cast<std::size_t>(index) <= request.moreFilters.size()) {
        return request.moreFilters[static_cast<std::size_t>(index) - 1].extension;
    }
    return request.defaultExtension;
}

std::optional<std::string> QtFileDialogService::Choose(const support::FileDialogRequest& request) {
    // A QPointer turns null if the widget is destroyed while the dialog is open.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(request.mode == support::FileDialogMode::kSave ? QFileDialog::AcceptSave
                                                                        : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == support::FileDialogMode::kSave ? QFileDialog::AnyFile
                                                                      : QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(request);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // The suffix follows the file type the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &request, &filters](const QString& filter) {
                         // The handler refers to the local request and filters, which outlive the
                         // dialog's exec call.
                         dialog.setDefaultSuffix(QString::fromStdString(
                             ExtensionOf(request, static_cast<int>(filters.indexOf(filter)))));
                     });
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (focus != nullptr) {
        focus->setFocus();
    }
    if (!accepted) {
        return std::nullopt;
    }
    // Covers a path that comes back without a suffix despite the dialog's default.
    return WithDefaultExtension(
        dialog.selectedFiles().front().toStdString(),
        ExtensionOf(request, static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))));
}

}  // namespace vimo::ui
