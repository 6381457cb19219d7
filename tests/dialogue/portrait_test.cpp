/*
 * Checks dialogue portraits on their own: each is built from a JSON file under mods/ or from the
 * default, then inspected without being put on a screen or stepped. Files are written before the
 * portrait that reads them is constructed, since the constructor does the lookup and loading. From
 * there the tests follow the data into the chosen animation, its offsets and its looping, first
 * for well-formed files, then for damaged ones, and last through access by name.
 */
#include <memory>
#include <string>
#include <vector>

#include "ClientPrefs.h"
#include "DialogueCharacter.h"
#include "DialogueFixture.h"
#include "Paths.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimationController.h"

namespace {

// Supplies "bard", a left-hand portrait whose "talk" has separate talking and idle frames while
// "angry" shares one set for both; the animation tests depend on that difference.
class PortraitTest : public DialogueTest {
protected:
    void SetUp() override {
        DialogueTest::SetUp();
        writePortrait("bard", "left", 300, 400);
    }
};

}  // namespace

// The active mod's file wins over the common mods folder; names that are not one path
// component, and names without a file, fall back to the built-in default portrait.
TEST_F(PortraitTest, FileLookupModFirstThenAssetsThenTheDefault) {
    // Same name as the common portrait but the opposite side, so dialoguePos tells which of the
    // two files was read.
    writeFile("mods/bards/images/dialogue/bard.json",
              R"({"image": "bard-sheet", "dialogue_pos": "right", "position": [0, 0]})");
    // The directory is static and is consulted when a portrait is built: "bard" gives "right"
    // while it is set and "left" once it is cleared. Clearing it also keeps it from reaching later
    // tests.
    Paths::currentModDirectory = "bards";
    auto fromMod = std::make_shared<DialogueCharacter>(0, 0, "bard");
    EXPECT_EQ(fromMod->dialoguePos(), "right");
    Paths::currentModDirectory.clear();
    EXPECT_EQ(std::make_shared<DialogueCharacter>(0, 0, "bard")->dialoguePos(), "left");

    // curCharacter keeps the name that was asked for even when the data come from the default, so
    // the fallback shows in jsonFile and not in the name.
    for (const char* name : {"nobody", "../bard", "dialogue/bard", ""}) {
        SCOPED_TRACE(name);
        auto missing = std::make_shared<DialogueCharacter>(0, 0, name);
        EXPECT_EQ(missing->curCharacter, name);
        EXPECT_EQ(missing->jsonFile["image"].toString(), "bf_portrait");
        EXPECT_EQ(missing->dialogueAnimations.size(), 2u);
    }
    // No name at all is different from an empty one: it becomes "bf", while "" above stays "".
    EXPECT_EQ(std::make_shared<DialogueCharacter>(0, 0, std::nullopt)->curCharacter, "bf");
}

TEST_F(PortraitTest, PlayAnimPicksTheAnimationAndItsOffsets) {
    auto bard = std::make_shared<DialogueCharacter>(0, 0, "bard");
    ASSERT_EQ(bard->dialogueAnimations.size(), 2u);
    struct Case {
        std::optional<std::string> expression;
        bool idle;
        const char* played;
        double ox, oy;
        bool loop;
    };
    // The offset pairs all differ, so they reveal which list was applied: "talk" gives 1, 2 when
    // talking and 3, 4 when idle.
    const std::vector<Case> cases = {
        {"talk", false, "talk", 1, 2, true},
        {"talk", true, "talk-IDLE", 3, 4, false},
        // Talking and idle prefixes are the same: always the idle one.
        {"angry", false, "angry-IDLE", 7, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        bard->playAnim(c.expression, c.idle);
        EXPECT_EQ(bard->animation->name(), c.played);
        EXPECT_DOUBLE_EQ(bard->offset.x, c.ox);
        EXPECT_DOUBLE_EQ(bard->offset.y, c.oy);
        EXPECT_EQ(bard->animationIsLoop(), c.loop);
    }
    // An unknown expression may land on either animation and may differ between calls, hence the
    // repeats. Idle is not requested, so "talk-IDLE" is not an accepted result.
    for (int i = 0; i < 20; ++i) {
        bard->playAnim(std::string("missing"));
        const std::string name = bard->animation->name();
        EXPECT_TRUE(name == "talk" || name == "angry-IDLE") << name;
    }
}

// Files with missing or malformed pieces: no animations, short offset lists, a string where a
// boolean belongs. The portrait stays usable and plays nothing it does not have.
TEST_F(PortraitTest, MalformedFilesGiveAStillPortraitNeverACrash) {
    // The document's closing brace is left out as well, so this text does not parse as JSON; the
    // next file parses but has gaps in its fields.
    writeFile("mods/images/dialogue/broken.json",
              "{\"image\": 3, \"animations\": [null, {\"anim\": \"a\", \"loop_offsets\": [9]}]");
    writeFile("mods/images/dialogue/bare.json",
              R"({"image": "bard-sheet", "no_antialiasing": "true", "position": [1],
                  "animations": [{"anim": "x", "loop_name": "bard talk", "idle_name": "bard idle", "loop_offsets": [9]},
                                 {"anim": "x", "loop_name": "bard idle", "idle_name": "bard idle", "idle_offsets": [5, 6]}]})");
    auto broken = std::make_shared<DialogueCharacter>(0, 0, "broken");
    EXPECT_TRUE(broken->dialogueAnimations.empty());
    broken->playAnim();
    EXPECT_DOUBLE_EQ(broken->offset.x, 0);
    EXPECT_FALSE(broken->animationIsLoop());

    // With the preference on, the result depends on the file alone: the string "true" does not
    // count as a boolean and leaves smoothing enabled.
    ClientPrefs::globalAntialiasing = true;
    auto bare = std::make_shared<DialogueCharacter>(0, 0, "bare");
    EXPECT_TRUE(bare->antialiasing);
    // The list has one entry, so index 0 gives 1 and the absent index 1 reads as 0.
    EXPECT_DOUBLE_EQ(bare->position(0), 1);
    EXPECT_DOUBLE_EQ(bare->position(1), 0);
    ASSERT_EQ(bare->dialogueAnimations.size(), 1u);
    bare->playAnim(std::string("x"));
    // The second entry of the name won: its prefixes are equal, so the idle plays.
    EXPECT_EQ(bare->animation->name(), "x-IDLE");
    EXPECT_DOUBLE_EQ(bare->offset.x, 5);
    EXPECT_DOUBLE_EQ(bare->offset.y, 6);
}

TEST_F(PortraitTest, ReachableByName) {
    const ClassInfo* cls = Type::resolveClass("DialogueCharacter");
    ASSERT_NE(cls, nullptr);
    Dynamic scale;
    ASSERT_TRUE(Reflect::readStatic(cls, "DEFAULT_SCALE", scale));
    EXPECT_DOUBLE_EQ(scale.toFloat(), 0.7);
    const Dynamic bard = Type::createInstance(cls, {Dynamic(5), Dynamic(6), Dynamic("bard")});
    ASSERT_TRUE(bard.isInstance());
    // The idle argument is left out and takes its default, so the looping talk animation plays,
    // which the next line confirms.
    Reflect::callMethod(bard, "playAnim", {Dynamic("talk")});
    EXPECT_TRUE(Reflect::callMethod(bard, "animationIsLoop").toBool());
    EXPECT_EQ(Reflect::getProperty(bard, "curCharacter").toString(), "bard");
    EXPECT_EQ(Reflect::getProperty(bard, "jsonFile")["dialogue_pos"].toString(), "left");
}
