// Its own executable: it counts what the program's heap is asked for while a throw runs.
#include "sys/StackTrace.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "core/ProgramHeap.h"

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;
}  // namespace

void programHeapAsked(size_t) {
    if (counting) ++allocations;
}

namespace {
[[gnu::noinline]] void throwAnInt() { throw 7; }
constexpr int throwLine = __LINE__ - 1;
}  // namespace

TEST(ThrowCost, AThrowCaughtOnPurposeAllocatesNothingAndStillNamesItsLine) {
    // A first throw outside the count: the unwinder sets itself up once per process.
    try {
        throwAnInt();
    } catch (int) {}
    counting = true;
    allocations = 0;
    for (int i = 0; i < 10; ++i) {
        try {
            throwAnInt();
        } catch (int) {}
    }
    counting = false;
    EXPECT_EQ(allocations, 0);

    // The positions are still there when somebody asks for them.
    auto stack = StackTrace::lastThrown();
    const StackFrame* first = nullptr;
    for (const StackFrame& f : stack)
        if (f.hasPosition()) {
            first = &f;
            break;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->file.find("throw_cost_test.cpp"), std::string::npos) << first->file;
    EXPECT_EQ(first->line, throwLine);
}
