/*
 * Hands out whichever debugger, project and item-list services a test has placed in its public
 * fields, and null for the rest.
 */
#pragma once

#include <memory>

#include "vimo/host/host_site.h"

namespace vimo::fakes {

// A host site over the given services; the others are not offered.
class FakeSite final : public host::IHostSite {
  public:
    // Null until set. The getters read these fields on each call, so a test can swap or remove a
    // service while the site is in use.
    std::shared_ptr<host::IDebuggerServices> debugger;
    std::shared_ptr<host::IProjectServices> project;
    std::shared_ptr<host::IMemoryItemListFactory> itemLists;

    std::shared_ptr<host::IDebuggerServices> GetDebuggerServices() override { return debugger; }
    std::shared_ptr<host::IProjectServices> GetProjectServices() override { return project; }
    std::shared_ptr<host::IEventSink> GetEventSink() override { return nullptr; }
    std::shared_ptr<host::IMenuHost> GetMenuHost() override { return nullptr; }
    std::shared_ptr<host::IErrorReport> GetErrorReport() override { return nullptr; }
    std::shared_ptr<host::IMemoryItemListFactory> GetMemoryItemListFactory() override {
        return itemLists;
    }
};

}  // namespace vimo::fakes
