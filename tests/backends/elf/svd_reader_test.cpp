/*
 * Checks how register descriptions in SVD, the CMSIS XML format for device peripherals, become a
 * flat list of named registers with absolute addresses. Registers reduces a device to name,
 * address, type code and size, and ExpectRegisters compares that with a table. One test reads a
 * real board file, another parses a small device text full of special cases, and the last gives
 * texts and a path that must be refused. A register that cannot be described is dropped with a
 * line and the read still succeeds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vimo/backends/elf/elf_program.h"

namespace vimo::backends::elf {
namespace {

namespace tc = vimo::host::type_code;

struct Register {
    std::string name;
    std::uint32_t address;
    std::uint32_t code;
    std::uint32_t size;
};

// Also checks on the way that each register is marked as peripheral and in data memory, so the
// tables need not repeat it.
std::vector<Register> Registers(const SvdDevice& device) {
    std::vector<Register> out;
    for (const auto& r : device.registers) {
        EXPECT_EQ(r.registerKind, vimo::host::kRegisterKindPeripheral) << r.name;
        EXPECT_EQ(r.memorySpace, vimo::host::kDataMemorySpace) << r.name;
        out.push_back({r.name, r.address, r.type.typeCode, r.Size()});
    }
    return out;
}

void ExpectRegisters(const std::vector<Register>& actual, const std::vector<Register>& expected) {
    // Stops before actual is indexed past its end. The registers must also come in the expected
    // order.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].address, expected[i].address);
        EXPECT_EQ(actual[i].code, expected[i].code);
        EXPECT_EQ(actual[i].size, expected[i].size);
    }
}

// The second UART has the same five registers at the same offsets under its own prefix and base:
// UART1_BAUDDIV is 0x40005000 + 0x10 = 0x40005010.
TEST(SvdReader, TheBoardsUartsAndTheOneDerivedFromTheFirst) {
    const auto read = ReadSvdFile(std::string(VIMO_TEST_DATA_DIR) + "/svd/mps2_an385_uart.svd");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value().name, "MPS2_AN385");
    EXPECT_TRUE(read.value().dropped.empty());
    // BAUDDIV has no size of its own: the device's 32 bits.
    ExpectRegisters(Registers(read.value()), {{"UART0_DATA", 0x40004000, tc::kUnsignedChar, 1},
                                              {"UART0_STATE", 0x40004004, tc::kUnsignedChar, 1},
                                              {"UART0_CTRL", 0x40004008, tc::kUnsignedChar, 1},
                                              {"UART0_INTSTATUS", 0x4000400C, tc::kUnsignedChar, 1},
                                              {"UART0_BAUDDIV", 0x40004010, tc::kUnsignedLong, 4},
                                              {"UART1_DATA", 0x40005000, tc::kUnsignedChar, 1},
                                              {"UART1_STATE", 0x40005004, tc::kUnsignedChar, 1},
                                              {"UART1_CTRL", 0x40005008, tc::kUnsignedChar, 1},
                                              {"UART1_INTSTATUS", 0x4000500C, tc::kUnsignedChar, 1},
                                              {"UART1_BAUDDIV", 0x40005010, tc::kUnsignedLong, 4}});
}

TEST(SvdReader, DimExpandsSizesInheritAndUnreadableShapesAreDropped) {
    // An address is base plus offset plus index times increment: CH2 is 0x1000 + 0x10 + 2 * 4 =
    // 0x1018. CH has no dimIndex, so it counts from 0, and no size, so it takes the peripheral's
    // 16 bits. #100000 is binary for 0x20, and the brackets of CC[%s] do not reach the name. The
    // range 4-5 stands for two indices.
    const auto read = ParseSvd(R"(<device><name>D</name>
      <peripherals>
        <peripheral><name>TIM</name><baseAddress>0x1000</baseAddress><size>16</size>
          <registers>
            <register><name>CH%s</name><addressOffset>0x10</addressOffset>
              <dim>3</dim><dimIncrement>4</dimIncrement></register>
            <register><name>CC[%s]</name><addressOffset>#100000</addressOffset><size>32</size>
              <dim>2</dim><dimIncrement>8</dimIncrement><dimIndex>A,B</dimIndex></register>
            <register><name>OUT%s</name><addressOffset>0x40</addressOffset><size>8</size>
              <dim>2</dim><dimIncrement>1</dimIncrement><dimIndex>4-5</dimIndex></register>
            <register><name>WIDE</name><addressOffset>0x50</addressOffset><size>64</size></register>
            <register><name>BAD%s</name><addressOffset>0</addressOffset>
              <dim>2</dim><dimIncrement>4</dimIncrement><dimIndex>A</dimIndex></register>
            <register><name>TOP</name><addressOffset>0xFFFFF000</addressOffset></register>
          </registers>
        </peripheral>
        <peripheral derivedFrom="NOPE"><name>X</name><baseAddress>0</baseAddress></peripheral>
      </peripherals></device>)");
    ASSERT_TRUE(read.ok()) << read.error().message;
    ExpectRegisters(Registers(read.value()), {{"TIM_CH0", 0x1010, tc::kUnsignedShort, 2},
                                              {"TIM_CH1", 0x1014, tc::kUnsignedShort, 2},
                                              {"TIM_CH2", 0x1018, tc::kUnsignedShort, 2},
                                              {"TIM_CCA", 0x1020, tc::kUnsignedLong, 4},
                                              {"TIM_CCB", 0x1028, tc::kUnsignedLong, 4},
                                              {"TIM_OUT4", 0x1040, tc::kUnsignedChar, 1},
                                              {"TIM_OUT5", 0x1041, tc::kUnsignedChar, 1}});
    std::vector<std::string> subjects;
    for (const auto& line : read.value().dropped) {
        subjects.push_back(line.substr(0, line.find(':')));
    }
    // In the order of the text. WIDE has 64 bits, BAD has one index for two registers and so keeps
    // its %s, TOP would lie at 0x1000 + 0xFFFFF000, just past 32 bits, and X derives from a
    // peripheral that does not exist.
    EXPECT_EQ(subjects, (std::vector<std::string>{"TIM_WIDE", "TIM_BAD%s", "TIM_TOP", "X"}));
}

TEST(SvdReader, RefusesWhatIsNoDeviceDescription) {
    // An empty text, a device element that is not closed, well-formed XML with another root, and
    // plain text: all give the same error code.
    const char* cases[] = {"", "<device><name>D</name>", "<peripherals/>", "not xml at all"};
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        const auto read = ParseSvd(xml);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, ElfError::BadSvd);
    }
    // A file that cannot be opened is reported as Unreadable, apart from one whose content is
    // wrong.
    const auto missing = ReadSvdFile("/nonexistent/device.svd");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ElfError::Unreadable);
}

}  // namespace
}  // namespace vimo::backends::elf
