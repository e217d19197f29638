#pragma once

#include <cstdint>
#include <span>

namespace vimo::backends::common {

// The data memory as the running program sees it: little-endian accesses by byte address.
// Accesses that do not lie wholly inside the memory read 0 and write nothing. Sizes are 1 to 8
// bytes.
class TargetMemory {
  public:
    TargetMemory(std::span<std::uint8_t> bytes, std::uint32_t start)
        : bytes_(bytes), start_(start) {}

    std::uint64_t ReadUnsigned(std::uint32_t address, std::uint32_t size) const;
    // Sign-extended from size bytes.
    std::int64_t ReadSigned(std::uint32_t address, std::uint32_t size) const;
    // Writes the low size bytes of value.
    void Write(std::uint32_t address, std::uint32_t size, std::uint64_t value);

    float ReadFloat(std::uint32_t address) const;
    void WriteFloat(std::uint32_t address, float value);
    double ReadDouble(std::uint32_t address) const;
    void WriteDouble(std::uint32_t address, double value);

  private:
    bool Inside(std::uint32_t address, std::uint32_t size) const;

    std::span<std::uint8_t> bytes_;
    std::uint32_t start_;
};

// The behaviour of a simulated program: what one pass of its main loop does. Every state the
// program keeps lives in its memory, so the model itself is immutable and a reset is a reload
// of the initial data.
class ProgramModel {
  public:
    virtual ~ProgramModel() = default;

    // One pass of the main loop. Runs on the thread that drives the simulator, with the
    // simulator's lock held: it must not call back into the simulator.
    virtual void Tick(TargetMemory& memory) const = 0;
};

}  // namespace vimo::backends::common
