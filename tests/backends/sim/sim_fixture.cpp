/*
 * Gives the simulator tests short ways to reach the host interfaces, move time and access target
 * variables by symbol name. ReadSigned and WriteValue both resolve the name through Find and then
 * transfer raw bytes through Memory. Step advances the manual clock and polls the simulator, while
 * work posted to the manual dispatch waits until a test runs the queue.
 */
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vimo/host/debugger_services.h"
#include "vimo/host/memory_item_list.h"
#include "vimo/host/project_services.h"

namespace vimo::backends::sim::testing {

std::vector<vimo::host::MemoryItem> ReceivedEvent::ChangedItems() const {
    std::vector<vimo::host::MemoryItem> items;
    auto event = vimo::host::QueryInterface<vimo::host::IMemoryChangeEvent>(data);
    std::shared_ptr<vimo::host::IMemoryItems> list;
    // Data that is no memory change event, or whose list cannot be fetched, gives an empty vector.
    if (!event || support::Failed(event->GetItems(list)) || !list) {
        return items;
    }
    std::uint32_t count = 0;
    list->GetCount(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        vimo::host::MemoryItem item;
        list->GetItem(i, item);
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> RecordingSink::Summary() const {
    std::vector<std::string> out;
    for (const ReceivedEvent& e : events) {
        const int state = e.RunState();
        out.push_back(std::to_string(e.code) + (state >= 0 ? "/" + std::to_string(state) : ""));
    }
    return out;
}

// The class declares clock and dispatch before sim, so both pointers are set when sim receives
// them; declaring sim first would pass them on before they are constructed.
SimFixture::SimFixture(SimulatorConfig config) : sim(std::move(config), clock, dispatch) {}

std::shared_ptr<vimo::host::IDebugTool> SimFixture::Tool() {
    std::shared_ptr<vimo::host::IDebugTool> tool;
    sim.DebuggerServices()->GetDebugTool(tool);
    return tool;
}

std::shared_ptr<vimo::host::IMemory> SimFixture::Memory(std::uint32_t space) {
    std::shared_ptr<vimo::host::IMemory> memory;
    sim.ProjectServices()->GetMemory(space, memory);
    return memory;
}

std::shared_ptr<vimo::host::ISymbolServices> SimFixture::Symbols() {
    std::shared_ptr<vimo::host::ISymbolServices> symbols;
    sim.DebuggerServices()->GetSymbolServices(symbols);
    return symbols;
}

vimo::host::SymbolInfo SimFixture::Find(const std::string& name) {
    vimo::host::SymbolInfo info;
    // ASSERT_EQ needs a function that returns void, so a failed lookup is only recorded here and
    // the caller carries on with whatever info holds.
    EXPECT_EQ(Symbols()->FindSymbol(name, vimo::host::kGlobalScope, info), support::S_OK) << name;
    return info;
}

void SimFixture::Listen(const std::shared_ptr<RecordingSink>& sink) {
    // A failure returns from Listen alone; the calling test goes on.
    ASSERT_EQ(sim.DebuggerServices()->GetNotifyRegistry()->Register(sink, nullptr), support::S_OK);
}

// Step(250) polls three times, after 100, 100 and 50 ms. Zero or a negative ms neither advances
// the clock nor polls.
void SimFixture::Step(int ms) {
    // In slices, as a pacer would: one Poll catches up at most SimulatorConfig::maxCatchUp.
    for (int left = ms; left > 0; left -= 100) {
        clock->Advance(std::chrono::milliseconds(std::min(left, 100)));
        sim.Poll();
    }
}

std::int64_t SimFixture::ReadSigned(const std::string& name) {
    const vimo::host::SymbolInfo info = Find(name);
    std::uint8_t bytes[8] = {};
    std::uint32_t done = 0;
    const std::uint32_t size = info.size;
    EXPECT_LE(size, 8u) << name;
    EXPECT_EQ(Memory()->Read(info.address, size, bytes, done), support::S_OK) << name;
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        // Target values are little-endian: byte i supplies bits 8*i and up.
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    // Extends the sign from the top bit of the value. For two bytes F4 FF, value is 0xFFF4 and bit
    // 15 is set, so the bits from 16 up are filled and the result is -12. Eight bytes already fill
    // the result, and a shift by 64 would be undefined.
    if (size < 8 && (value >> (8 * size - 1)) != 0) {
        value |= ~std::uint64_t{0} << (8 * size);
    }
    return static_cast<std::int64_t>(value);
}

void SimFixture::WriteValue(const std::string& name, std::int64_t value) {
    const vimo::host::SymbolInfo info = Find(name);
    std::uint8_t bytes[8] = {};
    for (std::uint32_t i = 0; i < info.size && i < 8; ++i) {
        // Stores the low bytes first and drops those beyond the symbol's size: -2 in a 2-byte
        // symbol becomes FE FF.
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
    std::uint32_t done = 0;
    EXPECT_EQ(Memory()->Write(info.address, info.size, bytes, done), support::S_OK) << name;
    EXPECT_EQ(done, info.size);
}

}  // namespace vimo::backends::sim::testing
