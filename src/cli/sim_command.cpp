#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "symbol_tree_listing.h"
#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/demo_program.h"
#include "vimo/backends/sim/device_profile.h"
#include "vimo/backends/sim/simulator.h"
#include "vimo/host/debug_tool.h"
#include "vimo/host/memory.h"
#include "vimo/host/symbol_services.h"

namespace vimo::cli {
namespace {

namespace vh = vimo::host;
namespace tc = vimo::host::type_code;

// The longest run one command may ask for: an hour of target time.
constexpr long long kMaxRunMs = 3'600'000;
// The clock advances in slices, as the desktop's pacer does.
constexpr int kSliceMs = 10;

struct SimOptions {
    bool segmented = false;
    bool relinked = false;
    long long ms = -1;
    std::vector<std::string> reads;
    std::vector<std::pair<std::string, long long>> writes;
    // symbols --tree[=KIND]: the symbol catalogue's tree instead of the host's list.
    std::optional<target::SymbolTreeKind> tree;
};

bool ParseNumber(const std::string& text, long long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    } else if (text.size() > 3 && text[0] == '-' && text[1] == '0' &&
               (text[2] == 'x' || text[2] == 'X')) {
        return false;
    }
    const auto [ptr, error] = std::from_chars(begin, end, value, base);
    return error == std::errc() && ptr == end && begin != end;
}

// A simulator in a headless host, on a clock that moves only when told.
class SimRig {
  public:
    explicit SimRig(const SimOptions& options) : sim(Config(options), clock, session.Dispatch()) {
        session.AttachDebugger(sim.DebuggerServices(), sim.ProjectServices());
        session.DebuggerServices()->GetSymbolServices(symbols);
        session.DebuggerServices()->GetDebugTool(tool);
        device = sim.Device();
    }

    void RunFor(long long ms) {
        tool->Run();
        session.Events().Settle();
        for (long long done = 0; done < ms; done += kSliceMs) {
            clock->Advance(std::chrono::milliseconds(std::min<long long>(kSliceMs, ms - done)));
            sim.Poll();
            session.Events().Settle();
        }
        tool->Halt();
        session.Events().Settle();
    }

    // The memory object and physical address that serve a symbol's host address.
    bool Locate(const vh::SymbolInfo& symbol, std::shared_ptr<vh::IMemory>& memory,
                std::uint32_t& address) {
        auto project = session.ProjectServices();
        if (symbol.memorySpace == vh::kProgramMemorySpace) {
            address = symbol.address;
            return support::Succeeded(project->GetMemory(vh::kProgramMemorySpace, memory)) &&
                   memory;
        }
        if (symbol.memorySpace != vh::kDataMemorySpace) {
            return false;
        }
        if (!device.segmented) {
            address = symbol.address;
            return support::Succeeded(project->GetMemory(vh::kDataMemorySpace, memory)) && memory;
        }
        const std::uint32_t space = device.regionA.ContainsHost(symbol.address)
                                        ? vh::kLowerRegionSpace
                                        : vh::kUpperRegionSpace;
        return support::Succeeded(project->GetMemory(space, memory)) && memory &&
               memory->GetAddressTranslator() &&
               support::Succeeded(
                   memory->GetAddressTranslator()->Translate(symbol.address, address));
    }

    backends::host::HostSession session;
    std::shared_ptr<backends::sim::ManualClock> clock =
        std::make_shared<backends::sim::ManualClock>();
    backends::sim::Simulator sim;
    backends::sim::DeviceProfile device;
    std::shared_ptr<vh::ISymbolServices> symbols;
    std::shared_ptr<vh::IDebugTool> tool;

