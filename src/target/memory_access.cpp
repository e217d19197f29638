/*
 * Moves bytes between callers and target memory, either through the host's memory objects or
 * through a remote monitor. ReadMemory and WriteMemory take a plain buffer and go to the host
 * only, while the variable functions take a path code that selects the route and must suit the
 * direction. A variable travels as the low elementSize bytes of binding.value, lowest byte first.
 * The bit writes are built on ReadVariable and WriteVariable: they read the whole word, merge the
 * wanted bits and write it back, so binding.value serves as both input and working storage.
 */
#include "vimo/target/memory_access.h"

#include <array>
#include <optional>

#include "vimo/target/variable_value.h"

namespace vimo::target {
namespace {

enum class Direction { Read, Write };

bool IsHostPath(std::uint8_t code, Direction direction) {
    return direction == Direction::Read
               ? code == path::kReadHostRunning || code == path::kReadHostHalted
               : code == path::kWriteHost || code == path::kWriteHostAll;
}

bool IsRemotePath(std::uint8_t code, Direction direction) {
    return code == (direction == Direction::Read ? path::kReadRemote : path::kWriteRemote);
}

// The last byte, address + count - 1, must still have a 32-bit address. The sum is made in 64 bits
// so that it cannot wrap: 0xFFFFFFFE with a count of 2 ends at 0xFFFFFFFF and fits, with 3 it does
// not. An empty transfer is refused.
bool FitsAddressSpace(std::uint32_t address, std::size_t count) {
    return count != 0 && std::uint64_t{address} + count - 1 <= 0xFFFFFFFFu;
}

using ValueBytes = std::array<std::uint8_t, kMaxElementSize>;

// Shifting makes the order independent of the machine's own byte order: 0x1234 gives 0x34, 0x12
// and then zeros.
ValueBytes ToBytes(std::uint64_t value) {
    ValueBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

std::uint64_t FromBytes(const ValueBytes& bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

// Checks shared by both directions; true when the transfer may start.
bool CanTransfer(const MemorySpaceInfo* info, const VariableBinding& binding, std::uint8_t code,
                 Direction direction, const remote::IMonitorMemory* monitor) {
    // elementSize becomes the length of a span over a ValueBytes array, so this range check is
    // what keeps the transfer inside that array. info is required on the remote path too.
    if (info == nullptr || binding.elementSize < 1 || binding.elementSize > kMaxElementSize) {
        return false;
    }
    if (IsHostPath(code, direction)) {
        return true;
    }
    // A code that belongs to neither path of this direction ends here as false; only the remote
    // path needs a monitor.
    return IsRemotePath(code, direction) && monitor != nullptr;
}

}  // namespace

bool ReadMemory(MemorySpaceInfo& info, std::uint32_t address, std::span<std::uint8_t> buffer,
                std::uint32_t* done) {
    // Cleared first so that every early return reports zero bytes moved.
    if (done != nullptr) {
        *done = 0;
    }
    if (!FitsAddressSpace(address, buffer.size())) {
        return false;
    }
    const std::uint32_t translated = TranslateAddress(info, address);
    // The memory object is chosen by the address before translation, because the region limits are
    // compared with that address; only the transfer itself uses the translated one.
    const std::shared_ptr<host::IMemory> memory = MemoryForAddress(info, address);
    if (!memory) {
        return false;
    }
    const auto count = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t moved = 0;
    const support::HResult hr = memory->Read(translated, count, buffer.data(), moved);
    if (done != nullptr) {
        *done = moved;
    }
    // A short transfer is a failure even when the host reports success; done then tells how many
    // bytes were moved.
    return hr == support::S_OK && moved == count;
}

bool WriteMemory(MemorySpaceInfo& info, std::uint32_t address, std::span<const std::uint8_t> buffer,
                 std::uint32_t* done) {
    if (done != nullptr) {
        *done = 0;
    }
    if (!FitsAddressSpace(address, buffer.size())) {
        return false;
    }
    const std::uint32_t translated = TranslateAddress(info, address);
    const std::shared_ptr<host::IMemory> memory = MemoryForAddress(info, address);
    if (!memory) {
        return false;
    }
    const auto count = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t moved = 0;
    const support::HResult hr = memory->Write(translated, count, buffer.data(), moved);
    if (done != nullptr) {
        *done = moved;
    }
    return hr == support::S_OK && moved == count;
}

bool ReadVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                  remote::IMonitorMemory* monitor) {
    if (!CanTransfer(info, binding, pathCode, Direction::Read, monitor)) {
        return false;
    }
    // Starting from the current value instead of zeros keeps the bytes beyond elementSize: with
    // value 0x11223344 and an elementSize of 1, reading 0x55 gives 0x11223355.
    ValueBytes bytes = ToBytes(binding.value);
    const std::span<std::uint8_t> wanted(bytes.data(), binding.elementSize);
    if (IsRemotePath(pathCode, Direction::Read)) {
        // The lock is held until the return. The monitor gets startAddress untranslated, and value
        // is replaced only after full success, whereas the host path below stores its bytes even
        // when it then returns false.
        const remote::MonitorLock lock(*monitor);
        std::uint32_t status = remote::kMonitorStatusOk;
        if (!lock.Held() || !monitor->MonitorRead(binding.startAddress, wanted, status) ||
            status != remote::kMonitorStatusOk) {
            return false;
        }
        binding.value = FromBytes(bytes);
        return true;
    }
    const std::uint32_t translated = TranslateAddress(*info, binding.startAddress);
    const std::shared_ptr<host::IMemory> memory = MemoryForAddress(*info, binding.startAddress);
    if (!memory || !FitsAddressSpace(translated, wanted.size())) {
        return false;
    }
    std::uint32_t done = 0;
    const support::HResult hr = memory->Read(translated, binding.elementSize, bytes.data(), done);
    // The bytes beyond elementSize were never handed to the host, so value keeps them.
    binding.value = FromBytes(bytes);
    return hr == support::S_OK && done == binding.elementSize;
}

bool WriteVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                   remote::IMonitorMemory* monitor) {
    if (!CanTransfer(info, binding, pathCode, Direction::Write, monitor)) {
        return false;
    }
    const ValueBytes bytes = ToBytes(binding.value);
    // Only the low elementSize bytes are sent: value 0x1234 with an elementSize of 1 writes 0x34.
    const std::span<const std::uint8_t> wanted(bytes.data(), binding.elementSize);
    if (IsRemotePath(pathCode, Direction::Write)) {
        const remote::MonitorLock lock(*monitor);
        std::uint32_t status = remote::kMonitorStatusOk;
        return lock.Held() && monitor->MonitorWrite(binding.startAddress, wanted, status) &&
               status == remote::kMonitorStatusOk;
    }
    const std::uint32_t translated = TranslateAddress(*info, binding.startAddress);
    const std::shared_ptr<host::IMemory> memory = MemoryForAddress(*info, binding.startAddress);
    if (!memory || !FitsAddressSpace(translated, wanted.size())) {
        return false;
    }
    std::uint32_t done = 0;
    const support::HResult hr = memory->Write(translated, binding.elementSize, bytes.data(), done);
    return hr == support::S_OK && done == binding.elementSize;
}

namespace {

// The read-modify-write of the bit writes: reads the word over the read path matching
// pathCode, merges the wanted value (binding.value) into it and writes the result.
template <typename Merge>
bool MergeIntoWord(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                   remote::IMonitorMemory* monitor, Merge merge) {
    // Saved now because ReadVariable overwrites binding.value with the word from memory.
    const std::uint64_t wanted = binding.value;
    // Every code other than the remote write maps to the halted host read here; codes that are no
    // write path are refused by the next check.
    const std::uint8_t readPath =
        pathCode == path::kWriteRemote ? path::kReadRemote : path::kReadHostHalted;
    if (!IsHostPath(pathCode, Direction::Write) && !IsRemotePath(pathCode, Direction::Write)) {
        return false;
    }
    // Over the monitor the read and the write share one hold of the request lock, so no other
    // request changes the word between them.
    std::optional<remote::MonitorLock> held;
    // ReadVariable and WriteVariable each take a MonitorLock of their own while this one is held,
    // so the code relies on the lock admitting its current holder again. A null monitor is left
    // for ReadVariable to refuse.
    if (IsRemotePath(pathCode, Direction::Write) && monitor != nullptr) {
        held.emplace(*monitor);
        if (!held->Held()) {
            return false;
        }
    }
    if (!ReadVariable(info, binding, readPath, monitor)) {
        // Merging into a word that was not read would write garbage into the other bits.
        binding.value = wanted;
        return false;
    }
    // From here on value holds the merged word, not the wanted number, and it stays so even if the
    // write fails. A caller that needs the number again must keep a copy.
    binding.value = merge(binding.value, wanted);
    return WriteVariable(info, binding, pathCode, monitor);
}

}  // namespace

bool ReadBitVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                     remote::IMonitorMemory* monitor) {
    // Needed for the failure case, since a failed host read may already have changed value.
    const std::uint64_t old = binding.value;
    if (!ReadVariable(info, binding, pathCode, monitor)) {
        binding.value = old;
        return false;
    }
    const std::uint64_t word = binding.value;
    const std::uint64_t mask = binding.bitMask;
    // Only the mask's bits of value change; its other bits come from the old value, not from the
    // word read. The bits count as set only if all of them are set: with mask 0x18 a word of 0x18
    // sets both, a word of 0x08 clears both.
    binding.value = old & ~mask;
    if ((word & mask) == mask) {
        binding.value |= mask;
    }
    return true;
}

