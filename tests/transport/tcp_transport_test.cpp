#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "transport_fixtures.h"

namespace vimo::transport {
namespace {

using testing::kPatience;

// The descriptor of this process's socket connected to 127.0.0.1:port (the transport's own,
// which it does not show), or -1.
int SocketConnectedTo(std::uint16_t port) {
    // Numbers that are closed, or are not connected sockets, make getpeername fail and are passed
    // over. An accepted socket does not match either, since its peer has the client's port and not
    // the listener's.
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port &&
            peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
            return fd;
        }
    }
    return -1;
}

// The clock runs in real time, and Patience() counts from the moment of each call, so every
// connect gets the full wait.
class TcpTransportTest : public ::testing::Test {
  protected:
    Deadline Patience() const { return clock_->Now() + kPatience; }

    std::shared_ptr<support::Clock> clock_ = std::make_shared<support::SteadyClock>();
};

TEST_F(TcpTransportTest, DescribesTheAddressItConnectedTo) {
    testing::Listener listener;
    auto connected = ConnectTcp("127.0.0.1", listener.port(), clock_, Patience());
    ASSERT_TRUE(connected.ok()) << connected.error().message;
    EXPECT_EQ(connected.value()->Describe(), "127.0.0.1:" + std::to_string(listener.port()));
    const int accepted = listener.Accept();
    EXPECT_NE(accepted, -1);
    close(accepted);
}

TEST_F(TcpTransportTest, SendsSmallWritesWithoutWaitingToFillAPacket) {
    testing::Listener listener;
    auto connected = ConnectTcp("127.0.0.1", listener.port(), clock_, Patience());
    ASSERT_TRUE(connected.ok()) << connected.error().message;
    // Searched before Accept, while the transport's end is the one this test has made.
    const int ours = SocketConnectedTo(listener.port());
    ASSERT_NE(ours, -1);
    int no_delay = 0;
    socklen_t length = sizeof no_delay;
    ASSERT_EQ(getsockopt(ours, IPPROTO_TCP, TCP_NODELAY, &no_delay, &length), 0);
    // The option is a flag, so any nonzero value means that it is on.
    EXPECT_NE(no_delay, 0);
    close(listener.Accept());
}

TEST_F(TcpTransportTest, PortThatNobodyListensOnIsUnreachable) {
    std::uint16_t free_port = 0;
    {
        // The system picks a free port for this listener, and the end of the scope closes it
        // again, which leaves a port number that nobody listens on.
        testing::Listener listener;
        free_port = listener.port();
    }
    ASSERT_NE(free_port, 0);
    auto connected = ConnectTcp("127.0.0.1", free_port, clock_, Patience());
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error().code, TransportError::Unreachable);
    EXPECT_NE(connected.error().message.find("127.0.0.1:" + std::to_string(free_port)),
              std::string::npos)
        << connected.error().message;
}

TEST_F(TcpTransportTest, MalformedAddressesAreInvalidArguments) {
    struct Case {
        const char* host;
        std::uint16_t port;
        const char* named;  // how the message names the address
    };
    // Each row breaks one part, the host or the port. The IPv6 address is expected in brackets,
    // because its own colons would otherwise run into the one before the port.
    for (const Case& c : {Case{"", 3333, "':3333'"}, Case{"127.0.0.1", 0, "'127.0.0.1:0'"},
                          Case{"::1", 0, "'[::1]:0'"}}) {
        SCOPED_TRACE(c.named);
        auto connected = ConnectTcp(c.host, c.port, clock_, Patience());
        ASSERT_FALSE(connected.ok());
        EXPECT_EQ(connected.error().code, TransportError::InvalidArgument);
        EXPECT_NE(connected.error().message.find(c.named), std::string::npos)
            << connected.error().message;
    }
}

}  // namespace
}  // namespace vimo::transport
