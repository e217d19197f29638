// The file dialog of the tool window: the file types it offers and the extension the chosen one
// gives.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vimo/ui/qt_file_dialog_service.h"

namespace vimo::ui {
namespace {

// The dialog's own widgets are driven as a user would: the filter chosen, a name typed without
// an extension, then Save.
TEST(QtFileDialogService, TheChosenFileTypeGivesTheExtension) {
    QWidget owner;
    QtFileDialogService dialogs(&owner);
    support::FileDialogRequest request;
    request.mode = support::FileDialogMode::kSave;
    request.filterName = "PNG (*.png)";
    request.filterPattern = "*.png";
    request.defaultExtension = "png";
    request.moreFilters = {{"JPEG (*.jpg)", "*.jpg", "jpg"}, {"PDF", "*.pdf", "pdf"}};
    EXPECT_EQ(QtFileDialogService::NameFilters(request),
              (QStringList{"PNG (*.png)", "JPEG (*.jpg)", "PDF (*.pdf)"}));
    EXPECT_EQ(QtFileDialogService::ExtensionOf(request, 2), "pdf");
    EXPECT_EQ(QtFileDialogService::ExtensionOf(request, 7), "png");

    QTemporaryDir folder;
    const QString typed = folder.filePath("chart");
    for (const auto& [filter, extension] : std::vector<std::pair<QString, std::string>>{
             {"PDF (*.pdf)", ".pdf"}, {"PNG (*.png)", ".png"}}) {
        QTimer::singleShot(0, [&filter, &typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            const int index = types->findText(filter);
            types->setCurrentIndex(index);
            emit types->activated(index);
            emit types->textActivated(filter);
            dialog->selectFile(typed);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_EQ(dialogs.Choose(request), typed.toStdString() + extension);
    }
}

}  // namespace
}  // namespace vimo::ui
