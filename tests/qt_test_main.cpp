#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The main of the widget tests (ui and app). Widget tests need an application object; without a
// display they run on the offscreen platform, and the user's configuration is never touched.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
