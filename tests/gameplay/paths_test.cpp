// Objects and properties reached by name on a running song: tags, script values, dotted paths
// with indices, as scripts and the "Set Property" chart event name them.
#include "SongRun.h"

#include "Boyfriend.h"
#include "Character.h"
#include "CoolUtil.h"
#include "GameOverSubstate.h"
#include "ModchartSprite.h"
#include "ModchartText.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "StrumNote.h"

#include "core/Reflect.h"
#include "flixel/FlxSprite.h"
#include "flixel/text/FlxText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SongPaths : public SongRun {
protected:
    void SetUp() override {
        SongRun::SetUp();
        writeSong("paths", 120, {{4000, 0}, {4500, 1}, {6000, 2}}, 10);
        play("paths", "paths");
        run(10);
    }
    // A read as the scripts' property functions make it: the walk to the object holding the last
    // piece, then the last piece from it.
    static Dynamic read(const std::string& path) {
        const std::vector<std::string> pieces = CoolUtil::split(path, '.');
        if (pieces.size() == 1) return RhymbaLua::getVarInArray(RhymbaLua::getInstance(), path);
        return RhymbaLua::getVarInArray(RhymbaLua::getPropertyLoopThingWhatever(pieces), pieces.back());
    }
};

TEST_F(SongPaths, ReadsByPathWithIndicesTagsAndScriptValues) {
    PlayState* s = state.get();
    ASSERT_GE(s->boyfriendCameraOffset.size(), 2u);
    s->boyfriendCameraOffset[1] = 42;
    auto tagged = std::make_shared<ModchartSprite>(5, 6);
    s->modchartSprites["bfTag"] = tagged;
    auto label = std::make_shared<ModchartText>(0, 0, "x", 0);
    s->modchartTexts["label"] = label;
    s->variables["counter"] = 7;
    s->variables["cameraSpeed"] = nullptr;  // a null entry is passed over on a plain read
    s->variables["pair"] = Dynamic::array({Dynamic::array({1, 2}), Dynamic::array({3, 4})});

    struct Case {
        const char* path;
        Dynamic expected;
    };
    const Case cases[] = {
        {"health", s->health},
        {"cameraSpeed", s->cameraSpeed},
        {"counter", 7},
        {"pair[1][0]", 3},
        {"pair[x][1]", 2},
        {"boyfriendCameraOffset[1]", 42.0},
        {"boyfriendCameraOffset[9]", nullptr},
        {"unspawnNotes.length", static_cast<int>(s->unspawnNotes.size())},
        {"strumsBlocked.length", static_cast<int>(s->strumsBlocked.size())},
        {"strumLineNotes.members.length", s->strumLineNotes->length()},
        {"strumLineNotes.members[0].x", s->strumLineNotes->members[0]->x},
        {"unspawnNotes[0].strumTime", s->unspawnNotes.empty() ? Dynamic() : Dynamic(s->unspawnNotes[0]->strumTime)},
        {"curSong.length", static_cast<int>(s->curSong.size())},
        {"boyfriend.scale.x", s->boyfriend->scale.x},
        {"bfTag.x", 5.0},
        {"label.text", "x"},
        {"noSuchThing.x", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.path), c.expected) << c.path;

    // A tag hides a field of the same name; passing over texts falls through to the state.
    s->modchartSprites["dad"] = tagged;
    EXPECT_EQ(RhymbaLua::getObjectDirectly("dad"), dynamicOf(tagged));
    EXPECT_TRUE(RhymbaLua::getObjectDirectly("label", false).isNull());
    EXPECT_EQ(dynamicPtr<FlxText>(RhymbaLua::getTextObject("label")), label.get());
    EXPECT_TRUE(RhymbaLua::getTextObject("boyfriend").isNull()) << "a sprite that is not a text";
    EXPECT_EQ(dynamicPtr<FlxText>(RhymbaLua::getTextObject("scoreTxt")), s->scoreTxt.get());

    // The walk stops before the last piece unless told otherwise.
    EXPECT_EQ(dynamicPtr<Character>(RhymbaLua::getPropertyLoopThingWhatever({"boyfriend", "x"})), s->boyfriend.get());
    EXPECT_EQ(RhymbaLua::getPropertyLoopThingWhatever({"boyfriend", "scale", "x"}, true, false), s->boyfriend->scale.x);
    // One piece has no last piece to stop before: it is the object by name either way.
    for (bool stopBeforeLast : {true, false})
        EXPECT_EQ(dynamicPtr<Character>(RhymbaLua::getPropertyLoopThingWhatever({"boyfriend"}, true, stopBeforeLast)),
                  s->boyfriend.get());
    // Indexing a missing name is an error.
    EXPECT_THROW(read("noSuchList[0]"), DynamicError);
}

