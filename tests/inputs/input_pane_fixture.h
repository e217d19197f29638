/*
 * Gives the input pane tests a complete pane on a simulated target, with fakes in place of the
 * site, the message box, the event sink and the remote link. The constructor fills a context with
 * pointers to the fixture's own members and hands it to the pane, so those members have to outlive
 * the pane. Tests first configure inputs through the same sheet copies a property sheet would use,
 * then drive the pane and look at target memory, recorded observer calls and messages. Work the
 * pane posts is queued under a mutex and runs only when a test asks for it.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vimo/backends/host/host_services.h"
#include "vimo/fakes/fake_host.h"
#include "vimo/fakes/fake_monitor.h"
#include "vimo/fakes/fake_site.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/fakes/sim_target.h"
#include "vimo/inputs/input_pane.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::inputs::testing {

// A link over a fake monitor with memory at the simulator's data addresses.
class TestLink final : public remote::PaneRemoteLink {
  public:
    fakes::FakeMonitor monitor{0, 0x10000};
    bool enabled = true;
    bool transmitOnChange = true;
    int ensureCalls = 0;

    remote::IMonitorMemory& Monitor() override { return monitor; }
    bool CommunicationEnabled() override { return enabled; }
    // Both flags must be set; switching communication off also stops single changes.
    bool TransmitsSingleChanges() override { return enabled && transmitOnChange; }
    bool EnsureAnswering() override {
        // Counts the call and connects the monitor, so a test can start disconnected and check
        // that the pane asked for the connection first.
        ++ensureCalls;
        monitor.SetConnected(true);
        return true;
    }
};

// Records what the pane tells its observer; changes may come from a worker.
class RecordingObserver final : public InputPaneObserver {
  public:
    std::mutex mutex;
    std::vector<InputChange> changes;
    int repaints = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sheets;
    int resetMenus = 0;
    std::vector<std::uint32_t> forwards;

    void InputChanged(const InputChange& change) override {
        // Only the list of changes is guarded. The other members are bare, so they have to be used
        // from one thread at a time.
        const std::lock_guard lock(mutex);
        changes.push_back(change);
    }
    void Repaint() override { ++repaints; }
    void OpenPropertySheet(std::uint32_t group, std::uint32_t position) override {
        sheets.emplace_back(group, position);
    }
    void ShowResetMenu() override { ++resetMenus; }
    void ForwardToPages(std::uint32_t message) override { forwards.push_back(message); }
};

// The input pane on the simulated demo program, with its real symbol table, a fake link and
// recording fakes around it. Posted tasks wait in `posted` until the test runs them.
struct SimInputPane : fakes::SimTarget {
    std::shared_ptr<fakes::FakeSite> site = std::make_shared<fakes::FakeSite>();
    // The simulator sits in the base class and is built before this member, so its services
    // already exist here.
    target::SymbolCatalogue catalogue{simulator.DebuggerServices(), simulator.ProjectServices()};
    TestLink link;
    RecordingObserver observer;
    fakes::ScriptedMessageService messages;
    std::shared_ptr<fakes::FakeEventSink> sink = std::make_shared<fakes::FakeEventSink>("inputs");
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    // Declared last so that it is destroyed first, while the catalogue, messages, link and
    // observer it points to are still alive.
    std::unique_ptr<InputPane> pane;

    explicit SimInputPane(bool withLink = false) {
        site->debugger = simulator.DebuggerServices();
        site->project = simulator.ProjectServices();
        site->itemLists = std::make_shared<backends::host::MemoryItemListFactory>();
        InputPaneContext context;
        context.site = site;
        context.messages = &messages;
        context.catalogue = &catalogue;
        // Without a link the pane gets null, although the link member exists either way; remote
        // tests pass true.
        context.remote = withLink ? &link : nullptr;
        context.sink = sink;
        context.observer = &observer;
        // Captures the fixture by address. The mutex members make the fixture immovable, so this
        // pointer and those in the context stay valid.
        context.post = [this](std::function<void()> task) {
            const std::lock_guard lock(postedMutex);
            posted.push_back(std::move(task));
        };
        pane = std::make_unique<InputPane>(std::move(context));
    }

    // Runs the tasks posted so far, as the user-interface thread would.
    void RunPosted() {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard lock(postedMutex);
            // Takes the whole queue under the lock and runs it outside, so a task may post again
            // without a deadlock. What it posts waits for the next call.
            tasks.swap(posted);
        }
        for (auto& task : tasks) {
            task();
        }
    }

    struct Setup {
        std::string symbol;         // empty: the absolute address below
        std::uint32_t address = 0;  // source kDataAddress
        std::uint32_t size = input_code::kBits16;
        std::uint32_t range = input_code::kSigned;
        std::uint32_t format = input_code::kDecimal;
        std::uint32_t sequenceType = input_code::kSequential;
        // Index 3 gives four items: an even sequence then holds 2, 4, 6 and 8.
        std::uint32_t sequenceLengthIndex = 3;
        std::int64_t value = 0;
    };

    // Ticks input (group, position) and configures it as its property page would on OK.
    void Configure(std::uint32_t group, std::uint32_t position, const Setup& setup) {
        // The tick comes first, since the sheet copies are fetched afterwards and must already
        // include this input.
        pane->EnableCheckClicked(group, position, true);
        for (UserInputConfig copy : pane->SheetCopies(group)) {
            // Input ids are group * 100 + position, so group 7, position 2 is 702. If no copy
            // matches, nothing is applied.
            if (copy.inputId != group * 100 + position) {
                continue;
            }
            copy.configured = 1;
            copy.dataSize = setup.size;
            copy.dataRange = setup.range;
            copy.displayFormat = setup.format;
            copy.sequenceType = setup.sequenceType;
            copy.sequenceLengthIndex = setup.sequenceLengthIndex;
            copy.value = setup.value;
            // The text is decimal whatever the display format.
            copy.valueText = std::to_string(setup.value);
            if (!setup.symbol.empty()) {
                copy.source = input_code::kSymbol;
                copy.symbolName = setup.symbol;
                // Fills the binding from the symbol table; the address is then taken from it, so
                // the two agree.
                EXPECT_TRUE(catalogue.Resolve(setup.symbol, copy.binding)) << setup.symbol;
                copy.address = copy.binding.startAddress;
            } else {
                copy.source = input_code::kDataAddress;
                copy.address = setup.address;
                // There is no symbol to resolve here, so the binding is filled by hand, with the
                // element size derived from the chosen data size.
                copy.binding.startAddress = setup.address;
                copy.binding.elementSize = ByteCountOf(setup.size);
                copy.binding.typeClass = 1;
            }
            pane->ApplySheet(pane->GroupCopy(group), {copy});
        }
    }

    std::uint32_t AddressOf(const std::string& name) {
        target::VariableBinding binding;
        EXPECT_TRUE(catalogue.Resolve(name, binding)) << name;
        return binding.startAddress;
    }
    void Poke16(const std::string& name, std::uint16_t value) {
        // Stores the low byte first: -7 arrives as 0xFFF9 and is written as F9 FF. A failed
        // assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(simulator
                        .PokeData(AddressOf(name), {static_cast<std::uint8_t>(value),
                                                    static_cast<std::uint8_t>(value >> 8)})
                        .ok());
    }
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& m : messages.Messages()) {
            texts.push_back(m.text);
        }
        return texts;
    }
};

}  // namespace vimo::inputs::testing
