// What a throw caught on purpose costs (bad content is thrown and caught often), beside what
// symbolising the stack on every throw would add. Prints one result line.
#include "sys/StackTrace.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {
[[gnu::noinline]] void failDeep(int depth) {
    if (depth == 0) throw std::runtime_error("bad content");
    failDeep(depth - 1);
}

template <class F> double microsecondsEach(int runs, F f) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / runs;
}
}  // namespace

int main() {
    const int runs = 2000;
    auto throwAndCatch = [] {
        try {
            failDeep(10);
        } catch (const std::exception&) {}
    };
    throwAndCatch();
    (void)StackTrace::capture();
    double thrown = microsecondsEach(runs, throwAndCatch);
    double symbolised = microsecondsEach(runs, [] { (void)StackTrace::capture(); });
    std::printf("throw+catch %.2f us; a symbolised stack %.2f us (%.1fx the whole throw)\n", thrown, symbolised,
                symbolised / thrown);
    return 0;
}
