#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DialogueBoxVexel.h"
#include "DialogueCharacter.h"
#include "DialogueFixture.h"
#include "TypedAlphabet.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"

namespace {

int visibleLetters(const TypedAlphabet& t) {
    int n = 0;
    for (const auto& l : t.letters) n += l->visible ? 1 : 0;
    return n;
}

class DialogueBoxTest : public DialogueTest {
protected:
    void SetUp() override {
        DialogueTest::SetUp();
        writeBubble();
        writePortrait("bard", "left", 300, 400);
        writePortrait("moth", "right", 400, 400, "\"position\": [0, 0]");
    }

    // The document of `json`, read the way a song's dialogue is: from a file of the song folder.
    Dynamic dialogue(const std::string& json) {
        writeFile("mods/data/test-song/dialogue.json", json);
        return DialogueBoxVexel::parseDialogue("mods/data/test-song/dialogue.json");
    }

    // Builds the box and puts it on the screen, as the gameplay state's startDialogue does.
    std::shared_ptr<DialogueBoxVexel> open(const Dynamic& file) {
        auto box = std::make_shared<DialogueBoxVexel>(file);
        box->finishThing = [this] { ++finished; };
        box->nextDialogueThing = [this] { ++nexts; };
        box->skipDialogueThing = [this] { ++skips; };
        box->scrollFactor.set(0, 0);
        FlxG::state()->add(box);
        return box;
    }

    int finished = 0;
    int nexts = 0;
    int skips = 0;
};

const char* const CONVERSATION = R"({"dialogue": [
    {"portrait": "bard", "expression": "talk", "text": "hello there, moth", "boxState": "normal", "speed": 0.05},
    {"portrait": "moth", "expression": "talk", "text": "hello, hello and hello again", "boxState": "angry"},
    {"portrait": "moth", "expression": "angry", "text": "and bye", "boxState": "normal"}
]})";

}  // namespace

