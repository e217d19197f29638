/*
 * Turns one command line into one exchange with a monitor on a serial port. The action, its
 * arguments, the rate and the port number are checked first, so a usage error leaves the port
 * unopened. Then the link is opened, the handshake made and the limits queried, in that order,
 * before the probe, read or write is done. Data goes to stdout and errors to stderr, and the exit
 * status tells a port that would not open from a monitor that stayed silent or refused.
 */
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "vimo/remote/serial_link.h"

namespace vimo::cli {
namespace {

constexpr std::string_view kName = "remote";

// Exit statuses beyond the usual three.
constexpr int kNoAnswer = 3;
constexpr int kNegativeAnswer = 4;

// A monitor's own error code is one byte; the link's own failures lie far above it.
bool IsMonitorCode(std::uint32_t status) {
    // 0x1 to 0xFF count as the monitor's answer; 0 and anything from 0x100 up make RequestFailure
    // report no answer.
    return status != 0 && status <= 0xFF;
}

std::string StatusText(std::uint32_t status) {
    // The longest result, 0xFFFFFFFF, takes ten characters and the terminator, so it fits.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", status);
    return text;
}

// A request failed after the port was open: 4 with the monitor's code when it answered
// negatively, 3 when it did not answer.
int RequestFailure(const remote::LinkStatus& status) {
    const std::uint32_t code = status.error().code;
    if (IsMonitorCode(code)) {
        (void)Fail(kName, "the monitor answered with error " + StatusText(code) + " (" +
                              status.error().message + ")");
        // Fail's own result is dropped in favour of this status, so a script can tell a refusal
        // from silence.
        return kNegativeAnswer;
    }
    (void)Fail(kName, status.error().message + " (status " + StatusText(code) + ")");
    return kNoAnswer;
}

// Reads the whole text as decimal, or as hex after 0x or 0X, and lets from_chars check the range
// of T. With an unsigned T, "0x1F" gives 31, while "12k", "+5", " 5" and "-1" give nullopt.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    int base = 10;
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        // from_chars takes no prefix in base 16: with 0x left in place it would stop after the 0,
        // and the end check below would refuse the number.
        digits.remove_prefix(2);
    }
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // A bare "0x" leaves no digits, a value too large for T sets error, and trailing characters
    // leave end short of the text's end.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// Takes two digits at a time, so "0a1b2c" gives the bytes 0a, 1b and 2c. Empty and odd-length
// texts are refused, and so is a 0x prefix, because x is no hex digit.
std::optional<std::vector<std::uint8_t>> ParseHex(const std::string& text) {
    if (text.empty() || text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint8_t byte = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        // A pair such as "1g" parses without an error but stops after the 1, so the end has to be
        // checked as well.
        if (error != std::errc() || end != text.data() + i + 2) {
            return std::nullopt;
        }
        bytes.push_back(byte);
    }
    return bytes;
}

// "COM3" names port 3 of the port table; anything else is a device path.
std::optional<std::uint32_t> PortNumberOf(const std::string& port) {
    // The match is case-sensitive. "COMx" passes it but fails as a number, so it too gives nullopt
    // and RunRemote takes it as a device path.
    if (!port.starts_with("COM")) {
        return std::nullopt;
    }
    return ParseNumber<std::uint32_t>(port.substr(3));
}

// The operands after checking. A probe uses the action alone, a read adds address and count, a
// write adds address and bytes; the fields an action does not use keep their defaults.
struct Request {
    std::string action;
    std::uint32_t address = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> bytes;
};

// Returns nullopt when request is complete, else the usage message, with request perhaps partly
// filled. There must be at least one operand, since the first is taken without a test.
std::optional<std::string> ReadRequest(const Arguments& args, Request& request) {
    request.action = args.operands[0];
    const std::vector<std::string> rest(args.operands.begin() + 1, args.operands.end());
    const auto wants = [&](std::size_t count, const char* usage) -> std::optional<std::string> {
        if (rest.size() != count) {
            return request.action + " takes " + usage;
        }
        return std::nullopt;
    };
    if (request.action == "probe") {
        return wants(0, "no arguments");
    }
    if (request.action != "read" && request.action != "write") {
        return "unknown action '" + request.action + "'; the actions are probe, read and write";
    }
    const bool read = request.action == "read";
    // The count must match exactly, which also makes rest[0] and rest[1] valid from here on.
    if (auto refused = wants(2, read ? "ADDR COUNT" : "ADDR HEX")) {
        return refused;
    }
    const auto address = ParseNumber<std::uint32_t>(rest[0]);
    if (!address) {
        return "'" + rest[0] + "' is not an address (decimal, or hex with 0x)";
    }
    request.address = *address;
    if (read) {
        const auto count = ParseNumber<std::uint32_t>(rest[1]);
        // 0x1000000 is the 16777216 of the message; it also bounds the buffer that RunRemote
        // allocates before reading.
        if (!count || *count == 0 || *count > 0x1000000) {
            return "'" + rest[1] + "' is not a byte count from 1 to 16777216";
        }
        request.count = *count;
        return std::nullopt;
    }
    auto bytes = ParseHex(rest[1]);
    if (!bytes) {
        return "'" + rest[1] + "' is not a string of hex byte pairs (e.g. 0a1b2c)";
    }
    request.bytes = std::move(*bytes);
    return std::nullopt;
}

// Each byte is followed by a space or, after the 16th of a line and after the last byte, by a
// newline. 18 bytes give lines of 16 and 2; 16 bytes give one line with no blank line after it.
void PrintHex(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::printf("%02x%c", bytes[i], (i % 16 == 15 || i + 1 == bytes.size()) ? '\n' : ' ');
    }
}