bool WriteBitVariable(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                      remote::IMonitorMemory* monitor) {
    return MergeIntoWord(
        info, binding, pathCode, monitor,
        [mask = std::uint64_t{binding.bitMask}](std::uint64_t word, std::uint64_t wanted) {
            // The wanted value is tested as a signed number: above zero sets all mask bits, zero
            // or negative clears them. Word 0x01 with mask 0x10 and wanted 1 becomes 0x11. The
            // mask is captured as 64 bits so that ~mask keeps the upper half of the word.
            return static_cast<std::int64_t>(wanted) > 0 ? word | mask : word & ~mask;
        });
}

bool WriteBitField(MemorySpaceInfo* info, VariableBinding& binding, std::uint8_t pathCode,
                   remote::IMonitorMemory* monitor) {
    return MergeIntoWord(info, binding, pathCode, monitor,
                         [mask = binding.bitMask](std::uint64_t word, std::uint64_t wanted) {
                             // Unlike the bit write above, this places a number: with mask 0x18,
                             // wanted 2 turns word 0x07 into 0x17.
                             return DepositField(word, wanted, mask);
                         });
}

std::uint64_t LittleEndianValue(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    // Bytes after the eighth are ignored, as a shift by 64 would be undefined. The bytes 0x34,
    // 0x12 give 0x1234, and an empty span gives 0.
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

}  // namespace vimo::target
