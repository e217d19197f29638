#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "run_time.h"
#include "symbol_tree_listing.h"
#include "vimo/backends/common/device_profile.h"
#include "vimo/backends/host/host_session.h"
#include "vimo/backends/sim/demo_program.h"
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

// Which device and which build of the demo program the simulator runs.
struct SimOptions {
    bool segmented = false;
    bool relinked = false;
};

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
    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    backends::sim::Simulator sim;
    backends::common::DeviceProfile device;
    std::shared_ptr<vh::ISymbolServices> symbols;
    std::shared_ptr<vh::IDebugTool> tool;

  private:
    static backends::sim::SimulatorConfig Config(const SimOptions& options) {
        backends::sim::SimulatorConfig config;
        config.device = options.segmented ? backends::common::SegmentedDemoDevice()
                                          : backends::common::DemoDevice();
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
            // Appended piece by piece: GCC 12 misreads a C string + std::string as an overlapping
            // copy.
            text.append(i != 0 ? ", " : "")
                .append(FormatElement(tc::Base(symbol.typeCode), bytes.data() + i, element));
        }
        return text + "]";
    }
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text.append(i != 0 ? " " : "").append(hex);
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

// What a variable of kind holds, for a refusal: "a signed 16-bit integer (-32768..32767)".
std::string TypeOf(const target::VariableBinding& binding, target::ValueKind kind) {
    std::string type;
    if (kind == target::ValueKind::Float) {
        type = "a float";
    } else if (kind == target::ValueKind::Double) {
        type = "a double";
    } else if (const std::optional<target::IntegerRange> range = target::IntegerRangeOf(binding)) {
        type = range->isSigned ? "a signed " : "an unsigned ";
        type.append(std::to_string(range->bits))
            .append(kind == target::ValueKind::BitField ? "-bit bit field" : "-bit integer");
    }
    return type.append(" (").append(target::FormatValueRange(binding)).append(")");
}

// Resolves name as the property pages do (members, elements and pointer members included) and
// reads text for its type; otherwise the refusal's message, which names the option, the
// variable, the value and what the variable holds.
std::optional<std::string> PlanWrite(SimRig& rig, target::SymbolCatalogue& catalogue,
                                     target::MemorySpaceInfo& data,
                                     target::MemorySpaceInfo& program, const std::string& name,
                                     const std::string& text, PlannedWrite& plan) {
    vh::SymbolInfo symbol;
    const support::HResult found = rig.symbols->FindSymbol(name, vh::kGlobalScope, symbol);
    if (support::Failed(found) || !catalogue.Resolve(name, plan.binding)) {
        return UnknownName(name, found);
    }
    std::string refusal = "--set ";
    refusal.append(name).append("=").append(text).append(": ");
    plan.memory = symbol.memorySpace == vh::kDataMemorySpace      ? &data
                  : symbol.memorySpace == vh::kProgramMemorySpace ? &program
                                                                  : nullptr;
    const target::ValueKind kind = target::ValueKindOf(plan.binding);
    if (kind == target::ValueKind::Structure) {
        return refusal.append(name).append(" is a structure, which is set member by member");
    }
    if (kind == target::ValueKind::Array) {
        return refusal.append(name).append(" is an array, which is set element by element");
    }
    if (kind == target::ValueKind::Unsupported || plan.memory == nullptr) {
        return refusal.append(name).append(" is no variable of 1 to 8 bytes");
    }
    const target::TypedValue typed = target::ParseTypedValue(text, plan.binding);
    const bool floating = kind == target::ValueKind::Float || kind == target::ValueKind::Double;
    switch (typed.error) {
        case target::ValueTextError::None:
            plan.binding.value = typed.value;
            return std::nullopt;
        case target::ValueTextError::NotANumber:
            refusal.append("'").append(text).append(floating ? "' is not a number; "
                                                             : "' is not an integer; ");
            break;
        case target::ValueTextError::OutOfRange:
            refusal.append(text).append(" is out of range; ");
            break;
        case target::ValueTextError::NotSettable:
            return refusal.append(name).append(" is no variable of 1 to 8 bytes");
    }
    return refusal.append(name).append(" is ").append(TypeOf(plan.binding, kind));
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
    if (!target::OpenMemorySpace(data, debugger.get(), project.get(), vh::kDataMemorySpace).ok() ||
        !target::OpenMemorySpace(program, debugger.get(), project.get(), vh::kProgramMemorySpace)
             .ok()) {
        return Fail("sim run", "the simulator describes no memory to write");
    }
    int status = 0;
    for (const auto& [name, text] : writes) {
        PlannedWrite plan;
        if (const std::optional<std::string> refused =
                PlanWrite(rig, catalogue, data, program, name, text, plan)) {
            status = Fail("sim run", *refused);
            continue;
        }
        const bool written =
            target::ValueKindOf(plan.binding) == target::ValueKind::BitField
                ? target::WriteBitField(plan.memory, plan.binding, target::path::kWriteHost)
                : target::WriteVariable(plan.memory, plan.binding, target::path::kWriteHost);
        if (!written) {
            status = Fail("sim run", "--set " + name + "=" + text + ": cannot write " + name);
        }
    }
    target::CloseMemorySpace(data);
    target::CloseMemorySpace(program);
    return status;
}

