/*
 * Checks the path of captured values: Produce asks for each channel's new values, they gather in
 * an open batch per channel, complete batches queue up, and a consumer thread delivers them. The
 * tests climb that path from the batch size rule and a single batch to the queue, the trigger
 * receiver and the thread. Queue tests run on one thread and pass the time into TakeForDelivery,
 * so idle limits are checked without sleeping. A capture begins with Start and ends with Stop,
 * which hands back what is left. The consumer tests share a manual clock and wait on condition
 * variables, so a hang fails after the guard time.
 */
#include "vimo/graphs/capture_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vimo::graphs {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Duration = support::Clock::Duration;

// How long a test waits for the consumer thread before it fails.
constexpr auto kGuard = 10s;

// One channel's values in one event.
struct Chunk {
    // Matches Values16, so a test sets it only when it needs another width.
    std::uint32_t elementSize = 2;
    Bytes bytes;
    // Whole values only: the division drops a trailing part of a value.
    std::uint32_t Count() const { return static_cast<std::uint32_t>(bytes.size() / elementSize); }
};
using Event = std::map<std::uint8_t, Chunk>;

// Plays the debug tool for one event. A channel that is absent from the event, or present with no
// bytes, answers with an empty ChannelValues, which stands for nothing new.
void Produce(CaptureQueue& queue, const Event& event) {
    queue.Produce([&](std::uint8_t channel) {
        const auto found = event.find(channel);
        if (found == event.end() || found->second.bytes.empty()) {
            return ChannelValues{};
        }
        // The pointer borrows from the event, which must stay alive until queue.Produce returns; a
        // temporary passed by a test lives until the end of the statement.
        return ChannelValues{.values = found->second.bytes.data(),
                             .elementSize = found->second.elementSize,
                             .count = found->second.Count()};
    });
}

// count 2-byte values, numbered from first.
Chunk Values16(std::uint32_t count, std::uint16_t first = 0) {
    Chunk chunk;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Wraps past 65535. The two pushes below store the low byte first, so 0x1234 becomes 0x34,
        // 0x12 whatever the byte order of the host.
        const auto value = static_cast<std::uint16_t>(first + i);
        chunk.bytes.push_back(static_cast<std::uint8_t>(value));
        chunk.bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return chunk;
}

// Copies the bytes out, so that they can be compared or kept after the batch itself is gone.
Bytes BytesOf(const CaptureBatch& batch) {
    return {batch.Bytes().begin(), batch.Bytes().end()};
}

// One row of the table: the queue depth, the batch size in use, the values still to be placed, and
// the step expected from them.
struct AdaptCase {
    std::size_t depth;
    std::uint32_t batchSize;
    std::uint32_t valuesLeft;
    BatchSizeStep step;
};

// Rows sit on both sides of each limit, because an off-by-one there is the likely mistake: depth 5
// still gives 4, depth 6 gives 8. From 161 the size is 4096 and the frequency flag is set; at 209
// the step asks to discard instead. When shrinking, size 8 with 7 values left halves to 4, size 4
// with 4 left stays, and size 3 halves to 1 by integer division.
TEST(AdaptBatchSize, FollowsTheDepthTable) {
    constexpr BatchSizeStep kFrequency{.batchSize = 4096, .frequencyExceeded = true};
    const std::vector<AdaptCase> cases{
        {0, 2, 0, {.batchSize = 2}},
        {2, 2, 0, {.batchSize = 2}},
        {3, 2, 0, {.batchSize = 4}},
        {5, 2, 0, {.batchSize = 4}},
        {6, 2, 0, {.batchSize = 8}},
        {16, 2, 0, {.batchSize = 8}},
        {17, 2, 0, {.batchSize = 16}},
        {32, 2, 0, {.batchSize = 16}},
        {33, 2, 0, {.batchSize = 32}},
        {48, 2, 0, {.batchSize = 32}},
        {49, 2, 0, {.batchSize = 128}},
        {64, 2, 0, {.batchSize = 128}},
        {65, 2, 0, {.batchSize = 512}},
        {80, 2, 0, {.batchSize = 512}},
        {81, 2, 0, {.batchSize = 1024}},
        {96, 2, 0, {.batchSize = 1024}},
        {97, 2, 0, {.batchSize = 2048}},
        {128, 2, 0, {.batchSize = 2048}},
        {129, 2, 0, {.batchSize = 3072}},
        {160, 2, 0, {.batchSize = 3072}},
        {161, 2, 0, kFrequency},
        {170, 2, 0, kFrequency},
        {208, 2, 0, kFrequency},
        {209, 4096, 0, {.batchSize = 4096, .discard = true}},
        // Below depth 3 the size halves, while at least 3 and larger than the values left.
        {0, 4096, 0, {.batchSize = 2048}},
        {2, 8, 7, {.batchSize = 4}},
        {1, 3, 0, {.batchSize = 1}},
        {1, 4, 4, {.batchSize = 4}},
        {1, 4, 3, {.batchSize = 2}},
        {0, 1, 0, {.batchSize = 1}},
    };
    for (const auto& c : cases) {
        const BatchSizeStep step = AdaptBatchSize(c.depth, c.batchSize, c.valuesLeft);
        EXPECT_EQ(step.batchSize, c.step.batchSize)
            << "depth " << c.depth << " size " << c.batchSize;
        EXPECT_EQ(step.frequencyExceeded, c.step.frequencyExceeded) << "depth " << c.depth;
        EXPECT_EQ(step.discard, c.step.discard) << "depth " << c.depth;
    }
}

