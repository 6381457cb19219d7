/*
 * Checks that reflection reaches the real containers inside a C++ object, not copies of them,
 * whether by path, index or container method. A registered class full of vectors and maps serves
 * as the subject: each test makes a fresh one, wraps it in a Dynamic, acts through Reflect and
 * then compares with the C++ members. The last test covers default arguments, with methods that
 * record what they were given.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Json.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/Type.h"

namespace {

// Does not derive from Object, so it shows that a registered plain struct can be reached through a
// shared pointer.
struct Cell {
    double x = 0;
};

// The tests count on these starting sizes and values, such as two offsets of 0, a 2 by 2 grid and
// a five-letter title.
class Board : public Object {
public:
    // A vector of bool packs its bits and has no bool& to hand out, so an indexed write cannot
    // work as it does for the other vectors.
    std::vector<bool> blocked{false, false, false, false};
    std::vector<double> offset{0, 0};
    std::vector<std::vector<int>> grid{{1, 2}, {3, 4}};
    std::vector<std::shared_ptr<Cell>> cells{std::make_shared<Cell>(), std::make_shared<Cell>()};
    // Being const, it can be read by index but a write must throw.
    const std::vector<int> fixed{7, 8};
    std::map<std::string, Dynamic> variables;
    // The keys are ints, so the text key in a path such as names.1 has to be converted before the
    // lookup.
    std::map<int, std::string> names{{1, "one"}};
    std::string title = "board";

    // The starting values differ from the declared defaults, so a call that never arrived cannot
    // pass for one that used them.
    double lastVolume = -99;
    int lastChange = -99;
    bool lastSound = false;
    void start(double volume = 1) { lastVolume = volume; }
    void change(int change = 0, bool playSound = true) {
        lastChange = change;
        lastSound = playSound;
    }
    static std::string lastPrefix;
    // Registered as "names", the same name as the map above: the map is read from an instance,
    // this is called on the class.
    static void names_(const std::string& prefix = "") { lastPrefix = prefix; }
};

std::string Board::lastPrefix = "unset";

REFLECT_CLASS(Cell, "test.containers.Cell").field(REFLECTED(Cell::x));

// A member pointer carries no default arguments, so the values after each method repeat those
// declared in the class and must be changed along with them.
REFLECT_CLASS(Board, "test.containers.Board")
    .field(REFLECTED(Board::blocked))
    .field(REFLECTED(Board::offset))
    .field(REFLECTED(Board::grid))
    .field(REFLECTED(Board::cells))
    .field(REFLECTED(Board::fixed))
    .field(REFLECTED(Board::variables))
    .field(REFLECTED(Board::names))
    .field(REFLECTED(Board::title))
    .method(REFLECTED(Board::start), 1.0)
    .method(REFLECTED(Board::change), 0, true)
    .staticMethod("names", &Board::names_, "");

TEST(ContainersInPlace, IndexedWritesLandInTheObject) {
    auto board = std::make_shared<Board>();
    Dynamic b = dynamicOf(board);
    Reflect::setPath(b, "blocked[1]", true);
    Reflect::setPath(b, "offset[0]", 12.5);
    Reflect::setPath(b, "grid[1][0]", 30);
    Reflect::setPath(b, "cells[1].x", 4);
    EXPECT_EQ(board->blocked, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(board->offset[0], 12.5);
    EXPECT_EQ(board->grid[1][0], 30);
    EXPECT_EQ(board->cells[1]->x, 4);

    // A view read once stays live: later writes through it and in C++ both show.
    Dynamic offset = Reflect::field(b, "offset");
    // Written after the view was taken, so a view holding a copy would still read 0.
    board->offset[1] = 3;
    EXPECT_EQ(Reflect::index(offset, 1), 3.0);
    Reflect::setIndex(offset, 1, 5);
    EXPECT_EQ(board->offset[1], 5);

    // Views of one list are one value; they print and serialise as the list.
    EXPECT_EQ(Reflect::field(b, "grid"), Reflect::field(b, "grid"));
    EXPECT_EQ(Reflect::field(b, "grid").toString(), "[[1,2],[30,4]]");
    EXPECT_EQ(Json::stringify(Reflect::field(b, "offset")), "[12.5,5]");
    EXPECT_TRUE(Reflect::plainValue(Reflect::field(b, "grid")).isArray());

    // A whole list written by name copies the entries in.
    Reflect::setField(b, "offset", Dynamic::array({1, 2, 3}));
    EXPECT_EQ(board->offset, (std::vector<double>{1, 2, 3}));
    // The row comes from a view of a vector of doubles and is converted to ints. The grid is
    // replaced as a whole, from two rows to one.
    Reflect::setField(b, "grid", Dynamic::array({Reflect::field(b, "offset")}));
    EXPECT_EQ(board->grid, (std::vector<std::vector<int>>{{1, 2, 3}}));

    EXPECT_THROW(Reflect::setPath(b, "fixed[0]", 1), DynamicError);
    EXPECT_EQ(board->fixed[0], 7);
}

TEST(ContainersInPlace, ListsGrowByOneEntryAtMost) {
    auto board = std::make_shared<Board>();
    Dynamic b = dynamicOf(board);
    Dynamic plain = Dynamic::array({1});
    struct Case {
        Dynamic list;
        int position;
        bool grows;
    };
    // The order matters, as cases share their lists. Offset starts with two entries, so position 2
    // is the next free slot and fills it; with three entries, 4 would leave a gap and is refused.
    // The huge position must fail before it allocates anything.
    const Case cases[] = {
        {Reflect::field(b, "offset"), 2, true},
        {Reflect::field(b, "offset"), 4, false},
        {Reflect::field(b, "offset"), 10000000, false},
        {plain, 1, true},
        {plain, 10000000, false},
    };
    for (const Case& c : cases) {
        const size_t before = Reflect::length(c.list);
        if (c.grows) {
            Reflect::setIndex(c.list, c.position, 9);
            EXPECT_EQ(Reflect::length(c.list), before + 1) << c.position;
            EXPECT_EQ(Reflect::index(c.list, c.position), 9.0);
        } else {
            EXPECT_THROW(Reflect::setIndex(c.list, c.position, 9), DynamicError) << c.position;
            EXPECT_EQ(Reflect::length(c.list), before);
        }
    }
    // A negative position writes nothing.
    Reflect::setIndex(plain, -1, 5);
    // The 9 was written through the copy of plain in the table, so copies of a Dynamic array share
    // one list.
    EXPECT_EQ(plain.toString(), "[1,9]");
}

TEST(ContainersInPlace, LengthAndListMembersByName) {
    auto board = std::make_shared<Board>();
    Dynamic b = dynamicOf(board);
    struct Case {
        const char* path;
        Dynamic expected;
    };
    // Reading past the end, as offset[5] does, gives null, whereas a write that far out throws.
    const Case reads[] = {
        {"blocked.length", 4}, {"grid.length", 2}, {"grid[0].length", 2}, {"title.length", 5},
        {"cells[0].x", 0.0},   {"names.1", "one"}, {"fixed[1]", 8},       {"offset[5]", nullptr},
    };
    for (const Case& c : reads) EXPECT_EQ(Reflect::getPath(b, c.path), c.expected) << c.path;
    EXPECT_EQ(Reflect::field(Dynamic::array({1, 2, 3}), "length"), 3);

    Dynamic grid = Reflect::field(b, "grid");
    // Push returns the new length, and the pushed array becomes a real row of ints in the grid.
    EXPECT_EQ(Reflect::callMethod(grid, "push", {Dynamic::array({5, 6})}), 3);
    EXPECT_EQ(board->grid.size(), 3u);
    EXPECT_EQ(board->grid[2][1], 6);
    Dynamic offset = Reflect::field(b, "offset");
    EXPECT_EQ(Reflect::callMethod(offset, "indexOf", {0.0}), 0);
    EXPECT_EQ(Reflect::callMethod(offset, "pop"), 0.0);
    EXPECT_EQ(board->offset.size(), 1u);
    EXPECT_EQ(Type::getClassName(Type::getClass(offset)), "ListView");
}

TEST(ContainersInPlace, MapWritesLandInTheObject) {
    auto board = std::make_shared<Board>();
    Dynamic b = dynamicOf(board);
    Dynamic vars = Reflect::field(b, "variables");
    Reflect::callMethod(vars, "set", {"speed", 2.5});
    EXPECT_EQ(board->variables["speed"], 2.5);
    EXPECT_EQ(Reflect::callMethod(vars, "exists", {"speed"}), true);
    EXPECT_EQ(Reflect::getPath(b, "variables.speed"), 2.5);
    board->variables["list"] = Dynamic::array({1, 2});
    Reflect::setPath(b, "variables.list[1]", 20);
    EXPECT_EQ(board->variables["list"].toString(), "[1,20]");
    EXPECT_EQ(Reflect::callMethod(vars, "remove", {"speed"}), true);
    // Uses count because operator[] would insert the missing key.
    EXPECT_FALSE(board->variables.count("speed"));
    Reflect::callMethod(Reflect::field(b, "names"), "set", {2, "two"});
    EXPECT_EQ(board->names[2], "two");
    // JSON keys are strings, so the int keys come out quoted.
    EXPECT_EQ(Json::stringify(Reflect::field(b, "names")), "{\"1\":\"one\",\"2\":\"two\"}");
}

TEST(MethodDefaults, ArgumentsLeftOutOrNullTakeTheDeclaredDefaults) {
    auto board = std::make_shared<Board>();
    Dynamic b = dynamicOf(board);
    Reflect::callMethod(b, "start");
    EXPECT_EQ(board->lastVolume, 1);
    Reflect::callMethod(b, "start", {0.25});
    EXPECT_EQ(board->lastVolume, 0.25);
    Reflect::callMethod(b, "change", {1});
    EXPECT_EQ(board->lastChange, 1);
    EXPECT_TRUE(board->lastSound);
    // The last change was 1, so the 0 read next shows that null took the default instead of
    // leaving the old value.
    Reflect::callMethod(b, "change", {nullptr, false});
    EXPECT_EQ(board->lastChange, 0);
    EXPECT_FALSE(board->lastSound);
    Reflect::callMethod(Dynamic(Type::resolveClass("test.containers.Board")), "names");
    EXPECT_EQ(Board::lastPrefix, "");
}

}  // namespace
