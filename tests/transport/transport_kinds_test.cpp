// What every kind of transport does alike: loopback, TCP on 127.0.0.1, a serial line on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <iterator>
#include <optional>

#include "transport_fixtures.h"

namespace vimo::transport {
namespace {

using testing::Connection;
using testing::Kind;
using testing::kPatience;

// More than any buffer between the two ends holds (loopback 1 MiB, socket and terminal queues),
// so a writer whose peer reads nothing blocks.
constexpr std::size_t kMoreThanBuffered = 32u << 20;

std::ptrdiff_t OpenDescriptorCount() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

class TransportKindTest : public ::testing::TestWithParam<Kind> {
  protected:
    // A connection on a clock that moves only when the test steps it.
    void ConnectOnWatchedClock() {
        watched_ = std::make_shared<testing::WatchedClock>();
        clock_ = watched_;
        MakeConnection();
    }
    // A connection on wall time, for tests about the bytes: their reads wait at most kPatience.
    void ConnectOnSteadyClock() {
        clock_ = std::make_shared<support::SteadyClock>();
        MakeConnection();
    }

    Deadline Patience() const { return clock_->Now() + kPatience; }
    Deadline Never() const { return clock_->Now() + std::chrono::hours(24 * 365); }

    // Reads until count bytes came or a read fails.
    std::vector<std::uint8_t> ReadBytes(std::size_t count, std::size_t buffer_size) {
        std::vector<std::uint8_t> got;
        std::vector<std::uint8_t> buffer(buffer_size);
        while (got.size() < count) {
            auto read = connection_.ours->Read(buffer, Patience());
            if (!read.ok()) {
                ADD_FAILURE() << read.error().message;
                break;
            }
            EXPECT_LE(read.value(), buffer_size);
            got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<long>(read.value()));
        }
        return got;
    }

    // The outcome of an operation running in the background, once it ended. When it does not
    // end within kPatience the test fails and the operation is ended by force (time jumps, the
    // transport closes) so the test itself does not hang.
    template <class T>
    std::optional<T> Join(std::future<T>& running) {
        if (running.wait_for(kPatience) == std::future_status::ready) {
            return running.get();
        }
        ADD_FAILURE() << "the operation did not end";
        if (watched_) {
            watched_->Advance(std::chrono::hours(24 * 366));
        }
        connection_.ours->Close();
        running.wait();
        return std::nullopt;
    }

    std::future<TransportError> ReadInBackground(Deadline deadline) {
        return std::async(std::launch::async, [this, deadline] {
            std::uint8_t buffer[16];
            return connection_.ours->Read(buffer, deadline).error().code;
        });
    }

    std::future<TransportError> WriteInBackground(Deadline deadline) {
        return std::async(std::launch::async, [this, deadline] {
            const std::vector<std::uint8_t> bytes(kMoreThanBuffered, 0x55);
            return connection_.ours->Write(bytes, deadline).error().code;
        });
    }

    std::shared_ptr<support::Clock> clock_;
    std::shared_ptr<testing::WatchedClock> watched_;
    Connection connection_;

