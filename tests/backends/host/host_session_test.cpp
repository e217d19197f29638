/*
 * Runs a host session end to end with a minimal tool loaded, while a simulator supplies the
 * debugger and project services. The tool takes its services from the site first and only then
 * initialises with the workspace storage. Its event handler reads target memory and records what
 * it saw and on which thread. The tests move a manual clock, poll the simulator and settle the
 * session's queues before they look at the recorded events, because some arrive on another thread.
 * Further cases carry the tool's bytes through a workspace file into a second session and create a
 * tool by name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/memory.h"
#include "vimo/host/notify.h"
#include "vimo/host/persist_storage.h"
#include "vimo/host/symbol_services.h"
#include "vimo/host/tool_window.h"

namespace vimo::backends::host {
namespace {

namespace vh = vimo::host;
using support::HResult;
using support::S_OK;

// Load and Save share this name; if they differed, Load would not find the bytes Save wrote.
constexpr char kStream[] = "ZENDA_VIMOPLUGIN";

// A tool as small as the host contract allows: it takes the site's services, registers its sink
// with both registries, adds one menu item, keeps a few bytes in the workspace, and records the
// events it receives with the thread they came on.
class TestTool final : public vh::IToolPlugin,
                       public vh::IToolWindow,
                       public vh::IMenuClient,
                       public vh::IPersistStorage,
                       public vh::IEventSink,
                       public std::enable_shared_from_this<TestTool> {
  public:
    // runState stays -1 when the event's data is no run-state event, which is how the tests tell a
    // memory change from a run or halt.
    struct Event {
        std::uint32_t code = 0;
        int runState = -1;
        std::thread::id thread;
        std::vector<std::uint8_t> readBack;  // memory read from inside OnEvent
    };

    HResult GetToolName(std::string& name) override {
        name = "test tool";
        return S_OK;
    }
    // Must run before Initialize and OnEvent, which use debugger_ and project_ without checking
    // them. The event sink is only tested for presence and not kept; a null service or sink gives
    // S_FALSE.
    HResult SetHostSite(std::shared_ptr<vh::IHostSite> site) override {
        site_ = site;
        debugger_ = site->GetDebuggerServices();
        project_ = site->GetProjectServices();
        return debugger_ && project_ && site->GetEventSink() ? S_OK : support::S_FALSE;
    }
    // Registers the same object with both registries, so the test can expect each event once
    // despite two registrations. shared_from_this needs the tool to be owned by a shared_ptr
    // already, hence make_shared in the tests.
    HResult Initialize(std::shared_ptr<vh::IWorkspaceStorage> storage) override {
        debugger_->GetNotifyRegistry()->Register(shared_from_this(), nullptr);
        debugger_->GetDebugTool(tool_);
        tool_->GetNotifyRegistry()->Register(shared_from_this(), nullptr);
        // With no storage the workspace bytes stay as they are. Load's result is dropped on
        // purpose of control flow: a workspace without the stream must not stop the menu
        // registration below.
        if (storage) {
            Load(storage);
        }
        return site_->GetMenuHost()->RegisterMenuClient(shared_from_this(), {});
    }
    // Undoes the three registrations of Initialize with the same arguments, so it relies on tool_
    // having been filled there. The flag lets the test tell a refused unload from a forced one.
    HResult Terminate() override {
        debugger_->GetNotifyRegistry()->Unregister(shared_from_this(), nullptr);
        tool_->GetNotifyRegistry()->Unregister(shared_from_this(), nullptr);
        site_->GetMenuHost()->UnregisterMenuClient(shared_from_this());
        terminated = true;
        return S_OK;
    }
    // S_FALSE is the refusal: a plain UnloadTool then returns S_FALSE and leaves the tool running,
    // while UnloadTool(true) terminates it anyway.
    HResult QueryTerminate() override { return refuseTerminate ? support::S_FALSE : S_OK; }

    HResult SetDevice(std::shared_ptr<vh::IDevice> device) override {
        return device ? S_OK : support::S_FALSE;
    }
    HResult QueryClose() override { return S_OK; }
    HResult GetPlacement(vh::WindowPlacement& placement) override {
        return debugger_->GetToolWindowHost()->GetWindowPlacement(shared_from_this(), placement, 0);
    }
    HResult GetWindowKind(std::uint32_t& kind) override {
        kind = 1;
        return S_OK;
    }
    HResult OnCloseWindow() override { return S_OK; }

    // The id 1 is shared with RemoveMenuItems and with the test's Menu().Find(1), so a change here
    // has to reach both.
    HResult AddMenuItems(std::shared_ptr<vh::IMenu> menu) override {
        vh::MenuItemRecord item;
        item.itemId = 1;
        item.parentId = kHostToolsMenu;
        item.kind = vh::kMenuItemSubMenu;
        item.text = "VIMO";
        return menu->AddItem(item);
    }
    HResult RemoveMenuItems(std::shared_ptr<vh::IMenu> menu) override {
        return menu->RemoveItem(1);
    }
    HResult OnMenuCommand(std::shared_ptr<vh::IMenu>, std::uint32_t) override { return S_OK; }
    HResult OnMenuUpdate(std::shared_ptr<vh::IMenu>, std::uint32_t) override { return S_OK; }

    HResult GetClassId(vh::ToolId& id) override {
        id = {};
        return S_OK;
    }
    HResult IsDirty() override { return S_OK; }
    HResult InitNew(std::shared_ptr<vh::IWorkspaceStorage>) override { return S_OK; }
    // Opens the stream before touching the buffer, so a missing stream leaves the workspace bytes
    // intact; the first session of the workspace test depends on that.
    HResult Load(std::shared_ptr<vh::IWorkspaceStorage> storage) override {
        std::shared_ptr<vh::IWorkspaceStream> stream;
        if (support::Failed(
                storage->OpenStream(kStream, vh::kStreamRead | vh::kStreamExclusive, stream))) {
            return support::E_FAIL;
        }
        // Read fills raw memory, so the room must exist beforehand. The second resize trims to
        // what arrived: with three stored bytes the vector goes to 16, done becomes 3 and three
        // bytes remain.
        workspace.resize(16);
        std::uint32_t done = 0;
        stream->Read(workspace.data(), 16, done);
        workspace.resize(done);
        return S_OK;
    }
    // Writes the whole vector and passes on the stream's own result. Load takes back at most 16
    // bytes, so a longer workspace would not survive the round trip.
    HResult Save(std::shared_ptr<vh::IWorkspaceStorage> storage, bool) override {
        std::shared_ptr<vh::IWorkspaceStream> stream;
        if (support::Failed(
                storage->CreateStream(kStream, vh::kStreamWrite | vh::kStreamExclusive, stream))) {
            return support::E_FAIL;
        }
        std::uint32_t done = 0;
        return stream->Write(workspace.data(), static_cast<std::uint32_t>(workspace.size()), done);
    }
    HResult SaveCompleted(std::shared_ptr<vh::IWorkspaceStorage>) override { return S_OK; }
    HResult HandsOffStorage() override { return S_OK; }

    // Runs on the test's thread for run-state events and on another thread for memory changes, so
    // shared state here needs the mutex.
    HResult OnEvent(std::shared_ptr<vh::IHostObject>, std::uint32_t code,
                    std::shared_ptr<vh::IHostObject> data) override {
        Event event{code, -1, std::this_thread::get_id(), {}};
        if (auto state = vh::QueryInterface<vh::IRunStateEvent>(data)) {
            std::uint32_t value = 0;
            state->GetState(value);
            event.runState = static_cast<int>(value);
        }
        // Calling back into the memory from any event must not dead-lock.
        std::shared_ptr<vh::IMemory> memory;
        project_->GetMemory(vh::kDataMemorySpace, memory);
        // The new bytes start at zero and the read's result is not checked, so four zeros can mean
        // a failed read as well as zero memory.
        event.readBack.resize(4);
        std::uint32_t done = 0;
        memory->Read(watchAddress, 4, event.readBack.data(), done);
        // Locked only after the memory call has returned, so no call into the host happens with
        // mutex_ held.
        std::lock_guard lock(mutex_);
        events.push_back(std::move(event));
        return S_OK;
    }

    // Returns a copy made under the lock, so the caller can go through it while another thread
    // appends.
    std::vector<Event> Events() {
        std::lock_guard lock(mutex_);
        return events;
    }

    std::shared_ptr<vh::IHostSite> site_;
    std::shared_ptr<vh::IDebuggerServices> debugger_;
    std::shared_ptr<vh::IProjectServices> project_;
    std::shared_ptr<vh::IDebugTool> tool_;
    std::vector<std::uint8_t> workspace{0x00, 0x10, 0x00, 0x00};
    // OnEvent reads this without the mutex, so a test sets it before it starts the target.
    std::uint32_t watchAddress = 0;
    bool refuseTerminate = false;
    bool terminated = false;

  private:
    std::mutex mutex_;
    std::vector<Event> events;
};

// Joins a session and a simulator on one manual clock, so that time moves only through Step.
struct Rig {
    explicit Rig(std::filesystem::path workspace = {})
        : session(std::move(workspace)), sim({}, clock, session.Dispatch()) {
        session.AttachDebugger(sim.DebuggerServices(), sim.ProjectServices());
    }
    // The order matters: the simulator can only act on time that has already been added when it is
    // polled, and settling comes last so that the events from this poll are delivered before the
    // caller checks them.
    void Step(int ms) {
        clock->Advance(std::chrono::milliseconds(ms));
        sim.Poll();
        session.Events().Settle();
    }

    // Members are built in this order whatever the initialiser list says. The simulator takes both
    // the clock and the session's dispatch, so it has to come last; it is then also destroyed
    // first.
    HostSession session;
    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    sim::Simulator sim;
};

// Follows one tool from load through run, memory change and halt to a refused and then a forced
// unload.
TEST(HostSession, LoadsAToolAndDeliversEachEventOnItsThreadOnce) {
    Rig rig;
    auto tool = std::make_shared<TestTool>();
    ASSERT_EQ(rig.session.LoadTool(tool), S_OK);
    EXPECT_EQ(rig.session.LoadTool(tool), support::E_FAIL);  // one tool at a time
    EXPECT_TRUE(rig.session.Menu().Find(1).has_value());
    EXPECT_TRUE(rig.session.Windows().IsRegistered(tool));
    vh::WindowPlacement placement;
    EXPECT_EQ(tool->GetPlacement(placement), S_OK);

    // A watch item through the host's item-list class.
    vh::SymbolInfo info;
    std::shared_ptr<vh::ISymbolServices> symbols;
    tool->debugger_->GetSymbolServices(symbols);
    ASSERT_EQ(symbols->FindSymbol("uptime_ms", vh::kGlobalScope, info), S_OK);
    tool->watchAddress = info.address;
    std::shared_ptr<vh::IMemoryItemList> list;
    ASSERT_EQ(rig.session.Site()->GetMemoryItemListFactory()->CreateMemoryItemList(list), S_OK);
    list->Add(info.address, info.size);
    std::shared_ptr<vh::IMemoryItems> items;
    list->GetItems(items);
    std::shared_ptr<vh::IMemory> memory;
    tool->project_->GetMemory(vh::kDataMemorySpace, memory);
    // Unlike the null passed in Initialize, this registration names the items to watch, here the
    // bytes of uptime_ms; it brings the middle one of the three events.
    ASSERT_EQ(memory->GetNotifyRegistry()->Register(tool, items), S_OK);

    ASSERT_EQ(tool->tool_->Run(), S_OK);
    rig.session.Events().Settle();  // the two queues keep no order between each other
    // Twenty milliseconds in one poll give a single memory event. uptime_ms then holds 20, which
    // reads back low byte first as 20, 0, 0, 0.
    rig.Step(20);
    ASSERT_EQ(tool->tool_->Halt(), S_OK);
    rig.session.Events().Settle();

    const auto events = tool->Events();
    // Running, memory change and halted. A fourth entry would mean that the double registration
    // delivered something twice.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].runState, vh::kRunStateRunning);
    EXPECT_EQ(events[0].thread, std::this_thread::get_id());
    EXPECT_EQ(events[0].readBack, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(events[1].runState, -1);  // the memory change
    EXPECT_NE(events[1].thread, std::this_thread::get_id());
    EXPECT_EQ(events[1].readBack, (std::vector<std::uint8_t>{20, 0, 0, 0}));
    EXPECT_EQ(events[2].runState, vh::kRunStateHalted);
    EXPECT_EQ(events[2].thread, std::this_thread::get_id());
    EXPECT_EQ(events[2].readBack, (std::vector<std::uint8_t>{20, 0, 0, 0}));

    tool->refuseTerminate = true;
    EXPECT_EQ(rig.session.UnloadTool(), support::S_FALSE);
    EXPECT_FALSE(tool->terminated);
    EXPECT_EQ(rig.session.UnloadTool(true), S_OK);
    EXPECT_TRUE(tool->terminated);
    EXPECT_FALSE(rig.session.Menu().Find(1).has_value());
    EXPECT_FALSE(rig.session.Windows().IsRegistered(tool));
    EXPECT_EQ(rig.session.Tool(), nullptr);
}

// The first session saves the tool's bytes, and the second must get them back from the file alone.
TEST(HostSession, TheWorkspaceFileCarriesTheToolsStreamToTheNextSession) {
    // The process id keeps test runs at the same time apart. Removing the file first matters
    // because a leftover would break the "no file yet" step.
    const auto path = std::filesystem::temp_directory_path() /
                      ("vimo-session-" + std::to_string(::getpid()) + ".ws");
    std::filesystem::remove(path);
    {
        Rig rig(path);
        EXPECT_TRUE(rig.session.OpenWorkspace().ok());  // no file yet: an empty workspace
        auto tool = std::make_shared<TestTool>();
        tool->workspace = {1, 2, 3};
        ASSERT_EQ(rig.session.LoadTool(tool), S_OK);
        EXPECT_TRUE(tool->workspace == (std::vector<std::uint8_t>{1, 2, 3}));
        ASSERT_TRUE(rig.session.SaveWorkspace().ok());
    }
    {
        Rig rig(path);
        ASSERT_TRUE(rig.session.OpenWorkspace().ok());
        auto tool = std::make_shared<TestTool>();
        // Emptied so that the bytes checked below can only have come from the file, by way of
        // Initialize and Load.
        tool->workspace.clear();
        ASSERT_EQ(rig.session.LoadTool(tool), S_OK);
        EXPECT_EQ(tool->workspace, (std::vector<std::uint8_t>{1, 2, 3}));
    }
    std::filesystem::remove(path);
}

// An unknown name gives a null pointer, so a caller has to check the result of Create.
TEST(ToolRegistry, CreatesToolsByProgId) {
    ToolRegistry registry;
    registry.Register("QUORIX.CoQUORIXUI", [] { return std::make_shared<TestTool>(); });
    EXPECT_NE(registry.Create("QUORIX.CoQUORIXUI"), nullptr);
    EXPECT_EQ(registry.Create("Other.Tool"), nullptr);
}

}  // namespace
}  // namespace vimo::backends::host