// One Add: how many values are offered, the answer, how many of them were left over, and how many
// the batch holds afterwards.
struct AddCase {
    std::uint32_t count;
    CaptureBatch::Append result;
    std::uint32_t left;
    std::uint32_t elements;
};

// The batch holds three 2-byte values for channel 7. Two single values go in; of the next three
// only one fits, so 2 are left; a further one meets a full batch and is left whole.
TEST(CaptureBatch, CopiesTheWholeValuesThatFit) {
    CaptureBatch batch(7, 2, 3);
    ASSERT_TRUE(batch.Allocated());
    const Chunk source = Values16(9);
    const std::vector<AddCase> steps{
        {1, CaptureBatch::Append::Appended, 0, 1},
        {1, CaptureBatch::Append::Appended, 0, 2},
        {3, CaptureBatch::Append::DidNotFit, 2, 3},
        {1, CaptureBatch::Append::DidNotFit, 1, 3},
    };
    // Values accepted so far, which is also where the next offer starts in the source: the third
    // step reads from value 2, at byte 4.
    std::uint32_t taken = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A number that no step expects, so an Add that forgets to set the output is noticed.
        std::uint32_t left = 99;
        const auto result =
            batch.Add(source.bytes.data() + 2 * taken, steps[i].count, Duration(100 + i), left);
        EXPECT_EQ(result, steps[i].result) << "step " << i;
        EXPECT_EQ(left, steps[i].left) << "step " << i;
        EXPECT_EQ(batch.Elements(), steps[i].elements) << "step " << i;
        // The time moves on even in the last step, where the batch takes nothing.
        EXPECT_EQ(batch.LastAppend(), Duration(100 + i));
        taken = batch.Elements();
    }
    EXPECT_EQ(BytesOf(batch), Values16(3).bytes);

    // Eight bytes are exactly two 4-byte values. Filling the batch to the brim with nothing left
    // over answers Full, not Appended or DidNotFit.
    CaptureBatch exact(7, 4, 2);
    std::uint32_t left = 99;
    EXPECT_EQ(exact.Add(Values16(4).bytes.data(), 2, Duration(0), left),
              CaptureBatch::Append::Full);
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(exact.Full());
}

// 0xFFFFFFFF values of 4 bytes need 17179869180 bytes. The failed allocation must show in
// Allocated and not as a crash, and the batch then acts like one without room: Add copies nothing
// and reports the whole offer as left.
TEST(CaptureBatch, AnImpossibleBufferStaysEmpty) {
    CaptureBatch batch(1, 4, 0xFFFFFFFFu);
    EXPECT_FALSE(batch.Allocated());
    EXPECT_EQ(batch.Elements(), 0u);
    std::uint32_t left = 0;
    const Chunk value = Values16(2);
    EXPECT_EQ(batch.Add(value.bytes.data(), 1, Duration(0), left), CaptureBatch::Append::DidNotFit);
    EXPECT_EQ(left, 1u);
    EXPECT_TRUE(batch.Bytes().empty());
}

