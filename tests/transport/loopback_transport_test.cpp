/*
 * Checks the in-memory transport pair with a capacity of four bytes, first on a manual clock where
 * a full direction times out at once, then on a real clock with a writer thread and a reader.
 */
#include <gtest/gtest.h>

#include <future>

#include "transport_fixtures.h"

namespace vimo::transport {
namespace {

using testing::kPatience;

TEST(LoopbackTransportTest, EachDirectionHoldsAtMostItsCapacity) {
    auto clock = std::make_shared<support::ManualClock>();
    auto [ours, theirs] = MakeLoopbackPair(clock, 4);
    EXPECT_EQ(ours->Describe(), "loopback");

    const std::uint8_t four[] = {1, 2, 3, 4};
    const std::uint8_t one_more[] = {5};
    ASSERT_TRUE(ours->Write(four, clock->Now()).ok());
    // The deadline is the current time, so a write that finds no room fails immediately instead of
    // blocking the test.
    EXPECT_EQ(ours->Write(one_more, clock->Now()).error().code, TransportError::TimedOut);
    // The other direction has its own room.
    EXPECT_TRUE(theirs->Write(four, clock->Now()).ok());

    std::uint8_t buffer[8];
    auto read = theirs->Read(buffer, clock->Now());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), 4u);
    // Reading the four bytes freed the room that the same write lacked before.
    EXPECT_TRUE(ours->Write(one_more, clock->Now()).ok());
}

TEST(LoopbackTransportTest, WriterOfMoreThanTheCapacityGoesOnAsTheReaderTakes) {
    auto clock = std::make_shared<support::SteadyClock>();
    auto [ours, theirs] = MakeLoopbackPair(clock, 4);
    std::vector<std::uint8_t> sent(64);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>(i * 7);
    }
    // The future is declared after the pair and the data, so it is destroyed first and its
    // destructor waits for the task; an early return cannot leave the writer with dangling
    // references.
    auto writing = std::async(std::launch::async, [&, writer = ours.get()] {
        return writer->Write(sent, clock->Now() + kPatience).error().code;
    });

    std::vector<std::uint8_t> received;
    std::uint8_t buffer[16];
    while (received.size() < sent.size()) {
        auto read = theirs->Read(buffer, clock->Now() + kPatience);
        ASSERT_TRUE(read.ok()) << read.error().message;
        // The buffer takes 16 bytes, but no more than the capacity can be waiting.
        EXPECT_LE(read.value(), 4u);
        received.insert(received.end(), buffer, buffer + read.value());
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(writing.get(), TransportError{});
}

}  // namespace
}  // namespace vimo::transport
