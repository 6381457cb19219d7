#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "core/SlotPool.h"

namespace {

struct Counted {
    static inline int alive = 0;
    explicit Counted(int v) : value(v) { ++alive; }
    ~Counted() { --alive; }
    int value;
    char payload[200] = {};
};

}  // namespace

// Slots are reused once given back, the blocks go when the last slot does, and a request of
// another size is served and freed by the general allocator without touching the slots.
TEST(SlotPool, ReusesSlotsAndHandsBlocksBackWhenEmpty) {
    SlotPool pool(4);
    std::vector<void*> slots;
    for (int i = 0; i < 9; ++i) slots.push_back(pool.take(100));
    EXPECT_EQ(pool.used(), 9u);
    EXPECT_EQ(pool.blocks(), 3u);
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());

    void* odd = pool.take(300);
    EXPECT_EQ(pool.used(), 9u);
    pool.give(slots[4], 100);
    EXPECT_EQ(pool.take(100), slots[4]);
    pool.give(odd, 300);
    EXPECT_EQ(pool.used(), 9u);

    for (void* slot : slots) pool.give(slot, 100);
    EXPECT_EQ(pool.used(), 0u);
    EXPECT_EQ(pool.blocks(), 0u);
    // An odd size taken before the pool emptied is still told apart after it.
    void* late = pool.take(300);
    void* again = pool.take(100);
    EXPECT_EQ(pool.used(), 1u);
    pool.give(late, 300);
    pool.give(again, 100);
    EXPECT_EQ(pool.blocks(), 0u);
}

// Shared objects made in the pool: the slot lives until the last weak reference goes too.
TEST(SlotPool, HoldsSharedObjectsAndTheirCounts) {
    SlotPool pool(8);
    std::vector<std::shared_ptr<Counted>> made;
    for (int i = 0; i < 20; ++i) made.push_back(std::allocate_shared<Counted>(SlotAllocator<Counted>(pool), i));
    EXPECT_EQ(Counted::alive, 20);
    EXPECT_EQ(made[13]->value, 13);
    std::weak_ptr<Counted> watcher = made[5];
    made.clear();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(watcher.expired());
    EXPECT_EQ(pool.used(), 1u);
    watcher.reset();
    EXPECT_EQ(pool.used(), 0u);
    EXPECT_EQ(pool.blocks(), 0u);
}
