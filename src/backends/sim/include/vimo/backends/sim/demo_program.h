#pragma once

#include "vimo/backends/common/program_image.h"

namespace vimo::backends::sim {

// Builds of the demo program. Relinked is the same program rebuilt after an edit: a new array
// placed first moves every global, manual_output became a long and trim is gone, so symbol
// checks find moved, changed and vanished variables.
enum class DemoBuild { Standard, Relinked };

// The demo program for common::DemoDevice() and common::SegmentedDemoDevice() (2-byte int and
// pointers): a PI control loop with Q15 gains on a simulated plant, a waveform table rebuilt from
// an amplitude and a frequency, a circular sample buffer with an index and a pointer tail, axes, a
// float, a double, flags, bit fields, a union, 2-D and structure arrays, 24-, 32- and 64-bit
// counters and the special function registers. README.md lists its symbols.
common::ProgramImage MakeDemoProgram(DemoBuild build = DemoBuild::Standard);

}  // namespace vimo::backends::sim
