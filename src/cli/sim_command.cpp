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
#include "vimo/target/memory_access.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/symbol_catalogue.h"
#include "vimo/target/variable_value.h"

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
    // --set NAME=VALUE: the name and the value's text, read once the variable's type is known.
    std::vector<std::pair<std::string, std::string>> writes;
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
            return std::to_string(target::ExtractField(raw, symbol.bitMask));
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

// The one message for a name the host does not know, whether it was to be set or read.
std::string UnknownName(const std::string& name, support::HResult found) {
    return found == vh::kSymbolNotInScope ? name + ": not in scope" : name + ": no such symbol";
}

// One --set, resolved and read, ready to be written.
struct PlannedWrite {
    target::VariableBinding binding;
    target::MemorySpaceInfo* memory = nullptr;
};

// Resolves name as the property pages do (members, elements and pointer members included) and
// reads text for its type; the refusal's message otherwise.
std::optional<std::string> PlanWrite(SimRig& rig, target::SymbolCatalogue& catalogue,
                                     target::MemorySpaceInfo& data,
                                     target::MemorySpaceInfo& program, const std::string& name,
                                     const std::string& text, PlannedWrite& plan) {
    vh::SymbolInfo symbol;
    const support::HResult found = rig.symbols->FindSymbol(name, vh::kGlobalScope, symbol);
    if (support::Failed(found) || !catalogue.Resolve(name, plan.binding)) {
        return UnknownName(name, found);
    }
    const std::string cannot = "cannot set " + name;
    plan.memory = symbol.memorySpace == vh::kDataMemorySpace      ? &data
                  : symbol.memorySpace == vh::kProgramMemorySpace ? &program
                                                                  : nullptr;
    const target::ValueKind kind = target::ValueKindOf(plan.binding);
    if (kind == target::ValueKind::Structure) {
        return cannot + ": a structure is set member by member";
    }
    if (kind == target::ValueKind::Array) {
        return cannot + ": an array is set element by element";
    }
    if (kind == target::ValueKind::Unsupported || plan.memory == nullptr) {
        return cannot + ": no variable of 1 to 8 bytes";
    }
    const target::TypedValue typed = target::ParseTypedValue(text, plan.binding);
    const bool floating = kind == target::ValueKind::Float || kind == target::ValueKind::Double;
    switch (typed.error) {
        case target::ValueTextError::None:
            plan.binding.value = typed.value;
            return std::nullopt;
        case target::ValueTextError::NotANumber:
            return cannot + "=" + text + (floating ? ": not a number" : ": not an integer");
        case target::ValueTextError::OutOfRange:
            return cannot + "=" + text + ": out of range " + target::FormatValueRange(plan.binding);
        case target::ValueTextError::NotSettable:
            break;
    }
    return cannot + ": no variable of 1 to 8 bytes";
}

// Writes each --set in order through the target layer (a bit field by read-modify-write of its
// bits). A refused one is reported and leaves its variable as it was; the others are written,
// as --read goes on past a name it cannot read. Returns 1 when one was refused.
int WriteVariables(SimRig& rig, const std::vector<std::pair<std::string, std::string>>& writes) {
    if (writes.empty()) {
        return 0;
    }
    const auto debugger = rig.session.DebuggerServices();
    const auto project = rig.session.ProjectServices();
    target::SymbolCatalogue catalogue(debugger, project);
    target::MemorySpaceInfo data;
    target::MemorySpaceInfo program;
    if (!target::OpenMemorySpace(data, debugger.get(), project.get(), vh::kDataMemorySpace).Ok() ||
        !target::OpenMemorySpace(program, debugger.get(), project.get(), vh::kProgramMemorySpace)
             .Ok()) {
        return Fail("sim", "the simulator describes no memory to write");
    }
    int status = 0;
    for (const auto& [name, text] : writes) {
        PlannedWrite plan;
        if (const std::optional<std::string> refused =
                PlanWrite(rig, catalogue, data, program, name, text, plan)) {
            status = Fail("sim", *refused);
            continue;
        }
        const bool written =
            target::ValueKindOf(plan.binding) == target::ValueKind::BitField
                ? target::WriteBitField(plan.memory, plan.binding, target::path::kWriteHost)
                : target::WriteVariable(plan.memory, plan.binding, target::path::kWriteHost);
        if (!written) {
            status = Fail("sim", "cannot write " + name);
        }
    }
    target::CloseMemorySpace(data);
    target::CloseMemorySpace(program);
    return status;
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
            if (equals == std::string::npos || equals == 0) {
                return false;
            }
            options.writes.emplace_back(assignment.substr(0, equals),
                                        assignment.substr(equals + 1));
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
    int status = WriteVariables(rig, options.writes);
    rig.RunFor(options.ms);

    for (const std::string& name : options.reads) {
        vh::SymbolInfo symbol;
        std::shared_ptr<vh::IMemory> memory;
        std::uint32_t address = 0;
        const support::HResult found = rig.symbols->FindSymbol(name, vh::kGlobalScope, symbol);
        if (support::Failed(found)) {
            status = Fail("sim", UnknownName(name, found));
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
