#pragma once

#include <cstdint>
#include <string>

#include "vimo/graphs/graph_control.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/project_services.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::graphs {

// The host services a graph resolves and measures its variables with; any may be null.
struct GraphHost {
    target::SymbolCatalogue* catalogue = nullptr;  // without it no name resolves
    host::IDebuggerServices* debugger = nullptr;
    host::IProjectServices* project = nullptr;
};

// Derives the size and range codes from a resolved binding: range Signed when the binding is
// signed, Float for the float base types, Unsigned otherwise; size from the element size (1, 2,
// 4, 8). An element size of 0 fails and keeps the size code; any other size sets kNotSet and
// fails.
bool DeriveCodes(const target::VariableBinding& binding, std::uint32_t& dataSize,
                 std::uint32_t& dataRange);

// Resolves a stored name into binding: through the catalogue, or, for a name made for a bare
// file-register address ("File reg. address = 0x..."), by the register at that address (the
// binding kept when none matches; the name still counts as resolved). False when not found or
// without a catalogue.
bool ResolveStoredName(const GraphHost& host, const std::string& name,
                       target::VariableBinding& binding);

// Whether a name was made for a bare file-register address (compared without regard to case).
bool IsFileRegisterName(const std::string& name);

// Rebuilds the slots of settings from the stored names and addresses after a load, and copies
// the data memory's limits into the first slot (kept when the memory cannot be described).
void RebuildBindings(const GraphHost& host, GraphSettings& settings);

// The data memory's start, end and first two memory properties; false when it cannot be
// described (memory untouched).
bool FetchDataMemory(const GraphHost& host, target::MemoryLimits& memory);

// Sizes the graph's buffers for its source (see PlotData::Allocate): array graphs get the
// sample count (point limit 2048), streaming graphs the sample count (8000), a Runtime Watch
// graph then one element of (first memory property x 4) bytes, a Simulator Realtime Update graph
// that only when the sample count cannot be allocated. False when the graph is not configured
// (the caller shows the incomplete-settings warning) or the allocation failed.
bool AllocateSampleBuffers(const GraphHost& host, GraphControl& graph);

// The title "Auto Assign Title" gives the graph for its current source.
std::string AutoTitle(const GraphSettings& settings);

// The generated source description of the chart's subtitle (at most 259 bytes).
std::string SourceDescription(const GraphSettings& settings);

}  // namespace vimo::graphs