TEST_F(SongPaths, SetPropertyEventWritesLandInTheState) {
    PlayState* s = state.get();
    auto special = std::make_shared<FlxSprite>(0, 0);
    s->variables["special"] = dynamicOf(special);
    s->variables["score"] = nullptr;
    s->strumsBlocked.clear();
    const size_t offsets = s->boyfriendCameraOffset.size();

    struct Case {
        const char* path;
        const char* value;
    };
    const Case writes[] = {
        {"strumsBlocked[0]", "0"},  // the list starts empty: each write at its end appends
        {"strumsBlocked[1]", "1"},
        {"boyfriendCameraOffset[0]", "12.5"},
        {"strumLineNotes.members[2].alpha", "0.25"},
        {"unspawnNotes[0].noAnimation", "1"},
        {"dad.special.alpha", "0.5"},  // a script value takes precedence at a middle step too
        {"score", "99"},               // a key of variables, even holding null, takes the write
        {"boyfriend.scale.y", "2"},
    };
    for (const Case& c : writes) s->triggerEventNote("Set Property", c.path, c.value);

    EXPECT_EQ(s->strumsBlocked, (std::vector<bool>{false, true}));
    EXPECT_DOUBLE_EQ(s->boyfriendCameraOffset[0], 12.5);
    EXPECT_DOUBLE_EQ(s->strumLineNotes->members[2]->alpha, 0.25);
    ASSERT_FALSE(s->unspawnNotes.empty());
    EXPECT_TRUE(s->unspawnNotes[0]->noAnimation);
    EXPECT_DOUBLE_EQ(special->alpha, 0.5);
    EXPECT_EQ(s->variables["score"], Dynamic("99"));
    EXPECT_DOUBLE_EQ(s->boyfriend->scale.y, 2);

    // Past the end of a list by more than one entry: traced, nothing grows.
    ::testing::internal::CaptureStdout();
    s->triggerEventNote("Set Property", "boyfriendCameraOffset[10000000]", "1");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("past the end"), std::string::npos) << out;
    EXPECT_EQ(s->boyfriendCameraOffset.size(), offsets);

    // The scripts' values map reached by name is the state's own.
    Reflect::callMethod(Reflect::field(dynamicOf(state), "variables"), "set", {"fromScript", 3});
    EXPECT_EQ(s->variables["fromScript"], 3);
    run(5);
}

TEST_F(SongPaths, GroupMembersReadAndWrittenByName) {
    PlayState* s = state.get();
    const Dynamic receptor = Reflect::index(Reflect::getPath(dynamicOf(state), "strumLineNotes.members"), 1);
    RhymbaLua::setGroupStuff(receptor, "scale.x", 3);
    EXPECT_DOUBLE_EQ(s->strumLineNotes->members[1]->scale.x, 3);
    EXPECT_EQ(RhymbaLua::getGroupStuff(receptor, "scale.x"), 3.0);
    // A map reached at the end of the path is read by key.
    s->variables["bag"] = 5;
    EXPECT_EQ(RhymbaLua::getGroupStuff(dynamicOf(state), "variables.bag"), 5);
    // A write into the member list by index lands in the group.
    const auto first = s->strumLineNotes->members[0];
    auto swapped = std::make_shared<StrumNote>(0, 0, 0, 0);
    Reflect::setPath(dynamicOf(state), "strumLineNotes.members[0]", dynamicOf(swapped));
    EXPECT_EQ(s->strumLineNotes->members[0], swapped);
    s->strumLineNotes->members[0] = first;
}

TEST_F(SongPaths, OnTheGameOverScreenPathsStartThere) {
    PlayState* s = state.get();
    s->variables["kept"] = 1;
    s->health = 0;
    run(2);
    ASSERT_TRUE(s->isDead);
    ASSERT_NE(GameOverSubstate::instance, nullptr);
    EXPECT_EQ(dynamicPtr<GameOverSubstate>(RhymbaLua::getInstance()), GameOverSubstate::instance);
    EXPECT_EQ(dynamicPtr<Character>(RhymbaLua::getObjectDirectly("boyfriend")),
              GameOverSubstate::instance->boyfriend.get());
    EXPECT_EQ(RhymbaLua::getObjectDirectly("kept"), 1);
}

}  // namespace
