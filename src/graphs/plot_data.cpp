/*
 * Manages a plot's sample buffer and an equally sized snapshot, with flags that tell which
 * contents count. Allocate sizes both, ClearForRead blanks the samples but keeps their size and
 * the snapshot, and Reset goes further than DropBuffers by also clearing the header and the
 * streamed data.
 */
#include "vimo/graphs/plot_data.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace vimo::graphs {

bool PlotData::Allocate(std::int64_t count, std::uint32_t size) {
    const std::uint64_t elements = static_cast<std::uint64_t>(count < 0 ? -count : count);
    // This product can wrap only when elements exceeds 32 bits, and the test below refuses that
    // case by itself.
    const std::uint64_t bytes = elements * size;
    // A 32-bit target's array never needs more; a larger count is a damaged record.
    if (elements > std::numeric_limits<std::uint32_t>::max() ||
        bytes > std::numeric_limits<std::uint32_t>::max()) {
        DropBuffers();
        return false;
    }
    elementCount = static_cast<std::uint32_t>(elements);
    elementSize = size;
    clippedCount = std::min<std::uint32_t>(elementCount, kStreamingPointLimit);
    // An equal byte total keeps the old contents and flags, even if count and size differ: 2 x 4
    // after 4 x 2.
    if (bytes == samples.size()) {
        return true;
    }
    try {
        samples.assign(bytes, 0);
        snapshot.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        DropBuffers();
        return false;
    }
    dataValid = false;
    snapshotPresent = false;
    tailSnapshotPresent = false;
    return true;
}

void PlotData::DropBuffers() {
    samples = {};
    snapshot = {};
    elementCount = 0;
    elementSize = 0;
    clippedCount = 0;
    dataValid = false;
    snapshotPresent = false;
    tailSnapshotPresent = false;
}

void PlotData::Reset() {
    header = PlotDataHeader{};
    streamed.clear();
    DropBuffers();
    tailSnapshot = 0;
}

void PlotData::ClearForRead() {
    std::fill(samples.begin(), samples.end(), std::uint8_t{0});
    dataValid = false;
    header.importPath.clear();
}

}  // namespace vimo::graphs
