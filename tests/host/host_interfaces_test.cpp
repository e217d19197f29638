// Every host interface header must compile on its own; the few values they fix are checked here.
#include "vimo/host/debug_tool.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/device.h"
#include "vimo/host/error_report.h"
#include "vimo/host/event_dispatch.h"
#include "vimo/host/events.h"
#include "vimo/host/host_object.h"
#include "vimo/host/host_site.h"
#include "vimo/host/memory.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/menu.h"
#include "vimo/host/notify.h"
#include "vimo/host/persist_storage.h"
#include "vimo/host/project_services.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/runtime_watch.h"
#include "vimo/host/symbol_services.h"
#include "vimo/host/tool_components.h"
#include "vimo/host/tool_id.h"
#include "vimo/host/tool_plugin.h"
#include "vimo/host/tool_window.h"
#include "vimo/host/workspace_storage.h"

#include <gtest/gtest.h>

namespace vimo::host {
namespace {

// One host object offering two interfaces, as a host implementation may.
class RunStateAndDevice : public IRunStateEvent, public IDevice {
  public:
    support::HResult GetState(std::uint32_t& state) override {
        state = kRunStateHalted;
        return support::S_OK;
    }
    support::HResult GetDetail(std::uint32_t& detail) override {
        detail = 0;
        return support::S_OK;
    }
    // Fails for any property, which is enough here: the tests ask which interfaces the object
    // offers and never read a property.
    support::HResult GetDeviceProperty(std::uint32_t, std::uint32_t&) override {
        return support::E_FAIL;
    }
};

TEST(HostObject, QueryInterfaceFindsOfferedInterfacesOnly) {
    std::shared_ptr<IHostObject> object = std::make_shared<RunStateAndDevice>();
    // The object is held as a plain IHostObject, so the interface has to be found from its real
    // class at run time.
    EXPECT_NE(QueryInterface<IRunStateEvent>(object), nullptr);
    // Crosses from one interface to the other, which works because the object behind the pointer
    // decides, not the type it is held by.
    EXPECT_NE(QueryInterface<IDevice>(QueryInterface<IRunStateEvent>(object)), nullptr);
    // An interface that the class does not inherit gives null, and so does a query on an empty
    // pointer below, so callers can test the result alone.
    EXPECT_EQ(QueryInterface<IMemoryChangeEvent>(object), nullptr);
    EXPECT_EQ(QueryInterface<IDevice>(std::shared_ptr<IHostObject>()), nullptr);
}

TEST(ToolId, NullAndKnownIdentitiesDiffer) {
    EXPECT_TRUE(kNullToolId.IsNull());
    // A default identity counts as null, so one that was never filled in does not pass for a tool.
    EXPECT_TRUE(ToolId{}.IsNull());
    EXPECT_FALSE(kSimulatorToolId.IsNull());
    EXPECT_FALSE(kRuntimeWatchDebuggerToolId.IsNull());
    EXPECT_NE(kSimulatorToolId, kRuntimeWatchDebuggerToolId);
    ToolId copy = kSimulatorToolId;
    EXPECT_EQ(copy, kSimulatorToolId);
    // One changed bit in byte 15 is enough to make the two differ, so the comparison must reach
    // that byte.
    copy.bytes[15] ^= 1;
    EXPECT_NE(copy, kSimulatorToolId);
}

TEST(WindowPlacement, StartsWithItsLength) {
    // A default placement already has its length filled in; code that creates one need not set it.
    EXPECT_EQ(WindowPlacement{}.length, 44u);
}

}  // namespace
}  // namespace vimo::host
