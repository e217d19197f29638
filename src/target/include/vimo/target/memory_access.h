#pragma once

#include <cstdint>
#include <span>

#include "vimo/remote/monitor_memory.h"
#include "vimo/target/binding.h"
#include "vimo/target/memory_space.h"

namespace vimo::target {

// Transfer path codes: every read and write names its road with one of them.
namespace path {
constexpr std::uint8_t kWriteHost = 250;
constexpr std::uint8_t kWriteRemote = 251;
constexpr std::uint8_t kWriteHostAll = 252;     // the pane's write of all controls
constexpr std::uint8_t kReadHostRunning = 253;  // while the target runs
constexpr std::uint8_t kReadRemote = 254;
constexpr std::uint8_t kReadHostHalted = 255;
}  // namespace path

// The largest variable a transfer moves: the 8 bytes of VariableBinding::value.
constexpr std::uint32_t kMaxElementSize = 8;

// Every operation here runs on the calling thread (the user-interface thread or the refresh
// worker) and returns true only when every byte asked for went through: a host transfer needs
// S_OK and bytes done equal to bytes asked, a remote transfer the monitor's success with status
// word 0. They never throw.

// One host transfer of buffer.size() bytes at address (translated first, then served by the
// memory object of its region). *done, when given, receives the bytes the host moved (0 when
// nothing was asked of the host). Fails without a memory object, for an empty buffer, and for a
// range that runs past the 32-bit address space.
bool ReadMemory(MemorySpaceInfo& info, std::uint32_t address, std::span<std::uint8_t> buffer,
                std::uint32_t* done = nullptr);
bool WriteMemory(MemorySpaceInfo& info, std::uint32_t address, std::span<const std::uint8_t> buffer,
                 std::uint32_t* done = nullptr);

// Transfers binding.elementSize bytes between binding.startAddress and binding.value (little
// endian) over the path: host paths through info's memory objects, remote paths through monitor
// under its request lock (the address untranslated). Fails, leaving value untouched, when info or
// (for a remote path) monitor is null, when the code is not a path of the direction, when
// elementSize is not 1..8, or when there is no memory object or the lock cannot be taken. A failed
// host read leaves in value what the host delivered.
bool ReadVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                  remote::IMonitorMemory* monitor = nullptr);
bool WriteVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                   remote::IMonitorMemory* monitor = nullptr);

// Reads the word and merges it into the previous value: value's bitMask bits are set when every
// mask bit is set in the word read and cleared otherwise; all other bits of value stay. On
// failure value is unchanged.
bool ReadBitVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                     remote::IMonitorMemory* monitor = nullptr);

// Writes value (the control's TRUE or FALSE value) into the bits of bitMask: reads the current
// word over the matching read path (remote for a remote write), sets the mask bits when value,
// as a signed 64-bit number, is greater than 0 and clears them otherwise, and writes the word
// back. When the read fails nothing is written and value is restored. After a success value
// holds the word written.
bool WriteBitVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                      remote::IMonitorMemory* monitor = nullptr);

// Writes value, a bit field's number (0 .. 2^w - 1 for a mask of w bits), into the bits of
// bitMask, lowest bit first (DepositField), by the same read-modify-write as WriteBitVariable:
// the word's other bits keep what was read. When the read fails nothing is written and value is
// restored; after a success value holds the word written.
bool WriteBitField(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                   remote::IMonitorMemory* monitor = nullptr);

// The first bytes (up to 8) of a block read from target memory as its little-endian integer.
std::uint64_t LittleEndianValue(std::span<const std::uint8_t> bytes);

}  // namespace vimo::target
