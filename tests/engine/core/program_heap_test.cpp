#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_TEST_ASAN 1
#endif
#endif

namespace {

// Through a volatile pointer, so that neither the compiler's warnings nor its optimiser see the
// fault coming.
template <class T> T* laundered(T* p) {
    T* volatile kept = p;
    return kept;
}

#ifdef HEAP_TEST_ASAN
// The children of the death tests start afresh and write their reports unsymbolized: symbolizing
// the game's library takes seconds a report, and only the report's kind is looked at.
class PlainReports {
public:
    PlainReports() : style_(GTEST_FLAG_GET(death_test_style)), had_(std::getenv("ASAN_OPTIONS") != nullptr) {
        if (had_) options_ = std::getenv("ASAN_OPTIONS");
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("ASAN_OPTIONS", (options_.empty() ? "" : options_ + ":").append("symbolize=0").c_str(), 1);
    }
    ~PlainReports() {
        GTEST_FLAG_SET(death_test_style, style_);
        if (had_) setenv("ASAN_OPTIONS", options_.c_str(), 1);
        else unsetenv("ASAN_OPTIONS");
    }

private:
    std::string style_;
    bool had_;
    std::string options_;
};
#endif

[[gnu::noinline]] void writtenJustBefore(void* block) { static_cast<volatile char*>(block)[-1] = 7; }

}  // namespace

// The heap's own head before each block must not hide from the sanitizer what it reports without
// it: a block freed by the other form of delete, a write just before a block, a block freed twice.
TEST(ProgramHeapDeathTest, TheSanitizerStillSeesFaultsAroundABlock) {
#ifndef HEAP_TEST_ASAN
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    struct Fault {
        const char* name;
        std::function<void()> make;
        const char* report;
    };
    const std::vector<Fault> faults = {
        {"new[] freed by delete", [] { delete laundered(new int[8]); }, "alloc-dealloc-mismatch"},
        {"new freed by delete[]", [] { delete[] laundered(new int(3)); }, "alloc-dealloc-mismatch"},
        {"a write before the block",
         [] {
             int* block = new int[8];
             writtenJustBefore(block);
             delete[] block;
         },
         "use-after-poison"},
        {"a write before a wide block",
         [] {
             struct alignas(64) Wide {
                 char bytes[64];
             };
             Wide* block = new Wide;
             writtenJustBefore(block);
             delete block;
         },
         "use-after-poison"},
        {"freed twice",
         [] {
             int* number = new int(5);
             delete laundered(number);
             delete laundered(number);
         },
         "double-free"},
    };
    const PlainReports plain;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        EXPECT_DEATH(fault.make(), fault.report);
    }
    // The same shapes done right are no fault.
    delete laundered(new int(3));
    delete[] laundered(new int[8]);
#endif
}
