/*
 * Turns the argument list into an Options value in one left-to-right pass, and holds the help
 * text. Each argument is split into a name and an optional value, the name is checked against the
 * known options, and the value is checked before it is stored, so the session and the pacer get
 * numbers already in range. The first bad argument ends the pass with a message, and what was
 * gathered until then is dropped. Nothing is opened or created here: a link path is only stored,
 * and fault specifications go to the fault plan in command-line order.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace vimo::zeph_sim {
namespace {

// The error text of --baud and the help text spell this bound out, so all three change together.
constexpr std::uint32_t kMaxBaud = 10'000'000;
// MonitorSession aborts when zeph_init refuses its sizes, so this bound turns a too small size
// into a usage error instead.
constexpr std::uint32_t kSmallestSize = 7;

// Main prints the message between "zeph-sim: " and a newline, so it carries neither.
support::Error<UsageError> Invalid(std::string message) {
    return {UsageError::Invalid, std::move(message)};
}

// Both bounds are inclusive. from_chars skips no spaces and takes no "+", nor a "-" for an
// unsigned type, so those fail along with an empty text. A number too large for 32 bits, such as
// 4294967296, comes back as an error and does not wrap.
std::optional<std::uint32_t> ReadDecimal(std::string_view text, std::uint32_t low,
                                         std::uint32_t high) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop != end test refuses trailing characters: from_chars reads "96k" as 96 and reports
    // success, with stop left at the "k".
    if (text.empty() || error != std::errc{} || stop != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// A repeated option overwrites its earlier value, except --fault, which adds to the plan. --help
// does not end the pass, so a bad argument after it still gives a usage error and no help text.
support::Result<Options, UsageError> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first "=" splits, so "--fault=read:negative=3" gives the name "--fault" and the
        // value "read:negative=3". An argument without leading dashes is left whole. "--link="
        // yields a value that is present but empty, which is not the same as no value.
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string::npos) {
            // The value is copied out first, because the resize cuts it off the name.
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--help" || name == "-h") {
            if (value) {
                return Invalid(name + " takes no value");
            }
            options.help = true;
            continue;
        }
        // Tested before a value is fetched, so an unknown option is reported as such and not as
        // one lacking a value. A new option needs an entry here and a branch below: the last else
        // takes whatever is left for --fault.
        const bool valued = name == "--baud" || name == "--write-size" || name == "--read-size" ||
                            name == "--tag" || name == "--link" || name == "--fault";
        if (!valued) {
            return Invalid("unknown option '" + args[i] + "'");
        }
        if (!value) {
            if (i + 1 == args.size()) {
                return Invalid(name + " needs a value");
            }
            // Stepping i past the value keeps the loop from reading it as an option. It is taken
            // as it stands, even with leading dashes: "--link --help" asks for a link named
            // "--help".
            value = args[++i];
        }
        if (name == "--baud") {
            // Zero is refused because it means no pacing in Options; leaving the option out is the
            // way to get that.
            const std::optional<std::uint32_t> baud = ReadDecimal(*value, 1, kMaxBaud);
            if (!baud) {
                return Invalid("--baud '" + *value + "' is not a whole number from 1 to 10000000");
            }
            options.baud = *baud;
        } else if (name == "--write-size" || name == "--read-size") {
            // The upper bound is the largest 16-bit value, so the cast below loses nothing.
            const std::optional<std::uint32_t> size = ReadDecimal(*value, kSmallestSize, 0xFFFF);
            if (!size) {
                return Invalid(name + " '" + *value + "' is not a whole number from 7 to 65535");
            }
            (name == "--write-size" ? options.identity.writeSize : options.identity.readSize) =
                static_cast<std::uint16_t>(*size);
        } else if (name == "--tag") {
            // The length test also keeps the copy below inside the four-byte array. Bytes above
            // 0x7F fail whether char is signed (negative, so below 0x20) or unsigned (above 0x7E).
            if (value->size() != options.identity.tag.size() ||
                !std::all_of(value->begin(), value->end(),
                             [](char c) { return c >= 0x20 && c <= 0x7E; })) {
                return Invalid("--tag '" + *value + "' is not four printable ASCII characters");
            }
            std::copy(value->begin(), value->end(), options.identity.tag.begin());
        } else if (name == "--link") {
            // An empty link means "no link" to Main, so "--link=" would otherwise be silently
            // ignored.
            if (value->empty()) {
                return Invalid("--link needs a path");
            }
            options.link = *value;
        } else {
            support::Result<Fault, FaultSpecError> fault = ParseFaultSpec(*value);
            if (!fault.ok()) {
                return Invalid(fault.error().message);
            }
            options.faults.Add(fault.value());
        }
    }
    return options;
}

// The result of the write is not looked at here; Main's fflush decides the exit status. Defaults,
// limits and the 50 ms pause are plain text, to be kept in step with MonitorIdentity, the
// constants above and kRequestPause.
void PrintHelp(std::FILE* to) {
    std::fputs(
        "Usage: zeph-sim [--baud RATE] [--write-size N] [--read-size N] [--tag XXXX]\n"
        "                [--link PATH] [--fault SPEC]... [--help]\n"
        "\n"
        "Serves the ZEPH monitor on a new pseudo-terminal, over the memory of the simulated\n"
        "demo target (the device and program vimo starts on without a target), which runs\n"
        "in real time meanwhile. Point VIMO's remote communication at the terminal to try\n"
        "remote mode without hardware.\n"
        "\n"
        "The first line of standard output is the terminal's path (/dev/pts/N). The monitor\n"
        "then answers until SIGTERM, SIGINT or SIGHUP. The data memory (32 KiB at 0x0000) is\n"
        "the monitor's one region, readable and writable; a partly received request is dropped\n"
        "after 50 ms without a byte.\n"
        "\n"
        "Options:\n"
        "  --baud RATE        send at most RATE/10 bytes a second, as a serial line of RATE\n"
        "                     baud (1 to 10000000) would; without it answers go out at once\n"
        "  --write-size N     the write size the limits request answers: the largest payload\n"
        "                     of a write request, 6 bytes of address and count included\n"
        "                     (7 to 65535; default 134, so 128 data bytes a request)\n"
        "  --read-size N      the same for read requests (7 to 65535; default 134)\n"
        "  --tag XXXX         the four characters the handshake answers (default ZEPH)\n"
        "  --link PATH        also make PATH a symbolic link to the terminal (an old link\n"
        "                     there is replaced); removed at exit\n"
        "  --fault SPEC       spoil answers on purpose; may be repeated. SPEC is\n"
        "                     REQUEST:ACTION[:COUNT]:\n"
        "                       REQUEST  handshake, limits, write, read, or any (every\n"
        "                                complete request, an unknown command's too)\n"
        "                       ACTION   negative=CODE  a negative answer \"-$E\" CODE \"#\" crc\n"
        "                                               (CODE 0 to 255, decimal or 0x hex);\n"
        "                                               a write so answered is not done\n"
        "                                badcrc         the answer with its CRC inverted\n"
        "                                silence        no answer at all\n"
        "                                garbage        noise as long as the answer, never\n"
        "                                               starting with \"+\" or \"-\"\n"
        "                       COUNT    how many answers (1 to 1000000; default 1)\n"
        "                     The faults take turns in the order given: the first spoils the\n"
        "                     next COUNT answers to its REQUEST (other answers are normal\n"
        "                     meanwhile), then the next one starts; after the last, every\n"
        "                     answer is normal. Example: --fault handshake:negative=3:2\n"
        "                     --fault read:badcrc\n"
        "  --help             print this text and exit\n"
        "\n"
        "Exit status: 0 after a signal or --help, 1 when the terminal or the link cannot be\n"
        "made, 2 for a bad command line.\n",
        to);
}

}  // namespace vimo::zeph_sim
