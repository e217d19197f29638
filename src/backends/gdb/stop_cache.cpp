/*
 * Serves reads of writable memory from blocks kept in a map, fetching a block whole through the
 * caller's function the first time a byte of it is wanted. Block and BlockStart must derive the
 * same key for an address, since Read and Written find their place in a block by subtracting it.
 * Changing the segments or the block size alters those keys, so both setters empty the map.
 */
#include "vimo/backends/gdb/stop_cache.h"

#include <algorithm>

namespace vimo::backends::gdb {

// The block size is raised to at least 1 because the address arithmetic divides by it.
StopCache::StopCache(std::vector<elf::WritableSegment> segments, std::uint32_t blockSize)
    : segments_(std::move(segments)), blockSize_(std::max<std::uint32_t>(blockSize, 1)) {}

const elf::WritableSegment* StopCache::SegmentOf(std::uint32_t address, std::uint32_t count) const {
    for (const elf::WritableSegment& s : segments_) {
        // The ends are compared in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and
        // seem to lie below the segment's end.
        if (address >= s.address &&
            std::uint64_t{address} + count <= std::uint64_t{s.address} + s.size) {
            return &s;
        }
    }
    return nullptr;
}

bool StopCache::Cacheable(std::uint32_t address, std::uint32_t count) const {
    return count > 0 && SegmentOf(address, count) != nullptr;
}

StopCache::Cached* StopCache::Block(std::uint32_t at, const Fetch& fetch) {
    // A block is clipped to the segment holding at, so that a fetch never leaves the RAM and two
    // segments sharing an aligned block keep blocks of their own.
    const elf::WritableSegment* segment = SegmentOf(at, 1);
    if (segment == nullptr) {
        return nullptr;
    }
    const std::uint32_t aligned = at - at % blockSize_;
    const std::uint32_t start = std::max(aligned, segment->address);
    if (const auto it = blocks_.find(start); it != blocks_.end()) {
        return &it->second;
    }
    // With 0x100-byte blocks and a segment starting at 0x20000040, address 0x20000050 gives the
    // block from 0x20000040 to 0x20000100, 0xC0 bytes long.
    const std::uint64_t end = std::min(std::uint64_t{aligned} + blockSize_,
                                       std::uint64_t{segment->address} + segment->size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - start));
    if (!fetch(start, bytes)) {
        return nullptr;
    }
    // Map nodes do not move, so the pointer stays valid until the map is cleared.
    return &blocks_.emplace(start, std::move(bytes)).first->second;
}

// On failure the buffer may be partly filled, and blocks fetched before the failing one stay
// cached.
bool StopCache::Read(std::uint32_t address, std::span<std::uint8_t> buffer, const Fetch& fetch) {
    const auto count = static_cast<std::uint32_t>(buffer.size());
    if (!Cacheable(address, count)) {
        return false;
    }
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t at = address + done;
        const auto* block = Block(at, fetch);
        if (block == nullptr) {
            return false;
        }
        const std::uint32_t offset = at - BlockStart(at);
        // Takes no more than the block still holds; the next round goes on at the start of the
        // following block.
        const std::uint32_t take = std::min<std::uint32_t>(
            count - done, static_cast<std::uint32_t>(block->size()) - offset);
        std::copy_n(block->begin() + offset, take, buffer.begin() + done);
        done += take;
    }
    return true;
}

std::uint32_t StopCache::BlockStart(std::uint32_t at) const {
    const elf::WritableSegment* segment = SegmentOf(at, 1);
    const std::uint32_t aligned = at - at % blockSize_;
    return segment == nullptr ? aligned : std::max(aligned, segment->address);
}

void StopCache::Written(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(i);
        const auto it = blocks_.find(BlockStart(at));
        // Bytes without a cached block are skipped, and a later Read fetches them. The size test
        // matters for an address past a clipped block, whose aligned start can still match that
        // block's key.
        if (it != blocks_.end() && at - it->first < it->second.size()) {
            it->second[at - it->first] = bytes[i];
        }
    }
}

void StopCache::Drop() {
    blocks_.clear();
}

void StopCache::SetSegments(std::vector<elf::WritableSegment> segments) {
    segments_ = std::move(segments);
    blocks_.clear();
}

void StopCache::SetBlockSize(std::uint32_t blockSize) {
    blockSize_ = std::max<std::uint32_t>(blockSize, 1);
    blocks_.clear();
}

}  // namespace vimo::backends::gdb
