/*
 * Throws from a helper kept out of line and checks that the first positioned frame of the recorded
 * stack names this file and the line of the throw.
 */
#include "sys/StackTrace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
[[gnu::noinline]] void raiseHere() { throw std::runtime_error("boom"); }
// Must stay directly below raiseHere, whose line it computes.
constexpr int raiseLine = __LINE__ - 1;
}  // namespace

TEST(StackTrace, ThrowRecordsTheRaisingLineInnermostFirst) {
    StackTrace::clearLastThrown();
    try {
        raiseHere();
    } catch (const std::exception&) {}
    auto stack = StackTrace::lastThrown();
    ASSERT_FALSE(stack.empty());
    const StackFrame* first = nullptr;
    for (const auto& f : stack)
        if (f.hasPosition()) {
            first = &f;
            break;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->file.find("StackTrace_test.cpp"), std::string::npos);
    EXPECT_EQ(first->line, raiseLine);
}
