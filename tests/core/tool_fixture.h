#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vimo/core/quorix_ui.h"
#include "vimo/fakes/counting_wait_cursor.h"
#include "vimo/fakes/fake_tool_host.h"
#include "vimo/fakes/recording_help_service.h"
#include "vimo/fakes/recording_panes.h"
#include "vimo/fakes/scripted_file_dialog_service.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/fakes/test_folder.h"
#include "vimo/support/stepped_scheduler.h"

namespace vimo::core {

// A remote link whose state the test sets, over a real serial link whose port table looks into
// an empty folder of its own (so no port exists, whatever the machine has).
class FakeRemoteLink : public RemoteLinkPort {
  public:
    bool enabled = false;
    bool answers = true;
    remote::RemoteSettings settings;
    int applied = 0;
    fakes::TestFolder portFolder;
    remote::SerialLink link{remote::PortTable(
        remote::PortTableSource{portFolder.Path(""), [](const std::string&) { return false; },
                                [](const std::string&) { return std::optional<std::string>(); }})};

    bool IsEnabled() override { return enabled; }
    remote::RemoteSettings CurrentSettings() override { return settings; }
    void ApplySettings(const remote::RemoteSettings& newSettings) override {
        settings = newSettings;
        ++applied;
    }
    bool ProbeMonitor() override { return answers; }
    remote::SerialLink& Link() override { return link; }
};

// A remote settings sheet that answers from a queue (OK when empty) and notes what it showed.
class ScriptedRemoteSettingsSheet : public RemoteSettingsSheet {
  public:
    struct Shown {
        std::string status;  // the page's "Connection Status:" as it opened
        bool portsEnabled = true;
    };

    int ShowRemoteSettings(remote::RemoteSettingsPageModel& model) override {
        shown.push_back({model.StatusText(), model.Ports().enabled});
        if (onShow) {
            onShow(model);
        }
        int answer = 1;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer == 1) {
            model.Ok();
        }
        return answer;
    }

    std::deque<int> answers;
    std::vector<Shown> shown;
    // What the user does on the page before the answer.
    std::function<void(remote::RemoteSettingsPageModel&)> onShow;
};

// The plug-in object on the fake host, with scripted user-interface services and recording
// panes. Terminates the object at the end, so the next test may initialise one.
class ToolFixture : public ::testing::Test {
  protected:
    ToolServices Services() {
        ToolServices services;
        services.messages = &messages;
        services.fileDialogs = &dialogs;
        services.scheduler = &scheduler;
        services.waitCursor = &cursor;
        services.help = &help;
        services.panes = panes;
        services.createRemoteLink = [this] { return remoteLink; };
        services.remoteSettings = &remoteSheet;
        return services;
    }

    void SetUp() override { tool = CQUORIXUI::Create(Services()); }

    void TearDown() override {
        for (auto& object : {tool, second}) {
            if (object != nullptr) {
                object->Terminate();
            }
        }
        ASSERT_FALSE(CQUORIXUI::ToolInitialised());
    }

    // SetHostSite and Initialize; the call logs start empty afterwards.
    void Start(std::shared_ptr<host::IWorkspaceStorage> storage = nullptr) {
        ASSERT_EQ(tool->SetHostSite(host.site), support::S_OK);
        ASSERT_EQ(tool->Initialize(std::move(storage)), support::S_OK);
        panes->log->Clear();
        host.log->Clear();
    }

    void SendRunState(std::uint32_t state) {
        tool->OnEvent(nullptr, host::kEventData, std::make_shared<fakes::FakeRunStateEvent>(state));
    }

    fakes::RecordingControlPane& Control() { return *panes->control; }
    fakes::RecordingInputPane& Input() { return *panes->input; }
    fakes::RecordingViewPane& View() { return *panes->view; }
    fakes::PaneCallLog& PaneLog() { return *panes->log; }

    fakes::FakeToolHost host;
    fakes::ScriptedMessageService messages;
    fakes::ScriptedFileDialogService dialogs;
    fakes::RecordingHelpService help;
    support::SteppedScheduler scheduler{support::SteppedScheduler::History::Kept};
    fakes::CountingWaitCursor cursor;
    ScriptedRemoteSettingsSheet remoteSheet;
    std::shared_ptr<fakes::RecordingPaneFactory> panes =
        std::make_shared<fakes::RecordingPaneFactory>();
    std::shared_ptr<FakeRemoteLink> remoteLink;
    std::shared_ptr<CQUORIXUI> tool;
    std::shared_ptr<CQUORIXUI> second;
};

}  // namespace vimo::core