// A new capture starts with batches of 2. The first value only opens a batch, and Depth counts
// queued batches alone, so it stays 0 until the second value completes it.
TEST(CaptureQueue, TwoSingleValuesCompleteTheFirstBatch) {
    CaptureQueue queue;
    queue.Start({5});
    Produce(queue, {{5, Values16(1, 0x1234)}});
    EXPECT_EQ(queue.Depth(), 0u);
    Produce(queue, {{5, Values16(1, 0xBEEF)}});
    EXPECT_EQ(queue.Depth(), 1u);
    EXPECT_EQ(queue.Channels(), (std::vector<CaptureChannel>{{.channel = 5, .batchSize = 2}}));

    const auto batches = queue.TakeForDelivery(Duration(0));
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->Channel(), 5);
    EXPECT_EQ(batches[0]->Elements(), 2u);
    // Both events follow each other in one buffer, low byte first.
    EXPECT_EQ(BytesOf(*batches[0]), (Bytes{0x34, 0x12, 0xEF, 0xBE}));
    EXPECT_EQ(queue.Depth(), 0u);
}

// A remainder larger than the starting batch size of 2 is not cut into several batches: values 2
// to 5 share one buffer sized for them.
TEST(CaptureQueue, ValuesThatDoNotFitOpenABatchOfTheirOwn) {
    CaptureQueue queue;
    queue.Start({1});
    Produce(queue, {{1, Values16(1, 0)}});
    // One value fits the open batch of 2; the other four go to a batch of 4, complete at once.
    Produce(queue, {{1, Values16(5, 1)}});
    EXPECT_EQ(queue.Depth(), 2u);
    const auto batches = queue.TakeForDelivery(Duration(0));
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(BytesOf(*batches[0]), Values16(2, 0).bytes);
    EXPECT_EQ(batches[1]->Capacity(), 4u);
    EXPECT_EQ(BytesOf(*batches[1]), Values16(4, 2).bytes);
    // A batch that was filled exactly is queued and no longer open, so nothing remains to hand
    // back.
    EXPECT_TRUE(queue.Stop().empty());
}

// Several channels of different element sizes, events of many sizes, taken now and then while
// the depth grows: every channel's batches, in order, hold exactly the bytes produced.
TEST(CaptureQueue, SplitBatchesKeepEveryByteInOrder) {
    // Bytes per value for each channel number. The widths differ so that a mix-up of channels or
    // of value and byte counts shows.
    const std::map<std::uint8_t, std::uint32_t> sizes{{3, 1}, {9, 2}, {4, 4}};
    CaptureQueue queue;
    queue.Start({3, 9, 4});
    std::map<std::uint8_t, Bytes> produced;
    std::map<std::uint8_t, Bytes> received;
    // A failed ASSERT here leaves only the lambda, not the test; the comparison of all bytes at
    // the end still runs.
    const auto receive = [&](const CaptureQueue::Batches& batches) {
        for (const auto& batch : batches) {
            ASSERT_EQ(batch->ElementSize(), sizes.at(batch->Channel()));
            const Bytes bytes = BytesOf(*batch);
            received[batch->Channel()].insert(received[batch->Channel()].end(), bytes.begin(),
                                              bytes.end());
        }
    };
    std::uint32_t noise = 1;  // a byte pattern that does not repeat within a batch
    std::size_t deepest = 0;
    for (std::uint32_t i = 0; i < 600; ++i) {
        Event event;
        for (const auto& [channel, size] : sizes) {
            // Gives 0 to 12 values, and 300 more in every fiftieth event to overflow open batches.
            // In event 8, channel 3 gets (56 + 9) % 13 = 0 values, so the case of an empty channel
            // occurs too.
            const std::uint32_t count = (i * 7 + channel * 3) % 13 + (i % 50 == 0 ? 300 : 0);
            Chunk& chunk = event[channel];
            chunk.elementSize = size;
            for (std::uint32_t k = 0; k < count * size; ++k) {
                // The unsigned product wraps by definition, which makes the sequence the same on
                // every run.
                noise = noise * 1103515245u + 12345u;
                chunk.bytes.push_back(static_cast<std::uint8_t>(noise >> 16));
            }
            produced[channel].insert(produced[channel].end(), chunk.bytes.begin(),
                                     chunk.bytes.end());
        }
        Produce(queue, event);
        // Measured before a take, since TakeForDelivery empties the queue.
        deepest = std::max(deepest, queue.Depth());
        // Takes after events 149, 299, 449 and 599, so that the depth grows in between. The time
        // passed is zero throughout, so no open batch ever counts as idle.
        if (i % 150 == 149) {
            receive(queue.TakeForDelivery(Duration(0)));
        }
    }
    // Stop adds the open batches that were never completed; without them the last bytes of a
    // channel would be missing.
    receive(queue.Stop());
    EXPECT_GT(deepest, 33u);  // the batch size went through several steps
    EXPECT_FALSE(queue.Flags().dataDiscarded);
    EXPECT_EQ(received, produced);
}