  private:
    static backends::sim::SimulatorConfig Config(const SimOptions& options) {
        backends::sim::SimulatorConfig config;
        config.device =
            options.segmented ? backends::sim::SegmentedDemoDevice() : backends::sim::DemoDevice();
        config.program =
            backends::sim::MakeDemoProgram(options.relinked ? backends::sim::DemoBuild::Relinked
                                                            : backends::sim::DemoBuild::Standard);
        return config;
    }
};

std::uint64_t LittleEndianValue(const std::uint8_t* bytes, std::uint32_t size) {
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < size && i < 8; ++i) {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

bool IsSigned(std::uint32_t base) {
    return base == tc::kChar || base == tc::kShort || base == tc::kInt || base == tc::kLong ||
           base == tc::kShortLong || base == tc::kLongLong || base == tc::kEnum;
}

// One element as C would print it: integers in decimal, floating point with "%g".
std::string FormatElement(std::uint32_t typeCode, const std::uint8_t* bytes, std::uint32_t size) {
    const std::uint32_t base = tc::Base(typeCode);
    const std::uint64_t raw = LittleEndianValue(bytes, size);
    char text[64];
    if (tc::Derived(typeCode) == tc::kPointer) {
        std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(raw));
    } else if (base == tc::kFloat && size == 4) {
        std::snprintf(text, sizeof text, "%g",
                      std::bit_cast<float>(static_cast<std::uint32_t>(raw)));
    } else if (base == tc::kDouble && size == 8) {
        std::snprintf(text, sizeof text, "%g", std::bit_cast<double>(raw));
    } else if (IsSigned(base) && size >= 1 && size < 8 && (raw >> (8 * size - 1)) != 0) {
        std::snprintf(text, sizeof text, "%lld",
                      static_cast<long long>(raw | (~std::uint64_t{0} << (8 * size))));
    } else if (IsSigned(base)) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(raw));
    } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(raw));
    }
    return text;
}

std::string FormatValue(const vh::SymbolInfo& symbol, const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t base = tc::Base(symbol.typeCode);
    const bool array = tc::Derived(symbol.typeCode) == tc::kArray;
    const std::uint32_t element = symbol.elementSize;
    if (array && base == tc::kChar) {
        std::string text = "\"";
        for (std::uint8_t c : bytes) {
            if (c == 0) {
                break;
            }
            text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
        return text + "\"";
    }
    const bool scalarElements = base != tc::kStruct && base != tc::kUnion && base != tc::kUntyped &&
                                element >= 1 && element <= 8 && bytes.size() % element == 0;
    if (scalarElements && !array && bytes.size() == element) {
        if (symbol.storageClass == vh::storage_class::kBitField) {
            const std::uint64_t raw = LittleEndianValue(bytes.data(), element);
            return (raw & symbol.bitMask) != 0 ? "1" : "0";
        }
        return FormatElement(symbol.typeCode, bytes.data(), element);
    }
    if (scalarElements) {
        std::string text = "[";
        for (std::size_t i = 0; i < bytes.size(); i += element) {
            text += (i != 0 ? ", " : "") +
                    FormatElement(tc::Base(symbol.typeCode), bytes.data() + i, element);
        }
        return text + "]";
    }
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += (i != 0 ? " " : "") + std::string(hex);
    }
    return text + "}";
}

// Parses "symbols"/"run" options; false on wrong usage.
bool ParseOptions(std::span<const std::string> args, bool run, SimOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--segmented") {
            options.segmented = true;
        } else if (arg == "--relinked") {
            options.relinked = true;
        } else if (!run && (arg == "--tree" || arg.starts_with("--tree="))) {
            options.tree = ParseTreeKind(arg.size() > 7 ? std::string_view(arg).substr(7) : "");
            if (!options.tree) {
                return false;
            }
        } else if (run && arg == "--ms" && i + 1 < args.size()) {
            if (!ParseNumber(args[++i], options.ms) || options.ms < 0 || options.ms > kMaxRunMs) {
                return false;
            }
        } else if (run && arg == "--set" && i + 1 < args.size()) {
            const std::string& assignment = args[++i];
            const std::size_t equals = assignment.find('=');
            long long value = 0;
            if (equals == std::string::npos || equals == 0 ||
                !ParseNumber(assignment.substr(equals + 1), value)) {
                return false;
            }
            options.writes.emplace_back(assignment.substr(0, equals), value);
        } else if (run && arg == "--read") {
            while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                options.reads.push_back(args[++i]);
            }
        } else {
            return false;
        }
    }
    return !run || options.ms >= 0;
}

