/*
 * Checks how groups hold and update their members: which slots add, insert, remove and recycle
 * use, whether a walk survives members leaving during it, sorting, destruction, and how a sprite
 * group passes its position and look on. Counter carries a number, counts its updates and can run
 * a callback in the middle of one. values turns the member list into those numbers, with -1 for an
 * empty slot, so one comparison covers order, gaps and length.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/group/FlxTypedGroup.h"

namespace {

class Counter : public FlxBasic {
public:
    explicit Counter(int v = 0) : value(v) {}
    void update(double) override {
        ++updates;
        // The count goes up before the callback, so a member that removes itself there still
        // counts as updated.
        if (onUpdate) onUpdate(*this);
    }
    int value;
    int updates = 0;
    std::function<void(Counter&)> onUpdate;
};

std::vector<int> values(const FlxTypedGroup<Counter>& g) {
    std::vector<int> out;
    for (auto& m : g.members) out.push_back(m ? m->value : -1);
    return out;
}

}  // namespace

TEST(Groups, AddFillsGapsAndSkipsDuplicates) {
    FlxTypedGroup<Counter> g;
    auto a = g.add(std::make_shared<Counter>(1));
    auto b = g.add(std::make_shared<Counter>(2));
    g.add(std::make_shared<Counter>(3));
    g.add(a);
    EXPECT_EQ(values(g), (std::vector<int>{1, 2, 3}));
    // Without the second argument the slot stays as a gap, and the next add fills it: 4 lands
    // between 1 and 3 instead of at the end.
    g.remove(b);
    EXPECT_EQ(values(g), (std::vector<int>{1, -1, 3}));
    g.add(std::make_shared<Counter>(4));
    EXPECT_EQ(values(g), (std::vector<int>{1, 4, 3}));
    g.insert(0, std::make_shared<Counter>(5));
    EXPECT_EQ(values(g), (std::vector<int>{5, 1, 4, 3}));
    // With true the slot goes as well, and the later members move down.
    g.remove(a, true);
    EXPECT_EQ(values(g), (std::vector<int>{5, 4, 3}));
    g.clear();
    EXPECT_EQ(g.length(), 0);
    // a left the group through remove, so this shows that removing a member does not destroy it.
    EXPECT_FALSE(a->destroyed());
}

TEST(Groups, RemovingDuringUpdateKeepsTheWalkValid) {
    FlxTypedGroup<Counter> g;
    // These pointers keep the removed members alive, so member 1 can finish its callback and both
    // can be read afterwards.
    std::vector<std::shared_ptr<Counter>> made;
    for (int i = 0; i < 5; ++i) made.push_back(g.add(std::make_shared<Counter>(i)));
    // Member 1 removes itself and member 3 with splice; the others still update once each.
    made[1]->onUpdate = [&](Counter& self) {
        (void)self;
        // The walk stands at index 1 here. If the slots closed up at once, member 2 would slide
        // into index 1 and a walk going on to index 2 would miss it.
        g.remove(made[1], true);
        g.remove(made[3], true);
    };
    g.update(0.016);
    EXPECT_EQ(values(g), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(made[0]->updates, 1);
    EXPECT_EQ(made[1]->updates, 1);
    EXPECT_EQ(made[2]->updates, 1);
    EXPECT_EQ(made[3]->updates, 0);
    EXPECT_EQ(made[4]->updates, 1);
}

TEST(Groups, GapsLeftOnPurposeSurviveAWalk) {
    FlxTypedGroup<Counter> g;
    auto a = g.add(std::make_shared<Counter>(0));
    auto b = g.add(std::make_shared<Counter>(1));
    auto c = g.add(std::make_shared<Counter>(2));
    a->onUpdate = [&](Counter&) {
        g.remove(b);
        g.remove(c, true);
    };
    g.update(0.016);
    // b's gap was asked for and stays, while c's slot is closed. Dropping every empty slot after
    // the walk would wrongly leave just 0.
    EXPECT_EQ(values(g), (std::vector<int>{0, -1}));
}

TEST(Groups, RecycleRevivesTheFirstDeadMemberBeforeMakingOne) {
    FlxTypedGroup<Counter> g;
    auto a = g.add(std::make_shared<Counter>(1));
    auto b = g.add(std::make_shared<Counter>(2));
    b->kill();
    EXPECT_EQ(g.recycle(), b);
    EXPECT_TRUE(b->exists);
    // No member is dead any more, so the factory runs and its Counter becomes the third member.
    auto fresh = g.recycle([] { return std::make_shared<Counter>(9); });
    EXPECT_EQ(fresh->value, 9);
    EXPECT_EQ(g.length(), 3);
}

TEST(Groups, SortIsStableAndOrdered) {
    FlxTypedGroup<Counter> g;
    for (int v : {3, 1, 2, 1}) g.add(std::make_shared<Counter>(v));
    // The numbers cannot tell the two 1s apart, so the pointer to the earlier one shows whether it
    // still comes first.
    auto first1 = g.members[1];
    g.sort([](int order, const auto& a, const auto& b) { return FlxSort::byValues(order, a->value, b->value); });
    EXPECT_EQ(values(g), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(g.members[0], first1);
    g.sort([](int order, const auto& a, const auto& b) { return FlxSort::byValues(order, a->value, b->value); },
           FlxSort::DESCENDING);
    EXPECT_EQ(values(g), (std::vector<int>{3, 2, 1, 1}));
}

TEST(Groups, DestroyDestroysMembers) {
    FlxTypedGroup<Counter> g;
    auto a = g.add(std::make_shared<Counter>(1));
    g.destroy();
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(g.length(), 0);
    g.update(0.016);  // still safe to touch
}

TEST(SpriteGroups, MembersFollowTheGroup) {
    FlxSpriteGroup group(100, 50);
    auto a = std::make_shared<FlxSprite>(0, 0);
    a->makeGraphic(10, 10);
    auto b = std::make_shared<FlxSprite>(30, 20);
    b->makeGraphic(10, 20);
    group.add(a);
    group.add(b);
    // Members are placed relative to the group.
    EXPECT_DOUBLE_EQ(a->x, 100);
    EXPECT_DOUBLE_EQ(b->y, 70);
    // b reaches furthest: 30 + 10 across and 20 + 20 down, measured from the group's corner, so
    // both sizes are 40.
    EXPECT_DOUBLE_EQ(group.width, 40);
    EXPECT_DOUBLE_EQ(group.height, 40);

    group.x = 110;
    group.alpha = 0.5;
    group.scrollFactor.set(0, 0);
    // The group moved by 10, so b goes from 130 to 140 and keeps its distance of 30 from a.
    group.syncMembers();
    EXPECT_DOUBLE_EQ(a->x, 110);
    EXPECT_DOUBLE_EQ(b->x, 140);
    EXPECT_DOUBLE_EQ(double(a->alpha), 0.5);
    EXPECT_DOUBLE_EQ(b->scrollFactor.x, 0);

    group.alpha = 1;
    group.syncMembers();
    EXPECT_DOUBLE_EQ(double(b->alpha), 1);
}