// A batch has a single element size. When the width changes from 2 to 4 bytes, the open batch is
// queued with one of its two places used, and the new value opens another, so the order is kept.
TEST(CaptureQueue, AnotherElementSizeQueuesTheOpenBatchFirst) {
    CaptureQueue queue;
    queue.Start({1});
    Produce(queue, {{1, Values16(1, 0x0102)}});
    Produce(queue, {{1, Chunk{.elementSize = 4, .bytes = {1, 2, 3, 4}}}});
    EXPECT_EQ(queue.Depth(), 1u);
    const auto batches = queue.Stop();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->ElementSize(), 2u);
    EXPECT_EQ(BytesOf(*batches[0]), (Bytes{0x02, 0x01}));
    EXPECT_EQ(batches[1]->ElementSize(), 4u);
    EXPECT_EQ(BytesOf(*batches[1]), (Bytes{1, 2, 3, 4}));
}

TEST(CaptureQueue, ADeepQueueForcesTheLargestBatchThenDiscards) {
    CaptureQueue queue;
    queue.Start({1});
    // Each event brings as many values as the batch size, so it completes exactly the open
    // batch (made with that size) and the depth climbs by one.
    std::uint64_t produced = 0;
    // Reads the batch size anew for each event, because it grows with the depth. The limit of 1000
    // events ends the loop if the depth stops climbing, and the ASSERT after the call then reports
    // it.
    const auto fill = [&](std::size_t depth) {
        for (int events = 0; events < 1000 && queue.Depth() < depth; ++events) {
            const std::uint32_t count = queue.BatchSize();
            Produce(queue, {{1, Values16(count)}});
            produced += count;
        }
    };
    fill(170);
    ASSERT_EQ(queue.Depth(), 170u);
    EXPECT_EQ(queue.BatchSize(), 4096u);
    EXPECT_EQ(queue.Flags(), (CaptureFlags{.frequencyExceeded = true}));

    fill(209);
    ASSERT_EQ(queue.Depth(), 209u);
    EXPECT_FALSE(queue.Flags().dataDiscarded);
    // This event is deliberately left out of produced, so the sum at the end must equal what the
    // 209 queued batches hold. The depth stays where it was and the discard flag joins the
    // frequency flag.
    Produce(queue, {{1, Values16(4096)}});
    EXPECT_EQ(queue.Depth(), 209u);
    EXPECT_EQ(queue.Flags(), (CaptureFlags{.frequencyExceeded = true, .dataDiscarded = true}));

    // The event at depth 209 went with its open batch.
    const auto batches = queue.Stop();
    // Stop puts the batch size back from 4096 to the starting value, so one flood does not enlarge
    // the batches of the next capture.
    EXPECT_EQ(queue.BatchSize(), 2u);
    EXPECT_EQ(batches.size(), 209u);
    std::uint64_t elements = 0;
    for (const auto& batch : batches) {
        elements += batch->Elements();
    }
    EXPECT_EQ(elements, produced);
}

// Channel 1 claims far more values than a buffer can hold, or than its pointer has behind it, so
// it must be dropped before a copy starts. Channel 2 in the same event is kept, and channel 1
// works again at the next event.
TEST(CaptureQueue, AnEventTooLargeForABufferIsDroppedForItsChannelOnly) {
    CaptureQueue queue;
    queue.Start({1, 2});
    const Chunk small = Values16(2, 0x10);
    queue.Produce([&](std::uint8_t channel) {
        if (channel == 1) {
            return ChannelValues{
                .values = small.bytes.data(), .elementSize = 4, .count = 0xFFFFFFFFu};
        }
        return ChannelValues{.values = small.bytes.data(), .elementSize = 2, .count = 2};
    });
    Produce(queue, {{1, Values16(2, 0x20)}});
    const auto batches = queue.Stop();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->Channel(), 2);
    EXPECT_EQ(BytesOf(*batches[0]), small.bytes);
    EXPECT_EQ(batches[1]->Channel(), 1);
    EXPECT_EQ(BytesOf(*batches[1]), Values16(2, 0x20).bytes);
    // A drop of this kind sets no flag; dataDiscarded is not raised for it.
    EXPECT_EQ(queue.Flags(), CaptureFlags{});
}

