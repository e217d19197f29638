// Values typed for a whole variable, read against bindings the catalogue resolves from the
// simulated target's demo program.
#include "vimo/target/variable_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "vimo/backends/sim/simulator.h"
#include "vimo/fakes/sim_target.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::target {
namespace {

constexpr auto kNone = ValueTextError::None;
constexpr auto kNotANumber = ValueTextError::NotANumber;
constexpr auto kOutOfRange = ValueTextError::OutOfRange;
constexpr auto kNotSettable = ValueTextError::NotSettable;

// The base is constructed before this struct's own members, so the simulator already exists when
// the catalogue's initializer asks it for its two services.
struct Demo : fakes::SimTarget {
    Demo() : SimTarget(backends::sim::SimulatorConfig{}) {}

    // Uses EXPECT because a failed ASSERT returns without a value, which a function returning a
    // binding cannot do. A name that does not resolve is reported, and the caller goes on with the
    // binding as Resolve left it.
    VariableBinding Resolved(const std::string& name) {
        VariableBinding binding;
        EXPECT_TRUE(catalogue.Resolve(name, binding)) << name;
        return binding;
    }

    SymbolCatalogue catalogue{simulator.DebuggerServices(), simulator.ProjectServices()};
};

// One row: a name as the catalogue takes it, which may be a path through members, pointers and
// indexes, with the kind and range text expected for it. The range is empty for the kinds that
// hold no single number.
struct KindCase {
    const char* name;
    ValueKind kind;
    const char* range;
};

// The bounds follow from width and sign. For position24, 24 bits with a sign give -2^23 to 2^23 -
// 1, which is -8388608..8388607, while an unsigned field of two bits gives 0..3.
TEST(VariableValue, TheKindAndRangeFollowTheVariablesTypeAndWidth) {
    const KindCase cases[] = {
        {"setpoint", ValueKind::Integer, "-32768..32767"},  // int, 2 bytes on this family
        {"trim", ValueKind::Integer, "-128..127"},          // char
        {"adc_raw", ValueKind::Integer, "0..65535"},
        {"position24", ValueKind::Integer, "-8388608..8388607"},
        {"uptime_ms", ValueKind::Integer, "0..4294967295"},
        {"total_error", ValueKind::Integer, "-9223372036854775808..9223372036854775807"},
        {"tick_count", ValueKind::Integer, "0..18446744073709551615"},
        {"active_gains", ValueKind::Integer, "0..65535"},  // a pointer: its own 2 bytes
        {"active_gains->kp", ValueKind::Integer, "-32768..32767"},
        {"axes[1].position", ValueKind::Integer, "-32768..32767"},
        {"grid[1,2]", ValueKind::Integer, "-32768..32767"},
        {"status.negative", ValueKind::BitField, "0..1"},
        {"status.spare", ValueKind::BitField, "0..3"},   // two bits
        {"led_saturated", ValueKind::BitField, "0..1"},  // a bit variable over led_flags
        {"temperature", ValueKind::Float, "-3.40282e+38..3.40282e+38"},
        {"energy", ValueKind::Double, "-1.79769e+308..1.79769e+308"},
        {"gains", ValueKind::Structure, ""},
        {"raw_word", ValueKind::Structure, ""},  // a union
        {"axes[1]", ValueKind::Structure, ""},
        {"grid", ValueKind::Array, ""},
        {"grid[1]", ValueKind::Array, ""},
        {"banner", ValueKind::Array, ""},
        {"main", ValueKind::Unsupported, ""},       // a function
        {"__SP_init", ValueKind::Unsupported, ""},  // a label of no size
    };
    Demo demo;
    for (const KindCase& c : cases) {
        const VariableBinding binding = demo.Resolved(c.name);
        // EXPECT lets the remaining rows run after a failure, and the name in the message tells
        // which row it was.
        EXPECT_EQ(ValueKindOf(binding), c.kind) << c.name;
        EXPECT_EQ(FormatValueRange(binding), c.range) << c.name;
    }
}

// The expected value is the bit pattern at the variable's own width, with no sign extension above
// it. For -300 in two bytes that is 65536 - 300 = 65236, or 0xFED4.
struct TextCase {
    const char* name;
    const char* text;
    ValueTextError error;
    std::uint64_t value;  // when error is None
};

// Space is taken before a number but not after it, and 08 fails because 8 is no octal digit. Hex
// is read as a number, not as a bit pattern, so 0xFFFF is 65535 and too large for setpoint. Digits
// beyond 64 bits still count as out of range, not as malformed. A negative number is refused for
// an unsigned variable instead of wrapping, though -0 passes.
TEST(VariableValue, TypedTextIsReadWhollyAndWithinTheVariablesRange) {
    const TextCase cases[] = {
        {"setpoint", "-300", kNone, 0xFED4},
        {"setpoint", "32767", kNone, 0x7FFF},
        {"setpoint", "-32768", kNone, 0x8000},
        {"setpoint", "0x7fff", kNone, 0x7FFF},
        {"setpoint", "-0x10", kNone, 0xFFF0},
        {"setpoint", "010", kNone, 8},  // a leading 0 is octal, as in the panel's fields
        {"setpoint", " +12", kNone, 12},
        {"setpoint", "32768", kOutOfRange, 0},
        {"setpoint", "99999", kOutOfRange, 0},
        {"setpoint", "-32769", kOutOfRange, 0},
        {"setpoint", "0xFFFF", kOutOfRange, 0},
        {"setpoint", "99999999999999999999999", kOutOfRange, 0},
        {"setpoint", "1.5", kNotANumber, 0},
        {"setpoint", "abc", kNotANumber, 0},
        {"setpoint", "", kNotANumber, 0},
        {"setpoint", "12 ", kNotANumber, 0},
        {"setpoint", "08", kNotANumber, 0},
        {"trim", "300", kOutOfRange, 0},
        {"trim", "-128", kNone, 0x80},
        {"adc_raw", "-1", kOutOfRange, 0},
        {"adc_raw", "-0", kNone, 0},
        {"adc_raw", "0xFFFF", kNone, 0xFFFF},
        {"tick_count", "0xFFFFFFFFFFFFFFFF", kNone, ~std::uint64_t{0}},
        {"total_error", "-9223372036854775808", kNone, std::uint64_t{1} << 63},
        {"total_error", "9223372036854775808", kOutOfRange, 0},
        {"status.spare", "3", kNone, 3},
        {"status.spare", "4", kOutOfRange, 0},
        {"status.negative", "-1", kOutOfRange, 0},
        {"led_saturated", "1", kNone, 1},
        {"led_saturated", "2", kOutOfRange, 0},
        {"temperature", "-1.5e2", kNone, std::bit_cast<std::uint32_t>(-150.0f)},
        {"temperature", "+2.5", kNone, std::bit_cast<std::uint32_t>(2.5f)},
        {"temperature", "7", kNone, std::bit_cast<std::uint32_t>(7.0f)},
        {"temperature", "1e39", kOutOfRange, 0},
        {"temperature", "1e-999", kNone, 0},  // too small: zero
        {"temperature", "abc", kNotANumber, 0},
        {"temperature", "inf", kNotANumber, 0},
        {"temperature", "nan", kNotANumber, 0},
        {"temperature", "0x10", kNotANumber, 0},
        {"temperature", "1.5x", kNotANumber, 0},
        {"energy", "2.25", kNone, std::bit_cast<std::uint64_t>(2.25)},
        {"energy", "1e39", kNone, std::bit_cast<std::uint64_t>(1e39)},
        {"energy", "1e999", kOutOfRange, 0},
        {"energy", "-1e999", kOutOfRange, 0},
        {"gains", "1", kNotSettable, 0},
        {"grid", "1", kNotSettable, 0},
        {"main", "1", kNotSettable, 0},
    };
    Demo demo;
    for (const TextCase& c : cases) {
        const TypedValue typed = ParseTypedValue(c.text, demo.Resolved(c.name));
        EXPECT_EQ(typed.error, c.error) << c.name << "=" << c.text;
        // A refused text is judged by its error alone; the 0 in those rows is filler.
        if (c.error == kNone) {
            // Floating values are compared as bits too: 2.5 for temperature must give the 32-bit
            // pattern of 2.5f, and 2.25 for energy the 64-bit pattern of the double.
            EXPECT_EQ(typed.value, c.value) << c.name << "=" << c.text;
        }
    }
}

// The word's bits under the mask, lowest first, are the binary digits of the field's number. Mask
// 0x18 covers bits 3 and 4; in 0x10 the first is 0 and the second 1, which reads as 2.
TEST(VariableValue, AFieldsNumberTakesTheMasksBitsInOrder) {
    EXPECT_EQ(ExtractField(0x10, 0x18), 2u);
    EXPECT_EQ(ExtractField(0xFFFF, 0x18), 3u);
    EXPECT_EQ(ExtractField(0x05, 0x05), 3u);  // bits need not be neighbours
    // The arguments are the old word, the field's number and the mask. The number 2 clears bit 3
    // and sets bit 4, so 0xFF becomes 0xF7 and the bits outside the mask stay.
    EXPECT_EQ(DepositField(0xFF, 2, 0x18), 0xF7u);
    EXPECT_EQ(DepositField(0x00, 0xFF, 0x18), 0x18u);  // bits beyond the field are dropped
    EXPECT_EQ(DepositField(0x0A, 1, 0x05), 0x0Bu);
    // With mask 0x05 the number 2 clears bit 0 and sets bit 2, so binary 1010 becomes 1110.
    EXPECT_EQ(DepositField(0x0A, 2, 0x05), 0x0Eu);
}

}  // namespace
}  // namespace vimo::target
