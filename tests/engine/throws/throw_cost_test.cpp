// Its own executable: it replaces the global allocation functions to count what a throw costs.
#include "sys/StackTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
