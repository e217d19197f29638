/*
 * Checks how variables, bit fields and raw buffers move between a binding and target memory, over
 * a host path or a remote monitor path. A test opens a memory space on a fake host, makes a
 * binding, and passes a path code that selects direction and side. It then compares the result,
 * the binding's value and the bytes, log or counters kept by the fakes. Bit writes go through a
 * read, a merge and a write back, so several tests check that a failed read stops the sequence.
 */
#include "vimo/target/memory_access.h"

#include <gtest/gtest.h>

#include "vimo/fakes/fake_host.h"
#include "vimo/fakes/fake_monitor.h"

namespace vimo::target {
namespace {

using fakes::FakeHost;
using fakes::FakeMonitor;
using Bytes = std::vector<std::uint8_t>;

// Its eight bytes are nonzero and differ from each other, so a test can see which bytes of a value
// a read replaced and which it left alone.
constexpr std::uint64_t kSentinel = 0x1122334455667788;

// Both fakes cover 0x800 to 0xFFF but hold separate bytes, so a test can tell which side a
// transfer reached. The info is declared after the host and is therefore destroyed before it.
struct Fixture {
    FakeHost host{0x800, 0x800};
    FakeMonitor monitor{0x800, 0x800};
    MemorySpaceInfo info;

    Fixture() {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. A failed open is reported and the test still runs on.
        EXPECT_TRUE(
            OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kDataMemorySpace)
                .ok());
    }
};

// The bit mask is not set here; tests of bit access assign it afterwards.
VariableBinding Variable(std::uint32_t address, std::uint32_t size, std::uint64_t value = 0) {
    VariableBinding binding;
    binding.startAddress = address;
    binding.elementSize = size;
    binding.value = value;
    return binding;
}

struct PathCase {
    std::uint8_t code;
    bool reads;   // ReadVariable succeeds
    bool writes;  // WriteVariable succeeds
    bool remote;
};

// Codes 250 to 252 write and 253 to 255 read; 251 and 254 use the monitor and the others the host.
// A code used in the wrong direction, or outside this group, must fail and move nothing.
TEST(MemoryAccess, EveryTransferNamesItsPath) {
    const PathCase cases[] = {
        {250, false, true, false}, {251, false, true, true}, {252, false, true, false},
        {253, true, false, false}, {254, true, false, true}, {255, true, false, false},
        {0, false, false, false},  {1, false, false, false}, {249, false, false, false},
    };
    for (const PathCase& c : cases) {
        // A new fixture for each code keeps bytes written in one round from showing up in the
        // next.
        Fixture f;
        f.host.data->Poke(0x900, {0x34, 0x12});
        f.monitor.Poke(0x900, {0x34, 0x12});
        VariableBinding read = Variable(0x900, 2, kSentinel);
        EXPECT_EQ(ReadVariable(&f.info, read, c.code, &f.monitor), c.reads) << int{c.code};
        // The low byte comes first: 34 12 reads as 0x1234. A two-byte read replaces only the low
        // two bytes of the value, so the upper six still show the sentinel.
        EXPECT_EQ(read.value, c.reads ? 0x1122334455661234 : kSentinel) << int{c.code};

        VariableBinding write = Variable(0x910, 2, 0xBEEF);
        EXPECT_EQ(WriteVariable(&f.info, write, c.code, &f.monitor), c.writes) << int{c.code};
        const Bytes written = c.writes ? Bytes{0xEF, 0xBE} : Bytes{0, 0};
        // The side that the path does not name must still hold zeros, as must both sides when the
        // write is refused.
        EXPECT_EQ(f.host.data->Peek(0x910, 2), c.writes && !c.remote ? written : Bytes(2, 0));
        EXPECT_EQ(f.monitor.Peek(0x910, 2), c.writes && c.remote ? written : Bytes(2, 0));
    }
}

TEST(MemoryAccess, ElementSizesOutsideOneToEightFailWithoutTouchingMemory) {
    // The list takes in both edges, 1 and 8, and their outer neighbours 0 and 9. Size 3 shows that
    // a size need not be a power of two.
    for (std::uint32_t size : {0u, 1u, 2u, 3u, 4u, 8u, 9u, 16u}) {
        for (std::uint8_t code : {path::kWriteHost, path::kWriteRemote}) {
            Fixture f;
            VariableBinding binding = Variable(0x900, size, 0x0807060504030201);
            const bool fits = size >= 1 && size <= 8;
            EXPECT_EQ(WriteVariable(&f.info, binding, code, &f.monitor), fits) << size;
            Bytes expected(16, 0);
            // Byte i of the value is i + 1, so size 3 expects 01 02 03 and then zeros. With the
            // fits test in the condition, a refused size leaves the expected bytes all zero.
            for (std::uint32_t i = 0; fits && i < size; ++i) {
                expected[i] = static_cast<std::uint8_t>(i + 1);
            }
            const Bytes& got =
                code == path::kWriteHost ? f.host.data->Peek(0x900, 16) : f.monitor.Peek(0x900, 16);
            EXPECT_EQ(got, expected) << size << " " << int{code};

            binding.value = kSentinel;
            EXPECT_EQ(ReadVariable(&f.info, binding, path::kReadHostHalted), fits) << size;
            if (!fits) {
                EXPECT_EQ(binding.value, kSentinel);
            }
        }
    }
}

// The fake moves one byte and still reports success, so the result has to come from comparing the
// moved count with the requested one.
TEST(MemoryAccess, AShortTransferFailsEvenWhenTheHostReportsSuccess) {
    Fixture f;
    f.host.data->SetShortTransfer(1);
    VariableBinding binding = Variable(0x900, 2, 0xBEEF);
    EXPECT_FALSE(WriteVariable(&f.info, binding, path::kWriteHost));
    EXPECT_FALSE(ReadVariable(&f.info, binding, path::kReadHostHalted));
    std::uint8_t buffer[4] = {};
    // Starting at 99 shows that the call stored the count itself, even though it returned false.
    std::uint32_t done = 99;
    EXPECT_FALSE(ReadMemory(f.info, 0x900, buffer, &done));
    EXPECT_EQ(done, 1u);
    EXPECT_FALSE(WriteMemory(f.info, 0x900, buffer, &done));
    EXPECT_EQ(done, 1u);
}

TEST(MemoryAccess, TransfersAtTheEndOfMemoryFailWithoutHarm) {
    Fixture f;
    f.host.data->Poke(0xFFF, {0xAB});
    VariableBinding last = Variable(0xFFF, 1);
    EXPECT_TRUE(ReadVariable(&f.info, last, path::kReadHostHalted));
    EXPECT_EQ(last.value, 0xABu);

    // Only 0xFFE and 0xFFF exist, so two of the four bytes arrive, 00 and AB, and give 0xAB00. A
    // failed read can thus still change the value, and callers must go by the result.
    VariableBinding across = Variable(0xFFE, 4, 0);
    EXPECT_FALSE(ReadVariable(&f.info, across, path::kReadHostHalted));
    EXPECT_EQ(across.value, 0xAB00u);  // what the host delivered
    EXPECT_FALSE(WriteVariable(&f.info, across, path::kWriteHost));
    // In 32 bits 0xFFFFFFFE + 4 wraps to 2, so a limit check on the plain sum would take this
    // range for a low one.
    VariableBinding top = Variable(0xFFFFFFFE, 4);
    EXPECT_FALSE(ReadVariable(&f.info, top, path::kReadHostHalted));
    EXPECT_FALSE(WriteVariable(&f.info, top, path::kWriteRemote, &f.monitor));
    std::uint8_t buffer[4] = {};
    EXPECT_FALSE(ReadMemory(f.info, 0xFFFFFFFE, buffer));
    // An empty buffer counts as a failure, not as a transfer that is trivially complete.
    EXPECT_FALSE(ReadMemory(f.info, 0x900, std::span<std::uint8_t>()));
}

// The remote calls come first, while the space is still open, so their failure is due to the null
// monitor. After CloseMemorySpace the info still exists but has no memory object, and the host
// paths fail as well. An info that was never opened behaves the same way for a write.
TEST(MemoryAccess, MissingObjectsFailWithoutTouchingTheValue) {
    Fixture f;
    VariableBinding binding = Variable(0x900, 2, kSentinel);
    EXPECT_FALSE(ReadVariable(nullptr, binding, path::kReadHostHalted));
    EXPECT_FALSE(ReadVariable(&f.info, binding, path::kReadRemote, nullptr));
    EXPECT_FALSE(WriteVariable(&f.info, binding, path::kWriteRemote, nullptr));
    EXPECT_FALSE(ReadBitVariable(&f.info, binding, path::kReadRemote, nullptr));
    EXPECT_FALSE(WriteBitVariable(&f.info, binding, path::kWriteRemote, nullptr));
    CloseMemorySpace(f.info);
    EXPECT_FALSE(ReadVariable(&f.info, binding, path::kReadHostHalted));
    EXPECT_FALSE(ReadBitVariable(&f.info, binding, path::kReadHostHalted));
    EXPECT_FALSE(WriteVariable(&f.info, binding, path::kWriteHost));
    EXPECT_EQ(binding.value, kSentinel);
    std::uint8_t buffer[2] = {};
    EXPECT_FALSE(ReadMemory(f.info, 0x900, buffer));

    MemorySpaceInfo empty;
    EXPECT_FALSE(WriteVariable(&empty, binding, path::kWriteHost));
    EXPECT_EQ(binding.value, kSentinel);
}

// 0xA0000010 lies 0x10 into the region at 0xA0000000, and the lower region's offset of 0x100 makes
// it 0x110. The plain address 0x10 goes to the upper region's object unchanged. The log shows one
// write on each object, with the translated address.
TEST(MemoryAccess, SegmentMappedAddressesAreTranslatedBeforeTheTransfer) {
    FakeHost host(0, 0x800);
    host.MakeSegmented(0xA0000000, 0x1000, 0x8000, 0x80FF, 0x100, 0);
    MemorySpaceInfo info;
    ASSERT_TRUE(
        OpenMemorySpace(info, host.debugger.get(), host.project.get(), host::kDataMemorySpace)
            .ok());
    VariableBinding mapped = Variable(0xA0000010, 2, 0x1234);
    EXPECT_TRUE(WriteVariable(&info, mapped, path::kWriteHost));
    EXPECT_EQ(host.lower->Peek(0x110, 2), (Bytes{0x34, 0x12}));

    VariableBinding plain = Variable(0x10, 2, 0x5678);
    EXPECT_TRUE(WriteVariable(&info, plain, path::kWriteHost));
    EXPECT_EQ(host.upper->Peek(0x10, 2), (Bytes{0x78, 0x56}));
    EXPECT_EQ(host.log->Lines(),
              (std::vector<std::string>{"lower.Write(0x110,2)", "upper.Write(0x10,2)"}));
}

// The word before the write, the value asked for, and the word expected afterwards.
struct BitCase {
    std::uint8_t word;
    std::uint64_t wanted;
    std::uint8_t written;
};

TEST(MemoryAccess, BitWritesMergeIntoTheWordOnHostAndRemotePaths) {
    const BitCase cases[] = {
        {0x00, 0x8, 0x08}, {0xF1, 0x8, 0xF9}, {0x08, 0x8, 0x08},  // TRUE 0x8 sets bit 3 only
        {0xFF, 0x0, 0xF7}, {0x08, 0x0, 0x00}, {0x71, 0x0, 0x71},  // FALSE 0 clears bit 3 only
    };
    for (const bool remote : {false, true}) {
        for (const BitCase& c : cases) {
            Fixture f;
            f.host.data->Poke(0x900, {c.word});
            f.monitor.Poke(0x900, {c.word});
            VariableBinding binding = Variable(0x900, 1, c.wanted);
            binding.bitMask = 0x8;
            const std::uint8_t code = remote ? path::kWriteRemote : path::kWriteHost;
            EXPECT_TRUE(WriteBitVariable(&f.info, binding, code, &f.monitor));
            const Bytes& got = remote ? f.monitor.Peek(0x900, 1) : f.host.data->Peek(0x900, 1);
            EXPECT_EQ(got[0], c.written) << remote << " " << int{c.word} << " " << c.wanted;
            // The binding ends up with the whole merged word, not the value asked for. Clearing
            // bit 3 of 0xFF leaves 0xF7 in it, which a second bit write would take as TRUE, so the
            // value must be set again before each write.
            EXPECT_EQ(binding.value, c.written);
        }
    }
}

// A field is switched as a whole: any value above 0 sets all mask bits, so 1 turns 0x41 into 0x71
// instead of storing the number 1. The value is judged as signed, so -1 clears the field.
TEST(MemoryAccess, BitFieldWritesSetOrClearTheFieldsBitsOnly) {
    Fixture f;
    f.host.data->Poke(0x900, {0x41, 0x80});
    VariableBinding binding = Variable(0x900, 2, 1);  // TRUE value 1 of a field at bits 4..5
    binding.bitMask = 0x30;
    EXPECT_TRUE(WriteBitVariable(&f.info, binding, path::kWriteHostAll));
    EXPECT_EQ(f.host.data->Peek(0x900, 2), (Bytes{0x71, 0x80}));
    binding.value = static_cast<std::uint64_t>(-1);  // not greater than 0
    EXPECT_TRUE(WriteBitVariable(&f.info, binding, path::kWriteHostAll));
    EXPECT_EQ(f.host.data->Peek(0x900, 2), (Bytes{0x41, 0x80}));
}

// Unlike WriteBitVariable, this stores a number. It is shifted to the lowest mask bit, 2 << 3 =
// 0x10, and replaces the masked bits: 0xE7 becomes 0xF7. WriteBitVariable would have set both bits
// and given 0xFF.
TEST(MemoryAccess, ABitFieldWriteDepositsTheNumberAndKeepsTheOtherBits) {
    Fixture f;
    f.host.data->Poke(0x900, {0xE7, 0x80});
    VariableBinding binding = Variable(0x900, 2, 2);  // the number 2 of a field at bits 3..4
    binding.bitMask = 0x18;
    EXPECT_TRUE(WriteBitField(&f.info, binding, path::kWriteHost));
    EXPECT_EQ(f.host.data->Peek(0x900, 2), (Bytes{0xF7, 0x80}));
    EXPECT_EQ(binding.value, 0x80F7u);

    f.host.data->SetShortTransfer(0);
    binding.value = 1;
    EXPECT_FALSE(WriteBitField(&f.info, binding, path::kWriteHost));
    EXPECT_EQ(binding.value, 1u);
    EXPECT_EQ(f.host.log->Lines(),
              (std::vector<std::string>{"data.Read(0x900,2)", "data.Write(0x900,2)",
                                        "data.Read(0x900,2)"}));  // the short read writes nothing
}

// Without the word from memory the neighbouring bits are unknown, and writing back would overwrite
// them. The transfer counter and the log must therefore show a read with no write after it, and
// the wanted value must remain in the binding.
TEST(MemoryAccess, ABitWriteWhoseReadFailsWritesNothing) {
    Fixture f;
    f.host.data->Poke(0x900, {0xF0});
    f.monitor.SetStatus(0x20000042);
    VariableBinding binding = Variable(0x900, 1, 0x8);
    binding.bitMask = 0x8;
    EXPECT_FALSE(WriteBitVariable(&f.info, binding, path::kWriteRemote, &f.monitor));
    EXPECT_EQ(f.monitor.Transfers(), 1);  // the read only
    EXPECT_EQ(binding.value, 0x8u);

    f.host.data->SetShortTransfer(0);
    EXPECT_FALSE(WriteBitVariable(&f.info, binding, path::kWriteHost));
    EXPECT_EQ(f.host.log->Lines(), (std::vector<std::string>{"data.Read(0x900,1)"}));
    EXPECT_FALSE(WriteBitVariable(&f.info, binding, path::kReadHostHalted));  // a read path
}

// The word in memory, the binding's value before the read, and its value after it.
struct BitReadCase {
    std::uint8_t word;
    std::uint64_t old;
    std::uint64_t merged;
};

// With mask 0x30, both bits must be set in memory to count as TRUE. The word 0x10 has only one, so
// 0x31 drops to 0x01. The rest of the previous value survives, including its upper 32 bits,
// whereas ReadVariable replaces the low bytes.
TEST(MemoryAccess, BitReadsMergeTheMaskBitsIntoThePreviousValue) {
    const BitReadCase cases[] = {
        {0x30, 0xAAAAAAAA00000001, 0xAAAAAAAA00000031},  // all mask bits set: set
        {0x10, 0xAAAAAAAA00000031, 0xAAAAAAAA00000001},  // only some: cleared
        {0xCF, 0x0000000100000000, 0x0000000100000000},  // none: cleared, other bits ignored
    };
    for (const bool remote : {false, true}) {
        for (const BitReadCase& c : cases) {
            Fixture f;
            f.host.data->Poke(0x900, {c.word});
            f.monitor.Poke(0x900, {c.word});
            VariableBinding binding = Variable(0x900, 1, c.old);
            binding.bitMask = 0x30;
            const std::uint8_t code = remote ? path::kReadRemote : path::kReadHostRunning;
            EXPECT_TRUE(ReadBitVariable(&f.info, binding, code, &f.monitor));
            EXPECT_EQ(binding.value, c.merged) << remote << " " << int{c.word};
        }
    }
}

TEST(MemoryAccess, RemoteTransfersRunUnderTheRequestLockAndNeedStatusZero) {
    Fixture f;
    f.monitor.Poke(0x900, {0x34, 0x12});
    VariableBinding binding = Variable(0x900, 2);
    EXPECT_TRUE(ReadVariable(&f.info, binding, path::kReadRemote, &f.monitor));
    EXPECT_TRUE(WriteBitVariable(&f.info, binding, path::kWriteRemote, &f.monitor));
    // One transfer for the plain read, and two for the bit write.
    EXPECT_EQ(f.monitor.Transfers(), 3);
    EXPECT_EQ(f.monitor.UnlockedTransfers(), 0);
    // The plain read locks once. The bit write locks around its whole sequence and again inside it
    // for its read and its write, which makes four locks in two holds, so the lock must allow
    // nesting.
    EXPECT_EQ(f.monitor.Locks(), 4);
    EXPECT_EQ(f.monitor.Unlocks(), 4);
    // The bit write's read and write ran under one hold: nothing could come between them.
    EXPECT_EQ(f.monitor.LockHolds(), 2);

    // The monitor still takes the request, but a status other than zero makes the call fail and
    // the value stays as it was.
    f.monitor.SetStatus(0x20000042);
    binding.value = kSentinel;
    EXPECT_FALSE(ReadVariable(&f.info, binding, path::kReadRemote, &f.monitor));
    EXPECT_FALSE(WriteVariable(&f.info, binding, path::kWriteRemote, &f.monitor));
    EXPECT_EQ(binding.value, kSentinel);

    f.monitor.SetStatus(remote::kMonitorStatusOk);
    f.monitor.SetLockAvailable(false);
    EXPECT_FALSE(WriteVariable(&f.info, binding, path::kWriteRemote, &f.monitor));
    EXPECT_EQ(f.monitor.Transfers(), 5);  // nothing sent without the lock
    // Four from the first part and one for each of the two calls with the bad status. A lock that
    // was not obtained must not be released, or this would be 7.
    EXPECT_EQ(f.monitor.Unlocks(), 6);

    f.monitor.SetLockAvailable(true);
    f.monitor.SetConnected(false);
    EXPECT_FALSE(ReadVariable(&f.info, binding, path::kReadRemote, &f.monitor));
}

// The arrays convert to spans, so the length comes from their type, and the count must equal it in
// both directions.
TEST(MemoryAccess, ReadAndWriteMemoryMoveWholeBuffers) {
    Fixture f;
    const std::uint8_t data[3] = {1, 2, 3};
    std::uint32_t done = 0;
    EXPECT_TRUE(WriteMemory(f.info, 0x900, data, &done));
    EXPECT_EQ(done, 3u);
    std::uint8_t back[3] = {};
    EXPECT_TRUE(ReadMemory(f.info, 0x900, back, &done));
    EXPECT_EQ(Bytes(back, back + 3), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace vimo::target
