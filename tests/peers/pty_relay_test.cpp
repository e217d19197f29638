/*
 * Checks the relay from outside: the fixture starts one and opens both of its devices raw, and the
 * tests write at one end and read at the other. Reading goes through poll with a deadline of
 * kPeerTimeout, so lost bytes end in a failed comparison and not in a test that hangs. The cases
 * cover bytes a terminal's default mode would alter, more bytes than the terminals hold, an end
 * opened again and a stop with bytes unread.
 */
#include "vimo/peers/pty_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "raw_rsp.h"

namespace vimo::peers {
namespace {

using testing::OpenRawTerminal;

class PtyRelayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = PtyRelay::Start();
        ASSERT_TRUE(started.ok()) << started.error().message;
        relay_ = std::move(started).value();
        server_ = OpenRawTerminal(relay_->server_path());
        client_ = OpenRawTerminal(relay_->client_path());
        ASSERT_GE(server_, 0);
        ASSERT_GE(client_, 0);
    }
    // Runs even when an ASSERT in SetUp failed, so either descriptor may still be -1.
    void TearDown() override {
        if (server_ >= 0) {
            close(server_);
        }
        if (client_ >= 0) {
            close(client_);
        }
    }

    // Reads until count bytes came or the time is up.
    static std::string ReadFrom(int fd, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kPeerTimeout;
        std::string bytes;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            // Waits in steps of 100 ms so that the loop gets back to its deadline, and reads no
            // more than is missing, which leaves later bytes for the next call.
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, 100) == 1) {
                char buffer[4096];
                const ssize_t got = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
                if (got > 0) {
                    bytes.append(buffer, static_cast<std::size_t>(got));
                }
            }
        }
        return bytes;
    }

    std::unique_ptr<PtyRelay> relay_;
    int server_ = -1;
    int client_ = -1;
};

TEST_F(PtyRelayTest, CopiesBytesBothWaysUnchanged) {
    // The length is given because the string holds a zero byte: 14 bytes of packet, 2 of line end
    // and 3 others make 19.
    const std::string out("$qSupported#37\r\n\x03\x00\xff", 19);
    ASSERT_EQ(write(client_, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    EXPECT_EQ(ReadFrom(server_, out.size()), out);

    const std::string back = "+$OK#9a\n";
    ASSERT_EQ(write(server_, back.data(), back.size()), static_cast<ssize_t>(back.size()));
    EXPECT_EQ(ReadFrom(client_, back.size()), back);
}

TEST_F(PtyRelayTest, KeepsOrderWhenMoreComesThanTheTerminalsBuffer) {
    std::string sent;
    // 251 shares no factor with the usual buffer sizes, so a lost or swapped block shows: 4096 %
    // 251 is 80, and the pattern would jump by 80.
    for (int i = 0; sent.size() < 48 * 1024; ++i) {
        sent += static_cast<char>(i % 251);
    }
    // Written while read: the terminals alone hold a few KiB.
    std::string received;
    std::size_t written = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPeerTimeout;
    while (received.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
        std::array<pollfd, 2> fds{
            {{client_, static_cast<short>(written < sent.size() ? POLLOUT : 0), 0},
             {server_, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), 100) <= 0) {
            continue;
        }
        if ((fds[0].revents & POLLOUT) != 0) {
            const ssize_t put = write(client_, sent.data() + written,
                                      std::min<std::size_t>(1024, sent.size() - written));
            written += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t got = read(server_, buffer, sizeof buffer);
            received.append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        }
    }
    // Compared inside EXPECT_TRUE, so that a failure prints two sizes and not 48 KiB of bytes.
    EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
}

TEST_F(PtyRelayTest, AnEndOpenedAgainIsStillRaw) {
    close(server_);
    // Opened without making it raw: the relay's own hold on the terminal kept its settings.
    server_ = open(relay_->server_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(server_, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(server_, &settings), 0);
    EXPECT_EQ(settings.c_lflag & (ECHO | ICANON), 0u);

    // Without raw mode the carriage return would arrive as a newline.
    ASSERT_EQ(write(client_, "again\r", 6), 6);
    EXPECT_EQ(ReadFrom(server_, 6), "again\r");
}

TEST_F(PtyRelayTest, StopsWhileBytesWaitForAReader) {
    // Four chunks are 16 KiB, which fits the relay's 64 KiB buffer, so these blocking writes
    // finish although nobody reads the other end.
    const std::string chunk(4096, 'x');
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(write(client_, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    relay_->Stop();
    relay_->Stop();  // again: nothing happens
}

}  // namespace
}  // namespace vimo::peers
