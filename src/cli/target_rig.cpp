/*
 * Carries out the work the target commands share: listing symbols, setting variables, running the
 * target for a given time and reading values back. Everything goes through a TargetRig, whose
 * Attach must have fetched the symbol services and debug tool first. A write takes its memory
 * space from the host's symbol and its address and type from the catalogue's binding, while a read
 * uses the host's symbol alone. WriteVariables and ReadVariables handle their items one by one,
 * report a failed item and carry on, and return the last failure's status.
 */
#include "target_rig.h"

#include <algorithm>
#include <cstdio>

#include "command.h"
#include "run_time.h"
#include "symbol_tree_listing.h"
#include "value_format.h"
#include "vimo/host/memory.h"
#include "vimo/target/memory_access.h"
#include "vimo/target/memory_space.h"
#include "vimo/target/variable_value.h"

namespace vimo::cli {
namespace {

namespace vh = vimo::host;

// The one message for a name the host does not know, whether it was to be set or read.
std::string UnknownName(const std::string& name, support::HResult found) {
    // Any other result gives "no such symbol", even a successful lookup, which happens when
    // PlanWrite finds the host's symbol but the catalogue cannot resolve the name.
    return found == vh::kSymbolNotInScope ? name + ": not in scope" : name + ": no such symbol";
}

// One --set, resolved and read, ready to be written.
struct PlannedWrite {
    // Filled by the catalogue's Resolve; PlanWrite then stores the parsed value in its value
    // field, so the binding alone describes the write.
    target::VariableBinding binding;
    // Not owned: it points at one of the two spaces WriteVariables keeps open, and so must not be
    // used after they are closed.
    target::MemorySpaceInfo* memory = nullptr;
};

// What a variable of kind holds, for a refusal: "a signed 16-bit integer (-32768..32767)".
std::string TypeOf(const target::VariableBinding& binding, target::ValueKind kind) {
    std::string type;
    if (kind == target::ValueKind::Float) {
        type = "a float";
    } else if (kind == target::ValueKind::Double) {
        // The floating kinds are tested first; what is left is described by its integer range, bit
        // fields included.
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
std::optional<std::string> PlanWrite(TargetRig& rig, target::SymbolCatalogue& catalogue,
                                     target::MemorySpaceInfo& data,
                                     target::MemorySpaceInfo& program, std::string_view option,
                                     const std::string& name, const std::string& text,
                                     PlannedWrite& plan) {
    // Two lookups are needed: the host's symbol tells the memory space, and the catalogue's
    // binding tells where and how to write. Both must succeed.
    vh::SymbolInfo symbol;
    const support::HResult found = rig.Symbols()->FindSymbol(name, vh::kGlobalScope, symbol);
    if (support::Failed(found) || !catalogue.Resolve(name, plan.binding)) {
        return UnknownName(name, found);
    }
    // The common start of the refusals below. For text "abc" and a signed 16-bit variable x the
    // whole message reads "--set x=abc: 'abc' is not an integer; x is a signed 16-bit integer
    // (-32768..32767)".
    std::string refusal(option);
    refusal.append(" ").append(name).append("=").append(text).append(": ");
    // A symbol in any other space gets a null pointer, which is refused below, so a plan that is
    // accepted has a memory to write to.
    plan.memory = symbol.memorySpace == vh::kDataMemorySpace      ? &data
                  : symbol.memorySpace == vh::kProgramMemorySpace ? &program
                                                                  : nullptr;
    const target::ValueKind kind = target::ValueKindOf(plan.binding);
    // Structures and arrays are tested before the general refusal so that the user is told how to
    // set them instead.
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
    // None is the only way to success. The two cases that break share the closing words about the
    // variable's type; NotSettable returns at once, as it has its own wording.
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

}  // namespace

// Must run before Symbols, Tool or RunFor is used, because it fills symbols_ and tool_.
void TargetRig::Attach(std::shared_ptr<host::IDebuggerServices> debugger,
                       std::shared_ptr<host::IProjectServices> project) {
    session_.AttachDebugger(std::move(debugger), std::move(project));
    // A backend without them leaves them null; the commands say so.
    (void)session_.DebuggerServices()->GetSymbolServices(symbols_);
    (void)session_.DebuggerServices()->GetDebugTool(tool_);
}

void TargetRig::RunFor(long long ms) {
    tool_->Run();
    // Delivers the events of the start before the first slice of time passes.
    Settle();
    // The last slice is cut to what remains, so the total is exactly ms: with a slice of 10, 25 ms
    // would pass as 10, 10 and 5. For 0 the loop does nothing and the target is started and
    // halted.
    for (long long done = 0; done < ms; done += kSliceMs) {
        Pass(std::chrono::milliseconds(std::min<long long>(kSliceMs, ms - done)));
    }
    tool_->Halt();
    Settle();
}

std::optional<std::string> ReadTreeOption(const std::optional<std::string>& value,
                                          std::optional<target::SymbolTreeKind>& tree) {
    // A missing option is no error: tree is left as the caller set it.
    if (!value) {
        return std::nullopt;
    }
    tree = ParseTreeKind(*value);
    if (!tree) {
        return "--tree: unknown tree '" + *value +
               "'; the trees are globals, scalars, arrays and registers";
    }
    return std::nullopt;
}

int ListSymbols(TargetRig& rig, std::string_view command,
                std::optional<target::SymbolTreeKind> tree) {
    const std::string target(rig.TargetName());
    if (tree) {
        const bool complete = PrintSymbolTree(rig.Session().DebuggerServices(),
                                              rig.Session().ProjectServices(), *tree);
        // Output is buffered, so a failed write may show only at the flush. It is tested before
        // complete, so a write error is the one reported when both went wrong.
        if (std::fflush(stdout) != 0) {
            return Fail(command, "cannot write the tree");
        }
        return complete ? 0 : Fail(command, "some tree items are not found again by their names");
    }
    std::vector<vh::SymbolInfo> symbols;
    // The null test must come first, since the call after it goes through the same pointer.
    if (rig.Symbols() == nullptr ||
        support::Failed(rig.Symbols()->EnumSymbols(vh::symbol_filter::kAllKinds,
                                                   vh::symbol_filter::kAnySpace, symbols))) {
        return Fail(command, target + " lists no symbols");
    }
    std::printf("%-20s %-10s %6s %-6s %s\n", "NAME", "ADDRESS", "SIZE", "TYPE", "CLASS");
    for (const vh::SymbolInfo& s : symbols) {
        std::printf("%-20s 0x%08X %6u 0x%02X   %u\n", s.name.c_str(), s.address, s.size, s.typeCode,
                    s.storageClass);
    }
    return std::fflush(stdout) == 0 ? 0 : Fail(command, "cannot write the list");
}

std::optional<std::string> ReadAssignments(std::string_view option,
                                           const std::vector<std::string>& texts,
                                           std::vector<std::pair<std::string, std::string>>& out) {
    for (const std::string& assignment : texts) {
        // The first '=' splits the text, so a value may hold more of them: "a=b=c" gives the name
        // "a" and the value "b=c". "a=" passes with an empty value, which is left to the value
        // parser; "=5" has no name and is refused.
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            // Pairs read before the bad one stay in out, so the caller must not use out after a
            // message.
            return std::string(option) + ": '" + assignment + "' is not NAME=VALUE";
        }
        out.emplace_back(assignment.substr(0, equals), assignment.substr(equals + 1));
    }
    return std::nullopt;
}

int WriteVariables(TargetRig& rig, std::string_view command, std::string_view option,
                   const std::vector<std::pair<std::string, std::string>>& writes) {
    // Returns before any service is touched, so a run without settings does not fail on a target
    // that has no symbols to write.
    if (writes.empty()) {
        return 0;
    }
    const auto debugger = rig.Session().DebuggerServices();
    const auto project = rig.Session().ProjectServices();
    if (rig.Symbols() == nullptr) {
        return Fail(command, std::string(rig.TargetName()) + " has no symbols to write");
    }
    target::SymbolCatalogue catalogue(debugger, project);
    // Both spaces are opened once and shared by all the writes, since each plan may point into
    // either.
    target::MemorySpaceInfo data;
    target::MemorySpaceInfo program;
    if (!target::OpenMemorySpace(data, debugger.get(), project.get(), vh::kDataMemorySpace).ok() ||
        !target::OpenMemorySpace(program, debugger.get(), project.get(), vh::kProgramMemorySpace)
             .ok()) {
        return Fail(command, std::string(rig.TargetName()) + " describes no memory to write");
    }
    int status = 0;
    // Each setting is planned and written before the next is looked at, so when a name is given
    // twice the later accepted value stays.
    for (const auto& [name, text] : writes) {
        PlannedWrite plan;
        if (const std::optional<std::string> refused =
                PlanWrite(rig, catalogue, data, program, option, name, text, plan)) {
            // status is set on failure and never put back to 0, so a later success cannot hide an
            // earlier refusal.
            status = Fail(command, *refused);
            continue;
        }
        // A bit field shares its bytes with its neighbours, so it needs the write that touches
        // only its own bits.
        const bool written =
            target::ValueKindOf(plan.binding) == target::ValueKind::BitField
                ? target::WriteBitField(plan.memory, plan.binding, target::path::kWriteHost)
                : target::WriteVariable(plan.memory, plan.binding, target::path::kWriteHost);
        if (!written) {
            status = Fail(command,
                          std::string(option) + " " + name + "=" + text + ": cannot write " + name);
        }
    }
    target::CloseMemorySpace(data);
    target::CloseMemorySpace(program);
    return status;
}

// Reads each symbol whole by its host size, so structures and arrays can be printed although
// WriteVariables refuses to set them whole.
int ReadVariables(TargetRig& rig, std::string_view command, const std::vector<std::string>& names) {
    int status = 0;
    const auto debugger = rig.Session().DebuggerServices();
    const auto project = rig.Session().ProjectServices();
    for (const std::string& name : names) {
        vh::SymbolInfo symbol;
        // Missing symbol services are turned into a failed lookup, so each name is then reported
        // as "no such symbol".
        const support::HResult found =
            rig.Symbols() == nullptr ? support::E_FAIL
                                     : rig.Symbols()->FindSymbol(name, vh::kGlobalScope, symbol);
        if (support::Failed(found)) {
            status = Fail(command, UnknownName(name, found));
            continue;
        }
        // The space's memory objects serve the host address (translated where the device maps
        // it).
        target::MemorySpaceInfo memory;
        std::vector<std::uint8_t> bytes(symbol.size);
        // The chain stops at the first failure: an empty symbol or one outside data and program
        // memory is refused before a space is opened.
        const bool read =
            symbol.size != 0 &&
            (symbol.memorySpace == vh::kDataMemorySpace ||
             symbol.memorySpace == vh::kProgramMemorySpace) &&
            target::OpenMemorySpace(memory, debugger.get(), project.get(), symbol.memorySpace)
                .ok() &&
            target::ReadMemory(memory, symbol.address, bytes);
        // Called on success and failure alike, before the result is looked at, so that the
        // continue below cannot skip it.
        target::CloseMemorySpace(memory);
        if (!read) {
            status =
                Fail(command, name + ": cannot read its " + std::to_string(symbol.size) + " bytes");
            continue;
        }
        std::printf("%s = %s\n", name.c_str(), FormatValue(symbol, bytes).c_str());
    }
    // A failure to write the output replaces whatever status the single names gave.
    if (std::fflush(stdout) != 0) {
        return Fail(command, "cannot write the values");
    }
    return status;
}

}  // namespace vimo::cli