constexpr OptionSpec kSegmented =
    Flag("segmented",
         "simulate the device whose data memory the host sees through two translated windows "
         "(the RAM at 0xA0000800, the special function registers at 0xBF800000) instead of at "
         "its physical addresses");
constexpr OptionSpec kRelinked =
    Flag("relinked",
         "simulate the program as rebuilt after an edit: every global moved, manual_output a long, "
         "trim gone");

constexpr OptionSpec kSymbolsOptions[] = {
    Valued("tree", Takes::kOptionalValue, "KIND",
           "list the symbol tree of KIND instead: globals (the default), scalars, arrays or "
           "registers"),
    kSegmented,
    kRelinked,
};

constexpr OptionSpec kRunOptions[] = {
    Valued("ms", Takes::kValue, "N",
           "run N milliseconds of simulated time: a whole number from 0 to 3600000 (one hour) "
           "(required)")
        .Required(),
    Valued("set", Takes::kValue, "NAME=VALUE",
           "before the run, set the variable NAME to VALUE; may be repeated. NAME is written as "
           "the property pages show it (setpoint, gains.kp, axes[1].position, active_gains->kp, "
           "grid[1,2]); VALUE is an integer (decimal, 0x hexadecimal or 0 octal) within the "
           "variable's type, or a decimal number for a float or double")
        .Repeatable(),
    Valued("read", Takes::kValues, "NAME",
           "after the run, print each NAME = VALUE (integers in decimal, floating point as %g, "
           "character arrays as text, arrays in brackets, structures as their bytes in "
           "hexadecimal); every argument up to the next option is a NAME; may be repeated")
        .Repeatable(),
    kSegmented,
    kRelinked,
};

SimOptions RigOptions(const Arguments& args) {
    SimOptions options;
    options.segmented = args.Has("segmented");
    options.relinked = args.Has("relinked");
    return options;
}

