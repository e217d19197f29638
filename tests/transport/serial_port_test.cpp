#include "vimo/transport/serial_port.h"

#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <vector>

#include "transport_fixtures.h"

namespace vimo::transport {
namespace {

// The termios rates from 9600 up, with their speed codes (termios.h, Linux).
struct RateCase {
    std::uint32_t baud;
    speed_t speed;
};
const RateCase kRates[] = {
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

TEST(SerialPortTest, OffersTheStandardRatesFrom9600To921600) {
    std::vector<std::uint32_t> expected;
    for (const RateCase& rate : kRates) {
        expected.push_back(rate.baud);
        EXPECT_TRUE(IsStandardBaud(rate.baud)) << rate.baud;
    }
    const auto offered = StandardBaudRates();
    EXPECT_EQ(std::vector<std::uint32_t>(offered.begin(), offered.end()), expected);
}

TEST(SerialPortTest, OpensAPseudoTerminalRaw8N1WithoutFlowControlAtEachRate) {
    for (const RateCase& rate : kRates) {
        SCOPED_TRACE(rate.baud);
        testing::PseudoTerminal terminal;
        ASSERT_TRUE(terminal.ok());
        auto port = SerialPort::Open(terminal.slave_path(), rate.baud);
        ASSERT_TRUE(port.ok()) << port.error().message;
        EXPECT_EQ(port.value().device(), terminal.slave_path());
        EXPECT_EQ(port.value().baud(), rate.baud);

        termios settings{};
        ASSERT_EQ(tcgetattr(port.value().fd(), &settings), 0);
        EXPECT_EQ(cfgetispeed(&settings), rate.speed);
        EXPECT_EQ(cfgetospeed(&settings), rate.speed);
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), 0u);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(settings.c_oflag & OPOST, 0u);
        EXPECT_EQ(settings.c_cc[VMIN], 1);
        EXPECT_EQ(settings.c_cc[VTIME], 0);
    }
}

TEST(SerialPortTest, RatesThatAreNoTermiosRateAreRefusedBeforeOpening) {
    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    auto clock = std::make_shared<support::ManualClock>();
    for (const std::uint32_t baud : {0u, 1234u, 115201u, 128000u, 256000u}) {
        SCOPED_TRACE(baud);
        EXPECT_FALSE(IsStandardBaud(baud));
        auto port = SerialPort::Open(terminal.slave_path(), baud);
        ASSERT_FALSE(port.ok());
        EXPECT_EQ(port.error().code, SerialOpenError::UnsupportedBaud);
        auto opened = OpenSerial(terminal.slave_path(), baud, clock);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().code, TransportError::InvalidArgument);
    }
}

TEST(SerialPortTest, MissingDeviceIsUnreachableAndNotATerminalFails) {
    auto clock = std::make_shared<support::ManualClock>();
    struct Case {
        const char* device;
        SerialOpenError port_error;
        TransportError transport_error;
    };
    for (const Case& c :
         {Case{"/dev/vimo-no-such-tty", SerialOpenError::NoSuchDevice, TransportError::Unreachable},
          Case{"/dev/null", SerialOpenError::Failed, TransportError::Failed}}) {
        SCOPED_TRACE(c.device);
        auto port = SerialPort::Open(c.device, 115200);
        ASSERT_FALSE(port.ok());
        EXPECT_EQ(port.error().code, c.port_error);
        EXPECT_NE(port.error().message.find(c.device), std::string::npos) << port.error().message;
        auto opened = OpenSerial(c.device, 115200, clock);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().code, c.transport_error);
    }
}

TEST(SerialPortTest, BytesThatWaitedBeforeTheOpenAreDropped) {
    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    const int master = terminal.TakeMaster();
    ASSERT_EQ(write(master, "stale", 5), 5);
    auto clock = std::make_shared<support::ManualClock>();
    auto opened = OpenSerial(terminal.slave_path(), 115200, clock);
    ASSERT_TRUE(opened.ok()) << opened.error().message;

    std::uint8_t buffer[8];
    EXPECT_EQ(opened.value()->Read(buffer, clock->Now()).error().code, TransportError::TimedOut);
    ASSERT_EQ(write(master, "new", 3), 3);
    auto read = opened.value()->Read(buffer, clock->Now() + testing::kPatience);
    close(master);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(std::string(buffer, buffer + read.value()), "new");
}

TEST(SerialPortTest, TransportDescribesItsDevice) {
    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    auto opened = OpenSerial(terminal.slave_path(), 9600, std::make_shared<support::ManualClock>());
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(opened.value()->Describe(), terminal.slave_path());
}

}  // namespace
}  // namespace vimo::transport
