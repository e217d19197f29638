/*
 * Checks how a memory space is opened from the debugger, project and device objects, and how the
 * resulting description is used. OpenMemorySpace fills a MemorySpaceInfo, which address
 * formatting, validity checks and translation then work from. The tests set up the fake host first
 * and open afterwards, and open again when the fake has changed. Segmented devices add two
 * regions, which take over the validity check and send some addresses through a translator.
 */
#include "vimo/target/memory_space.h"

#include <gtest/gtest.h>

#include "vimo/fakes/fake_host.h"

namespace vimo::target {
namespace {

using fakes::FakeHost;

// The info is filled from the fake when this runs, so properties, regions and translators have to
// be set before the call. EXPECT is used because the ASSERT macros cannot return from a function
// with a result.
MemorySpaceInfo OpenData(FakeHost& host) {
    MemorySpaceInfo info;
    EXPECT_TRUE(
        OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kDataMemorySpace)
            .ok());
    return info;
}

struct FormatCase {
    std::uint32_t size;
    const char* format;
    std::uint32_t address;
    const char* text;
};

// The width follows the size, not the last address: 0x10000 has five digits and gives %05X,
// although its last address, 0xFFFF, needs only four. Size 0x10 has two digits and is raised to
// four.
TEST(MemorySpace, AddressFormatHasTheDigitsOfTheSizeButAtLeastFour) {
    const FormatCase cases[] = {
        {0x800, "%04X", 0x7A, "007A"},    {0x10000, "%05X", 0x7A, "0007A"},
        {0xFFFF, "%04X", 0xFFFE, "FFFE"}, {0x100000, "%06X", 0xABCDE, "0ABCDE"},
        {0x10, "%04X", 0x0F, "000F"},
    };
    for (const FormatCase& c : cases) {
        FakeHost host(0, c.size);
        MemorySpaceInfo info = OpenData(host);
        std::string text;
        EXPECT_EQ(info.addressFormat, c.format) << std::hex << c.size;
        EXPECT_TRUE(FormatAddress(info, c.address, &text));
        EXPECT_EQ(text, c.text) << std::hex << c.size;
    }
}

// The end is 0x800 + 0x800 - 1 = 0xFFF, and larger addresses print as that. The call still returns
// true, so its result is no range check; it is false here only for the missing output string.
TEST(MemorySpace, FormatAddressBeyondTheEndPrintsTheLastAddress) {
    FakeHost host(0x800, 0x800);
    MemorySpaceInfo info = OpenData(host);
    EXPECT_EQ(info.memoryEnd, 0xFFFu);
    std::string text;
    EXPECT_TRUE(FormatAddress(info, 0x5000, &text));
    EXPECT_EQ(text, "0FFF");
    EXPECT_TRUE(FormatAddress(info, 0xFFFFFFFF, &text));
    EXPECT_EQ(text, "0FFF");
    EXPECT_FALSE(FormatAddress(info, 0x900, nullptr));
}

// The number of the failing query is also the numeric error code, which ties the enumerator values
// to these numbers. After a failure neither space pointer may be set.
TEST(MemorySpace, FailedQueriesOfTheSpaceGiveCodesOneTwoThreeAndNoMemoryObject) {
    for (int which : {1, 2, 3}) {
        FakeHost host(0, 0x800);
        host.data->FailQuery(which);
        MemorySpaceInfo info;
        const MemorySpaceStatus result =
            OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kDataMemorySpace);
        EXPECT_EQ(static_cast<int>(result.error().code), which);
        EXPECT_FALSE(result.error().message.empty());
        EXPECT_EQ(info.space, nullptr);
        EXPECT_EQ(info.upperRegionSpace, nullptr);
    }
    MemorySpaceInfo info;
    EXPECT_EQ(OpenMemorySpace(info, nullptr, nullptr, host::kDataMemorySpace).error().code,
              MemorySpaceError::kNoStart);
}