int RunRemote(const Arguments& args) {
    Request request;
    if (const auto refused = ReadRequest(args, request)) {
        return UsageError(kName, *refused);
    }
    std::uint32_t baud = 115200;
    if (const auto text = args.Value("baud")) {
        const auto rate = ParseNumber<std::uint32_t>(*text);
        // ParseNumber lets any 32-bit number through, so the choice of usable rates rests with
        // IsMonitorBaudRate.
        if (!rate || !remote::IsMonitorBaudRate(*rate)) {
            return UsageError(kName, "--baud: '" + *text +
                                         "' is not a rate of the monitor link (300 to 921600, "
                                         "see --help)");
        }
        baud = *rate;
    }
    // Dereferenced without a test, which relies on port being marked Required in kOptions.
    const std::string port = *args.Value("port");
    remote::SerialLink link{remote::PortTable()};
    const std::optional<std::uint32_t> number = PortNumberOf(port);
    if (number && (*number < remote::kFirstPortNumber || *number > remote::kLastPortNumber)) {
        return UsageError(kName, "--port: ports are numbered COM1 to COM23");
    }
    const remote::LinkStatus opened =
        number ? link.Open(*number, baud) : link.OpenDevice(port, baud);
    if (!opened.ok()) {
        return Fail(kName, opened.error().message);
    }
    if (const auto answered = link.Handshake(); !answered.ok()) {
        return RequestFailure(answered);
    }
    // The limits are needed before the action: probe prints them, and longer accesses are split by
    // them.
    if (const auto limits = link.QueryLimits(); !limits.ok()) {
        return RequestFailure(limits);
    }
    if (request.action == "probe") {
        std::printf("tag %s\nwrite-limit %d\nread-limit %d\n",
                    std::string(remote::kMonitorTag).c_str(), link.WriteLimit(), link.ReadLimit());
        // Output is buffered, so a full disk or a closed pipe may show only at the flush; the
        // command then exits with 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::uint32_t status = 0;
    if (request.action == "read") {
        // The buffer is sized beforehand because its size is what tells MonitorRead how many bytes
        // to fetch.
        std::vector<std::uint8_t> bytes(request.count);
        if (!link.MonitorRead(request.address, bytes, status)) {
            // The failure arrives as a bool and a code; wrapping the code in a LinkStatus lets
            // RequestFailure choose between exit statuses 3 and 4.
            return RequestFailure(remote::LinkStatus(status, "read failed"));
        }
        PrintHex(bytes);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!link.MonitorWrite(request.address, request.bytes, status)) {
        return RequestFailure(remote::LinkStatus(status, "write failed"));
    }
    return 0;
}

constexpr OperandSpec kOperands[] = {
    {"ACTION", "probe, read or write"},
    {"ARGUMENT", "the action's arguments", true},
};

constexpr OptionSpec kOptions[] = {
    Valued("port", Takes::kValue, "PATH|COMn",
           "the serial device (a path such as /dev/ttyUSB0), or COM1 to COM23 as the port table "
           "numbers them (serial/by-id names first, then ttyACM and ttyUSB devices, then ttyS "
           "ports that exist; VIMO_COM<n>=PATH names port n)")
        .Required(),
    Valued("baud", Takes::kValue, "RATE",
           "the line rate (default 115200): 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, "
           "57600, 115200, 128000, 224000, 230400, 256000, 460800 or 921600"),
};

}  // namespace

const CommandSpec kRemoteCommand = {
    .name = "remote",
    .synopsis = "--port PATH|COMn [--baud RATE] ACTION [ARGUMENT]...",
    .summary = "read and write target memory through the ZEPH monitor on a serial port",
    .description =
        "Connect to the ZEPH monitor on a serial port (handshake and buffer limits) and do "
        "ACTION:\n"
        "  probe: print the monitor's tag and the data bytes it takes per write and per read "
        "request\n"
        "  read ADDR COUNT: print COUNT bytes from ADDR in hex, 16 a line\n"
        "  write ADDR HEX: write the bytes of HEX (pairs of hex digits, e.g. 0a1b2c) at ADDR\n"
        "ADDR and COUNT are decimal, or hex with 0x. Longer accesses are split by the "
        "monitor's limits.",
    .operands = kOperands,
    .options = kOptions,
    .notes =
        "Exit status: also 1 when the port cannot be opened, 3 when the monitor does not "
        "answer, and 4 when it answers a request negatively (its code on stderr).",
    .run = RunRemote,
};

}  // namespace vimo::cli