// The whole conversation through the frame loop with the accept key: the first frame reads no
// key, letters appear one by one, accept completes a line and then goes on, the last line
// closes the box, and the finish callback runs once.
TEST_F(DialogueBoxTest, AcceptCompletesThenAdvancesAndTheLastLineClosesOnce) {
    auto box = open(dialogue(CONVERSATION));
    ASSERT_EQ(box->arrayCharacters.size(), 2u);
    EXPECT_EQ(box->currentText, 1);

    harness->tapKey(SDLK_RETURN);  // the box's first frame: ignored
    EXPECT_EQ(box->currentText, 1);
    EXPECT_EQ(skips, 0);
    const int shownEarly = visibleLetters(*box->daText);
    harness->step(6);
    const int shownLater = visibleLetters(*box->daText);
    EXPECT_GT(shownLater, shownEarly);
    EXPECT_LT(shownLater, static_cast<int>(box->daText->letters.size()));
    EXPECT_FALSE(box->daText->finishedText);

    // While typing: the line completes, nothing advances.
    harness->tapKey(SDLK_RETURN);
    EXPECT_TRUE(box->daText->finishedText);
    EXPECT_EQ(visibleLetters(*box->daText), static_cast<int>(box->daText->letters.size()));
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(box->currentText, 1);
    EXPECT_EQ(nexts, 0);

    // Let the veil come up and the left portrait slide in before moving on.
    harness->step(70);
    EXPECT_NEAR(box->bgFade->alpha, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(box->arrayCharacters[0]->x, box->arrayCharacters[0]->startingPos);
    EXPECT_DOUBLE_EQ(box->arrayCharacters[0]->alpha, 1);
    EXPECT_TRUE(box->box->flipX);

    // Next line by the right portrait: its angry bubble opens, not mirrored.
    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(box->currentText, 2);
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(box->lastCharacter, 1);
    EXPECT_FALSE(box->box->flipX);
    EXPECT_EQ(box->box->animation->name(), "angryOpen");
    EXPECT_FALSE(box->daText->finishedText);
    harness->step(30);
    EXPECT_EQ(box->box->animation->name(), "angry");
    EXPECT_DOUBLE_EQ(box->arrayCharacters[1]->x, box->arrayCharacters[1]->startingPos);
    EXPECT_DOUBLE_EQ(box->arrayCharacters[0]->x, box->arrayCharacters[0]->startingPos + box->offsetPos);
    EXPECT_DOUBLE_EQ(box->arrayCharacters[0]->alpha, 0.00001);

    // Same speaker, other type: the still bubble without its opening.
    harness->tapKey(SDLK_RETURN);
    ASSERT_TRUE(box->daText->finishedText);
    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(box->currentText, 3);
    EXPECT_EQ(nexts, 2);
    EXPECT_EQ(box->box->animation->name(), "normal");

    harness->tapKey(SDLK_RETURN);
    ASSERT_TRUE(box->daText->finishedText);
    EXPECT_EQ(skips, 3);
    harness->tapKey(SDLK_RETURN);
    EXPECT_TRUE(box->dialogueEnded);
    EXPECT_EQ(box->daText, nullptr);
    EXPECT_EQ(finished, 0);

    // The veil fades from 0.5 over one second; the bubble plays its opening backwards first.
    const int frames = stepUntil([&] { return finished > 0; }, 200);
    EXPECT_NEAR(frames, 60, 3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(box->alive);
    EXPECT_EQ(box->box, nullptr);
    EXPECT_EQ(box->bgFade, nullptr);
    EXPECT_TRUE(box->arrayCharacters.empty());
    harness->tapKey(SDLK_RETURN);
    harness->step(10);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(nexts, 2);
}

// Defaults go into the line record when the line is shown; the speed sets only the talking rate.
TEST_F(DialogueBoxTest, LineDefaultsAreWrittenBackAndSpeedSetsTheTalkingRate) {
    struct Case {
        const char* line;
        const char* text;
        const char* boxState;
        double speed;
        const char* bubble;
        const char* sound;
        double rate;
    };
    const std::vector<Case> cases = {
        {R"({"portrait": "bard", "expression": "talk", "text": ""})", " ", "normal", 0.05, "normal", "dialogue", 24},
        {R"({"portrait": "bard", "expression": "talk", "text": "a", "boxState": "loud", "speed": 0.1, "sound": "   "})",
         "a", "loud", 0.1, "normal", "dialogue", 19.2},
        {R"({"portrait": "bard", "expression": "talk", "text": "b", "boxState": "angry", "speed": 0, "sound": "x"})",
         "b", "angry", 0, "angry", "x", 28.8},
        {R"({"speed": 1, "text": "c", "expression": "talk", "portrait": "bard", "extra": true})", "c", "normal", 1,
         "normal", "dialogue", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Dynamic file = dialogue(std::string("{\"dialogue\": [") + c.line + "]}");
        auto box = std::make_shared<DialogueBoxVexel>(file);
        const Dynamic record = file["dialogue"].at(0);
        EXPECT_EQ(record["text"].toString(), c.text);
        EXPECT_EQ(record["boxState"].toString(), c.boxState);
        EXPECT_DOUBLE_EQ(record["speed"].toFloat(), c.speed);
        EXPECT_FALSE(record["sound"].isString() && record["sound"].asString() == "dialogue");
        EXPECT_EQ(box->lastBoxType, c.bubble);
        EXPECT_EQ(box->box->animation->name(), std::string(c.bubble) + "Open");
        EXPECT_EQ(box->daText->sound, c.sound);
        EXPECT_DOUBLE_EQ(box->daText->delay, 0.05);
        auto* talking = box->arrayCharacters[0]->animation->curAnim();
        ASSERT_NE(talking, nullptr);
        EXPECT_EQ(talking->name, "talk");
        EXPECT_NEAR(talking->frameRate(), c.rate, 1e-9);
    }
}

// Ten lines by two speakers make two portraits; each rests at its side's place and starts off it.
TEST_F(DialogueBoxTest, PortraitsAreMadeOncePerSpeakerAndPlacedBySide) {
    writePortrait("centre", "center", 300, 200, "\"position\": [10, 20]");
    writePortrait("scaled", "left", 500, 200, "\"scale\": 1, \"position\": [0, 0]");
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += std::string(i ? "," : "") + "{\"portrait\": \"" + (i % 3 ? "moth" : "centre") + "\", \"text\": \"x\"}";
    auto box = std::make_shared<DialogueBoxVexel>(dialogue("{\"dialogue\": [" + lines + "]}"));
    ASSERT_EQ(box->arrayCharacters.size(), 2u);
    for (const auto& p : box->arrayCharacters) {
        SCOPED_TRACE(p->curCharacter);
        if (p->curCharacter == "moth") {
            EXPECT_DOUBLE_EQ(p->width, 400);
            EXPECT_DOUBLE_EQ(p->startingPos, 780);
            EXPECT_DOUBLE_EQ(p->x, 1380);
        } else {
            EXPECT_DOUBLE_EQ(p->x, 500);
            EXPECT_DOUBLE_EQ(p->y, 790);
            EXPECT_DOUBLE_EQ(p->startingPos, 80);
        }
    }
    EXPECT_EQ(box->box->animation->name(), "center-normalOpen");
    EXPECT_FALSE(box->box->flipX);

    auto scaled =
        std::make_shared<DialogueBoxVexel>(dialogue(R"({"dialogue": [{"portrait": "scaled", "text": "x"}]})"));
    ASSERT_EQ(scaled->arrayCharacters.size(), 1u);
    EXPECT_DOUBLE_EQ(scaled->arrayCharacters[0]->width, 350);
    EXPECT_DOUBLE_EQ(scaled->arrayCharacters[0]->x, -660);
    EXPECT_DOUBLE_EQ(scaled->arrayCharacters[0]->startingPos, -60);
}

TEST_F(DialogueBoxTest, BubbleOffsetsByAnimationAndMirroring) {
    struct Case {
        const char* animation;
        bool mirrored;
        double x, y;
    };
    const std::vector<Case> cases = {
        {"normal", true, 10, 0},
        {"normalOpen", false, 10, 10},
        {"center-normal", false, 10, 10},
        {"angry", true, 50, 65},
        {"angryOpen", false, 50, 75},
        {"center-angry", true, 50, 30},
        {"center-angryOpen", false, 50, 40},
    };
    auto box = std::make_shared<DialogueBoxVexel>(dialogue(CONVERSATION));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation);
        box->box->animation->play(c.animation, true);
        box->box->flipX = c.mirrored;
        DialogueBoxVexel::updateBoxOffsets(*box->box);
        EXPECT_DOUBLE_EQ(box->box->offset.x, c.x);
        EXPECT_DOUBLE_EQ(box->box->offset.y, c.y);
    }
}

// Documents with nothing to show close the box at once: the song goes on, nothing waits.
TEST_F(DialogueBoxTest, FilesWithoutLinesCloseAtOnceAndNullEntriesAreSkipped) {
    struct Case {
        const char* json;
        int lines;
    };
    const std::vector<Case> cases = {
        {"{\"dialogue\": []}", 0},
        {"{\"dialogue\": [nul", 0},
        {"[1, 2]", 0},
        {"{\"dialogue\": {\"portrait\": \"bard\"}}", 0},
        {"{\"lines\": []}", 0},
        {"{\"dialogue\": [null, null]}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        finished = 0;
        const Dynamic file = dialogue(c.json);
        EXPECT_EQ(DialogueBoxVexel::countLines(file), c.lines);
        auto box = open(file);
        harness->step(3);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(box->alive);
    }

    // A null between two lines is passed over.
    finished = 0;
    auto box = open(dialogue(
        R"({"dialogue": [{"portrait": "bard", "text": "one"}, null, {"portrait": "moth", "text": "two"}, null]})"));
    EXPECT_EQ(DialogueBoxVexel::countLines(box->dialogueList), 2);
    harness->step();
    for (int press = 0; press < 2; ++press) harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(box->currentText, 3);
    EXPECT_EQ(box->lastCharacter, 1);
    for (int press = 0; press < 2; ++press) harness->tapKey(SDLK_RETURN);
    EXPECT_TRUE(box->dialogueEnded);
    stepUntil([&] { return finished > 0; });
    EXPECT_EQ(finished, 1);
}

// A path that is both a file on disk and an asset id reads the file.
TEST_F(DialogueBoxTest, ParseReadsTheDiskBeforeTheAssetLibraries) {
    writeFile("assets-on-disk.json", R"({"dialogue": [{"portrait": "bard", "text": "disk"}]})");
    EXPECT_EQ(DialogueBoxVexel::parseDialogue("assets-on-disk.json")["dialogue"].at(0)["text"].toString(), "disk");
    EXPECT_EQ(DialogueBoxVexel::countLines(DialogueBoxVexel::parseDialogue("no/such/file.json")), 0);
}

TEST_F(DialogueBoxTest, ReachableByName) {
    const ClassInfo* cls = Type::resolveClass("DialogueBoxVexel");
    ASSERT_NE(cls, nullptr);
    Dynamic value;
    ASSERT_TRUE(Reflect::readStatic(cls, "DEFAULT_TEXT_Y", value));
    EXPECT_EQ(value.toInt(), 432);
    ASSERT_TRUE(Reflect::readStatic(cls, "parseDialogue", value));
    EXPECT_TRUE(Reflect::callMethod(value, {Dynamic("nothing.json")}).isObject());
    const Dynamic box = Type::createInstance(cls, {dialogue(CONVERSATION)});
    ASSERT_TRUE(box.isInstance());
    EXPECT_EQ(Reflect::getProperty(box, "closeSound").toString(), "dialogueClose");
    EXPECT_EQ(Reflect::getProperty(box, "currentText").toInt(), 1);
    EXPECT_EQ(Reflect::getProperty(box, "textBoxTypes").at(1).toString(), "angry");
}

// A picture of the box mid-line for a person to look at.
TEST_F(DialogueBoxTest, PictureMidLine) {
    auto box = open(dialogue(CONVERSATION));
    harness->step(40);
    ASSERT_FALSE(box->daText->finishedText);
    std::filesystem::create_directories(GRIMTUNE_TEST_OUTPUT_DIR);
    const std::string path = std::string(GRIMTUNE_TEST_OUTPUT_DIR) + "/dialogue_box_mid_line.png";
    ASSERT_TRUE(harness->writePng(path));
    // The veil whitens the screen's corner.
    const uint32_t corner = harness->pixel(5, 5);
    EXPECT_GT(corner & 0xFF, 0x30u);
}
