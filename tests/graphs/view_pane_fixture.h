/*
 * Sets up a data view pane for tests, with simulated memory and symbols behind it and fakes around
 * it. ViewPaneRig fills a fake site with the simulator's services and then makes the pane, which
 * reports to the recorders that the rig itself holds. Standard, Circular and Streaming return
 * settings that a test can apply to the pane; Plotted then decodes what the pane holds for a
 * graph, while Memory reads the target directly for comparison. RecordingObserver turns notices
 * into text lines under a mutex.
 */
#pragma once

// The view pane on the simulated demo program: its real symbols through the catalogue, live
// memory on a stepped clock, charts recorded, messages scripted.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vimo/fakes/fake_host.h"
#include "vimo/fakes/fake_site.h"
#include "vimo/fakes/recording_chart_port.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/fakes/sim_target.h"
#include "vimo/fakes/test_folder.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_decoders.h"
#include "vimo/host/host_site.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::graphs::testing {

// The notices of the pane, as lines such as "changed 2 view" or "forward 0x34FD".
class RecordingObserver final : public DataViewPaneObserver {
  public:
    // The words come in a fixed order whatever the change was, so a test can compare whole lines:
    // graph 2 with the view and scale bits set gives "changed 2 view scale".
    void GraphChanged(const GraphChange& change) override {
        std::string line = "changed " + std::to_string(change.number);
        line += (change.fields & shown::kEnabled) != 0 ? " enabled" : "";
        line += (change.fields & shown::kView) != 0 ? " view" : "";
        line += (change.fields & shown::kSource) != 0 ? " source" : "";
        line += (change.fields & shown::kScale) != 0 ? " scale" : "";
        Add(line);
    }
    void Repaint() override { Add("repaint"); }
    void OpenGraphSheet(std::int32_t chartId) override {
        Add("graph sheet " + std::to_string(chartId));
    }
    void OpenMergeSheet(std::int32_t chartId) override {
        Add("merge sheet " + std::to_string(chartId));
    }
    void ForwardToPages(std::uint32_t message) override {
        // The fixed words take 10 characters and a 32-bit number at most 8 hex digits, so with the
        // closing zero 19 of the 32 bytes are used at most.
        char text[32];
        std::snprintf(text, sizeof text, "forward 0x%X", message);
        Add(text);
    }
    void ShowResetMenu() override { Add("reset menu"); }

