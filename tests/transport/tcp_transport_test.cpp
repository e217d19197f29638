#include <gtest/gtest.h>

#include <unistd.h>

#include "transport_fixtures.h"

namespace vimo::transport {
namespace {

using testing::kPatience;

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

TEST_F(TcpTransportTest, PortThatNobodyListensOnIsUnreachable) {
    std::uint16_t free_port = 0;
    {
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
    };
    for (const Case& c : {Case{"", 3333}, Case{"127.0.0.1", 0}}) {
        auto connected = ConnectTcp(c.host, c.port, clock_, Patience());
        ASSERT_FALSE(connected.ok()) << "'" << c.host << "':" << c.port;
        EXPECT_EQ(connected.error().code, TransportError::InvalidArgument)
            << "'" << c.host << "':" << c.port;
    }
}

}  // namespace
}  // namespace vimo::transport
