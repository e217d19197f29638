#pragma once

// The frame the pane's operations share (lock -> snapshot -> flush), for its source files only.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vimo/graphs/data_view_pane.h"
#include "vimo/support/operation_frame.h"
#include "vimo/target/memory_space.h"

namespace vimo::graphs {

// What an operation leaves to do once the lock is released.
struct DataViewPane::Pending {
    // Chart calls, in order.
    std::vector<std::function<void(ChartPort&)>> charts;
    // (text, string id of the caption), shown with OK.
    std::vector<std::pair<std::string, int>> messages;
    bool repaint = false;
    std::vector<std::uint32_t> forwards;
    std::int32_t graphSheet = 0;  // chart identifier; 0 none
    std::int32_t mergeSheet = 0;
    bool resetMenu = false;
    bool configModified = false;

    // text under the caption of string id captionId, once per operation.
    void MessageOnce(std::string text, int captionId) {
        for (const auto& [shownText, shownCaption] : messages) {
            if (shownText == text && shownCaption == captionId) {
                return;
            }
        }
        messages.emplace_back(std::move(text), captionId);
    }
};

// The displayed state of every graph, compared before and after an operation.
struct DataViewPane::Snapshot {
    struct GraphShown {
        std::uint32_t enabled;
        std::uint8_t viewMode;
        bool configured;
        std::string title, subtitle;
    };
    std::vector<GraphShown> graphs;
    ScaleFactors scale;
};

// The data memory opened for one host pass, released when it ends.
struct DataViewPane::HostPass {
    target::MemorySpaceInfo data;

    explicit HostPass(const std::shared_ptr<host::IHostSite>& site) {
        const auto debugger = site ? site->GetDebuggerServices() : nullptr;
        const auto project = site ? site->GetProjectServices() : nullptr;
        // Without the memory every host read of the pass fails, as it should.
        (void)target::OpenMemorySpace(data, debugger.get(), project.get(), host::kDataMemorySpace);
    }
    ~HostPass() { target::CloseMemorySpace(data); }
    HostPass(const HostPass&) = delete;
    HostPass& operator=(const HostPass&) = delete;
};

template <typename Operation>
auto DataViewPane::Operate(Operation operation) {
    Pending pending;
    return support::RunInFrame(
        mutex_, pending, operation, [this] { return Take(); },
        [this](std::unique_lock<std::mutex>& lock, Pending& p, const Snapshot& before) {
            Flush(lock, p, before);
        });
}

}  // namespace vimo::graphs