// The age of channel 1's only value at the last take, and whether its open batch must come with
// that take.
struct IdleCase {
    Duration age;
    bool taken;
};

// The limit is exclusive: an open batch of exactly 1000 ms stays, and one microsecond more
// releases it.
TEST(CaptureQueue, AnIdleOpenBatchIsTakenAfterASecond) {
    const std::vector<IdleCase> cases{{999ms, false}, {1000ms, false}, {1000ms + 1us, true}};
    for (const auto& c : cases) {
        // Appends are timed by the consumer's latest cycle.
        CaptureQueue queue;
        queue.Start({1, 2});
        // Finds nothing, but sets the time of the latest cycle to 5 s, which stamps the values
        // that follow.
        ASSERT_TRUE(queue.TakeForDelivery(Duration(5s)).empty());
        Produce(queue, {{1, Values16(1, 0xAA)}, {2, Values16(1, 0xBB)}});
        // One millisecond before the last take, channel 1 is still too young in every case:
        // 999.001 ms in the longest.
        ASSERT_TRUE(queue.TakeForDelivery(Duration(5s) + c.age - 1ms).empty());
        Produce(queue, {{2, Values16(1, 0xBC)}});  // channel 2 completes its batch
        const auto batches = queue.TakeForDelivery(Duration(5s) + c.age);
        ASSERT_EQ(batches.size(), c.taken ? 2u : 1u) << c.age.count();
        // The completed batch comes first and the idle one after it, although channel 1 was
        // started first.
        EXPECT_EQ(batches[0]->Channel(), 2);
        if (c.taken) {
            EXPECT_EQ(BytesOf(*batches[1]), Values16(1, 0xAA).bytes);
        }
    }
}

// Channel 1's open batch is taken because it is idle, not because it is full. Its next value must
// get a fresh batch of capacity 2 that keeps the 4-byte width, even though the batch size had
// reached 4.
TEST(CaptureQueue, AFlushedChannelGetsABatchOfTwoOfItsElementSize) {
    CaptureQueue queue;
    queue.Start({1, 2});
    // Four complete batches of channel 2 bring the batch size to 4 at depth 3.
    for (int i = 0; i < 4; ++i) {
        Produce(queue, {{2, Values16(2)}});
    }
    Produce(queue, {{1, Chunk{.elementSize = 4, .bytes = {1, 2, 3, 4}}}});
    ASSERT_EQ(queue.BatchSize(), 4u);
    // Four queued batches and the idle one. No cycle ran before the values were appended, so they
    // count from time zero and are 1001 ms old.
    EXPECT_EQ(queue.TakeForDelivery(Duration(1001ms)).size(), 5u);
    Produce(queue, {{1, Chunk{.elementSize = 4, .bytes = {5, 6, 7, 8}}}});
    const auto batches = queue.Stop();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->Capacity(), 2u);
    EXPECT_EQ(batches[0]->ElementSize(), 4u);
}

// The value arrives after the cycle at 5 s and is stamped with that time. At 6 s its age is
// exactly one second, which is not enough; a microsecond later it is.
TEST(CaptureQueue, AnAppendIsTimedByTheLatestCycle) {
    CaptureQueue queue;
    queue.Start({1});
    EXPECT_TRUE(queue.TakeForDelivery(Duration(5s)).empty());
    Produce(queue, {{1, Values16(1)}});
    EXPECT_TRUE(queue.TakeForDelivery(Duration(6s)).empty());
    EXPECT_EQ(queue.TakeForDelivery(Duration(6s + 1us)).size(), 1u);
}

