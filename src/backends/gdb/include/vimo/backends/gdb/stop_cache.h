#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "vimo/backends/elf/elf_program.h"

namespace vimo::backends::gdb {

// The target's RAM as read since the last stop: blocks of the program's writable segments,
// filled whole on a miss, so that reading many variables of a halted target costs one request
// per block instead of one per variable. Addresses outside the writable segments (peripherals,
// whose reads have side effects) are never cached. Writes go through to the target first and
// then update the cached copy. Not thread-safe: the session's lock guards it.
class StopCache {
  public:
    // Reads count bytes at address from the target into buffer; false when it cannot.
    using Fetch = std::function<bool(std::uint32_t address, std::span<std::uint8_t> buffer)>;

    StopCache(std::vector<elf::WritableSegment> segments, std::uint32_t blockSize);

    // Whether the whole range lies inside one writable segment.
    bool Cacheable(std::uint32_t address, std::uint32_t count) const;
    // Copies a cacheable range into buffer, fetching the blocks it lacks; false when a fetch
    // failed (nothing is cached for that block).
    bool Read(std::uint32_t address, std::span<std::uint8_t> buffer, const Fetch& fetch);
    // Updates the cached copy of a range the target has just been written.
    void Written(std::uint32_t address, std::span<const std::uint8_t> bytes);
    // Forgets everything: the target ran or was reset.
    void Drop();
    // Both forget what is cached.
    void SetSegments(std::vector<elf::WritableSegment> segments);
    void SetBlockSize(std::uint32_t blockSize);
    std::uint32_t BlockSize() const { return blockSize_; }

  private:
    const elf::WritableSegment* SegmentOf(std::uint32_t address, std::uint32_t count) const;
    using Cached = std::vector<std::uint8_t>;
    // The block holding at, fetched when missing; null when it cannot be read.
    Cached* Block(std::uint32_t at, const Fetch& fetch);
    // The key of the block holding at: its aligned start, or its segment's start if later.
    std::uint32_t BlockStart(std::uint32_t at) const;

    std::vector<elf::WritableSegment> segments_;
    std::uint32_t blockSize_;
    std::map<std::uint32_t, Cached> blocks_;  // by BlockStart
};

}  // namespace vimo::backends::gdb