// The device's start and size replace those of the memory object, 0 and 0x4000. The end is
// computed as 0x800 + 0x1000 - 1 = 0x17FF, and the byte property comes from the memory object
// itself.
TEST(MemorySpace, DataMemoryTakesTheDevicesDescription) {
    FakeHost host(0, 0x4000);
    host.device->properties[0x5B] = 0x800;
    host.device->properties[0x61] = 0x1000;
    host.device->properties[0x5C] = 0x12345;  // replaced by start + size - 1
    host.device->properties[0x5D] = 11;
    host.device->properties[0x5E] = 12;
    host.device->properties[0x5F] = 13;
    host.device->properties[0x43] = 7;
    host.data->SetByteProperty(2);
    MemorySpaceInfo info = OpenData(host);
    EXPECT_EQ(info.memoryStart, 0x800u);
    EXPECT_EQ(info.memorySize, 0x1000u);
    EXPECT_EQ(info.memoryEnd, 0x17FFu);
    EXPECT_EQ(info.memoryProperties, (std::array<std::uint32_t, 3>{11, 12, 13}));
    EXPECT_EQ(info.deviceClass, 7u);
    EXPECT_EQ(info.byteProperty, 2u);
    EXPECT_NE(info.space, nullptr);
}

TEST(MemorySpace, ProgramMemoryTakesItsOwnPropertiesAndKeepsDefaults) {
    FakeHost host(0, 0x800, 0x100, 0x3000);
    MemorySpaceInfo info;
    ASSERT_TRUE(
        OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kProgramMemorySpace)
            .ok());
    EXPECT_EQ(info.memoryStart, 0x100u);
    EXPECT_EQ(info.memoryEnd, 0x30FFu);
    EXPECT_EQ(info.memoryProperties, (std::array<std::uint32_t, 3>{2, 1, 0}));
    EXPECT_EQ(info.deviceClass, 3u);

    // Keys 6, 2 and 8 fill slots 0, 1 and 2 in that order, not sorted by key. Opening the same
    // info again replaces the earlier 2, 1, 0.
    host.device->properties[6] = 21;
    host.device->properties[2] = 22;
    host.device->properties[8] = 23;
    ASSERT_TRUE(
        OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kProgramMemorySpace)
            .ok());
    EXPECT_EQ(info.memoryProperties, (std::array<std::uint32_t, 3>{21, 22, 23}));
}

// A missing device is not an error: start and size then come from the memory object, with 0x200 +
// 0x400 - 1 = 0x5FF as the end, and the space counts as not segmented.
TEST(MemorySpace, WithoutADeviceTheSpaceIsDescribedByTheMemoryObject) {
    FakeHost host(0x200, 0x400);
    host.debugger->device.reset();
    MemorySpaceInfo info = OpenData(host);
    EXPECT_EQ(info.memoryStart, 0x200u);
    EXPECT_EQ(info.memoryEnd, 0x5FFu);
    EXPECT_EQ(info.segmented, 0u);
    CloseMemorySpace(info);
    EXPECT_EQ(info.space, nullptr);
}

struct ValidCase {
    std::uint32_t address;
    bool valid;
};

// Both ends belong to the memory: 0x800 and 0xFFF are valid, and their outer neighbours are not.
TEST(MemorySpace, AddressesAreValidInsideTheMemory) {
    FakeHost host(0x800, 0x800);
    const MemorySpaceInfo info = OpenData(host);
    const ValidCase cases[] = {{0x7FF, false}, {0x800, true}, {0xFFF, true}, {0x1000, false}};
    for (const ValidCase& c : cases) {
        EXPECT_EQ(IsAddressValid(info, c.address), c.valid) << std::hex << c.address;
    }
}

// With size 0 the end would be start - 1. For start 0 that wraps to 0xFFFFFFFF, and a plain
// comparison with both ends would accept any address, so size 0 needs its own handling.
TEST(MemorySpace, AMemoryOfSizeZeroHasNoValidAddress) {
    for (std::uint32_t start : {0u, 0x800u}) {
        FakeHost host(start, 0);
        const MemorySpaceInfo info = OpenData(host);
        for (std::uint32_t address : {start, start + 1, 0u, 0xFFFFFFFFu}) {
            EXPECT_FALSE(IsAddressValid(info, address)) << std::hex << start << " " << address;
        }
    }
}

