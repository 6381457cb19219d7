#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Dynamic.h"
#include "core/MemoryBudget.h"
#include "core/ScriptMemory.h"

namespace {

constexpr size_t CAP = size_t(8) << 20;

struct Budgeted {
    std::shared_ptr<MemoryBudget> budget = std::make_shared<MemoryBudget>(CAP);
    std::unique_ptr<ScriptMemory> memory = std::make_unique<ScriptMemory>(budget);
};

}  // namespace

// Whatever the code running under a scope asks the heap for is charged, however it asks (a plain
// list, a text, a record's entries), and the charge goes back when the block is freed: outside
// the scope, on another thread, or after the memory itself is gone.
TEST(ScriptMemory, WhatCodeMakesUnderItsScopeIsChargedWhileItLives) {
    Budgeted b;
    std::vector<Dynamic> kept;
    std::string text;
    Dynamic record;
    {
        ScriptMemory::Scope scope(b.memory.get());
        kept.resize(10000);
        text.assign(100000, 'x');
        record = Dynamic::object();
        for (int i = 0; i < 10; ++i) record.asObject().set("key number " + std::to_string(i), Dynamic(text));
    }
    const size_t held = b.budget->used();
    EXPECT_GT(held, 10000 * sizeof(Dynamic) + 11 * 100000);

    // The game's own blocks are not counted, nor those of code under a scope of nobody.
    std::vector<char> game(1 << 20);
    {
        ScriptMemory::Scope scope(b.memory.get());
        ScriptMemory::Scope gameWork(nullptr);
        std::vector<char> more(1 << 20);
    }
    EXPECT_EQ(b.budget->used(), held);

    std::vector<Dynamic>().swap(kept);
    EXPECT_LT(b.budget->used(), held - 10000 * sizeof(Dynamic) + 1);
    // Freed on another thread, given back by the next charge on this one.
    std::thread([&] { record = Dynamic(); }).join();
    {
        ScriptMemory::Scope scope(b.memory.get());
        std::string next(100, 'n');
    }
    EXPECT_LT(b.budget->used(), 200000u);
    // The budget outlives its memory while a block charged to it lives.
    std::weak_ptr<MemoryBudget> gone = b.budget;
    b.budget.reset();
    b.memory.reset();
    ASSERT_FALSE(gone.expired());
    EXPECT_GT(gone.lock()->used(), 100000u);
    std::string().swap(text);
    EXPECT_TRUE(gone.expired());
}

// Past the budget a block is refused before it is made, with the error the code's run ends with;
// what was made before it is kept, and a charge for memory the heap does not give (a picture's
// pixels) is refused and given back alike.
TEST(ScriptMemory, ABlockPastTheBudgetIsRefused) {
    Budgeted b;
    ScriptMemory::Scope scope(b.memory.get());
    std::vector<std::string> texts;
    const auto fill = [&] {
        for (int i = 0; i < 100; ++i) texts.emplace_back(size_t(1) << 20, 'y');
    };
    EXPECT_THROW(fill(), ScriptMemory::Exhausted);
    EXPECT_LE(b.budget->used(), CAP);
    EXPECT_GE(texts.size(), 6u);
    EXPECT_STREQ(ScriptMemory::Exhausted().what(), "not enough memory");
    EXPECT_THROW(std::vector<char>(size_t(CAP)), std::bad_alloc);
    // Small blocks still come for what runs after a refusal (its message, a line for the log).
    EXPECT_NO_THROW(std::string("a message of a few words that needs the heap"));

    texts.clear();
    texts.shrink_to_fit();
    const size_t before = b.budget->used();
    {
        ScriptMemory::Held pixels = ScriptMemory::Held::take(size_t(4) << 20);
        EXPECT_EQ(b.budget->used(), before + (size_t(4) << 20));
        EXPECT_THROW(ScriptMemory::Held::take(size_t(5) << 20), ScriptMemory::Exhausted);
        EXPECT_FALSE(ScriptMemory::fits(size_t(5) << 20));
    }
    EXPECT_EQ(b.budget->used(), before);
    ScriptMemory::Scope game(nullptr);
    EXPECT_TRUE(ScriptMemory::fits(size_t(1) << 40));
    EXPECT_EQ(ScriptMemory::Held::take(size_t(1) << 40).bytes(), 0u);
}

// Blocks of every alignment come back aligned and are freed whole, charged or not.
TEST(ScriptMemory, AlignedBlocksAreChargedAndFreed) {
    struct alignas(64) Wide {
        char bytes[64];
    };
    Budgeted b;
    {
        ScriptMemory::Scope scope(b.memory.get());
        std::vector<Wide> wide(1000);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.data()) % 64, 0u);
        EXPECT_GE(b.budget->used(), 64000u);
        auto one = std::make_unique<Wide>();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(one.get()) % 64, 0u);
    }
    EXPECT_EQ(b.budget->used(), 0u);
    auto plain = std::make_unique<Wide>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plain.get()) % 64, 0u);
}
