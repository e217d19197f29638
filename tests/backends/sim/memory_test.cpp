/*
 * Checks the simulator's memory spaces and device properties as a tool sees them through the host
 * interfaces. The default device has plain data and program memory. The segmented one adds two
 * regions whose mapped addresses must go through a translator before a read. Failure cases preset
 * their output variables, so that a test can see whether a failing call cleared them or left them
 * alone.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "vimo/backends/common/device_profile.h"
#include "vimo/host/debugger_services.h"
#include "vimo/host/device.h"
#include "vimo/host/project_services.h"

namespace vimo::backends::sim::testing {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The odd starting
// value makes an answer that was never written stand out in the caller's comparison.
std::uint32_t Property(SimFixture& f, std::uint32_t id) {
    std::shared_ptr<vimo::host::IDevice> device;
    EXPECT_EQ(f.sim.DebuggerServices()->GetDevice(device), support::S_OK);
    std::uint32_t value = 0xDEAD;
    EXPECT_EQ(device->GetDeviceProperty(id, value), support::S_OK) << id;
    return value;
}

TEST(SimMemory, SpacesReportStartSizeAndByteProperty) {
    SimFixture f;
    struct Case {
        std::uint32_t space, start, size, byteProperty;
    };
    for (const Case& c : {Case{vimo::host::kDataMemorySpace, 0, 0x8000, 1},
                          Case{vimo::host::kProgramMemorySpace, 0, 0x10000, 2}}) {
        auto memory = f.Memory(c.space);
        ASSERT_NE(memory, nullptr);
        std::uint32_t value = 0;
        memory->GetStart(value);
        EXPECT_EQ(value, c.start);
        memory->GetSize(value);
        EXPECT_EQ(value, c.size);
        memory->GetByteProperty(value);
        EXPECT_EQ(value, c.byteProperty);
        EXPECT_EQ(memory->GetAddressTranslator(), nullptr);
        EXPECT_NE(memory->GetNotifyRegistry(), nullptr);
    }
    // The default device has no segments, so no region objects.
    std::shared_ptr<vimo::host::IMemory> region;
    EXPECT_TRUE(
        support::Failed(f.sim.ProjectServices()->GetMemory(vimo::host::kUpperRegionSpace, region)));
    EXPECT_EQ(region, nullptr);
    // A space number that is not known fails in the same way as a region the device lacks.
    EXPECT_TRUE(support::Failed(f.sim.ProjectServices()->GetMemory(7, region)));
}

TEST(SimMemory, TheDefaultDeviceAnswersItsProperties) {
    SimFixture f;
    struct Case {
        std::uint32_t id, value;
    };
    const Case cases[] = {{0x43, 4}, {0x5B, 0}, {0x5C, 0x7FFF}, {0x61, 0x8000},
                          {0x5D, 2}, {0x5E, 1}, {0x5F, 2},      {6, 2},
                          {2, 1},    {8, 3},    {0x153, 0},     {0x128, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Property(f, c.id), c.value) << std::hex << c.id;
    }
    std::shared_ptr<vimo::host::IDevice> device;
    f.sim.DebuggerServices()->GetDevice(device);
    // A property the device does not know must fail and leave the caller's variable as it was.
    std::uint32_t unchanged = 77;
    EXPECT_TRUE(support::Failed(device->GetDeviceProperty(0x9999, unchanged)));
    EXPECT_EQ(unchanged, 77u);
}

TEST(SimMemory, TransfersInsideASpaceMoveBytesAndOthersFailWithNothingDone) {
    SimFixture f;
    auto data = f.Memory();
    const std::uint8_t out[4] = {1, 2, 3, 4};
    std::uint8_t in[4] = {};
    std::uint32_t done = 0;
    // The last transfer that fits: 0x7FFC + 4 is 0x8000, exactly the size of the space.
    ASSERT_EQ(data->Write(0x7FFC, 4, out, done), support::S_OK);
    EXPECT_EQ(done, 4u);
    ASSERT_EQ(data->Read(0x7FFC, 4, in, done), support::S_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(in, in + 4), std::vector<std::uint8_t>(out, out + 4));

    struct Case {
        std::uint32_t address, count;
    };
    // The first case ends one byte too far, at 0x8001, and the second starts just outside. The
    // third would wrap in 32 bits, as 0xFFFFFFFF + 2 gives 1, so a bounds check on the plain sum
    // would let it pass.
    for (const Case& c : {Case{0x7FFD, 4}, Case{0x8000, 1}, Case{0xFFFFFFFF, 2}}) {
        // Preset to a wrong count, so the zero below proves that the failing call sets it; nothing
        // may be transferred in part.
        done = 99;
        EXPECT_TRUE(support::Failed(data->Read(c.address, c.count, in, done))) << c.address;
        EXPECT_EQ(done, 0u);
        done = 99;
        EXPECT_TRUE(support::Failed(data->Write(c.address, c.count, out, done)));
        EXPECT_EQ(done, 0u);
    }
    // The address range is valid here, so the null buffer alone causes the error, which is
    // E_POINTER and not the general failure.
    EXPECT_EQ(data->Read(0x100, 4, nullptr, done), support::E_POINTER);

    // Program memory is its own space, initialised from the image.
    std::uint8_t word[2] = {};
    ASSERT_EQ(f.Memory(vimo::host::kProgramMemorySpace)->Read(0x4002, 2, word, done),
              support::S_OK);
    EXPECT_EQ(word[0], 2);
}

// Symbols give mapped addresses, while the region objects read by physical ones, so each access
// here translates first.
TEST(SimMemory, TheSegmentedDeviceTranslatesRegionAddressesToPhysicalOnes) {
    SimulatorConfig config;
    // The device has to be in the configuration before the fixture is built, since the fixture
    // constructs its simulator from it.
    config.device = common::SegmentedDemoDevice();
    SimFixture f(config);
    EXPECT_EQ(Property(f, 0x153), 1u);
    EXPECT_EQ(Property(f, 0x128), 1u);
    EXPECT_EQ(Property(f, 0x129), 0xA0000800u);
    EXPECT_EQ(Property(f, 0x12B), 0x7800u);
    EXPECT_EQ(Property(f, 0x154), 0xBF800000u);
    EXPECT_EQ(Property(f, 0x155), 0xBF8007FFu);
    EXPECT_EQ(Property(f, 0x43), 5u);

    auto regionA = f.Memory(vimo::host::kLowerRegionSpace);
    auto regionB = f.Memory(vimo::host::kUpperRegionSpace);
    ASSERT_NE(regionA, nullptr);
    ASSERT_NE(regionB, nullptr);
    ASSERT_NE(regionA->GetAddressTranslator(), nullptr);
    ASSERT_NE(regionB->GetAddressTranslator(), nullptr);

    // Symbols carry their segment-mapped addresses.
    const auto setpoint = f.Find("setpoint");
    EXPECT_EQ(setpoint.address & 0xA0000000u, 0xA0000000u);
    const auto corcon = f.Find("CORCON");
    EXPECT_EQ(corcon.address, 0xBF800044u);

    std::uint32_t physical = 0;
    ASSERT_EQ(regionA->GetAddressTranslator()->Translate(setpoint.address, physical),
              support::S_OK);
    std::uint8_t bytes[2] = {};
    std::uint32_t done = 0;
    ASSERT_EQ(regionA->Read(physical, 2, bytes, done), support::S_OK);
    // The low byte comes first: 500 is 0x01F4, stored as 0xF4 and then 0x01.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 500);

    ASSERT_EQ(regionB->GetAddressTranslator()->Translate(corcon.address, physical), support::S_OK);
    // The translator takes off the start of the window: 0xBF800044 - 0xBF800000 is 0x44.
    EXPECT_EQ(physical, 0x44u);
    ASSERT_EQ(regionB->Read(physical, 2, bytes, done), support::S_OK);
    EXPECT_EQ(bytes[0], 0x20);

    // Addresses outside a region's window are not translated.
    std::uint32_t unchanged = 5;
    // The first address belongs to the other region and the second lies below both windows. A
    // refused translation must not touch the output.
    EXPECT_TRUE(
        support::Failed(regionA->GetAddressTranslator()->Translate(0xBF800044u, unchanged)));
    EXPECT_TRUE(support::Failed(regionB->GetAddressTranslator()->Translate(0x1000, unchanged)));
    EXPECT_EQ(unchanged, 5u);

    // Pointers hold physical addresses; following one gives the mapped address again.
    EXPECT_EQ(f.Find("active_gains->ki").address, f.Find("gains.ki").address);

    // The program runs the same behind the segments.
    f.Tool()->Run();
    f.Step(30);
    const auto uptime = f.Find("uptime_ms");
    ASSERT_EQ(regionA->GetAddressTranslator()->Translate(uptime.address, physical), support::S_OK);
    std::uint8_t counter[4] = {};
    ASSERT_EQ(regionA->Read(physical, 4, counter, done), support::S_OK);
    // After 30 ticks the counter still fits in its low byte, so checking one byte is enough.
    EXPECT_EQ(counter[0], 30);
}

}  // namespace
}  // namespace vimo::backends::sim::testing
