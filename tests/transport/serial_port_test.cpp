/*
 * Opens pseudo-terminals and a few unsuitable devices as serial ports and checks what the line
 * looks like afterwards. SerialPort::Open gives access to the descriptor, so its settings can be
 * read back, both as termios speed codes and as the driver's own numbers. OpenSerial takes the
 * same device and rate but yields a transport and reports failures with transport error codes, so
 * several tests run both and compare how one cause appears in each. An open port holds its device
 * exclusively, which is why a test must release one before it opens the same path again.
 */
#include "vimo/transport/serial_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "driver_rates.h"
#include "transport_fixtures.h"

namespace vimo::transport {
namespace {

// The termios rates from 300 up, with their speed codes (termios.h, Linux).
struct RateCase {
    std::uint32_t baud;
    speed_t speed;
};
// The order counts as well as the content, because the offered list is compared with this one
// element by element.
const RateCase kRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Rates no speed code names: the monitor's 128000, 224000 and 256000, and two odd ones.
const std::uint32_t kArbitraryRates[] = {128000, 224000, 256000, 1234, 115201};

// The raw 8N1 line without flow control that every open leaves.
void ExpectRaw8N1(int fd) {
    // A failed ASSERT leaves only this helper; the calling test records the failure and continues.
    termios settings{};
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // CLOCAL makes the line ignore the modem's carrier signal and CREAD enables receiving.
    EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), 0u);
    // Without these flags input arrives byte by byte instead of in lines, is not echoed, and a
    // byte such as 0x03 is data instead of an interrupt.
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    // With VMIN 1 and VTIME 0 a blocking read is satisfied by a single byte and has no timer of
    // its own.
    EXPECT_EQ(settings.c_cc[VMIN], 1);
    EXPECT_EQ(settings.c_cc[VTIME], 0);
}

TEST(SerialPortTest, OffersTheStandardRatesFrom300To921600) {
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
        // termios holds a speed code here, so the comparison is with the B constant and not with
        // the number.
        EXPECT_EQ(cfgetispeed(&settings), rate.speed);
        EXPECT_EQ(cfgetospeed(&settings), rate.speed);
        testing::DriverRates rates;
        ASSERT_TRUE(testing::ReadDriverRates(port.value().fd(), rates));
        // The driver's numbers are checked as well, since the speed codes alone do not show what
        // rate is in force.
        EXPECT_EQ(rates, (testing::DriverRates{rate.baud, rate.baud}));
        ExpectRaw8N1(port.value().fd());
    }
}

TEST(SerialPortTest, OtherRatesOpenThroughTheArbitraryRateInterfaceAndReadBack) {
    auto clock = std::make_shared<support::ManualClock>();
    for (const std::uint32_t baud : kArbitraryRates) {
        SCOPED_TRACE(baud);
        EXPECT_FALSE(IsStandardBaud(baud));
        EXPECT_TRUE(CanTryBaud(baud));
        testing::PseudoTerminal terminal;
        ASSERT_TRUE(terminal.ok());
        {
            // The inner scope closes this port before OpenSerial opens the same path below; while
            // it was held, that open would be denied.
            auto port = SerialPort::Open(terminal.slave_path(), baud);
            ASSERT_TRUE(port.ok()) << port.error().message;
            EXPECT_EQ(port.value().baud(), baud);
            testing::DriverRates rates;
            ASSERT_TRUE(testing::ReadDriverRates(port.value().fd(), rates));
            EXPECT_EQ(rates, (testing::DriverRates{baud, baud}));
            ExpectRaw8N1(port.value().fd());
        }
        // The transport does not show its descriptor, so here only the success of the open is
        // checked.
        auto opened = OpenSerial(terminal.slave_path(), baud, clock);
        EXPECT_TRUE(opened.ok()) << opened.error().message;
    }
}

