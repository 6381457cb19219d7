// Built on its own under ThreadSanitizer from the heap's two files (tests/CMakeLists.txt): the
// budget that a song's scripts share is moved by the game thread alone, whatever thread frees what
// a script made.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/MemoryBudget.h"
#include "core/ScriptMemory.h"

extern "C" const char* __tsan_default_options() { return "halt_on_error=1:exitcode=66"; }

namespace {

constexpr int BLOCKS = 2000;

std::vector<char*> madeUnder(ScriptMemory& memory) {
    std::vector<char*> blocks;
    blocks.reserve(BLOCKS);
    ScriptMemory::Scope scope(&memory);
    for (int i = 0; i < BLOCKS; ++i) blocks.push_back(new char[64 + i % 200]);
    return blocks;
}

}  // namespace

// One script's blocks and picture charge are freed on another thread while its sibling charges the
// same budget on this one: with the script still running, and after it closed, when the last of
// them ends its ledger over there. Nothing is lost or counted twice.
TEST(ScriptMemoryThreads, BlocksFreedElsewhereWhileASiblingCharges) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed first" : "still running");
        for (int round = 0; round < 20; ++round) {
            auto budget = std::make_shared<MemoryBudget>();
            auto script = std::make_unique<ScriptMemory>(budget);
            ScriptMemory sibling(budget);
            std::vector<char*> blocks = madeUnder(*script);
            ScriptMemory::Held picture;
            {
                ScriptMemory::Scope scope(script.get());
                picture = ScriptMemory::Held::take(4096);
            }
            if (closed) script.reset();

            std::atomic<bool> go{false}, done{false};
            std::thread elsewhere([&] {
                while (!go.load()) std::this_thread::yield();
                for (char* block : blocks) delete[] block;
                picture = ScriptMemory::Held();
                done = true;
            });
            ScriptMemory::Scope scope(&sibling);
            go = true;
            size_t charges = 0;
            while (!done.load() || charges < 1000) {
                std::unique_ptr<int[]> mine(new int[16]);
                EXPECT_TRUE(ScriptMemory::fits(1024));
                ++charges;
            }
            elsewhere.join();
            EXPECT_EQ(budget->used(), 0u);
        }
    }
}
