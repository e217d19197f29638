#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vimo::target {

// Where a control's variable comes from.
enum class AddressSource { Symbol, SfrSymbol, DataAddress, ProgramAddress };

enum class DataSize { Bit1, Bits8, Bits16, Bits24, Bits32, Bits64, Float };

// Float is offered by graphs only; it has no integer range.
enum class DataRange { Signed, Unsigned, Float };

enum class DisplayFormat { Decimal, Hex, Fractional };

// Bits of VariableBinding::flags. The symbol catalogue owns the bits not named here.
constexpr std::uint32_t kBindingFlagsDefault = 0x81;
constexpr std::uint32_t kBindingUnresolved = 0x4;    // the low word of value holds the reason code
constexpr std::uint32_t kBindingMemberLookup = 0x8;  // resolved by a member look-up
constexpr std::uint32_t kBindingSigned = 0x100;      // the base type is signed

// The resolved description of one target variable. Never stored in a panel file: it is rebuilt
// from the stored symbol name or absolute address.
//
// Copying follows the binding rule: a copy takes every field except secondAddress,
// previousValue, flags and watchHandle, which keep the values of the copy's target (a fresh
// copy starts with the defaults). So a working copy never owns, and can never close, the
// original's watch item. Moving transfers everything, the watch item included.
struct VariableBinding {
    std::uint32_t totalSize = 0;  // bytes; for an array all elements
    std::array<std::uint32_t, 4> arrayInfo{};
    std::uint32_t baseAddress = 0;  // first element of the whole array
    std::uint32_t startAddress = 0;
    std::uint32_t secondAddress = 0;  // when not 0, change-detecting reads take the value here
    std::uint32_t elementSize = 0;    // 1, 2, 3, 4 or 8
    std::uint32_t typeCode = 0;       // the host's type descriptor
    std::uint32_t storageClass = 0;   // 18: bit field
    std::uint32_t bitMask = 0;
    std::array<std::uint32_t, 4> hostWords{};
    std::uint64_t previousValue = 0;
    std::uint32_t typeClass = 0;    // 1 integer, 4 char array, 5/6 float, 8 accumulator, 9 double
    std::uint32_t watchHandle = 0;  // key of the registered memory item list; 0 when none
    std::uint32_t hostWord = 0;
    std::uint64_t value = 0;  // little-endian; the first elementSize bytes are meaningful
    std::uint32_t flags = kBindingFlagsDefault;
    std::uint8_t nestingLevel = 0;
    std::uint8_t nestingLevel2 = 0;
    std::string name;      // as shown: buf[3], s.x
    std::string fullName;  // as looked up

    VariableBinding() = default;
    VariableBinding(const VariableBinding& other) { CopyFrom(other); }
    VariableBinding& operator=(const VariableBinding& other) {
        if (this != &other) {
            CopyFrom(other);
        }
        return *this;
    }
    VariableBinding(VariableBinding&&) = default;
    VariableBinding& operator=(VariableBinding&&) = default;

  private:
    void CopyFrom(const VariableBinding& other) {
        totalSize = other.totalSize;
        arrayInfo = other.arrayInfo;
        baseAddress = other.baseAddress;
        startAddress = other.startAddress;
        elementSize = other.elementSize;
        typeCode = other.typeCode;
        storageClass = other.storageClass;
        bitMask = other.bitMask;
        hostWords = other.hostWords;
        typeClass = other.typeClass;
        hostWord = other.hostWord;
        value = other.value;
        nestingLevel = other.nestingLevel;
        nestingLevel2 = other.nestingLevel2;
        name = other.name;
        fullName = other.fullName;
    }
};

}  // namespace vimo::target