// Queued batches come in the order they were completed: 20, 21 in the first event, then 10, 11 in
// the second. The open ones with 22 and 12 follow in the order given to Start, channel 2 before
// channel 1.
TEST(CaptureQueue, StopHandsBackQueuedThenOpenBatchesAndEndsTheCapture) {
    CaptureQueue queue;
    queue.Start({2, 1});
    Produce(queue, {{1, Values16(1, 10)}, {2, Values16(2, 20)}});
    Produce(queue, {{1, Values16(2, 11)}});  // completes 10, 11 and opens 12
    Produce(queue, {{2, Values16(1, 22)}});
    queue.NoteHistoryExceeded();
    ASSERT_EQ(queue.Depth(), 2u);

    // The open batches follow the channel list, not the channel numbers.
    const auto batches = queue.Stop();
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(BytesOf(*batches[0]), Values16(2, 20).bytes);
    EXPECT_EQ(BytesOf(*batches[1]), Values16(2, 10).bytes);
    EXPECT_EQ(BytesOf(*batches[2]), Values16(1, 22).bytes);
    EXPECT_EQ(BytesOf(*batches[3]), Values16(1, 12).bytes);
    EXPECT_FALSE(queue.Capturing());
    EXPECT_EQ(queue.Depth(), 0u);
    EXPECT_TRUE(queue.Channels().empty());
    EXPECT_EQ(queue.BatchSize(), 2u);

    // After Stop the queue must not even ask for values, which the counter proves.
    int asked = 0;
    queue.Produce([&](std::uint8_t) {
        ++asked;
        return ChannelValues{};
    });
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(queue.Stop().empty());

    // Flags outlive Stop, so they can still be read after the capture. Flags leaves them in place,
    // while TakeFlags returns and clears them.
    EXPECT_EQ(queue.Flags(), (CaptureFlags{.historyExceeded = true}));
    EXPECT_EQ(queue.TakeFlags(), (CaptureFlags{.historyExceeded = true}));
    EXPECT_EQ(queue.Flags(), CaptureFlags{});

    // A new capture: flags cleared, and a channel listed twice is served once.
    queue.NoteHistoryExceeded();
    queue.Start({1, 3, 1});
    EXPECT_EQ(queue.Flags(), CaptureFlags{});
    EXPECT_TRUE(queue.Capturing());
    EXPECT_EQ(queue.Channels(), (std::vector<CaptureChannel>{{.channel = 1}, {.channel = 3}}));
}

// The debug tool's trigger data: an event kind and each channel's values.
class FakeTriggerData final : public host::ITriggerData {
  public:
    FakeTriggerData(support::HResult kindResult, std::uint32_t kind, Event values)
        : kindResult_(kindResult), kind_(kind), values_(std::move(values)) {}

    // Fills in the kind even when the result is a failure, so a receiver that ignores the result
    // would take the event for a capture.
    support::HResult GetEventKind(std::uint32_t& kind) override {
        kind = kind_;
        return kindResult_;
    }
    support::HResult GetChannelValues(std::uint8_t channel, const std::uint8_t*& values,
                                      std::uint32_t& elementSize, std::uint32_t& count) override {
        // An unlisted channel is a success with no values: null and a count of 0, with elementSize
        // left untouched.
        const auto found = values_.find(channel);
        if (found == values_.end()) {
            values = nullptr;
            count = 0;
            return support::S_OK;
        }
        // A channel whose answer fails still fills the outputs, which must not be used.
        values = found->second.bytes.data();
        elementSize = found->second.elementSize;
        count = found->second.Count();
        return channel == kFailingChannel ? support::E_FAIL : support::S_OK;
    }

    // The channel whose values are filled in but answered with E_FAIL.
    static constexpr std::uint8_t kFailingChannel = 3;

  private:
    support::HResult kindResult_;
    std::uint32_t kind_;
    Event values_;
};

// One trigger: present tells whether any data object is passed at all, and appended whether its
// values must reach the queue.
struct TriggerCase {
    const char* what;
    bool present;
    support::HResult kindResult;
    std::uint32_t kind;
    bool appended;
};

