/*
 * Pins down which fields of a variable binding follow a copy, an assignment or a move, and which
 * stay with the target.
 */
#include <gtest/gtest.h>

#include "vimo/target/binding.h"

namespace vimo::target {
namespace {

TEST(VariableBinding, NewBindingIsZeroWithDefaultFlags) {
    const VariableBinding b;
    EXPECT_EQ(b.flags, 0x81u);
    EXPECT_EQ(b.startAddress, 0u);
    EXPECT_EQ(b.value, 0u);
    EXPECT_TRUE(b.name.empty());
}

TEST(VariableBinding, CopyKeepsTargetsOwnFieldsAndNeverTakesTheWatchItem) {
    VariableBinding original;
    original.startAddress = 0x1000;
    original.elementSize = 2;
    original.secondAddress = 0x2000;
    original.previousValue = 7;
    original.flags = 0x4;
    original.watchHandle = 9;
    original.value = 0x1234;
    original.name = "s.x";

    // Copy construction starts the fields it does not take at their defaults, so flags is 0x81 and
    // not 0x4.
    const VariableBinding fresh(original);
    EXPECT_EQ(fresh.startAddress, 0x1000u);
    EXPECT_EQ(fresh.value, 0x1234u);
    EXPECT_EQ(fresh.name, "s.x");
    EXPECT_EQ(fresh.secondAddress, 0u);
    EXPECT_EQ(fresh.previousValue, 0u);
    EXPECT_EQ(fresh.flags, 0x81u);
    EXPECT_EQ(fresh.watchHandle, 0u);

    // Assignment leaves those same fields alone: 0x181 neither becomes 0x4 nor falls back to 0x81.
    VariableBinding target;
    target.secondAddress = 0x3000;
    target.flags = 0x181;
    target.watchHandle = 4;
    target = original;
    EXPECT_EQ(target.secondAddress, 0x3000u);
    EXPECT_EQ(target.flags, 0x181u);
    EXPECT_EQ(target.watchHandle, 4u);
    EXPECT_EQ(target.elementSize, 2u);

    // Only the move hands over watch handle 9. It comes last because it gives up the original used
    // above.
    VariableBinding moved(std::move(original));
    EXPECT_EQ(moved.watchHandle, 9u);
}

}  // namespace
}  // namespace vimo::target