// The two regions treat their ends differently. Region A stops before regionAEnd, 0x1000 + 0x100 =
// 0x1100, while region B includes its end, 0x80FF. On a segmented device the plain range no longer
// counts.
TEST(MemorySpace, SegmentedDevicesAcceptAddressesInsideTheirRegions) {
    FakeHost host(0, 0x800);
    host.MakeSegmented(0x1000, 0x100, 0x8000, 0x80FF, 0, 0);
    const MemorySpaceInfo info = OpenData(host);
    EXPECT_EQ(info.regionAEnd, 0x1100u);
    const ValidCase cases[] = {
        {0xFFF, false},  {0x1000, true}, {0x10FF, true}, {0x1100, false},  // A ends before its end
        {0x7FFF, false}, {0x8000, true}, {0x80FF, true}, {0x8100, false},
        {0x0100, false},  // inside the plain memory, outside both regions
    };
    for (const ValidCase& c : cases) {
        EXPECT_EQ(IsAddressValid(info, c.address), c.valid) << std::hex << c.address;
    }
}

struct TranslateCase {
    std::uint32_t address;
    std::uint32_t translated;
    std::uint32_t flag;
};

// In region A, 0x10 + 0x100 gives 0x110. 0xA0002000 lies past that region's 0x1000 bytes, so the
// upper offset applies: 0x2000 + 0x4000 = 0x6000. 0x40000010 has neither of the two high bits of
// 0xA0000000 and stays as it is.
TEST(MemorySpace, OnlySegmentMappedAddressesAreTranslatedByTheirRegion) {
    FakeHost host(0, 0x800);
    host.MakeSegmented(0xA0000000, 0x1000, 0x8000, 0x80FF, 0x100, 0x4000);
    MemorySpaceInfo info = OpenData(host);
    const TranslateCase cases[] = {
        {0xA0000010, 0x0110, 1},  // region A: the lower region's translator
        {0xA0002000, 0x6000, 1},  // elsewhere: the upper region's translator
        {0x20000010, 0x4010, 1},  // one of the bits is enough
        {0x00000010, 0x0010, 0},  // not segment-mapped: unchanged
        {0x40000010, 0x40000010, 0},
    };
    for (const TranslateCase& c : cases) {
        // The info is shared by all rows and TranslateAddress writes the flag into it, so a 1 left
        // by an earlier row must not pass for a new one.
        info.translatedFlag = 0;
        EXPECT_EQ(TranslateAddress(info, c.address), c.translated) << std::hex << c.address;
        EXPECT_EQ(info.translatedFlag, c.flag) << std::hex << c.address;
    }
}

TEST(MemorySpace, WithoutSegmentsOrTranslatorTheAddressStays) {
    FakeHost plain(0, 0x800);
    MemorySpaceInfo info = OpenData(plain);
    EXPECT_EQ(TranslateAddress(info, 0xA0000010), 0xA0000010u);

    FakeHost segmented(0, 0x800);
    segmented.MakeSegmented(0xA0000000, 0x1000, 0x8000, 0x80FF, 0, 0);
    auto translator = std::make_shared<fakes::FakeAddressTranslator>(0xA0000000, 0);
    translator->Fail(true);
    segmented.lower->SetTranslator(translator);
    segmented.upper->SetTranslator(nullptr);
    info = OpenData(segmented);
    EXPECT_EQ(TranslateAddress(info, 0xA0000010), 0xA0000010u);  // translator fails
    // The count shows that the translator was asked, so the unchanged address comes from its
    // failure and not from a skipped call.
    EXPECT_EQ(translator->Calls(), 1);
    EXPECT_EQ(TranslateAddress(info, 0xA0002000), 0xA0002000u);  // upper has no translator
    EXPECT_EQ(info.translatedFlag, 0u);

    // A missing upper region does not stop the space from opening; only the translation falls back
    // to the address as given.
    segmented.project->spaces.erase(host::kUpperRegionSpace);
    info = OpenData(segmented);
    EXPECT_EQ(TranslateAddress(info, 0xA0002000), 0xA0002000u);  // no region object at all
}

}  // namespace
}  // namespace vimo::target