// Only the last row has data, a good result and the capture kind together; each other row breaks
// one of these. Two values fill a starting batch, and the failing channel must add nothing beside
// it.
TEST(CaptureReceiver, QueuesTheValuesOfCaptureEventsOnly) {
    const std::vector<TriggerCase> cases{
        {"no data", false, support::S_OK, host::kTriggerEventCapture, false},
        {"another kind", true, support::S_OK, 1, false},
        {"kind unknown", true, support::E_FAIL, host::kTriggerEventCapture, false},
        {"capture", true, support::S_OK, host::kTriggerEventCapture, true},
    };
    for (const auto& c : cases) {
        auto queue = std::make_shared<CaptureQueue>();
        queue->Start({1, FakeTriggerData::kFailingChannel});
        CaptureReceiver receiver(queue);
        const Event values{{1, Values16(2, 0x40)},
                           {FakeTriggerData::kFailingChannel, Values16(2, 0x50)}};
        receiver.OnTrigger(
            c.present ? std::make_shared<FakeTriggerData>(c.kindResult, c.kind, values) : nullptr);
        const auto batches = queue->Stop();
        if (!c.appended) {
            EXPECT_TRUE(batches.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(batches.size(), 1u) << c.what;
        EXPECT_EQ(batches[0]->Channel(), 1) << c.what;
        EXPECT_EQ(BytesOf(*batches[0]), Values16(2, 0x40).bytes) << c.what;
    }
}

// A manual clock that tells how often the consumer started and ended a wait on it.
class WatchedClock final : public support::Clock {
  public:
    Duration Now() const override { return clock_.Now(); }
    // Counts on both sides of the real wait, so a test can tell that the consumer has finished a
    // cycle before it moves the time. The first count comes slightly before the inner wait begins,
    // but the deadline is an absolute time, not a span that starts with the wait.
    bool WaitUntil(Duration deadline, std::stop_token stop) override {
        Count(entered_);
        const bool reached = clock_.WaitUntil(deadline, stop);
        Count(returned_);
        return reached;
    }

    void Advance(Duration step) { clock_.Advance(step); }
    // True once count waits have been entered (returned) before the guard time passes.
    bool AwaitEntered(int count) { return Await(entered_, count); }
    bool AwaitReturned(int count) { return Await(returned_, count); }
    int Entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }

  private:
    // Changes the counter under the lock that Await reads it with, and notifies after releasing
    // it, so a woken test need not wait for the lock again.
    void Count(int& counter) {
        {
            std::lock_guard lock(mutex_);
            ++counter;
        }
        changed_.notify_all();
    }
    // Checks the counter before sleeping, so a count reached earlier returns at once. False means
    // that the guard time ran out.
    bool Await(const int& counter, int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGuard, [&] { return counter >= count; });
    }

    support::ManualClock clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int returned_ = 0;
};

// What the consumer delivered, and how many clock waits had begun at each delivery.
class Deliveries {
  public:
    // The callback runs on the consumer thread and keeps a pointer to this object, so the tests
    // declare Deliveries before the consumer, which is then destroyed first. The three lists grow
    // together under one lock, so an index means the same delivery in each.
    CaptureConsumer::Deliver Callback(const std::shared_ptr<WatchedClock>& clock) {
        return [this, clock](const CaptureBatch& batch) {
            std::lock_guard lock(mutex_);
            bytes_.push_back(BytesOf(batch));
            cycles_.push_back(clock->Entered());
            resumedAt_.push_back(resumed_);
            changed_.notify_all();
        };
    }
    bool Await(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGuard, [&] { return bytes_.size() >= count; });
    }
    // Must be called before Resume; otherwise a delivery that Resume rightly causes could still be
    // recorded as too early.
    void MarkResumed() {
        std::lock_guard lock(mutex_);
        resumed_ = true;
    }
    std::vector<Bytes> Bytes_() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::vector<int> Cycles() {
        std::lock_guard lock(mutex_);
        return cycles_;
    }
    std::vector<bool> ResumedAt() {
        std::lock_guard lock(mutex_);
        return resumedAt_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Bytes> bytes_;
    std::vector<int> cycles_;
    std::vector<bool> resumedAt_;
    bool resumed_ = false;
};

// The consumer goes through one empty cycle and waits. Three events of two values then fill three
// batches, and one step of the clock must deliver them all, in order.
TEST(CaptureConsumer, DeliversEveryQueuedBatchEachCycle) {
    auto clock = std::make_shared<WatchedClock>();
    auto queue = std::make_shared<CaptureQueue>();
    Deliveries deliveries;
    CaptureConsumer consumer(queue, clock, deliveries.Callback(clock));
    queue->Start({1});
    consumer.Resume();
    ASSERT_TRUE(clock->AwaitEntered(1));  // the first cycle found nothing
    for (std::uint16_t i = 0; i < 3; ++i) {
        Produce(*queue, {{1, Values16(2, static_cast<std::uint16_t>(10 * i))}});
    }
    ASSERT_EQ(queue->Depth(), 3u);
    clock->Advance(kConsumerCycle);
    ASSERT_TRUE(deliveries.Await(3));
    EXPECT_EQ(deliveries.Bytes_(), (std::vector<Bytes>{Values16(2, 0).bytes, Values16(2, 10).bytes,
                                                       Values16(2, 20).bytes}));
    // The number of waits entered is still 1 at each delivery, so the thread did not wait again
    // between batches.
    EXPECT_EQ(deliveries.Cycles(), (std::vector<int>{1, 1, 1}));  // all in the second cycle
}

