/*
 * Checks what the simulator delivers while the target runs: changed watch items, captured samples
 * and answers to realtime reads. The delivery tests start the target with Run, move it on with
 * Step or a bare Poll, and then drain the event queue by hand, so the count from RunEvents is the
 * number of deliveries. An empty UI queue at that point shows that the delivery took the event
 * thread. Tool components are found by flag through ComponentInterface and then queried for the
 * interface under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/realtime_memory.h"
#include "vimo/host/runtime_watch.h"
#include "vimo/host/tool_components.h"

namespace vimo::backends::sim::testing {
namespace {

// Returns the interface object of the first listed component that has a bit of flag set, or null
// when none has. Callers query the result for the interface they want.
std::shared_ptr<vimo::host::IHostObject> ComponentInterface(SimFixture& f, std::uint32_t flag) {
    std::shared_ptr<vimo::host::IToolComponents> components;
    f.sim.DebuggerServices()->GetToolComponents(components);
    std::vector<std::shared_ptr<vimo::host::IToolComponent>> list;
    components->EnumComponents(list);
    for (auto& component : list) {
        std::uint32_t flags = 0;
        component->GetFlags(flags);
        if ((flags & flag) != 0) {
            std::shared_ptr<vimo::host::IComponentProvider> provider;
            std::shared_ptr<vimo::host::IHostObject> object;
            component->GetProvider(provider);
            provider->GetInterface(object);
            return object;
        }
    }
    return nullptr;
}

// Find also resolves compound names, so a single member such as "axes[1].position" can be watched
// as an item of its own.
vimo::host::MemoryItem ItemOf(SimFixture& f, const std::string& name) {
    const auto info = f.Find(name);
    return {info.address, info.size};
}

TEST(SimStreaming, TheSimulatorReportsChangedWatchItemsOnTheEventThread) {
    SimFixture f;
    auto sink = std::make_shared<RecordingSink>();
    auto registry = f.Memory()->GetNotifyRegistry();
    const auto ticks = ItemOf(f, "tick_count");
    const auto setpoint = ItemOf(f, "setpoint");
    auto items = std::make_shared<TestItems>(std::vector{ticks, setpoint});
    // The registry is given the sink together with its item list; the same pair is needed again to
    // unregister.
    ASSERT_EQ(registry->Register(sink, items), support::S_OK);

    // The sink may call back into the memory while it handles the event.
    std::vector<std::uint8_t> readBack;
    sink->onEvent = [&](const ReceivedEvent&) {
        std::uint8_t bytes[8] = {};
        std::uint32_t done = 0;
        // Inside this lambda a failed ASSERT_EQ leaves only the callback, not the test.
        ASSERT_EQ(f.Memory()->Read(ticks.address, 8, bytes, done), support::S_OK);
        readBack.assign(bytes, bytes + 8);
    };

    f.Tool()->Run();
    // Clears whatever Run put on the UI queue, so that the emptiness check further down speaks for
    // the watch delivery alone.
    f.dispatch->RunUi();
    // Nothing is due after 19 ms and one delivery is due after 20, which pins the watch period to
    // 20 ms.
    f.Step(19);
    EXPECT_TRUE(f.dispatch->event.empty());
    f.Step(1);
    EXPECT_TRUE(f.dispatch->ui.empty());
    ASSERT_EQ(f.dispatch->RunEvents(), 1u);
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].code, vimo::host::kEventData);
    EXPECT_EQ(sink->events[0].source, f.Memory());
    // setpoint is registered too but has not changed, so the event leaves it out.
    EXPECT_THAT(sink->events[0].ChangedItems(), ::testing::ElementsAre(ticks));
    // tick_count has reached 20 after 20 ms of running, and its lowest byte comes first in memory.
    EXPECT_EQ(readBack[0], 20);

    // Step makes a single Poll for 40 ms, yet two deliveries follow: periods that have passed are
    // caught up one by one, not merged into one event.
    f.Step(40);
    EXPECT_EQ(f.dispatch->RunEvents(), 2u);

    // A view refresh covers the sink's whole item list, including setpoint, which the change event
    // left out.
    ASSERT_EQ(registry->NotifyViews(sink), support::S_OK);
    EXPECT_THAT(f.sim.ViewRefreshes(), ::testing::ElementsAre(ticks, setpoint));
    ASSERT_EQ(registry->Unregister(sink, items), support::S_OK);
    // Removing a pair that is already gone answers S_FALSE rather than an error code.
    EXPECT_EQ(registry->Unregister(sink, items), support::S_FALSE);
    f.Step(40);
    EXPECT_EQ(f.dispatch->RunEvents(), 0u);
    const auto log = f.sim.ItemRegistrations();
    // The log holds one entry for the registration and one for the removal; the repeated
    // Unregister added none.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].registered);
    EXPECT_FALSE(log[1].registered);
    EXPECT_EQ(log[1].items.size(), 2u);
}

TEST(SimStreaming, TheProbeReportsOnlyItemsInsideItsRuntimeWatchEntries) {
    SimulatorConfig config;
    config.debugTool = DebugToolKind::Probe;
    SimFixture f(config);
    // One unknown name fails the whole call, even though wave_out is a valid symbol.
    EXPECT_EQ(f.sim.SetRuntimeWatchEntries({"wave_out", "nope"}).error().code,
              SimError::UnknownSymbol);
    ASSERT_TRUE(f.sim.SetRuntimeWatchEntries({"wave_out", "axes"}).ok());

    auto watch = vimo::host::QueryInterface<vimo::host::IRuntimeWatch>(
        ComponentInterface(f, vimo::host::kComponentRealtimeMemory));
    ASSERT_NE(watch, nullptr);
    std::vector<vimo::host::RuntimeWatchEntry> entries;
    ASSERT_EQ(watch->GetEntries(entries), support::S_OK);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "wave_out");
    // axes is listed with its full 8 bytes. Its elements take 4 bytes each, so the entry also
    // covers axes[1].position, which is watched below.
    EXPECT_EQ(entries[1].size, 8u);

    auto sink = std::make_shared<RecordingSink>();
    const auto wave = ItemOf(f, "wave_out");
    const auto axis = ItemOf(f, "axes[1].position");
    // tick_count changes while the target runs but lies in neither entry, so the event must name
    // only wave and axis, in the order they were registered.
    auto items = std::make_shared<TestItems>(std::vector{wave, ItemOf(f, "tick_count"), axis});
    f.Memory()->GetNotifyRegistry()->Register(sink, items);
    f.Tool()->Run();
    // The probe reports at 100 ms, not at the 20 ms of the default tool: 99 ms give nothing and
    // one more gives the first event.
    f.Step(99);
    EXPECT_EQ(f.dispatch->RunEvents(), 0u);
    f.Step(1);
    ASSERT_EQ(f.dispatch->RunEvents(), 1u);
    EXPECT_THAT(sink->events[0].ChangedItems(), ::testing::ElementsAre(wave, axis));
}

// Keeps each delivery alive, so that a test can read its channel values after the event queue has
// run.
class Receiver final : public vimo::host::ITriggerReceiver {
  public:
    void OnTrigger(std::shared_ptr<vimo::host::ITriggerData> data) override {
        received.push_back(std::move(data));
    }
    std::vector<std::shared_ptr<vimo::host::ITriggerData>> received;
};

TEST(SimStreaming, TheProbeSendsCapturedValuesToEnabledReceivers) {
    SimulatorConfig config;
    config.debugTool = DebugToolKind::Probe;
    SimFixture f(config);
    // samples exists, but as an array it is refused for its size; a name without a symbol gives a
    // different error.
    EXPECT_EQ(f.sim.SetCaptureEntries({{"samples", 1}}).error().code, SimError::UnsupportedSize);
    EXPECT_EQ(f.sim.SetCaptureEntries({{"nope", 1}}).error().code, SimError::UnknownSymbol);
    // The number after each name is the channel under which the values are later fetched.
    ASSERT_TRUE(f.sim.SetCaptureEntries({{"wave_out", 1}, {"uptime_ms", 2}}).ok());

    auto capture = vimo::host::QueryInterface<vimo::host::IDataCapture>(
        ComponentInterface(f, vimo::host::kComponentDataCapture));
    ASSERT_NE(capture, nullptr);
    std::vector<vimo::host::DataCaptureEntry> entries;
    ASSERT_EQ(capture->GetEntries(entries), support::S_OK);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].address, f.Find("wave_out").address);
    EXPECT_EQ(entries[1].channel, 2);

    std::shared_ptr<vimo::host::IToolComponents> components;
    f.sim.DebuggerServices()->GetToolComponents(components);
    auto receiver = std::make_shared<Receiver>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(components->RegisterReceiver("Debug Trigger Receiver",
                                           vimo::host::kTriggerReceiverFlags, receiver, cookie),
              support::S_OK);
    EXPECT_NE(cookie, 0u);
    // Neither a cookie that was not handed out nor a state of 7 is accepted. The receiver stays
    // disabled, as the next step shows.
    EXPECT_EQ(components->EnableReceiver(cookie + 100, vimo::host::kReceiverEnable),
              support::E_INVALIDARG);
    EXPECT_EQ(components->EnableReceiver(cookie, 7), support::E_INVALIDARG);

    f.Tool()->Run();
    f.Step(20);  // a new receiver is disabled
    EXPECT_EQ(f.dispatch->RunEvents(), 0u);

    ASSERT_EQ(components->EnableReceiver(cookie, vimo::host::kReceiverEnable), support::S_OK);
    f.Step(30);
    EXPECT_TRUE(f.dispatch->ui.empty());
    // One Poll over 30 ms gives three deliveries, one for each 10 ms. The 20 ms that ran while the
    // receiver was disabled are not sent afterwards.
    ASSERT_EQ(f.dispatch->RunEvents(), 3u);
    ASSERT_EQ(receiver->received.size(), 3u);
    auto& data = receiver->received.back();
    std::uint32_t kind = 0;
    data->GetEventKind(kind);
    EXPECT_EQ(kind, vimo::host::kTriggerEventCapture);
    const std::uint8_t* values = nullptr;
    std::uint32_t size = 0, count = 0;
    // size is the width of one value in bytes and count the number of values, so this channel
    // holds 10 samples of 4 bytes for 10 ms, one per millisecond.
    ASSERT_EQ(data->GetChannelValues(2, values, size, count), support::S_OK);
    EXPECT_EQ(size, 4u);
    ASSERT_EQ(count, 10u);
    // The tenth sample starts at byte 9 * 4 = 36, low byte first. It was taken 20 + 30 = 50 ms
    // after the start, which is what uptime_ms then reads.
    const std::uint32_t last = values[36] | values[37] << 8 | values[38] << 16 | values[39] << 24;
    EXPECT_EQ(last, 50u);
    ASSERT_EQ(data->GetChannelValues(1, values, size, count), support::S_OK);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(count, 10u);
    // A channel without an entry is no error: the call succeeds with a count of 0 and resets
    // values, which still pointed at the samples of channel 1.
    ASSERT_EQ(data->GetChannelValues(3, values, size, count), support::S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(values, nullptr);

    // Disabling stops the deliveries but keeps the registration, so the cookie can still be
    // unregistered once. A second attempt is an error here, unlike the S_FALSE that the notify
    // registry gives.
    ASSERT_EQ(components->EnableReceiver(cookie, vimo::host::kReceiverDisable), support::S_OK);
    f.Step(30);
    EXPECT_EQ(f.dispatch->RunEvents(), 0u);
    EXPECT_EQ(components->UnregisterReceiver(cookie), support::S_OK);
    EXPECT_EQ(components->UnregisterReceiver(cookie), support::E_INVALIDARG);
}

// An entry by address is for memory that has no symbol: its size is given, its range checked.
TEST(SimStreaming, ACaptureEntryByAddressSamplesItsBytes) {
    SimulatorConfig config;
    config.debugTool = DebugToolKind::Probe;
    SimFixture f(config);
    const std::uint32_t wave = f.Find("wave_out").address;
    // The first address past data memory.
    const std::uint32_t end = f.sim.Device().dataStart + f.sim.Device().dataSize;
    // The two refusals differ: 9 bytes at a valid address is too large for an entry, while 2 bytes
    // at end is a permitted size that lies outside data memory.
    EXPECT_EQ(f.sim.SetCaptureEntries({{.symbol = "", .channel = 1, .address = wave, .size = 9}})
                  .error()
                  .code,
              SimError::UnsupportedSize);
    EXPECT_EQ(f.sim.SetCaptureEntries({{.symbol = "", .channel = 1, .address = end, .size = 2}})
                  .error()
                  .code,
              SimError::OutOfMemory);
    const std::vector<CaptureEntryConfig> entries{
        {.symbol = "", .channel = 4, .address = wave, .size = 2},
        {.symbol = "uptime_ms", .channel = 5}};
    ASSERT_TRUE(f.sim.SetCaptureEntries(entries).ok());
    // The configuration reads back as it was given, in the same order. The address resolved for
    // uptime_ms appears in the list that GetEntries returns below.
    EXPECT_EQ(f.sim.CaptureEntryConfigs(), entries);

    auto capture = vimo::host::QueryInterface<vimo::host::IDataCapture>(
        ComponentInterface(f, vimo::host::kComponentDataCapture));
    std::vector<vimo::host::DataCaptureEntry> listed;
    ASSERT_EQ(capture->GetEntries(listed), support::S_OK);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].channel, 4);
    EXPECT_EQ(listed[0].address, wave);
    EXPECT_EQ(listed[1].address, f.Find("uptime_ms").address);
}

// Holds on to each result, so that its blocks can be read after the event queue has run.
class Completion final : public vimo::host::IRealtimeCompletion {
  public:
    void OnComplete(std::shared_ptr<vimo::host::IRealtimeResult> result) override {
        results.push_back(std::move(result));
    }
    std::vector<std::shared_ptr<vimo::host::IRealtimeResult>> results;
};

TEST(SimStreaming, RealtimeReadsAreAnsweredOnTheEventThreadAtTheNextPoll) {
    SimFixture f;
    auto realtime = vimo::host::QueryInterface<vimo::host::IRealtimeMemory>(
        ComponentInterface(f, vimo::host::kComponentRealtimeMemory));
    ASSERT_NE(realtime, nullptr);
    std::uint32_t session = 0;
    ASSERT_EQ(realtime->OpenSession(session, 42), support::S_OK);
    f.Tool()->Run();
    f.Step(10);

    const auto setpoint = f.Find("setpoint");
    const auto samples = f.Find("samples");
    const std::uint32_t addresses[] = {setpoint.address, samples.address};
    // Sizes pair with addresses by index, and the answer has one block per pair in the same order.
    const std::uint32_t sizes[] = {2, samples.size};
    auto completion = std::make_shared<Completion>();
    ASSERT_EQ(realtime->SubmitRead(session, addresses, sizes, completion), support::S_OK);
    EXPECT_EQ(f.dispatch->RunEvents(), 0u);  // not answered inline
    // The clock does not move here: the answer depends on the next Poll, not on time passing.
    f.sim.Poll();
    EXPECT_TRUE(f.dispatch->ui.empty());
    ASSERT_EQ(f.dispatch->RunEvents(), 1u);
    ASSERT_EQ(completion->results.size(), 1u);
    std::vector<vimo::host::RealtimeBlock> blocks;
    ASSERT_EQ(completion->results[0]->GetBlocks(blocks), support::S_OK);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].address, setpoint.address);
    // F4 01 is 0x01F4 in little-endian order, so setpoint holds 500.
    EXPECT_EQ(blocks[0].data, (std::vector<std::uint8_t>{0xF4, 0x01}));
    // No time has passed since the Poll that took the answer, so target memory still holds the
    // same bytes and can be compared directly.
    EXPECT_EQ(blocks[1].data, f.sim.PeekData(samples.address, samples.size));
    f.sim.Poll();
    EXPECT_EQ(f.dispatch->RunEvents(), 0u);  // once per request

    const std::uint32_t bad[] = {0x7FFF, 0x10};
    EXPECT_EQ(realtime->SubmitRead(session, bad, sizes, completion), support::E_INVALIDARG);
    // One address against two sizes: the lists must have equal length.
    EXPECT_EQ(realtime->SubmitRead(session, std::span(addresses, 1), sizes, completion),
              support::E_INVALIDARG);
    // session + 1 was never opened. A null completion is refused as well, and so is a session once
    // it has been closed.
    EXPECT_EQ(realtime->SubmitRead(session + 1, addresses, sizes, completion),
              support::E_INVALIDARG);
    EXPECT_EQ(realtime->SubmitRead(session, addresses, sizes, nullptr), support::E_INVALIDARG);
    ASSERT_EQ(realtime->CloseSession(session), support::S_OK);
    EXPECT_EQ(realtime->SubmitRead(session, addresses, sizes, completion), support::E_INVALIDARG);
    EXPECT_EQ(realtime->CloseSession(session), support::E_INVALIDARG);
    // None of the refused requests left anything queued, so another Poll posts no answer.
    f.sim.Poll();
    EXPECT_EQ(f.dispatch->RunEvents(), 0u);
}

}  // namespace
}  // namespace vimo::backends::sim::testing
