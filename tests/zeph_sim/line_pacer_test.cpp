#include "line_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "vimo/support/clock.h"

namespace vimo::zeph_sim {
namespace {

using std::chrono::microseconds;

struct PacedLine {
    explicit PacedLine(std::uint32_t baud) : pacer(baud, clock) {}
    // Sends every byte that is due and returns how many went.
    std::size_t SendDue() {
        const std::size_t due = pacer.Due();
        pacer.Sent(due);
        return due;
    }
    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    LinePacer pacer;
};

TEST(LinePacer, WithoutABaudRateEveryByteIsDueAtOnce) {
    PacedLine line(0);
    line.pacer.Queued(500);
    EXPECT_EQ(line.pacer.Due(), 500u);
}

TEST(LinePacer, AByteIsDueWhenItsTenBitsHaveCrossedTheLine) {
    // 115200 baud: 86.8 µs a byte, so a 9-byte answer has arrived after 781.25 µs.
    PacedLine line(115200);
    line.pacer.Queued(9);
    EXPECT_EQ(line.pacer.Due(), 0u);
    EXPECT_EQ(line.pacer.DueTime(1), microseconds(87));
    EXPECT_EQ(line.pacer.DueTime(9), microseconds(782));
    line.clock->Advance(microseconds(781));
    EXPECT_EQ(line.pacer.Due(), 8u);
    line.clock->Advance(microseconds(1));
    EXPECT_EQ(line.pacer.Due(), 9u);
}

TEST(LinePacer, KeepsTheRateOverALongBurstWhateverTheWakeUps) {
    // One second of a 115200 baud line, sent in uneven steps: all of it at 1 s, never sooner.
    PacedLine line(115200);
    line.pacer.Queued(11520);
    std::size_t sent = 0;
    const int steps[] = {333, 17, 1250, 89, 4000};
    for (int i = 0; i < 1000 && line.clock->Now() < microseconds(995'000); ++i) {
        line.clock->Advance(microseconds(steps[i % 5]));
        sent += line.SendDue();
    }
    line.clock->Advance(microseconds(999'999) - line.clock->Now());
    sent += line.SendDue();
    EXPECT_EQ(sent, 11519u);
    line.clock->Advance(microseconds(1));
    EXPECT_EQ(sent + line.SendDue(), 11520u);
}

TEST(LinePacer, BytesQueuedWhileTheLineIsBusyFollowItsLastByte) {
    // 9600 baud: 1041.67 µs a byte.
    PacedLine line(9600);
    line.pacer.Queued(4);
    line.clock->Advance(microseconds(1500));
    EXPECT_EQ(line.SendDue(), 1u);
    line.pacer.Queued(4);
    // The eighth byte of the burst, not the seventh after now.
    EXPECT_EQ(line.pacer.DueTime(7), microseconds(8334));
}

TEST(LinePacer, AnIdleLineStartsANewBurstWithTheNextByte) {
    PacedLine line(9600);
    line.pacer.Queued(2);
    line.clock->Advance(microseconds(5000));
    EXPECT_EQ(line.SendDue(), 2u);
    line.pacer.Queued(1);
    EXPECT_EQ(line.pacer.Due(), 0u);
    EXPECT_EQ(line.pacer.DueTime(1), microseconds(5000 + 1042));
}

}  // namespace
}  // namespace vimo::zeph_sim