// Suspends the thread while it waits on the clock. When that wait ends, the batch must stay in the
// queue until Resume.
TEST(CaptureConsumer, DeliversNothingWhileSuspended) {
    auto clock = std::make_shared<WatchedClock>();
    auto queue = std::make_shared<CaptureQueue>();
    Deliveries deliveries;
    CaptureConsumer consumer(queue, clock, deliveries.Callback(clock));
    queue->Start({1});
    consumer.Resume();
    ASSERT_TRUE(clock->AwaitEntered(1));
    consumer.Suspend();
    Produce(*queue, {{1, Values16(2, 7)}});
    clock->Advance(kConsumerCycle);
    ASSERT_TRUE(clock->AwaitReturned(1));  // the cycle's wait is over, the thread goes on
    // This check may run before the thread has done anything wrong. The ResumedAt check at the end
    // catches a delivery that came later but still before Resume.
    EXPECT_TRUE(deliveries.Bytes_().empty());
    EXPECT_EQ(queue->Depth(), 1u);

    deliveries.MarkResumed();
    consumer.Resume();
    ASSERT_TRUE(deliveries.Await(1));
    EXPECT_EQ(deliveries.Bytes_(), (std::vector<Bytes>{Values16(2, 7).bytes}));
    EXPECT_EQ(deliveries.ResumedAt(), (std::vector<bool>{true}));
}

// A flood does not wait for the cycle: the event that leaves the queue kWakeDepth deep wakes the
// consumer, which takes everything although its clock has not moved.
TEST(CaptureConsumer, ADeepQueueWakesItBeforeTheCycleIsOver) {
    auto clock = std::make_shared<WatchedClock>();
    auto queue = std::make_shared<CaptureQueue>();
    Deliveries deliveries;
    CaptureConsumer consumer(queue, clock, deliveries.Callback(clock));
    queue->Start({1});
    consumer.Resume();
    ASSERT_TRUE(clock->AwaitEntered(1));
    // One full batch per event: each event is the batch size's worth of values.
    std::size_t events = 0;
    // Stops one batch short of the wake depth. The bound on events keeps the test finite if the
    // queue does not grow as expected.
    while (queue->Depth() + 1 < kWakeDepth && events < 10 * kWakeDepth) {
        Produce(*queue, {{1, Values16(queue->BatchSize(), static_cast<std::uint16_t>(events))}});
        ++events;
    }
    ASSERT_EQ(queue->Depth() + 1, kWakeDepth);
    EXPECT_TRUE(deliveries.Bytes_().empty()) << "woken below the depth";
    // Brings the queue to kWakeDepth. The clock is never advanced here, so only the wake-up can
    // lead to the delivery awaited next.
    Produce(*queue, {{1, Values16(queue->BatchSize())}});
    ASSERT_TRUE(deliveries.Await(kWakeDepth));
    EXPECT_EQ(deliveries.Cycles().back(), 1) << "delivered within the first wait";
}

// What the consumer thread is blocked on when its owner destroys it.
enum class ConsumerState { NeverResumed, WaitingOnTheClock, Suspended };

// Destruction must end the thread from each state, without a Resume or a step of the clock to help
// it.
TEST(CaptureConsumer, EndsWhateverItIsWaitingFor) {
    for (const auto state : {ConsumerState::NeverResumed, ConsumerState::WaitingOnTheClock,
                             ConsumerState::Suspended}) {
        auto clock = std::make_shared<WatchedClock>();
        auto queue = std::make_shared<CaptureQueue>();
        auto consumer = std::make_unique<CaptureConsumer>(queue, clock, [](const CaptureBatch&) {});
        if (state != ConsumerState::NeverResumed) {
            consumer->Resume();
            ASSERT_TRUE(clock->AwaitEntered(1));
        }
        // Lets the clock wait run out, so that the thread is held by the suspension and no longer
        // by the clock.
        if (state == ConsumerState::Suspended) {
            consumer->Suspend();
            clock->Advance(kConsumerCycle);
            ASSERT_TRUE(clock->AwaitReturned(1));
        }
        // Destroys the consumer on another thread, so that a destructor that hangs is reported
        // here instead of blocking the test.
        auto ended = std::async(std::launch::async, [&] { consumer.reset(); });
        const bool joined = ended.wait_for(kGuard) == std::future_status::ready;
        EXPECT_TRUE(joined) << static_cast<int>(state);
        if (!joined) {
            clock->Advance(std::chrono::hours(1));  // lets a thread stuck on the clock go
        }
        // The task uses the local consumer by reference, so it must finish before the loop body
        // ends.
        ended.wait();
    }
}

}  // namespace
}  // namespace vimo::graphs