int RunSymbols(std::span<const std::string> args) {
    SimOptions options;
    if (!ParseOptions(args, false, options)) {
        return Usage("sim");
    }
    SimRig rig(options);
    if (options.tree) {
        const bool complete = PrintSymbolTree(rig.session.DebuggerServices(),
                                              rig.session.ProjectServices(), *options.tree);
        if (std::fflush(stdout) != 0) {
            return Fail("sim", "cannot write the tree");
        }
        return complete ? 0 : Fail("sim", "some tree items are not found again by their names");
    }
    std::vector<vh::SymbolInfo> symbols;
    if (support::Failed(rig.symbols->EnumSymbols(vh::symbol_filter::kAllKinds,
                                                 vh::symbol_filter::kAnySpace, symbols))) {
        return Fail("sim", "the simulator lists no symbols");
    }
    std::printf("%-20s %-10s %6s %-6s %s\n", "NAME", "ADDRESS", "SIZE", "TYPE", "CLASS");
    for (const vh::SymbolInfo& s : symbols) {
        std::printf("%-20s 0x%08X %6u 0x%02X   %u\n", s.name.c_str(), s.address, s.size, s.typeCode,
                    s.storageClass);
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("sim", "cannot write the list");
}

int RunProgram(std::span<const std::string> args) {
    SimOptions options;
    if (!ParseOptions(args, true, options)) {
        return Usage("sim");
    }
    SimRig rig(options);
    for (const auto& [name, value] : options.writes) {
        vh::SymbolInfo symbol;
        std::shared_ptr<vh::IMemory> memory;
        std::uint32_t address = 0;
        if (support::Failed(rig.symbols->FindSymbol(name, vh::kGlobalScope, symbol)) ||
            symbol.size == 0 || symbol.size > 8 || !rig.Locate(symbol, memory, address)) {
            return Fail("sim", "cannot set " + name + ": no variable of 1 to 8 bytes");
        }
        std::uint8_t bytes[8] = {};
        for (std::uint32_t i = 0; i < symbol.size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
        }
        std::uint32_t done = 0;
        if (support::Failed(memory->Write(address, symbol.size, bytes, done)) ||
            done != symbol.size) {
            return Fail("sim", "cannot write " + name);
        }
    }
    rig.RunFor(options.ms);

    int status = 0;
    for (const std::string& name : options.reads) {
        vh::SymbolInfo symbol;
        std::shared_ptr<vh::IMemory> memory;
        std::uint32_t address = 0;
        const support::HResult found = rig.symbols->FindSymbol(name, vh::kGlobalScope, symbol);
        if (support::Failed(found)) {
            status = Fail("sim", found == vh::kSymbolNotInScope ? name + ": not in scope"
                                                                : name + ": no such symbol");
            continue;
        }
        std::vector<std::uint8_t> bytes(symbol.size);
        std::uint32_t done = 0;
        if (symbol.size == 0 || !rig.Locate(symbol, memory, address) ||
            support::Failed(memory->Read(address, symbol.size, bytes.data(), done)) ||
            done != symbol.size) {
            status =
                Fail("sim", name + ": cannot read its " + std::to_string(symbol.size) + " bytes");
            continue;
        }
        std::printf("%s = %s\n", name.c_str(), FormatValue(symbol, bytes).c_str());
    }
    if (std::fflush(stdout) != 0) {
        return Fail("sim", "cannot write the values");
    }
    return status;
}

}  // namespace

int RunSim(std::span<const std::string> args) {
    if (args.empty()) {
        return Usage("sim");
    }
    if (args[0] == "symbols") {
        return RunSymbols(args.subspan(1));
    }
    if (args[0] == "run") {
        return RunProgram(args.subspan(1));
    }
    if (args[0] == "session") {
        return RunSimSession(args.subspan(1));
    }
    return Usage("sim");
}

}  // namespace vimo::cli
