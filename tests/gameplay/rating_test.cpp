#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DebugLuaText.h"
#include "GameplayFixture.h"
#include "Rating.h"
#include "RhymbaLua.h"
#include "core/Reflect.h"
#include "support/TraceCapture.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

namespace {

// A script file that answers the hooks the tests send with its global `answer`, counting them
// and tracing each with the script's name (the trace outlives the script's state).
std::string answeringScript(const std::string& answer) {
    return "answer = " + answer + R"(
calls = 0
local function answering(name)
    return function()
        calls = calls + 1
        print('asked ' .. name)
        return answer
    end
end
for _, name in ipairs({'onPause', 'onEndSong', 'onUpdate', 'onDestroy', 'onRecalculateRating'}) do
    _G[name] = answering(name)
end
)";
}

class RatingAndBridge : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        play("tutorial", "tutorial");
    }
    // A script of the song, from its file, answering `answer` (Lua).
    std::shared_ptr<RhymbaLua> script(const std::string& name, const std::string& answer) {
        writeFile(name, answeringScript(answer));
        auto s = std::make_shared<RhymbaLua>(name);
        state->luaArray.push_back(s);
        return s;
    }
};

}  // namespace

// A label covers accuracies from the previous row's threshold up to but not including its own;
// accuracy 1 takes the last row.
TEST_F(RatingAndBridge, LabelsByAccuracy) {
    struct Case {
        double hit;
        int played;
        const char* label;
    };
    for (const Case& c :
         {Case{0.7, 1, "Good"}, Case{0.69, 1, "Nice"}, Case{0.2, 1, "Shit"}, Case{0.1999, 1, "You Suck!"},
          Case{1, 1, "Perfect!!"}, Case{3, 2, "Perfect!!"}, Case{0.95, 1, "Sick!"}, Case{0, 0, "?"}}) {
        state->totalNotesHit = c.hit;
        state->totalPlayed = c.played;
        state->RecalculateRating();
        EXPECT_EQ(state->ratingName, c.label) << c.hit << "/" << c.played;
        if (c.played > 0) {
            EXPECT_LE(state->ratingPercent, 1);
        }
    }
}

TEST_F(RatingAndBridge, FullComboLabels) {
    struct Case {
        int sicks, goods, bads, misses;
        const char* fc;
    };
    for (const Case& c : {Case{5, 0, 0, 0, "SFC"}, Case{5, 1, 0, 0, "GFC"}, Case{5, 1, 1, 0, "FC"},
                          Case{5, 0, 0, 1, "SDCB"}, Case{5, 0, 0, 10, "Clear"}, Case{0, 0, 0, 0, ""}}) {
        state->sicks = c.sicks;
        state->goods = c.goods;
        state->bads = c.bads;
        state->songMisses = c.misses;
        state->RecalculateRating();
        EXPECT_EQ(state->ratingFC, c.fc) << c.sicks << c.goods << c.bads << c.misses;
    }
}

// An empty label table or rows of the wrong shape keep the label as it was.
TEST_F(RatingAndBridge, ReplacedLabelTable) {
    const auto saved = PlayState::ratingStuff;
    Reflect::writeStatic(Type::resolveClass("PlayState"), "ratingStuff", Dynamic::array({}));
    state->totalNotesHit = 0.5;
    state->totalPlayed = 1;
    state->RecalculateRating();
    EXPECT_EQ(state->ratingName, "?");
    PlayState::ratingStuff = saved;
}

// The grades count into the state's fields by name, the way the hit handling reaches them.
TEST_F(RatingAndBridge, GradeCountersByName) {
    for (const auto& grade : state->ratingsData) grade->increase();
    state->ratingsData[0]->increase(2);
    EXPECT_EQ(state->sicks, 3);
    EXPECT_EQ(state->goods, 1);
    EXPECT_EQ(state->bads, 1);
    EXPECT_EQ(state->shits, 1);
}