int RunSymbols(const Arguments& args) {
    // The symbol catalogue's tree instead of the host's list.
    std::optional<target::SymbolTreeKind> treeKind;
    if (const std::optional<std::string> tree = args.Value("tree")) {
        treeKind = ParseTreeKind(*tree);
        if (!treeKind) {
            return UsageError("sim symbols", "--tree: unknown tree '" + *tree +
                                                 "'; the trees are globals, scalars, arrays "
                                                 "and registers");
        }
    }
    SimRig rig(RigOptions(args));
    if (treeKind) {
        const bool complete = PrintSymbolTree(rig.session.DebuggerServices(),
                                              rig.session.ProjectServices(), *treeKind);
        if (std::fflush(stdout) != 0) {
            return Fail("sim symbols", "cannot write the tree");
        }
        return complete ? 0
                        : Fail("sim symbols", "some tree items are not found again by their names");
    }
    std::vector<vh::SymbolInfo> symbols;
    if (support::Failed(rig.symbols->EnumSymbols(vh::symbol_filter::kAllKinds,
                                                 vh::symbol_filter::kAnySpace, symbols))) {
        return Fail("sim symbols", "the simulator lists no symbols");
    }
    std::printf("%-20s %-10s %6s %-6s %s\n", "NAME", "ADDRESS", "SIZE", "TYPE", "CLASS");
    for (const vh::SymbolInfo& s : symbols) {
        std::printf("%-20s 0x%08X %6u 0x%02X   %u\n", s.name.c_str(), s.address, s.size, s.typeCode,
                    s.storageClass);
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("sim symbols", "cannot write the list");
}

int RunProgram(const Arguments& args) {
    long long ms = 0;
    if (const std::optional<std::string> refused = ParseRunMs("--ms", *args.Value("ms"), ms)) {
        return UsageError("sim run", *refused);
    }
    // --set NAME=VALUE: the name and the value's text, read once the variable's type is known.
    std::vector<std::pair<std::string, std::string>> writes;
    for (const std::string& assignment : args.Values("set")) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            return UsageError("sim run", "--set: '" + assignment + "' is not NAME=VALUE");
        }
        writes.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
    }
    SimRig rig(RigOptions(args));
    int status = WriteVariables(rig, writes);
    rig.RunFor(ms);

    for (const std::string& name : args.Values("read")) {
        vh::SymbolInfo symbol;
        std::shared_ptr<vh::IMemory> memory;
        std::uint32_t address = 0;
        const support::HResult found = rig.symbols->FindSymbol(name, vh::kGlobalScope, symbol);
        if (support::Failed(found)) {
            status = Fail("sim run", UnknownName(name, found));
            continue;
        }
        std::vector<std::uint8_t> bytes(symbol.size);
        std::uint32_t done = 0;
        if (symbol.size == 0 || !rig.Locate(symbol, memory, address) ||
            support::Failed(memory->Read(address, symbol.size, bytes.data(), done)) ||
            done != symbol.size) {
            status = Fail("sim run",
                          name + ": cannot read its " + std::to_string(symbol.size) + " bytes");
            continue;
        }
        std::printf("%s = %s\n", name.c_str(), FormatValue(symbol, bytes).c_str());
    }
    if (std::fflush(stdout) != 0) {
        return Fail("sim run", "cannot write the values");
    }
    return status;
}

}  // namespace

const CommandSpec kSimSymbolsCommand = {
    .name = "sim symbols",
    .synopsis = "[--tree[=KIND]] [--segmented] [--relinked]",
    .summary = "list the simulated program's symbols, or its symbol tree with full names",
    .description =
        "List the simulated program's symbols as the host reports them: name, address, size in "
        "bytes, type code and storage class. With --tree, list the symbol tree a property page "
        "shows instead: each item indented by its depth under its full name, as a selection of "
        "it reads, with the address, element size, type descriptor and type class the symbol "
        "catalogue resolves for that name.",
    .operands = {},
    .options = kSymbolsOptions,
    .notes = {},
    .run = RunSymbols,
};

const CommandSpec kSimRunCommand = {
    .name = "sim run",
    .synopsis = "--ms N [--set NAME=VALUE]... [--read NAME...]",
    .summary = "set variables, run the simulated program N ms and print values",
    .description =
        "Set the variables given with --set, run the simulated program from its start for N "
        "milliseconds of simulated time, halt it and print the variables given with --read.",
    .operands = {},
    .options = kRunOptions,
    .notes =
        "A --set that the variable cannot take (a value out of its range or not of its "
        "type, a structure or an array as a whole) is refused with the reason and leaves "
        "the variable as it was; the other settings, the run and the reads go on, and the "
        "exit status is 1. So is a --read that cannot be read.",
    .run = RunProgram,
};

}  // namespace vimo::cli
