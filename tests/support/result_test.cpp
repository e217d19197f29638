/*
 * Checks the types that carry either a success or an error made of a code and a message: Result
 * holds a value on success, Status holds none. Both are tried with the same code enum, so an error
 * can move from one to the other.
 */
#include "vimo/support/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace vimo::support {
namespace {

// No enumerator is 0, so Code{} on a success cannot be mistaken for one of these errors.
enum class Code { kFirst = 1, kSecond = 7 };

using TestStatus = Status<Code>;
template <class T>
using TestResult = Result<T, Code>;

TestResult<std::string> Named(bool good) {
    if (!good) {
        return {Code::kSecond, "no name"};
    }
    return std::string("wave_out");
}

TEST(Result, HoldsAValueOrTheErrorThatPreventedIt) {
    TestResult<std::string> good = Named(true);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), "wave_out");
    good.value() += "!";
    EXPECT_EQ(std::as_const(good).value(), "wave_out!");
    EXPECT_EQ(good.error().code, Code{});  // a success carries no layer's code
    EXPECT_TRUE(good.error().message.empty());

    const TestResult<std::string> bad = Named(false);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, Code::kSecond);
    EXPECT_EQ(bad.error().message, "no name");

    const TestResult<int> fromError = Error<Code>{Code::kFirst, "first"};
    EXPECT_FALSE(fromError.ok());
    EXPECT_EQ(fromError.error().message, "first");
    // The death check runs the call in a child process, so this test survives it.
    EXPECT_DEATH((void)fromError.value(), "");  // a bug of the caller, never a quiet read
}

TEST(Result, AMoveOnlyValueIsMovedOutOfATemporary) {
    TestResult<std::unique_ptr<int>> made = std::make_unique<int>(42);
    ASSERT_TRUE(made.ok());
    // std::move picks the value() that gives the pointer away; a unique_ptr cannot be copied out.
    std::unique_ptr<int> taken = std::move(made).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 42);
}

TEST(Status, IsASuccessByDefaultOrAnErrorThatCanBePassedOn) {
    const TestStatus done;
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.error().code, Code{});

    const TestResult<int> failed = Error<Code>{Code::kFirst, "cannot read"};
    // Passing on the error alone drops the value type, so a failed Result<int> can become a plain
    // Status.
    const TestStatus passedOn = failed.error();
    ASSERT_FALSE(passedOn.ok());
    EXPECT_EQ(passedOn.error().code, Code::kFirst);
    EXPECT_EQ(passedOn.error().message, "cannot read");

    const TestStatus direct(Code::kSecond, "seven");
    EXPECT_EQ(static_cast<int>(direct.error().code), 7);
}

}  // namespace
}  // namespace vimo::support
