/*
 * Exercises a boolean control from its display up to its transfers. The first tests change
 * settings and clicks in memory and look at the texts, the state and the value to be sent. The
 * later ones send that value through a transfer road, either to a fake host or to a fake monitor,
 * then put other bytes in the target and read them back into the state. Masked controls have to
 * read before they write so that neighbouring bits survive, and the call log shows that order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vimo/controls/boolean_control.h"
#include "vimo/controls/control_transfer.h"
#include "vimo/fakes/fake_host.h"
#include "vimo/fakes/fake_monitor.h"
#include "vimo/host/symbol_services.h"
#include "vimo/target/memory_access.h"

namespace vimo::controls {
namespace {

// Builds an enabled, configured control whose labels are the decimal forms of its two values, so
// the tests can predict valueText: a true value of 5 shows as "5". The element size is independent
// of dataSize, so a one-byte variable has to pass 1 explicitly.
BooleanControl Configured(std::uint32_t dataSize, std::int64_t trueValue, std::int64_t falseValue,
                          std::uint32_t address = 0x900, std::uint32_t elementSize = 2) {
    BooleanControl b(3);
    b.settings.enabled = 1;
    b.settings.configured = 1;
    b.settings.dataSize = dataSize;
    b.settings.trueValue = trueValue;
    b.settings.falseValue = falseValue;
    b.settings.trueText = std::to_string(trueValue);
    b.settings.falseText = std::to_string(falseValue);
    b.settings.binding.startAddress = address;
    b.settings.binding.elementSize = elementSize;
    return b;
}

TEST(BooleanControl, ClickingChangesStateTextAndValueAndMarksOnlyRealChanges) {
    BooleanControl b = Configured(boolean_code::kBits8, 5, 0);
    b.ApplySettings();
    EXPECT_EQ(b.caption, "Boolean 3");
    EXPECT_EQ(b.buttonText, "OFF");
    EXPECT_FALSE(b.pressed);
    EXPECT_EQ(b.valueText, "0");

    EXPECT_TRUE(b.OnButtonClicked(true));
    EXPECT_EQ(b.settings.state, 1u);
    EXPECT_EQ(b.settings.settingsChanged, 1u);
    EXPECT_EQ(b.buttonText, "ON");
    EXPECT_EQ(b.valueText, "5");
    EXPECT_EQ(b.settings.binding.value, 5u);
    EXPECT_EQ(b.CurrentValue().value, 5);

    // The flag is cleared by hand so that the repeated click can be seen to leave it alone.
    // Clicking the state the control already has returns false and marks nothing.
    b.settings.settingsChanged = 0;
    EXPECT_FALSE(b.OnButtonClicked(true));
    EXPECT_EQ(b.settings.settingsChanged, 0u);
    EXPECT_TRUE(b.OnButtonClicked(false));
    EXPECT_EQ(b.CurrentValue().text, "0");
}

TEST(BooleanControl, ApplySettingsShowsLabelsAndToolTips) {
    BooleanControl b(1);
    b.ApplySettings();
    EXPECT_EQ(b.valueToolTip, "Configured Boolean Value...");
    EXPECT_EQ(b.buttonToolTip, "Right click mouse over control to configure data properties...");
    EXPECT_EQ(b.valueText, "0");
    b.settings.configured = 1;
    b.settings.symbolName = "flags";
    // The codes do not follow the widths: 24 bits is code 4, after 32 bits.
    const struct {
        std::uint32_t code;
        const char* text;
    } sizes[] = {{0, "1 Bit Value"},
                 {1, "8 Bit Value"},
                 {2, "16 Bit Value"},
                 {3, "32 Bit Value"},
                 {4, "24 Bit Value"}};
    for (const auto& s : sizes) {
        b.settings.dataSize = s.code;
        b.ApplySettings();
        EXPECT_EQ(b.valueToolTip, s.text);
    }
    EXPECT_EQ(b.variableText, "flags");
    b.settings.addressSource = boolean_code::kSfrSymbol;
    b.settings.symbolName = "PORTA";
    b.ApplySettings();
    EXPECT_EQ(b.variableText, "PORTA");
    b.settings.addressSource = boolean_code::kDataAddress;
    b.settings.addressText = "0x0800";
    b.ApplySettings();
    EXPECT_EQ(b.variableText, "0x0800");
    // An alternate label wins over the address text that is still set from the step before.
    b.settings.alternateLabel = "Pump";
    b.settings.state = 1;
    b.ApplySettings();
    EXPECT_EQ(b.variableText, "Pump");
    EXPECT_TRUE(b.pressed);
    EXPECT_EQ(b.buttonText, "ON");
    EXPECT_EQ(b.settings.binding.value, 1u);
}

TEST(BooleanControl, StateFromValueComparesWithTrueThenFalse) {
    BooleanControl b = Configured(boolean_code::kBits8, 5, 0);
    EXPECT_EQ(b.StateFromValue(5), 1u);
    EXPECT_EQ(b.StateFromValue(0), 0u);
    EXPECT_EQ(b.StateFromValue(7), std::nullopt);
    BooleanControl negative = Configured(boolean_code::kBits32, -1, 0);
    // All 64 bits set is -1 in two's complement, so the wide raw value has to match the signed
    // true value.
    EXPECT_EQ(negative.StateFromValue(0xFFFFFFFFFFFFFFFF), 1u);
}

// Member order matters: watch is built from host.itemLists, so host must come before it. The log
// is cleared after the memory space is opened, which leaves only the calls of the transfer under
// test in it.
struct HostFixture {
    fakes::FakeHost host{0x800, 0x800};
    target::MemorySpaceInfo data;
    target::MemoryWatchItems watch{host.itemLists};
    std::shared_ptr<fakes::FakeEventSink> sink = std::make_shared<fakes::FakeEventSink>("pane");

    HostFixture() {
        EXPECT_TRUE(target::OpenMemorySpace(data, host.debugger.get(), host.project.get(),
                                            host::kDataMemorySpace)
                        .ok());
        host.log->Clear();
    }
    TransferRoad Write() { return {&data, target::path::kWriteHostAll, nullptr, &watch, sink}; }
    TransferRoad Read() { return {&data, target::path::kReadHostHalted, nullptr, &watch, sink}; }
    std::uint16_t Word(std::uint32_t address) {
        const auto bytes = host.data->Peek(address, 2);
        // The target stores the low byte first, so the bytes F0 A4 read as 0xA4F0.
        return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
};

TEST(BooleanWrite, OneBitControlSetsAndClearsOnlyItsMaskWrappedInAWatchItem) {
    HostFixture f;
    f.host.data->Poke(0x900, {0xF0, 0xA4});
    BooleanControl b = Configured(boolean_code::kBit1, 0x0100, 0);
    b.settings.maskValue = 0x0100;
    b.OnButtonClicked(true);
    ASSERT_TRUE(WriteBoolean(b, f.Write()));
    // Only bit 8 changes: 0xA4F0 | 0x0100 = 0xA5F0. Clearing it further down gives 0xA4F0 again.
    EXPECT_EQ(f.Word(0x900), 0xA5F0);
    EXPECT_EQ(b.settings.binding.value, 0x0100u);  // still the control's own value
    // The read between the two notifications fetches the word to merge into. The item is
    // registered before any memory is touched and unregistered last, and no watch item may stay
    // open afterwards.
    const std::vector<std::string> wrapped{"list1.Add(0x900,2)",
                                           "data.reg.Register(pane,[0x900:2])",
                                           "data.reg.NotifyViews(pane)",
                                           "data.Read(0x900,2)",
                                           "data.Write(0x900,2)",
                                           "data.reg.NotifyViews(pane)",
                                           "data.reg.Unregister(pane,[0x900:2])"};
    EXPECT_EQ(f.host.log->Lines(), wrapped);
    EXPECT_EQ(f.watch.OpenCount(), 0u);

    b.OnButtonClicked(false);
    ASSERT_TRUE(WriteBoolean(b, f.Write()));
    EXPECT_EQ(f.Word(0x900), 0xA4F0);

    // Reading back follows the bit, whatever the other bits hold.
    f.host.data->Poke(0x900, {0xFF, 0xFF});
    ASSERT_TRUE(ReadBoolean(b, f.Read()));
    EXPECT_EQ(b.settings.state, 1u);
    EXPECT_EQ(b.buttonText, "ON");
    // 0xFEFF has every bit but bit 8, so the state goes to 0 although the word is far from zero.
    f.host.data->Poke(0x900, {0xFF, 0xFE});
    ASSERT_TRUE(ReadBoolean(b, f.Read()));
    EXPECT_EQ(b.settings.state, 0u);
}

TEST(BooleanWrite, BitFieldMergesItsOwnMaskAndReadsBackByTheField) {
    HostFixture f;
    f.host.data->Poke(0x900, {0x0F, 0x00});
    BooleanControl b = Configured(boolean_code::kBits16, 1, 0);
    b.settings.binding.storageClass = host::storage_class::kBitField;
    b.settings.binding.bitMask = 0x0030;
    b.OnButtonClicked(true);
    ASSERT_TRUE(WriteBoolean(b, f.Write()));
    // The whole field is filled, not just given the true value 1: 0x000F | 0x0030 = 0x003F.
    EXPECT_EQ(f.Word(0x900), 0x003F);
    b.OnButtonClicked(false);
    ASSERT_TRUE(WriteBoolean(b, f.Write()));
    EXPECT_EQ(f.Word(0x900), 0x000F);

    // The field reads as set or cleared, independent of the other bits and of the TRUE value 1.
    b.OnButtonClicked(true);
    // 0xFFCF has all bits outside the field set and both bits inside it clear, so it must read as
    // cleared.
    f.host.data->Poke(0x900, {0xCF, 0xFF});
    ASSERT_TRUE(ReadBoolean(b, f.Read()));
    EXPECT_EQ(b.settings.state, 0u);
    f.host.data->Poke(0x900, {0x30, 0x00});
    ASSERT_TRUE(ReadBoolean(b, f.Read()));
    EXPECT_EQ(b.settings.state, 1u);
}

TEST(BooleanWrite, PlainVariablesTakeTheValueAndReadBackByEquality) {
    HostFixture f;
    f.host.data->Poke(0x900, {0xEE});
    BooleanControl b = Configured(boolean_code::kBits8, 5, 0, 0x900, 1);
    b.OnButtonClicked(true);
    ASSERT_TRUE(WriteBoolean(b, f.Write()));
    EXPECT_EQ(f.host.data->Peek(0x900, 1)[0], 5);
    // A value that fills its variable needs no merge, so one write is logged, with no read before
    // it and no watch item, although the road offers one.
    EXPECT_EQ(f.host.log->Lines(), (std::vector<std::string>{"data.Write(0x900,1)"}));

    // The order of the rows matters. 7 is neither value, so it keeps the previous state: 1 after
    // the 5, but 0 after the second 0.
    const struct {
        std::uint8_t read;
        std::uint32_t state;
    } reads[] = {{0, 0}, {5, 1}, {7, 1}, {0, 0}, {7, 0}};
    for (const auto& r : reads) {
        f.host.data->Poke(0x900, {r.read});
        ASSERT_TRUE(ReadBoolean(b, f.Read()));
        EXPECT_EQ(b.settings.state, r.state) << "read " << int{r.read};
    }
    // A failed read leaves the state.
    b.settings.binding.startAddress = 0x2000;
    b.settings.state = 1;
    EXPECT_FALSE(ReadBoolean(b, f.Read()));
    EXPECT_EQ(b.settings.state, 1u);
}

TEST(BooleanWrite, TheRemoteRoadMergesOverTheMonitorUnderItsLock) {
    fakes::FakeMonitor monitor(0x800, 0x800);
    monitor.Poke(0x900, {0x00, 0x80});
    // Left unopened on purpose: on this road the transfers go to the monitor and not through a
    // host memory space.
    target::MemorySpaceInfo none;
    BooleanControl b = Configured(boolean_code::kBit1, 0x0001, 0);
    b.settings.maskValue = 0x0001;
    b.OnButtonClicked(true);
    const TransferRoad road{&none, target::path::kWriteRemote, &monitor, nullptr, nullptr};
    ASSERT_TRUE(WriteBoolean(b, road));
    // The second byte keeps its 0x80, which shows that the merge used what the monitor held.
    EXPECT_EQ(monitor.Peek(0x900, 2), (std::vector<std::uint8_t>{0x01, 0x80}));
    EXPECT_EQ(monitor.Transfers(), 2);  // read, then write
    EXPECT_EQ(monitor.UnlockedTransfers(), 0);
}

}  // namespace
}  // namespace vimo::controls