    // Returns a copy made under the lock, so the caller can go through it while further notices
    // arrive.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    // Takes the lock itself. The mutex is not recursive, so a caller must not already hold it.
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Mutable so that Lines can lock it although it is const.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct ViewPaneRig : fakes::SimTarget {
    explicit ViewPaneRig(backends::sim::SimulatorConfig config = {})
        : fakes::SimTarget(std::move(config)) {
        // The services must be in the site before MakePane runs, since the pane receives this site
        // in its context.
        site->debugger = simulator.DebuggerServices();
        site->project = simulator.ProjectServices();
        site->itemLists = std::make_shared<fakes::FakeMemoryItemListFactory>(log);
        pane = MakePane();
    }

    // The pane's watch items report to watchSink when given, else to the recording sink.
    std::unique_ptr<DataViewPane> MakePane(remote::PaneRemoteLink* link = nullptr,
                                           std::shared_ptr<host::IEventSink> watchSink = nullptr,
                                           std::shared_ptr<support::Clock> paneClock = nullptr) {
        DataViewPaneContext context;
        context.site = site;
        // The context takes plain pointers to members of the rig, and the lambda below captures
        // the rig as well, so a pane returned from here must be destroyed before the rig.
        context.messages = &messages;
        context.catalogue = &catalogue;
        context.remote = link;
        context.sink = watchSink ? std::move(watchSink) : sink;
        context.clock = std::move(paneClock);
        context.observer = &observer;
        context.charts = &charts;
        context.setConfigModified = [this] { ++configModified; };
        return std::make_unique<DataViewPane>(std::move(context));
    }

    GraphHost Host() { return {&catalogue, site->debugger.get(), site->project.get()}; }

    // A standard array graph of count elements of the symbol.
    GraphSettings Standard(std::uint32_t number, const std::string& symbol, std::uint32_t count) {
        GraphSettings s = GraphSettings::Defaults(number);
        s.enabled = 1;
        s.standardConfigured = 1;
        s.symbolName = symbol;
        s.title = symbol;
        s.sampleCount = count;
        // Indexes start at 0, so 16 elements end at index 15. The subtraction is unsigned and
        // wraps for 0, so count must be at least 1.
        s.lastIndex = count - 1;
        // A reference into s, so that resolving fills the settings themselves. The order matters:
        // DeriveCodes reads the resolved binding to set the size and range codes, and the address
        // is taken from it last. A failed EXPECT marks the test but still returns the settings.
        target::VariableBinding& binding = s.sources[kStandardSlot].binding;
        EXPECT_TRUE(ResolveStoredName(Host(), symbol, binding)) << symbol;
        EXPECT_TRUE(DeriveCodes(binding, s.dataSize, s.dataRange)) << symbol;
        s.absoluteAddress = binding.startAddress;
        return s;
    }

    // A circular graph of count elements of array with tail.
    GraphSettings Circular(std::uint32_t number, const std::string& array, const std::string& tail,
                           std::uint32_t count) {
        GraphSettings s = GraphSettings::Defaults(number);
        s.enabled = 1;
        s.circularMode = 1;
        s.title = array + " by " + tail;
        // The array and its tail have separate slots, names, codes and addresses. Both configured
        // flags are set because a circular graph counts as configured only with the two together.
        CircularExtension& c = s.circular;
        c.configured = 1;
        c.tailConfigured = 1;
        c.symbolName = array;
        c.tailSymbolName = tail;
        c.sampleCount = count;
        c.lastIndex = count - 1;
        EXPECT_TRUE(ResolveStoredName(Host(), array, s.sources[kCircularSlot].binding));
        EXPECT_TRUE(ResolveStoredName(Host(), tail, s.sources[kTailSlot].binding));
        EXPECT_TRUE(DeriveCodes(s.sources[kCircularSlot].binding, c.dataSize, c.dataRange));
        EXPECT_TRUE(DeriveCodes(s.sources[kTailSlot].binding, c.tailDataSize, c.tailDataRange));
        c.absoluteAddress = s.sources[kCircularSlot].binding.startAddress;
        c.tailAbsoluteAddress = s.sources[kTailSlot].binding.startAddress;
        return s;
    }

    // A streaming graph of the symbol: one element, history 256.
    GraphSettings Streaming(std::uint32_t number, const std::string& symbol, StreamingKind kind) {
        // Built as a standard graph of one element, so lastIndex is 1 - 1 = 0; the streaming kind
        // is what sets it apart.
        GraphSettings s = Standard(number, symbol, 1);
        s.streamingKind = kind;
        s.title = symbol;
        return s;
    }

    std::uint32_t AddressOf(const std::string& name) {
        target::VariableBinding binding;
        EXPECT_TRUE(catalogue.Resolve(name, binding)) << name;
        return binding.startAddress;
    }

    // count 16-bit signed elements of the target's memory from the variable name.
    std::vector<double> Memory(const std::string& name, std::uint32_t count) {
        const std::vector<std::uint8_t> bytes = simulator.PeekData(AddressOf(name), 2 * count);
        std::vector<double> values;
        // The condition asks for both bytes of an element, so a short or odd read ends the loop
        // early instead of reading past the vector.
        for (std::size_t k = 0; 2 * k + 1 < bytes.size(); ++k) {
            // The low byte comes first, and the cast brings in the sign: the bytes 0xFE 0xFF make
            // 0xFFFE, which is -2.
            values.push_back(static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8));
        }
        return values;
    }

    std::vector<double> Plotted(std::uint32_t number) {
        return DecodeSamples(pane->GraphView(number));
    }

    std::shared_ptr<fakes::FakeSite> site = std::make_shared<fakes::FakeSite>();
    std::shared_ptr<fakes::HostCallLog> log = std::make_shared<fakes::HostCallLog>();
    std::shared_ptr<fakes::FakeEventSink> sink = std::make_shared<fakes::FakeEventSink>("view");
    // The base class is constructed before the members, so the simulator already exists when this
    // initialiser asks it for services.
    target::SymbolCatalogue catalogue{simulator.DebuggerServices(), simulator.ProjectServices()};
    fakes::ScriptedMessageService messages;
    fakes::RecordingChartPort charts;
    RecordingObserver observer;
    int configModified = 0;
    // Declared last and so destroyed first, while the catalogue, messages, charts and observer it
    // points to still exist.
    std::unique_ptr<DataViewPane> pane;
};

}  // namespace vimo::graphs::testing