  private:
    void MakeConnection() {
        connection_ = testing::Connect(GetParam(), clock_);
        ASSERT_TRUE(connection_.ours) << connection_.error;
    }
};

TEST_P(TransportKindTest, CarriesEveryByteValueUnchangedBothWays) {
    ConnectOnSteadyClock();
    const auto every_byte = testing::EveryByteValue();
    ASSERT_TRUE(connection_.peer->Send(every_byte));
    EXPECT_EQ(ReadBytes(every_byte.size(), 512), every_byte);

    // A different answer, so an echo of what the peer sent could not pass for it.
    std::vector<std::uint8_t> answer(every_byte.rbegin(), every_byte.rend());
    ASSERT_TRUE(connection_.ours->Write(answer, Patience()).ok());
    EXPECT_EQ(connection_.peer->Receive(answer.size()), answer);
}

TEST_P(TransportKindTest, ReadsReturnWhatHasComeWithoutFillingTheBuffer) {
    ConnectOnSteadyClock();
    const std::vector<std::uint8_t> three = {'a', 'b', 'c'};
    ASSERT_TRUE(connection_.peer->Send(three));
    EXPECT_EQ(ReadBytes(three.size(), 64), three);

    const std::vector<std::uint8_t> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(connection_.peer->Send(ten));
    EXPECT_EQ(ReadBytes(ten.size(), 4), ten);  // in pieces of at most 4
}

TEST_P(TransportKindTest, ReadWithoutBytesTimesOutWhenTheClockPassesItsDeadline) {
    ConnectOnWatchedClock();
    std::uint8_t buffer[4];
    EXPECT_EQ(connection_.ours->Read(buffer, clock_->Now()).error().code, TransportError::TimedOut);

    // An hour of the clock's time, which passes only by the step: a wait that trusted a system
    // time-out instead of looking at the clock would still be blocked.
    auto reading = ReadInBackground(clock_->Now() + std::chrono::hours(1));
    ASSERT_TRUE(watched_->WaitForWaiter());
    watched_->Advance(std::chrono::hours(1));
    EXPECT_EQ(Join(reading), TransportError::TimedOut);
}

TEST_P(TransportKindTest, WriteThatThePeerDoesNotTakeTimesOutWithTheClock) {
    ConnectOnWatchedClock();
    auto writing = WriteInBackground(clock_->Now() + std::chrono::hours(1));
    ASSERT_TRUE(watched_->WaitForWaiter());
    watched_->Advance(std::chrono::hours(1));
    EXPECT_EQ(Join(writing), TransportError::TimedOut);
}

TEST_P(TransportKindTest, CloseFromAnotherThreadEndsABlockedRead) {
    ConnectOnWatchedClock();
    const auto open_before = OpenDescriptorCount();
    auto reading = ReadInBackground(Never());
    ASSERT_TRUE(watched_->WaitForWaiter());
    connection_.ours->Close();
    EXPECT_EQ(Join(reading), TransportError::Closed);
    // The reader that left last gave the socket or terminal back.
    EXPECT_EQ(open_before - OpenDescriptorCount(), GetParam() == Kind::Loopback ? 0 : 1);
}

TEST_P(TransportKindTest, CloseFromAnotherThreadEndsABlockedWrite) {
    ConnectOnWatchedClock();
    auto writing = WriteInBackground(Never());
    ASSERT_TRUE(watched_->WaitForWaiter());
    connection_.ours->Close();
    EXPECT_EQ(Join(writing), TransportError::Closed);
}

TEST_P(TransportKindTest, AfterCloseEveryOperationFailsClosed) {
    ConnectOnSteadyClock();
    ASSERT_TRUE(connection_.peer->Send({1, 2, 3}));
    connection_.ours->Close();
    connection_.ours->Close();  // a second Close is harmless

    std::uint8_t buffer[4];
    EXPECT_EQ(connection_.ours->Read(buffer, Patience()).error().code, TransportError::Closed);
    const std::uint8_t byte[] = {7};
    EXPECT_EQ(connection_.ours->Write(byte, Patience()).error().code, TransportError::Closed);
}

TEST_P(TransportKindTest, PeerThatClosesEndsReadsAfterWhatItSent) {
    ConnectOnSteadyClock();
    ASSERT_TRUE(connection_.peer->Send({'o', 'k'}));
    EXPECT_EQ(ReadBytes(2, 16), (std::vector<std::uint8_t>{'o', 'k'}));
    connection_.peer->Close();

    std::uint8_t buffer[4];
    EXPECT_EQ(connection_.ours->Read(buffer, Patience()).error().code, TransportError::Closed);
}

TEST_P(TransportKindTest, WritesToAPeerThatClosedFailClosedWithoutASignal) {
    ConnectOnSteadyClock();
    connection_.peer->Close();
    // A socket may take a first write before the peer's reset comes back; then it fails, and
    // never raises SIGPIPE, which would end this test program.
    const std::vector<std::uint8_t> bytes(1024, 0xAA);
    TransportStatus written;
    for (int attempt = 0; attempt < 100 && written.ok(); ++attempt) {
        written = connection_.ours->Write(bytes, Patience());
    }
    EXPECT_EQ(written.error().code, TransportError::Closed) << written.error().message;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransportKindTest,
                         ::testing::Values(Kind::Loopback, Kind::Tcp, Kind::Serial),
                         [](const auto& info) { return testing::KindName(info.param); });

}  // namespace
}  // namespace vimo::transport
