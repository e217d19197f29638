/*
 * Checks the behaviour of the demo program by writing its variables by symbol, stepping the clock
 * and reading the results back. The fixture starts the target before each test, and a step of one
 * millisecond is one program tick. Expected values therefore follow from the number of steps taken
 * since the start.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "sim_fixture.h"

namespace vimo::backends::sim::testing {
namespace {

class DemoProgram : public ::testing::Test {
  protected:
    void SetUp() override { f.Tool()->Run(); }
    SimFixture f;
};

TEST_F(DemoProgram, TheControlLoopFollowsItsSetPointAndItsEnableBit) {
    f.Step(2000);
    EXPECT_NEAR(f.ReadSigned("measured"), 500, 10);

    f.WriteValue("setpoint", -200);  // written while the target runs
    f.Step(2000);
    EXPECT_NEAR(f.ReadSigned("measured"), -200, 10);
    EXPECT_LT(f.ReadSigned("output"), 0);
    EXPECT_EQ(f.ReadSigned("led_flags") & 0x4, 0x4);  // the "negative" lamp

    // Reading first and clearing only bit 0 keeps the other status flags as the program left them.
    f.WriteValue("status", f.ReadSigned("status") & ~1);  // status.enabled off
    f.Step(1);
    EXPECT_EQ(f.ReadSigned("output"), 0);
    EXPECT_EQ(f.ReadSigned("integrator"), 0);

    // Manual mode passes manual_output through, limited to gains.limit.
    f.WriteValue("mode", 1);
    f.WriteValue("manual_output", 5000);
    f.Step(1);
    EXPECT_EQ(f.ReadSigned("output"), 1000);
    EXPECT_EQ(f.ReadSigned("status") & 0x2, 0x2);  // status.saturated
}

TEST_F(DemoProgram, TheWaveformTableFollowsAmplitudeAndFrequency) {
    f.WriteValue("wave_amplitude", 1000);
    f.WriteValue("wave_frequency", 2);
    // Two periods over 64 entries make a period of 32, so the peak falls at 8, the zero crossing
    // at 16 and the trough at 24.
    f.Step(16);
    EXPECT_EQ(f.ReadSigned("wave_table[8]"), 1000);  // a quarter of a period of two
    EXPECT_EQ(f.ReadSigned("wave_table[16]"), 0);
    EXPECT_EQ(f.ReadSigned("wave_table[24]"), -1000);

    f.WriteValue("wave_amplitude", 0);
    f.Step(16);
    for (int i : {0, 8, 24, 63}) {
        EXPECT_EQ(f.ReadSigned("wave_table[" + std::to_string(i) + "]"), 0);
    }
}

TEST_F(DemoProgram, TheCircularBufferKeepsItsIndexAndPointerTailOnTheOldestSample) {
    // 200 steps wrap the buffer once and leave the index at 72, so the tail lies 144 bytes in. A
    // multiple of 128 would give index 0 and make the index - 1 below invalid.
    f.Step(200);
    const auto index = f.ReadSigned("sample_index");
    EXPECT_EQ(index, 200 % 128);
    const auto samples = f.Find("samples");
    EXPECT_EQ(static_cast<std::uint32_t>(f.ReadSigned("sample_tail")) & 0xFFFF,
              samples.address + 2 * index);
    // The element before the tail is the newest sample; the tail names the next to be written.
    EXPECT_EQ(f.ReadSigned("samples[" + std::to_string(index - 1) + "]"), f.ReadSigned("wave_out"));
    f.Step(1);
    EXPECT_EQ(f.ReadSigned("samples[" + std::to_string(index) + "]"), f.ReadSigned("wave_out"));
}

TEST_F(DemoProgram, CountersAndTheFloatMove) {
    const auto before = f.sim.PeekData(f.Find("temperature").address, 4);
    f.Step(1500);
    EXPECT_EQ(f.ReadSigned("uptime_ms"), 1500);
    EXPECT_EQ(f.ReadSigned("tick_count"), 1500);
    EXPECT_NE(f.ReadSigned("telemetry.frames"), 0);
    const auto after = f.sim.PeekData(f.Find("temperature").address, 4);
    EXPECT_NE(before, after);
    // Builds the float's bit pattern from the lowest byte up. The unsigned type keeps the shift by
    // 24 clear of the sign bit.
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= std::uint32_t{after[i]} << (8 * i);
    }
    EXPECT_GT(std::bit_cast<float>(bits), 25.0f);
    EXPECT_GT(f.ReadSigned("grid[1,2]"), 0);
}

}  // namespace
}  // namespace vimo::backends::sim::testing
