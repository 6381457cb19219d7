/*
 * Registers a handful of small types by name, then reads, writes, calls, creates and copies
 * through Reflect, Type and Std, checking the Dynamic results and often the native members behind
 * them too. The registrations are namespace-scope initialisers, so the names resolve by the time a
 * test body runs. Tests that look at native members keep their own shared_ptr beside the Dynamic
 * that wraps the same object. Instances are made per test, but the static members of the
 * registered classes live for the whole process, so a value written there stays for whatever runs
 * later.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/Reflect.h"
#include "core/Std.h"
#include "core/Type.h"

namespace {

// A plain value type that does not derive from Object. It is held by value inside Actor, which
// lets the tests see whether a nested write reaches the owner or a copy.
struct Vec2 {
    double x = 0;
    double y = 0;
    Vec2& set(double px, double py) {
        x = px;
        y = py;
        return *this;
    }
};

// The registered parent of Player: its fields and hit are looked up through Player instances, and
// it is the declared type of dad.
class Actor : public Object {
public:
    std::string name = "actor";
    Vec2 scale{1, 1};
    int hits = 0;
    void hit(int amount) { hits += amount; }
};

// Holds one member of each shape the conversions deal with: numbers, a flag, text, an optional,
// flat and nested lists, an object pointer and a map.
class Player : public Actor {
public:
    Player() = default;
    // Matches the registered constructor<double, std::string>(), so creation by name passes its
    // two arguments here in this order.
    Player(double startHealth, std::string song) : health(startHealth), curSong(std::move(song)) {}

    int combo = 0;
    double health = 1;
    bool canPause = true;
    std::string curSong;
    std::optional<std::string> ratingFC;
    std::vector<int> comboOffset{0, 0, 0, 0};
    std::vector<std::vector<int>> arrowHSV{{0, 0, 0}};
    // Starts empty, which matters: null can be written to it only until it holds an object.
    std::shared_ptr<Actor> dad;
    std::map<std::string, bool> achievements;
    double songSpeed = 1;
    int speedSetterRuns = 0;

    // Doubles the value and counts the call, so a write that went through the setter differs from
    // one that stored the field directly.
    double set_songSpeed(double value) {
        ++speedSetterRuns;
        songSpeed = value * 2;
        return songSpeed;
    }
    int add(int a, int b) const { return a + b; }
    // Returns a reference, so a method called on the result by name changes this object's own
    // scale.
    Vec2& getScale() { return scale; }

    static int deathCounter;
    static std::string lastRating;
    static void resetDeaths() { deathCounter = 0; }
};

// The first read in the Statics test expects this 3; that test then leaves the counter at 0.
int Player::deathCounter = 3;
std::string Player::lastRating = "sick";

// Has no registration of its own, so lookups on it fall back to Player's, and it still counts as
// an Actor where one is stored.
class Boss : public Player {};

enum class Mode { Solo, Duo };

// Registers no constructor, so creating a test.Vec2 by name gives null.
REFLECT_CLASS(Vec2, "test.Vec2").field("x", &Vec2::x).field("y", &Vec2::y).method("set", &Vec2::set);

REFLECT_CLASS(Actor, "test.Actor")
    .field("name", &Actor::name)
    .field("scale", &Actor::scale)
    .field("hits", &Actor::hits)
    .method("hit", &Actor::hit)
    .constructor<>();

// The third argument names the parent whose members are inherited. The order of the field and
// property calls is the order Reflect::fields lists them in, so moving a line here changes the
// listing test.
REFLECT_CLASS(Player, "test.Player", Actor)
    .field("combo", &Player::combo)
    .field("health", &Player::health)
    .field("canPause", &Player::canPause)
    .field("curSong", &Player::curSong)
    .field("ratingFC", &Player::ratingFC)
    .field("comboOffset", &Player::comboOffset)
    .field("arrowHSV", &Player::arrowHSV)
    .field("dad", &Player::dad)
    .field("achievements", &Player::achievements)
    .property("songSpeed", &Player::songSpeed, &Player::set_songSpeed)
    .method("add", &Player::add)
    .method("getScale", &Player::getScale)
    .staticField("deathCounter", &Player::deathCounter)
    .staticField("lastRating", &Player::lastRating)
    .staticMethod("resetDeaths", &Player::resetDeaths)
    .constructor<double, std::string>();

// Ties each native enumerator to a name, which lets DynamicConvert go from Mode::Duo to
// test.Mode.Duo and back.
REFLECT_ENUM(Mode, "test.Mode").value("Solo", Mode::Solo).value("Duo", Mode::Duo);

// An enum built without a C++ enum behind it. The number after a constructor's name is how many
// arguments it takes: none for Keys, 1 for Gamepad. The variable exists for the sake of its
// initialiser, hence maybe_unused.
[[maybe_unused]] const EnumInfo* deviceEnum =
    &EnumInfo::create("test.Device")->constructor("Keys").constructor("Gamepad", 1);

Dynamic newPlayer() { return dynamicOf(std::make_shared<Player>()); }

TEST(WriteConversion, FollowsTheDynamicRules) {
    struct Case {
        const char* field;
        Dynamic written;
        Dynamic expected;
    };
    // Numbers lose their fraction towards zero, so -2.5 becomes -2. A flag follows the whole part:
    // 0.5 gives 0 and so false, 1.5 gives 1 and so true. Text counts by its leading number, which
    // is why "1" is true while "true", having none, is false. Null becomes 0 or false in plain
    // members but stays null in the optional ratingFC.
    const Case cases[] = {
        {"combo", 2.9, 2},
        {"combo", -2.5, -2},
        {"combo", Dynamic("12"), 12},
        {"combo", Dynamic("1.9"), 1},
        {"combo", Dynamic("abc"), 0},
        {"combo", true, 1},
        {"combo", nullptr, 0},
        {"canPause", 0.5, false},
        {"canPause", 1.5, true},
        {"canPause", Dynamic("1"), true},
        {"canPause", Dynamic("true"), false},
        {"canPause", nullptr, false},
        {"health", true, 1.0},
        {"health", Dynamic("1.5"), 1.5},
        {"health", Dynamic("x1"), 0.0},
        {"health", 7, 7.0},
        {"curSong", 12, Dynamic("12")},
        {"curSong", 2.5, Dynamic("2.5")},
        {"curSong", false, Dynamic("false")},
        {"ratingFC", nullptr, nullptr},
        {"ratingFC", Dynamic("FC"), Dynamic("FC")},
    };
    for (const Case& c : cases) {
        // A new player for each case, so no value left by an earlier write can meet the
        // expectation.
        Dynamic p = newPlayer();
        Reflect::setProperty(p, c.field, c.written);
        Dynamic got = Reflect::field(p, c.field);
        // The kind is checked apart from the value: 7 written to health has to come back as the
        // float 7.0, whatever equality says between kinds.
        EXPECT_EQ(got.kind(), c.expected.kind()) << c.field << " <- " << c.written.toString();
        EXPECT_EQ(got, c.expected) << c.field << " <- " << c.written.toString();
    }
}

TEST(WriteConversion, ListsAreCopiedElementByElement) {
    Dynamic p = newPlayer();
    // Each element converts as a single int write would: 1.9 to 1, "3" to 3, null to 0 and true to
    // 1.
    Reflect::setField(p, "comboOffset", Dynamic::array({1.9, Dynamic("3"), nullptr, true}));
    EXPECT_EQ(Reflect::field(p, "comboOffset").toString(), "[1,3,0,1]");
    // The conversion descends into inner lists, so 10.5 and -20.2 lose their fractions there as
    // well.
    Reflect::setField(p, "arrowHSV", Dynamic::array({Dynamic::array({10.5, -20.2, 0})}));
    EXPECT_EQ(Reflect::field(p, "arrowHSV").toString(), "[[10,-20,0]]");
}

// An object member keeps the object it holds against null or a value of another class, which
// it could only store as null; while it holds none, null leaves it so.
TEST(WriteConversion, ObjectsKeepTheirObjectAgainstNullOrAnotherClass) {
    auto player = std::make_shared<Player>();
    Dynamic p = dynamicOf(player);
    Reflect::setField(p, "dad", Dynamic());
    EXPECT_EQ(player->dad, nullptr);
    // A Boss is accepted because it derives from Actor, although it is not registered itself.
    Reflect::setField(p, "dad", dynamicOf(std::make_shared<Boss>()));
    ASSERT_NE(player->dad, nullptr);
    // Kept as a second pointer so that the loop compares identity: after each refusal dad must be
    // this very object, not an equal one.
    const std::shared_ptr<Actor> held = player->dad;
    // An object of an unrelated class, a value that is no object, and null are all refused once
    // dad is filled.
    for (const Dynamic& value : {dynamicOf(std::make_shared<Vec2>()), Dynamic("text"), Dynamic()}) {
        EXPECT_THROW(Reflect::setField(p, "dad", value), EmptyingRefused) << value.toString();
        EXPECT_EQ(player->dad, held);
    }
}

TEST(FieldAccess, UnknownNames) {
    Dynamic p = newPlayer();
    // Reading an unknown name gives null, while writing one to an instance throws.
    EXPECT_TRUE(Reflect::field(p, "nothing").isNull());
    // Caught by hand because the message is compared too, not just the exception's type.
    try {
        Reflect::setProperty(p, "x", 1);
        FAIL() << "no error";
    } catch (const DynamicError& e) {
        EXPECT_STREQ(e.what(), "Invalid field:x");
    }
    // Names are case-sensitive: health is registered, Health is not.
    EXPECT_THROW(Reflect::setField(p, "Health", 1), DynamicError);
    // A method can be read as a field but not overwritten.
    EXPECT_THROW(Reflect::setField(p, "add", 1), DynamicError);
    // A write to a null target is dropped without an error.
    EXPECT_NO_THROW(Reflect::setField(Dynamic(), "x", 1));
}

TEST(FieldAccess, PlainWritesSkipSettersPropertyWritesRunThem) {
    auto player = std::make_shared<Player>();
    Dynamic p = dynamicOf(player);
    // Stores 3 as it is. The setter write below also ends at 3, so speedSetterRuns is what shows
    // which way each went.
    Reflect::setField(p, "songSpeed", 3);
    EXPECT_EQ(player->songSpeed, 3);
    EXPECT_EQ(player->speedSetterRuns, 0);
    // The text is converted to 1.5 before the setter gets it; the setter doubles that to 3, and
    // its return value becomes the result.
    Dynamic result = Reflect::setProperty(p, "songSpeed", Dynamic("1.5"));
    EXPECT_EQ(player->songSpeed, 3);
    EXPECT_EQ(player->speedSetterRuns, 1);
    EXPECT_EQ(result, 3.0);
}

TEST(FieldAccess, InheritedMembersAndValueMembersByReference) {
    auto player = std::make_shared<Player>();
    Dynamic p = dynamicOf(player);
    Reflect::setField(p, "name", Dynamic("bf"));
    EXPECT_EQ(player->name, "bf");
    Reflect::callMethod(p, "hit", {Dynamic(4)});
    EXPECT_EQ(player->hits, 4);
    EXPECT_EQ(Reflect::callMethod(p, "add", {Dynamic(2), Dynamic(3)}), 5);

    // Reading a value member gives a reference into the player, not a copy, so writing x through
    // it must show in player->scale.
    Dynamic scale = Reflect::field(p, "scale");
    Reflect::setField(scale, "x", 2.5);
    EXPECT_EQ(player->scale.x, 2.5);
    // The reference survives two chained calls: getScale hands out the member and set writes 4 and
    // 5 into it.
    Reflect::callMethod(Reflect::callMethod(p, "getScale"), "set", {Dynamic(4), Dynamic(5)});
    EXPECT_EQ(player->scale.y, 5);

    // A method read as a field is a function value; its arity counts the two declared parameters
    // and not the object.
    Dynamic add = Reflect::field(p, "add");
    ASSERT_TRUE(add.isFunction());
    EXPECT_EQ(add.asFunction().arity, 2);
}

TEST(FieldAccess, ListingIsDeclarationOrderThenParent) {
    std::vector<std::string> names = Reflect::fields(newPlayer());
    // Properties are listed along with fields, whereas methods and statics are left out. The
    // parent's names follow in their own order.
    std::vector<std::string> expected = {"combo",       "health",   "canPause", "curSong",      "ratingFC",
                                         "comboOffset", "arrowHSV", "dad",      "achievements", "songSpeed",
                                         "name",        "scale",    "hits"};
    EXPECT_EQ(names, expected);
}

TEST(Statics, ReadWriteWithFoundFlags) {
    const ClassInfo* cls = Type::resolveClass("test.Player");
    ASSERT_NE(cls, nullptr);
    // Receives the value, while the return value tells whether the static was found; a null result
    // alone could not tell a missing name from an empty static.
    Dynamic out;
    EXPECT_TRUE(Reflect::readStatic(cls, "deathCounter", out));
    EXPECT_EQ(out, 3);
    // Converts like a member write, so 7.8 is stored as 7.
    EXPECT_TRUE(Reflect::writeStatic(cls, "deathCounter", 7.8));
    EXPECT_EQ(Player::deathCounter, 7);
    // A static method's name and an unknown name both return false here instead of throwing.
    EXPECT_FALSE(Reflect::writeStatic(cls, "resetDeaths", 1));
    EXPECT_FALSE(Reflect::writeStatic(cls, "nothing", 1));
    EXPECT_FALSE(Reflect::readStatic(cls, "nothing", out));
    // A class wrapped in a Dynamic works as a target: its static method is read as a field and
    // called without an instance.
    Reflect::field(Dynamic(cls), "resetDeaths").call();
    EXPECT_EQ(Player::deathCounter, 0);
    Reflect::setProperty(Dynamic(cls), "lastRating", 12);
    EXPECT_EQ(Player::lastRating, "12");
}

// A static's marks belong to its registration: one registered again under the same name in its
// place has the marks given then, and its neighbours keep theirs.
namespace {
struct Marked {
    static inline double speed = 1;
    static inline int clock = 0;
    static inline std::shared_ptr<Vec2> target;
};
// speed is registered twice on purpose. The second registration takes the place of the first, so
// three statics remain, and speed loses MOVED_BY_GAME and the bound of 0 that came with the first.
REFLECT_CLASS(Marked, "test.Marked")
    .staticField("speed", &Marked::speed, AT_LEAST(0), MOVED_BY_GAME)
    .staticField("clock", &Marked::clock, MOVED_BY_GAME)
    .staticField("target", &Marked::target, MAY_BE_NULL, MOVED_BY_GAME)
    .staticField("speed", &Marked::speed, ABOVE(0.5));
}  // namespace

TEST(Statics, MarksComeWithTheirRegistration) {
    const ClassInfo* cls = Type::resolveClass("test.Marked");
    ASSERT_NE(cls, nullptr);
    ASSERT_EQ(cls->statics().size(), 3u);
    const StaticInfo* speed = cls->findStatic("speed");
    const StaticInfo* clock = cls->findStatic("clock");
    const StaticInfo* target = cls->findStatic("target");
    ASSERT_TRUE(speed && clock && target);
    EXPECT_FALSE(speed->movedByGame);
    EXPECT_EQ(speed->least, 0.5);
    // False means the bound itself is excluded, as ABOVE asks: 0.5 is refused below and 0.75 is
    // taken.
    EXPECT_FALSE(speed->leastTaken);
    EXPECT_TRUE(clock->movedByGame);
    // Without a bound mark the least value is minus infinity, so no number falls under it.
    EXPECT_EQ(clock->least, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(target->movedByGame);

    // A value outside the bound throws, unlike an unknown name, which only returns false.
    EXPECT_THROW(Reflect::writeStatic(cls, "speed", Dynamic(0.5)), DynamicError);
    EXPECT_TRUE(Reflect::writeStatic(cls, "speed", Dynamic(0.75)));
    EXPECT_EQ(Marked::speed, 0.75);
    // Filled first, so that the null written next makes a visible change.
    Marked::target = std::make_shared<Vec2>();
    EXPECT_TRUE(Reflect::writeStatic(cls, "target", Dynamic()));
    EXPECT_EQ(Marked::target, nullptr) << "null is taken where the game leaves it empty too";
}

TEST(Types, CreationByNameAndClassTests) {
    const ClassInfo* cls = Type::resolveClass("test.Player");
    Dynamic p = Type::createInstance(cls, {Dynamic(0.5), Dynamic("tutorial")});
    EXPECT_EQ(Reflect::field(p, "health"), 0.5);
    EXPECT_EQ(Reflect::field(p, "curSong"), Dynamic("tutorial"));
    EXPECT_EQ(Type::getClassName(Type::getClass(p)), "test.Player");
    EXPECT_TRUE(Type::isOfType(p, Type::resolveClass("test.Actor")));
    // The test goes one way: a Player is an Actor, but a plain Actor is not a Player.
    EXPECT_FALSE(Type::isOfType(Type::createInstance(Type::resolveClass("test.Actor")), cls));
    EXPECT_EQ(Type::resolveClass("test.Nothing"), nullptr);
    // With no constructor registered, creation answers null and does not throw.
    EXPECT_TRUE(Type::createInstance(Type::resolveClass("test.Vec2")).isNull());

    // An unregistered subclass shows as its nearest registered ancestor, also through a base pointer.
    std::shared_ptr<Actor> boss = std::make_shared<Boss>();
    // The static type here is Actor, yet the class found must be test.Player, so it has to come
    // from the object itself.
    Dynamic b = dynamicOf(boss);
    EXPECT_EQ(Type::getClassName(Type::getClass(b)), "test.Player");
    Reflect::setField(b, "combo", 9);
    EXPECT_EQ(static_cast<Player&>(*boss).combo, 9);
    EXPECT_EQ(b.toString(), "test.Player");
}

TEST(Enums, ByNameWithErrors) {
    const EnumInfo* device = Type::resolveEnum("test.Device");
    ASSERT_NE(device, nullptr);
    Dynamic keys = Type::createEnum(device, "Keys");
    // Two separately created values are equal when constructor and arguments agree; the Gamepad
    // pair below checks the same with an argument.
    EXPECT_EQ(keys, Type::createEnum(device, "Keys"));
    Dynamic pad = Type::createEnum(device, "Gamepad", {Dynamic(1)});
    EXPECT_EQ(pad.toString(), "test.Device.Gamepad(1)");
    EXPECT_EQ(pad, Type::createEnum(device, "Gamepad", {Dynamic(1)}));
    EXPECT_EQ(Type::enumParameters(pad).at(0), 1);
    // A constructor that takes arguments can be had as a function value and called later.
    EXPECT_EQ(device->constructorValue("Gamepad").call({Dynamic(2)}).toString(), "test.Device.Gamepad(2)");

    struct Case {
        const char* ctor;
        std::vector<Dynamic> args;
        const char* message;
    };
    // An unknown name, too few arguments and too many, each with its exact message.
    const Case errors[] = {
        {"Mouse", {}, "No such constructor Mouse in enum test.Device"},
        {"Gamepad", {}, "Constructor test.Device.Gamepad expects 1 arguments, got 0"},
        {"Keys", {Dynamic(1)}, "Constructor test.Device.Keys expects 0 arguments, got 1"},
    };
    for (const Case& c : errors) {
        try {
            Type::createEnum(device, c.ctor, c.args);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.ctor;
        } catch (const DynamicError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }

    Dynamic duo = DynamicConvert<Mode>::toDynamic(Mode::Duo);
    EXPECT_EQ(duo.toString(), "test.Mode.Duo");
    EXPECT_EQ(DynamicConvert<Mode>::fromDynamic(Type::createEnum(Type::resolveEnum("test.Mode"), "Duo")), Mode::Duo);
}

TEST(Paths, ResolveNestedFieldsIndicesAndMapEntries) {
    auto player = std::make_shared<Player>();
    player->dad = std::make_shared<Actor>();
    player->dad->name = "dad";
    player->achievements["week1"] = true;
    Dynamic root = Dynamic::object();
    root.asObject().set("game", dynamicOf(player));
    // The grid is [[1,2],[3,[4,5]]], so grid[1][1][0] goes to the second row, its second entry,
    // and that list's first, which is 4.
    root.asObject().set("grid", Dynamic::array({Dynamic::array({1, 2}), Dynamic::array({3, Dynamic::array({4, 5})})}));
    // Keyed by int, so the path scores.7 has to turn its text segment into the number 7 to find
    // the entry.
    Dynamic scores = Dynamic::map(DynMap::KeyKind::Int);
    scores.asMap().set(Dynamic(7), Dynamic("seven"));
    root.asObject().set("scores", scores);

    struct Case {
        const char* path;
        Dynamic expected;
    };
    // An index is read as a leading number: " 1" gives 1 and "x" gives 0, so grid[ 1][x] is
    // grid[1][0], or 3. An index past the end, an absent key and a field of a missing field all
    // read as null.
    const Case reads[] = {
        {"game.dad.name", Dynamic("dad")},
        {"game.scale.x", 1.0},
        {"game.comboOffset[2]", 0},
        {"grid[1][1][0]", 4},
        {"grid[ 1][x]", 3},
        {"grid[9]", nullptr},
        {"game.achievements.week1", true},
        {"game.achievements.week2", nullptr},
        {"scores.7", Dynamic("seven")},
        {"game.nothing", nullptr},
        {"game.nothing.deeper", nullptr},
    };
    for (const Case& c : reads) EXPECT_EQ(Reflect::getPath(root, c.path), c.expected) << c.path;

    // Indexing into null throws, although asking null for a further field does not.
    EXPECT_THROW(Reflect::getPath(root, "game.nothing[0]"), DynamicError);

    Reflect::setPath(root, "game.scale.y", 3);
    EXPECT_EQ(player->scale.y, 3);
    Reflect::setPath(root, "grid[1][1][0]", Dynamic("four"));
    EXPECT_EQ(Reflect::getPath(root, "grid[1][1][0]"), Dynamic("four"));
    // Path writes run the setter by default, so 2 is stored as 4; with false as the last argument
    // the field takes 2 directly.
    Reflect::setPath(root, "game.songSpeed", 2);
    EXPECT_EQ(player->songSpeed, 4);
    Reflect::setPath(root, "game.songSpeed", 2, false);
    EXPECT_EQ(player->songSpeed, 2);
    // An anonymous object gains a field it did not have, while an instance of a registered class
    // refuses an unknown name.
    Reflect::setPath(root, "added", 1);
    EXPECT_EQ(root["added"], 1);
    EXPECT_THROW(Reflect::setPath(root, "game.nothing", 1), DynamicError);
}

TEST(TextForm, OfEveryKind) {
    Dynamic record = Dynamic::object();
    record.asObject().set("a", 1);
    record.asObject().set("b", Dynamic::array({Dynamic("x"), 2.5}));
    Dynamic map = Dynamic::map();
    map.asMap().set(Dynamic("k"), true);
    struct Case {
        Dynamic value;
        const char* text;
    };
    // Whole floats print without a decimal point. Object entries have a space after the comma,
    // list items have none, and an instance shows only its class name.
    const Case cases[] = {
        {nullptr, "null"},
        {true, "true"},
        {-12, "-12"},
        {150.0, "150"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {std::nan(""), "NaN"},
        {Dynamic("text"), "text"},
        {record, "{a: 1, b: [x,2.5]}"},
        {Dynamic::object(), "{}"},
        {map, "{k => true}"},
        {newPlayer(), "test.Player"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.toString(), c.text);
    // Rounds to 15 significant digits, which drops the binary residue that toString keeps: the sum
    // printed above as 0.30000000000000004 becomes 0.3.
    EXPECT_EQ(Std::formatNumber15(0.1 + 0.2), "0.3");
    EXPECT_EQ(Std::formatNumber15(50.00000000000001), "50");
    EXPECT_EQ(Std::formatNumber15(0.07 * 100), "7");
}

TEST(TextForm, ParseIntAndParseFloat) {
    struct IntCase {
        const char* text;
        std::optional<int> value;
    };
    // Hexadecimal input fills all 32 bits, so 0xFF999999 wraps to the negative int -6710887. Text
    // without a leading number gives an empty optional, not 0.
    const IntCase ints[] = {{"12", 12}, {"  -7px", -7}, {"0x1F", 31}, {"0xFF999999", static_cast<int>(0xFF999999u)},
                            {"1.9", 1}, {"abc", {}},    {"", {}},     {"+5", 5}};
    for (const IntCase& c : ints) EXPECT_EQ(Std::parseInt(c.text), c.value) << c.text;

    struct FloatCase {
        const char* text;
        double value;
    };
    // An exponent without digits is not part of the number: "1e" reads as 1, whereas "-2.25e2x"
    // uses its exponent and stops at the x.
    const FloatCase floats[] = {{"1.5", 1.5}, {" -2.25e2x", -225}, {".5", 0.5}, {"5.", 5}, {"1e", 1}, {"+3", 3}};
    for (const FloatCase& c : floats) EXPECT_EQ(Std::parseFloat(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isnan(Std::parseFloat("x")));
    EXPECT_TRUE(std::isnan(Std::parseFloat("-")));
    // Too large a number becomes infinity and too small a one becomes 0; neither counts as
    // unreadable.
    EXPECT_EQ(Std::parseFloat("1e400"), HUGE_VAL);
    EXPECT_EQ(Std::parseFloat("1e-400"), 0.0);
}

// Whether a text is a number is read one way: the leading reads take the number a text starts
// with, the strict checks refuse whatever follows it, and a value's conversions read as the
// leading reads do.
TEST(TextForm, ALeadingNumberAndAWholeNumberAreOneReading) {
    // Marks the cases with no number to read. NaN never equals itself, so the loop has to test for
    // it with isnan.
    const double none = std::nan("");
    struct Case {
        const char* text;
        double leading;
        std::optional<int32_t> leadingInt;
        bool number;
        bool integer;
    };
    // The int reading stops at a point or an e, so "1e5" is 100000 as a float but 1 as an int, and
    // ".5" has no int at all. Integers beyond 32 bits are clamped to the nearest limit and still
    // pass as whole numbers. Surrounding blanks are allowed by the strict checks. Hexadecimal is
    // not read here, so "0x10" gives the 0 before the x.
    const Case cases[] = {
        {"12", 12, 12, true, true},
        {" 12 ", 12, 12, true, true},
        {"\t+7\n", 7, 7, true, true},
        {"-1.5e3", -1500, -1, true, false},
        {"1e5", 1e5, 1, true, false},
        {"1.", 1, 1, true, false},
        {".5", 0.5, {}, true, false},
        {"-.5", -0.5, {}, true, false},
        {"5px", 5, 5, false, false},
        {"1e", 1, 1, false, false},
        {"1e+", 1, 1, false, false},
        {"1 2", 1, 1, false, false},
        {"0x10", 0, 0, false, false},
        {"99999999999", 99999999999.0, INT32_MAX, true, true},
        {"-99999999999", -99999999999.0, INT32_MIN, true, true},
        {"-", none, {}, false, false},
        {".", none, {}, false, false},
        {"e5", none, {}, false, false},
        {"", none, {}, false, false},
        {"  ", none, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double leading = Std::parseFloat(c.text);
        if (std::isnan(c.leading)) EXPECT_TRUE(std::isnan(leading)) << leading;
        else EXPECT_EQ(leading, c.leading);
        EXPECT_EQ(Std::leadingInt(c.text), c.leadingInt);
        EXPECT_EQ(Std::isDecimal(c.text, false), c.number);
        EXPECT_EQ(Std::isDecimal(c.text, true), c.integer);
        // A value's conversion has no way to say "no number", so it gives 0 where the leading read
        // gives NaN or an empty optional.
        EXPECT_EQ(Dynamic(c.text).toFloat(), std::isnan(c.leading) ? 0.0 : c.leading);
        EXPECT_EQ(Dynamic(c.text).toInt(), c.leadingInt.value_or(0));
    }
}

}  // namespace

namespace {

// A record holding `levels` nested lists, the innermost holding 7.
Dynamic nested(int levels) {
    Dynamic inner = Dynamic(7);
    // Wraps from the inside out: with 2 levels, 7 becomes [7] and then [[7]].
    for (int i = 0; i < levels; ++i) inner = Dynamic::array({inner});
    Dynamic record = Dynamic::object();
    record.asObject().set("deep", inner);
    // A shallow neighbour of the deep entry, there to show that leaving one entry out does not
    // cost the others.
    record.asObject().set("flat", Dynamic("kept"));
    return record;
}

// Undoes nested by following the first item of each list until something other than a list is
// left; each list on the way must have an item.
Dynamic innermost(Dynamic value) {
    value = value["deep"];
    while (value.isArray()) value = value.asArray().at(0);
    return value;
}

}  // namespace

// A copy goes all the way down or is not made: past its depth it fails, naming why, and the
// original is as it was; a copy that leaves out what it cannot copy says which entries.
TEST(DeepCopy, AllTheWayDownOrNotAtAll) {
    const Dynamic fits = nested(Reflect::COPY_DEPTH - 1);
    const Dynamic copy = Reflect::copied(fits);
    EXPECT_EQ(innermost(copy), Dynamic(7));
    // Different addresses show that the copy has a list of its own and does not share the
    // original's.
    EXPECT_NE(&copy["deep"].asArray(), &fits["deep"].asArray());

    const Dynamic deep = nested(Reflect::COPY_DEPTH + 10);
    EXPECT_THROW(Reflect::copied(deep), Reflect::CopyTooDeep);
    EXPECT_EQ(innermost(deep), Dynamic(7)) << "the original keeps all of itself";

    std::vector<std::string> leftOut;
    // The callback gets the key of each entry left out. The deep list is dropped whole, not cut
    // off at the limit, and flat is still copied.
    const Dynamic part = Reflect::copiedLeavingOut(deep, [&](const std::string& key) { leftOut.push_back(key); });
    EXPECT_EQ(leftOut, std::vector<std::string>{"deep"});
    EXPECT_FALSE(part.asObject().has("deep"));
    EXPECT_EQ(part["flat"], Dynamic("kept"));
    EXPECT_EQ(innermost(deep), Dynamic(7));
}
