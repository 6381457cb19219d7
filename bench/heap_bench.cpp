// What a 32-byte block costs from the program's heap, made and freed at once, outside script code
// and inside a script's memory scope, against the C library's malloc and free of the same size:
//   heap outside_ns=<a> inside_ns=<b> malloc_ns=<m> outside_ratio=<a/m> inside_ratio=<b/m>
// Each the best of nine rounds, the three taken in turn so that all see the machine in the same
// state; the ratios are the figures to compare between runs.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/MemoryBudget.h"
#include "core/ScriptMemory.h"

namespace {

using Block = std::array<char, 32>;

// Keeps the compiler from folding a new and its delete (or a malloc and its free) away.
template <class T> void escape(T* p) { asm volatile("" : : "r"(p) : "memory"); }

double nowNs() {
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

template <class F> double roundNs(int iterations, F body) {
    const double start = nowNs();
    for (int i = 0; i < iterations; ++i) body();
    return (nowNs() - start) / iterations;
}

}  // namespace

int main() {
    const int iterations = 2000000;
    ScriptMemory memory(std::make_shared<MemoryBudget>());
    const auto plain = [] {
        void* p = std::malloc(sizeof(Block));
        escape(p);
        std::free(p);
    };
    const auto heap = [] {
        Block* p = new Block;
        escape(p);
        delete p;
    };
    double best[3] = {1e300, 1e300, 1e300};
    for (int round = 0; round < 9; ++round) {
        best[0] = std::min(best[0], roundNs(iterations, plain));
        best[1] = std::min(best[1], roundNs(iterations, heap));
        ScriptMemory::Scope scope(&memory);
        best[2] = std::min(best[2], roundNs(iterations, heap));
    }
    std::printf("heap outside_ns=%.2f inside_ns=%.2f malloc_ns=%.2f outside_ratio=%.2f inside_ratio=%.2f\n", best[1],
                best[2], best[0], best[1] / best[0], best[2] / best[0]);
    return memory.budget()->used() == 0 ? 0 : 1;
}
