#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host_window.h"
#include "vimo/controls/control_pane.h"
#include "vimo/fakes/recording_help_service.h"
#include "vimo/fakes/scripted_file_dialog_service.h"
#include "vimo/host/symbol_services.h"
#include "vimo/support/clock.h"
#include "vimo/support/stepped_scheduler.h"
#include "vimo/ui/qt_message_service.h"

namespace vimo::app {

// The boxes the program asked and the answers the test gives, in order (IDOK when none is left).
struct AskedBoxes {
    struct Box {
        std::string text;
        std::string caption;
    };
    std::vector<Box> asked;
    std::deque<support::MessageAnswer> answers;
};

// Qt message boxes with the real rule of when a box can be shown (its window is visible) and a
// scripted answer in place of the modal box.
class ScriptedQtMessages : public ui::QtMessageService {
  public:
    ScriptedQtMessages(QWidget* owner, AskedBoxes& boxes)
        : QtMessageService(owner), boxes_(boxes) {}

  protected:
    support::MessageAnswer Ask(const QString& text, const QString& caption,
                               support::MessageStyle) override {
        boxes_.asked.push_back({text.toStdString(), caption.toStdString()});
        if (boxes_.answers.empty()) {
            return support::IDOK;
        }
        const support::MessageAnswer answer = boxes_.answers.front();
        boxes_.answers.pop_front();
        return answer;
    }

  private:
    AskedBoxes& boxes_;
};

// The tool's file dialogs as a window's service, answered by the rig's scripted dialogs (which
// outlive every window of the rig).
class ForwardedFileDialogs : public support::FileDialogService {
  public:
    explicit ForwardedFileDialogs(fakes::ScriptedFileDialogService& dialogs) : dialogs_(dialogs) {}

    std::optional<std::string> Choose(const support::FileDialogRequest& request) override {
        return dialogs_.Choose(request);
    }

  private:
    fakes::ScriptedFileDialogService& dialogs_;
};

// A host window on a stepped clock and scheduler, with scripted message boxes and file dialogs;
// time moves only when the test steps it.
class HostRig {
  public:
    explicit HostRig(std::filesystem::path workspace = {}) : workspace_(std::move(workspace)) {
        if (workspace_.empty()) {
            workspace_ = std::filesystem::path(dir_.path().toStdString()) / "workspace.vimows";
        }
    }
    ~HostRig() { window.reset(); }

    HostWindow& Open(backends::sim::SimulatorConfig target = {}) {
        HostSetup setup = Setup();
        setup.clock = clock;
        setup.target = std::move(target);
        window = std::make_unique<HostWindow>(std::move(setup));
        window->show();
        return *window;
    }

    // A window on the program behind a GDB remote server, which runs in real time (the target's
    // clock is the steady one); the tool's timers are still stepped. Null when it cannot be
    // opened (the test has failed then).
    HostWindow* OpenOnGdb(backends::gdb::GdbTargetConfig gdb) {
        auto opened = HostWindow::OpenOnGdb(Setup(), std::move(gdb));
        EXPECT_TRUE(opened.ok()) << opened.error().message;
        if (!opened.ok()) {
            return nullptr;
        }
        window = std::move(opened).value();
        window->show();
        return window.get();
    }

    // Steps the tool's timers in 10 ms slices, letting real time pass for a target that runs by
    // itself, until done() holds; false when it does not within limit.
    bool StepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step(10);
        }
        // The status bar as the target is now.
        window->ShowTargetState();
        return true;
    }

    // Runs what the host, the scheduler and Qt have queued.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            window->Session().Events().Settle();
            scheduler.RunPosted();
        }
    }

    // Moves the target's clock and the tool's timers on together, in 10 ms slices.
    void Step(int ms) {
        for (int done = 0; done < ms; done += 10) {
            const auto slice = std::chrono::milliseconds(std::min(10, ms - done));
            clock->Advance(slice);
            window->Backend().Poll();
            Settle();
            scheduler.Advance(slice);
            Settle();
        }
        window->ShowTargetState();
    }

    const std::filesystem::path& Workspace() const { return workspace_; }

    // What every window of the rig runs on: its workspace, scheduler, boxes and help.
    HostSetup Setup() {
        HostSetup setup;
        setup.workspacePath = workspace_;
        setup.scheduler = &scheduler;
        setup.makeMessages = [this](QWidget* owner) {
            return std::make_unique<ScriptedQtMessages>(owner, boxes);
        };
        setup.makeFileDialogs = [this](QWidget*) {
            return std::make_unique<ForwardedFileDialogs>(fileDialogs);
        };
        if (helpWindow) {
            setup.helpFolder = helpFolder;
        } else {
            setup.help = &help;
        }
        return setup;
    }

    QTemporaryDir dir_;
    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    support::SteppedScheduler scheduler;
    AskedBoxes boxes;
    // The tool's open and save dialogs: the requests, and the answers the test queues (Cancel
    // when none is left).
    fakes::ScriptedFileDialogService fileDialogs;
    // The help topics asked for, unless the test set helpWindow before Open: then the program's
    // help window shows the pages of helpFolder.
    fakes::RecordingHelpService help;
    bool helpWindow = false;
    std::optional<std::filesystem::path> helpFolder;
    std::unique_ptr<HostWindow> window;

  private:
    std::filesystem::path workspace_;
};

// Binds slider 1 to the demo's "measured" (16 bits, -1000 to 1000), as its sheet's OK would.
inline void BindSliderOneToMeasured(HostWindow& window) {
    controls::ControlPane* pane = window.Panes()->ControlModel();
    pane->EnableCheckClicked(controls::ColumnKind::Slider, 1, true);
    std::vector<controls::SliderSettings> copies = pane->SliderSheetCopies();
    ASSERT_FALSE(copies.empty());
    controls::SliderSettings& copy = copies[0];
    copy.configured = 1;
    copy.lowerLimit = copy.minValue = -1000;
    copy.upperLimit = copy.maxValue = 1000;
    std::shared_ptr<host::ISymbolServices> symbols;
    window.Session().DebuggerServices()->GetSymbolServices(symbols);
    host::SymbolInfo measured;
    ASSERT_EQ(symbols->FindSymbol("measured", host::kGlobalScope, measured), support::S_OK);
    copy.addressSource = controls::slider_code::kDataAddress;
    copy.binding.startAddress = copy.variableAddress = measured.address;
    copy.binding.elementSize = 2;
    pane->ApplySliderSheet({copy});
}

}  // namespace vimo::app
