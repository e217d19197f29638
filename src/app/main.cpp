/*
 * Turns the command line into a running host window and gives the process its exit status. Help
 * and version requests end at once with 0, a bad command line with 2 and a missing display with 1.
 * A GDB target that cannot be opened ends with the status derived from its error code. Otherwise
 * the status is the one the event loop returns.
 */
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "host_window.h"
#include "vimo/backends/gdb/gdb_target.h"
#include "vimo/support/help.h"
#include "vimo/support/log.h"
#include "vimo/support/version.h"

int main(int argc, char** argv) {
    vimo::support::ConfigureLogFromEnvironment();
    const vimo::app::CommandLine line =
        vimo::app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case vimo::app::CommandLine::Action::kHelp:
            std::fputs(vimo::app::UsageText().c_str(), stdout);
            return 0;
        case vimo::app::CommandLine::Action::kVersion:
            std::printf("%s\n", vimo::support::ProgramVersionText().c_str());
            return 0;
        case vimo::app::CommandLine::Action::kError:
            std::fprintf(stderr, "vimo: %s\nTry 'vimo --help'.\n", line.error.c_str());
            return 2;
        case vimo::app::CommandLine::Action::kStart:
            break;
    }
    // This check must come before QApplication is made, because Qt aborts the process itself when
    // it cannot reach a display.
    if (const std::string missing = vimo::app::MissingDisplayText(
            line, [](const char* name) -> const char* { return std::getenv(name); });
        !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }
    const vimo::support::HelpLocation help = vimo::support::LocateHelp(line.helpFolder);
    // Missing help is only reported: setup.helpFolder then stays unset and the program starts
    // without help pages.
    if (const std::string missing = vimo::app::MissingHelpText(help); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
    }
    // Widgets need a live QApplication. It is declared before window, so the window is destroyed
    // first when main returns.
    QApplication application(argc, argv);
    QApplication::setApplicationName("vimo");
    vimo::app::HostSetup setup;
    setup.workspacePath = vimo::app::DefaultWorkspacePath();
    if (help.found) {
        setup.helpFolder = help.folder;
    }
    // The simulated target's options; the command line refuses them with --gdb.
    if (line.debugTool) {
        setup.target.debugTool = *line.debugTool;
    }
    setup.captureEntries = line.capture;
    setup.watchNames = line.watch;
    std::unique_ptr<vimo::app::HostWindow> window;
    if (line.gdb) {
        // No window on a target that could not be opened: the reason goes to stderr.
        auto opened = vimo::app::HostWindow::OpenOnGdb(std::move(setup), *line.gdb);
        if (!opened.ok()) {
            std::fprintf(stderr, "vimo: %s\n", opened.error().message.c_str());
            return vimo::backends::gdb::ExitStatusOf(opened.error().code);
        }
        window = std::move(opened).value();
    } else {
        window = std::make_unique<vimo::app::HostWindow>(std::move(setup));
    }
    window->show();
    // The panel is loaded only after StartTool succeeded, since after a failure there is no loaded
    // tool to receive it.
    if (window->StartTool() && line.panelPath) {
        window->Tool()->LoadConfiguration(*line.panelPath, false);
    }
    return QApplication::exec();
}
