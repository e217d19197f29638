/*
 * Builds a control pane for tests with fakes for its symbols, remote link, observer and host
 * services, and sets up its columns through the pane's own sheet calls. A test calls Create first,
 * then ConfigureSlider or ConfigureBoolean, which enable a column, edit its sheet copy and apply
 * it. What the pane calls back is recorded in the fakes and in the harness's own counters, where
 * the test reads it. The pane receives plain pointers to several of these objects, so they have to
 * outlive it.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vimo/controls/control_pane.h"
#include "vimo/fakes/fake_host.h"
#include "vimo/fakes/fake_monitor.h"
#include "vimo/fakes/fake_site.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/fakes/test_folder.h"
#include "vimo/host/host_site.h"

namespace vimo::controls::testing {

// Symbols by name with their bindings; a name may be made to report a change.
class TableSymbols final : public PaneSymbols {
  public:
    std::map<std::string, target::VariableBinding> table;
    std::map<std::string, StoredSymbolCheck> outcomes;  // overrides the comparison
    int checks = 0;

    void Add(const std::string& name, std::uint32_t address, std::uint32_t size,
             std::uint32_t storageClass = 0, std::uint32_t bitMask = 0) {
        target::VariableBinding b;
        b.name = b.fullName = name;
        b.startAddress = address;
        b.elementSize = size;
        b.storageClass = storageClass;
        b.bitMask = bitMask;
        // A second Add under the same name replaces the binding, which lets a test move or resize
        // a symbol after a column has stored it.
        table[name] = b;
    }

    // On a miss the caller's binding is left untouched. On a hit it is replaced whole, so anything
    // set in it beforehand is lost.
    bool Resolve(const std::string& name, target::VariableBinding& binding) override {
        const auto found = table.find(name);
        if (found == table.end()) {
            return false;
        }
        binding = found->second;
        return true;
    }

    StoredSymbolCheck CheckStoredSymbol(const std::string& name, target::VariableBinding& stored,
                                        std::optional<std::uint32_t>) override {
        // Counted before the lookups, so a scripted outcome counts as a check too. Such an outcome
        // wins even for a name that is absent from the table.
        ++checks;
        if (const auto o = outcomes.find(name); o != outcomes.end()) {
            return o->second;
        }
        const auto found = table.find(name);
        if (found == table.end()) {
            return StoredSymbolCheck::Vanished;
        }
        // Only address and element size decide; a different storage class or bit mask still counts
        // as unchanged. A binding stored at 0x200 with size 2 is Changed once the table says
        // 0x204. The stored binding is not updated here.
        return found->second.startAddress == stored.startAddress &&
                       found->second.elementSize == stored.elementSize
                   ? StoredSymbolCheck::Unchanged
                   : StoredSymbolCheck::Changed;
    }
};

// A link over a fake monitor; EnsureAnswering answers from a script (true when empty).
class TestLink final : public remote::PaneRemoteLink {
  public:
    fakes::FakeMonitor monitor{0x800, 0x800};
    bool enabled = true;
    bool transmitOnChange = true;
    std::vector<bool> answers;
    int ensureCalls = 0;

    remote::IMonitorMemory& Monitor() override { return monitor; }
    bool CommunicationEnabled() override { return enabled; }
    // Both switches are needed: turning off enabled also stops single changes, whatever
    // transmitOnChange says.
    bool TransmitsSingleChanges() override { return enabled && transmitOnChange; }
    // Uses up one scripted answer per call and does not look at enabled. With answers {false,
    // true} the first call fails, the second succeeds, and later ones succeed because the script
    // is empty.
    bool EnsureAnswering() override {
        ++ensureCalls;
        if (answers.empty()) {
            return true;
        }
        // Must be a real bool: front() of a vector<bool> gives a proxy into the vector, which the
        // erase below would invalidate.
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// Records what the pane tells its observer. Column changes may come from the real-time worker;
// the tests read the records while no worker runs.
class RecordingObserver final : public ControlPaneObserver {
  public:
    // Guards changes alone. The other records are written without a lock, so they must not be
    // written from two threads at once.
    std::mutex mutex;
    std::vector<ColumnChange> changes;
    int repaints = 0;
    std::vector<std::uint32_t> forwarded;
    std::vector<std::pair<ColumnKind, std::uint32_t>> sheets;
    int resetMenus = 0;

    void ColumnChanged(const ColumnChange& change) override {
        const std::lock_guard lock(mutex);
        changes.push_back(change);
    }
    void Repaint() override { ++repaints; }
    void OpenPropertySheet(ColumnKind kind, std::uint32_t number) override {
        sheets.emplace_back(kind, number);
    }
    void ForwardToPages(std::uint32_t message) override { forwarded.push_back(message); }
    void ShowResetMenu() override { ++resetMenus; }
};

}  // namespace vimo::controls::testing

namespace vimo::controls::testing {

// A pane over given host services with recording fakes around it.
struct PaneHarness {
    std::shared_ptr<fakes::FakeSite> site = std::make_shared<fakes::FakeSite>();
    TableSymbols symbols;
    TestLink link;
    RecordingObserver observer;
    fakes::ScriptedMessageService messages;
    std::shared_ptr<fakes::FakeEventSink> sink = std::make_shared<fakes::FakeEventSink>("pane");
    int modified = 0;
    std::vector<int> steps;
    // Declared last so that it is destroyed first, while the symbols, link, observer and messages
    // it points to still exist.
    std::unique_ptr<ControlPane> pane;

    // Without a link the pane gets a null remote. The symbols pointer is not owned and may be
    // something other than the symbols member, so the caller keeps it alive as long as the pane.
    // On a second call the new pane is built before the old one is released.
    void Create(PaneSymbols* paneSymbols, bool withLink) {
        ControlPaneContext context;
        context.site = site;
        context.messages = &messages;
        context.symbols = paneSymbols;
        context.remote = withLink ? &link : nullptr;
        context.sink = sink;
        context.observer = &observer;
        context.setConfigModified = [this] { ++modified; };
        context.runtimeChangeStep = [this](int code) {
            steps.push_back(code);
            return true;
        };
        pane = std::make_unique<ControlPane>(std::move(context));
    }

    struct SliderSetup {
        std::string symbol;  // empty: an absolute address
        std::uint32_t address = 0;
        std::uint32_t size = slider_code::kBits16;
        std::uint32_t range = slider_code::kSigned;
        std::uint32_t format = slider_code::kDecimal;
        std::int64_t lower = -32768;
        std::int64_t upper = 32767;
    };

    // Enables and configures slider n as its property sheet would.
    void ConfigureSlider(std::uint32_t n, const SliderSetup& setup, PaneSymbols& resolver) {
        // The column is enabled before the copies are fetched, so the copy edited below already
        // carries that state.
        pane->EnableCheckClicked(ColumnKind::Slider, n, true);
        for (SliderSettings copy : pane->SliderSheetCopies()) {
            // If no copy has number n, nothing is applied and no failure is reported, so a wrong
            // number shows up only in the test's later checks.
            if (copy.number != n) {
                continue;
            }
            copy.configured = 1;
            copy.dataSize = setup.size;
            copy.dataRange = setup.range;
            copy.displayFormat = setup.format;
            copy.lowerLimit = setup.lower;
            copy.upperLimit = setup.upper;
            copy.maxValue = setup.upper;
            copy.minValue = setup.lower;
            if (!setup.symbol.empty()) {
                copy.addressSource = slider_code::kSymbol;
                copy.symbolName = setup.symbol;
                // EXPECT lets the setup go on after a failed lookup, with the binding as the copy
                // had it. The data size still comes from the setup, so it has to agree with the
                // element size in the symbol table.
                EXPECT_TRUE(resolver.Resolve(setup.symbol, copy.binding)) << setup.symbol;
                copy.variableAddress = copy.binding.startAddress;
            } else {
                copy.addressSource = slider_code::kDataAddress;
                copy.variableAddress = setup.address;
                copy.binding.startAddress = setup.address;
                // An absolute address has no symbol to supply a width, so it is derived here: 1
                // byte for 8 bits, 4 for 32 bits and 2 for any other code.
                copy.binding.elementSize = setup.size == slider_code::kBits8
                                               ? 1
                                               : (setup.size == slider_code::kBits32 ? 4 : 2);
            }
            pane->ApplySliderSheet({copy});
        }
    }

    struct BooleanSetup {
        std::string symbol;
        std::uint32_t address = 0;
        std::uint32_t size = boolean_code::kBits16;
        std::int64_t trueValue = 1;
        std::int64_t falseValue = 0;
        std::uint32_t mask = 1;  // for kBit1
    };

    void ConfigureBoolean(std::uint32_t n, const BooleanSetup& setup, PaneSymbols& resolver) {
        pane->EnableCheckClicked(ColumnKind::Boolean, n, true);
        for (BooleanSettings copy : pane->BooleanSheetCopies()) {
            if (copy.number != n) {
                continue;
            }
            copy.configured = 1;
            copy.dataSize = setup.size;
            // For one bit the true value is the mask itself, so mask 4 gives true value 4 and true
            // text "4". The unsigned mask widens to 64 bits, so 0x80000000 stays positive.
            copy.trueValue = setup.size == boolean_code::kBit1 ? setup.mask : setup.trueValue;
            copy.falseValue = setup.falseValue;
            copy.trueText = std::to_string(copy.trueValue);
            copy.falseText = std::to_string(copy.falseValue);
            copy.maskValue = setup.mask;
            if (!setup.symbol.empty()) {
                copy.addressSource = boolean_code::kSymbol;
                copy.symbolName = setup.symbol;
                EXPECT_TRUE(resolver.Resolve(setup.symbol, copy.binding)) << setup.symbol;
                copy.absoluteAddress = copy.binding.startAddress;
            } else {
                copy.addressSource = boolean_code::kDataAddress;
                copy.absoluteAddress = setup.address;
                copy.binding.startAddress = setup.address;
                // One-bit data at an absolute address is given a two-byte element, the same as 16
                // bits.
                copy.binding.elementSize = setup.size == boolean_code::kBits8 ? 1 : 2;
            }
            // Comes after the binding is filled, because Resolve replaces it whole and would wipe
            // a mask set earlier. For other sizes the symbol's own mask stays.
            copy.binding.bitMask =
                setup.size == boolean_code::kBit1 ? setup.mask : copy.binding.bitMask;
            pane->ApplyBooleanSheet({copy});
        }
    }
};

}  // namespace vimo::controls::testing