// The last answer other than Function_Continue decides; with stops honoured a StopLua answer
// ends the walk without changing the result.
TEST_F(RatingAndBridge, HookAnswersFold) {
    EXPECT_EQ(state->callOnLuas("onAnything"sv, {}).toInt(), RhymbaLua::Function_Continue) << "no script answers";

    auto a = script("a.lua", std::to_string(RhymbaLua::Function_Stop));
    auto b = script("b.lua", std::to_string(RhymbaLua::Function_Continue));
    EXPECT_EQ(state->callOnLuas("onPause", {}, false).toInt(), RhymbaLua::Function_Stop);
    b->set("answer", Dynamic(5));
    EXPECT_EQ(state->callOnLuas("onPause", {}, false).toInt(), 5);

    b->set("answer", Dynamic(RhymbaLua::Function_StopLua));
    auto c = script("c.lua", "7");
    EXPECT_EQ(state->callOnLuas("onEndSong", {}, false).toInt(), RhymbaLua::Function_Stop);
    EXPECT_EQ(c->getGlobal("calls").toInt(), 0) << "scripts after a StopLua answer are not called";
    EXPECT_EQ(state->callOnLuas("onUpdate", {}).toInt(), 7) << "with stops ignored the walk goes on";
    EXPECT_EQ(state->callOnLuas("onUpdate", {}, true, {"c.lua"}).toInt(), RhymbaLua::Function_StopLua);
    EXPECT_EQ(c->getGlobal("calls").toInt(), 1) << "an excluded script is not called";
}

// A stopped recalculation keeps the script's own values but still refreshes the score line.
TEST_F(RatingAndBridge, StoppedRecalculationKeepsScriptValues) {
    script("rating.lua", std::to_string(RhymbaLua::Function_Stop));
    state->ratingName = "Mine";
    state->totalNotesHit = 1;
    state->totalPlayed = 1;
    state->RecalculateRating();
    EXPECT_EQ(state->ratingName, "Mine");
}

// Leaving the song sends "onDestroy" to every script, whatever they answer.
TEST_F(RatingAndBridge, TeardownReachesEveryScript) {
    script("a.lua", std::to_string(RhymbaLua::Function_StopLua));
    script("b.lua", std::to_string(RhymbaLua::Function_Stop));
    TraceCapture trace;
    FlxG::switchState(std::make_shared<FlxState>());
    run(1);
    const std::string traced = trace.text();
    size_t asked = 0;
    for (size_t at = traced.find("asked onDestroy"); at != std::string::npos;
         at = traced.find("asked onDestroy", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2u) << traced;
    EXPECT_EQ(PlayState::instance, nullptr);
}

// At most 35 lines show, newest on top, older ones 20 px lower for each newer line.
TEST_F(RatingAndBridge, DebugLines) {
    for (int i = 0; i < 36; ++i) state->addTextToDebug("line " + std::to_string(i), FlxColor::RED);
    const auto& lines = state->luaDebugGroup->members;
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines.front()->text(), "line 35");
    EXPECT_EQ(lines.back()->text(), "line 1");
    EXPECT_DOUBLE_EQ(lines[1]->y - lines[0]->y, 20);
    EXPECT_EQ(lines.front()->cameras.empty() ? state->luaDebugGroup->cameras.front() : lines.front()->cameras.front(),
              state->camOther);
}

// The beat hook handles a beat once: a second call for it bops nothing.
TEST_F(RatingAndBridge, BeatHookRunsOncePerBeat) {
    state->curBeat = 4;
    state->beatHit();
    EXPECT_DOUBLE_EQ(state->iconP1->scale.x, 1.2);
    EXPECT_EQ(state->lastBeatHit, 4);
    state->iconP1->scale.set(1, 1);
    state->beatHit();
    EXPECT_DOUBLE_EQ(state->iconP1->scale.x, 1);
    state->curBeat = 3;
    state->beatHit();
    EXPECT_DOUBLE_EQ(state->iconP1->scale.x, 1) << "a beat before the last one does nothing either";
}