TEST(SerialPortTest, AStandardRateMovesBothDirectionsWhateverAnotherProgramLeft) {
    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    // The line as a program that set its two directions apart left it; this descriptor keeps the
    // terminal's settings alive between the opens.
    const int other = open(terminal.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_NE(other, -1);
    // One rate with a speed code and one without, so that both ways of setting a rate start from a
    // split line.
    for (const std::uint32_t baud : {9600u, 128000u}) {
        SCOPED_TRACE(baud);
        // Set again in each pass, because the open in the pass before has already made the two
        // directions equal.
        ASSERT_TRUE(testing::SetDriverRates(other, {256000, 224000}));
        auto port = SerialPort::Open(terminal.slave_path(), baud);
        ASSERT_TRUE(port.ok()) << port.error().message;
        testing::DriverRates rates;
        ASSERT_TRUE(testing::ReadDriverRates(port.value().fd(), rates));
        EXPECT_EQ(rates, (testing::DriverRates{baud, baud}));
    }
    close(other);
}

TEST(SerialPortTest, ZeroIsRefusedBeforeOpening) {
    EXPECT_FALSE(IsStandardBaud(0));
    EXPECT_FALSE(CanTryBaud(0));
    // A missing device: refused for the rate, not for the device, so nothing was opened.
    const std::string device = "/dev/vimo-no-such-tty";
    auto port = SerialPort::Open(device, 0);
    ASSERT_FALSE(port.ok());
    // NoSuchDevice here would mean that the path was tried before the rate was checked.
    EXPECT_EQ(port.error().code, SerialOpenError::UnsupportedBaud);
    auto opened = OpenSerial(device, 0, std::make_shared<support::ManualClock>());
    ASSERT_FALSE(opened.ok());
    // The transport reports the same refusal as a bad argument, unlike a missing device, which it
    // calls unreachable.
    EXPECT_EQ(opened.error().code, TransportError::InvalidArgument);
}

TEST(SerialPortTest, ASecondOpenIsDeniedWhileTheFirstHoldsTheDevice) {
    auto clock = std::make_shared<support::ManualClock>();
    // The first open as a port, and as a transport that the port's descriptor went to.
    for (const bool as_transport : {false, true}) {
        SCOPED_TRACE(as_transport ? "transport" : "port");
        testing::PseudoTerminal terminal;
        ASSERT_TRUE(terminal.ok());
        // Each pass fills one of these two holders, and the one filled keeps the device occupied
        // until it is reset.
        std::optional<SerialPort> first_port;
        std::unique_ptr<Transport> first_transport;
        if (as_transport) {
            auto opened = OpenSerial(terminal.slave_path(), 115200, clock);
            ASSERT_TRUE(opened.ok()) << opened.error().message;
            first_transport = std::move(opened).value();
        } else {
            auto opened = SerialPort::Open(terminal.slave_path(), 115200);
            ASSERT_TRUE(opened.ok()) << opened.error().message;
            // Moving the port must carry the hold on the device along, or the second open below
            // would succeed.
            first_port.emplace(std::move(opened).value());
        }

        auto second = SerialPort::Open(terminal.slave_path(), 115200);
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().code, SerialOpenError::Denied);
        EXPECT_NE(second.error().message.find("in use by another program"), std::string::npos)
            << second.error().message;
        auto transport = OpenSerial(terminal.slave_path(), 115200, clock);
        ASSERT_FALSE(transport.ok());
        // The transport has the coarser code: a device in use is Unreachable here, where the port
        // says Denied.
        EXPECT_EQ(transport.error().code, TransportError::Unreachable);

        // Resetting both releases whichever holder this pass used. The open that follows proves
        // that the denial ended with the holder and left nothing behind on the device.
        first_port.reset();
        first_transport.reset();
        auto after = SerialPort::Open(terminal.slave_path(), 115200);
        EXPECT_TRUE(after.ok()) << after.error().message;
    }
}

TEST(SerialPortTest, APseudoTerminalRefusingTheModemLinesStillOpens) {
    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    // The refusal the open meets: a pseudo-terminal has no DTR or RTS to clear.
    const int probe = open(terminal.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_NE(probe, -1);
    int lines = TIOCM_DTR | TIOCM_RTS;
    const int answer = ioctl(probe, TIOCMBIC, &lines);
    // Saved at once, because the close that follows may overwrite errno.
    const int error = errno;
    close(probe);
    // These assertions establish the premise. If the kernel accepted the call, the open below
    // would not show that a refusal is tolerated.
    ASSERT_EQ(answer, -1);
    ASSERT_TRUE(error == ENOTTY || error == EINVAL) << error;

    auto port = SerialPort::Open(terminal.slave_path(), 115200);
    EXPECT_TRUE(port.ok()) << port.error().message;
}

// The missing path cannot be opened at all, while /dev/null exists but is no terminal, so the two
// must end in different codes. Either message has to name the device.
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
    // From here on the test owns the master and must close it itself.
    const int master = terminal.TakeMaster();
    // Written before the open, so the bytes are already queued in the terminal when the port takes
    // it over.
    ASSERT_EQ(write(master, "stale", 5), 5);
    auto clock = std::make_shared<support::ManualClock>();
    auto opened = OpenSerial(terminal.slave_path(), 115200, clock);
    ASSERT_TRUE(opened.ok()) << opened.error().message;

    std::uint8_t buffer[8];
    // A deadline of now makes the read look without waiting; a timeout means that nothing was left
    // in the queue.
    EXPECT_EQ(opened.value()->Read(buffer, clock->Now()).error().code, TransportError::TimedOut);
    ASSERT_EQ(write(master, "new", 3), 3);
    // Nothing steps this manual clock, so the deadline does not pass by itself and the read ends
    // when the bytes arrive.
    auto read = opened.value()->Read(buffer, clock->Now() + testing::kPatience);
    // Closed ahead of the assertion, which would return from the test on failure and leave the
    // descriptor open.
    close(master);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(std::string(buffer, buffer + read.value()), "new");
}

// The description is the bare device path, without the rate.
TEST(SerialPortTest, TransportDescribesItsDevice) {
    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    auto opened = OpenSerial(terminal.slave_path(), 9600, std::make_shared<support::ManualClock>());
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(opened.value()->Describe(), terminal.slave_path());
}

}  // namespace
}  // namespace vimo::transport
