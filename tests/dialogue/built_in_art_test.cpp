/*
 * Drives both kinds of dialogue box through the frame loop without writing sheets or portraits
 * first, so the sprites come from the libraries the fixture loads. Each test builds a box from
 * data, hooks a counter to finishThing, adds the box to the current state, then steps frames and
 * taps the accept key until the counter moves. Screenshots are taken between steps, while a line
 * is still being typed.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DialogueBox.h"
#include "DialogueBoxVexel.h"
#include "DialogueCharacter.h"
#include "DialogueFixture.h"
#include "Paths.h"
#include "PlayState.h"
#include "TypedAlphabet.h"
#include "core/Json.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxTypeText.h"

// The boxes with nothing but the built-in art: every animation they ask for is there, each
// goes through a line, and a picture of each kind mid-line is kept for a person to look at.
namespace {

// An ASSERT in this helper returns from the helper alone: a failed write marks the test as failed,
// but the calling test carries on with its key presses.
void keepPicture(GameHarness& harness, const std::string& name) {
    std::filesystem::create_directories(GRIMTUNE_TEST_OUTPUT_DIR);
    ASSERT_TRUE(harness.writePng(std::string(GRIMTUNE_TEST_OUTPUT_DIR) + "/" + name + ".png"));
}

}  // namespace

TEST_F(DialogueTest, PortraitBoxWithTheBuiltInBubbleAndPortrait) {
    const Dynamic file = Json::parse(R"({"dialogue": [
        {"portrait": "bf", "expression": "talk", "text": "the built-in bubble and portrait", "boxState": "normal"},
        {"portrait": "bf", "expression": "angry", "text": "and now loud!", "boxState": "angry"}]})")
                             .value;
    auto box = std::make_shared<DialogueBoxVexel>(file);
    // Two bubble types, each with a centred form and each of those with an opening, make eight
    // names. The null check is an ASSERT because the next line dereferences the result.
    for (const char* name : {"normal", "normalOpen", "angry", "angryOpen", "center-normal", "center-normalOpen",
                             "center-angry", "center-angryOpen"}) {
        ASSERT_NE(box->box->animation->getByName(name), nullptr) << name;
        EXPECT_GT(box->box->animation->getByName(name)->numFrames(), 0) << name;
    }
    int finished = 0;
    box->finishThing = [&] { ++finished; };
    FlxG::state()->add(box);
    // At 60 frames a second, 40 frames are about 0.67 s; with 0.05 s a letter that is some 13 of
    // the line's 32 characters, so the picture shows a half-typed line.
    harness->step(40);
    ASSERT_EQ(box->arrayCharacters.size(), 1u);
    EXPECT_EQ(box->arrayCharacters[0]->animation->name(), "talk");
    EXPECT_FALSE(box->daText->finishedText);
    keepPicture(*harness, "dialogue_portrait_box");

    // The first press completes the line, the second moves on. Both lines have the same portrait,
    // so the still "angry" is expected at once instead of "angryOpen".
    harness->tapKey(SDLK_RETURN);
    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(box->box->animation->name(), "angry");
    harness->step(20);
    keepPicture(*harness, "dialogue_portrait_box_angry");
    harness->tapKey(SDLK_RETURN);
    harness->tapKey(SDLK_RETURN);
    stepUntil([&] { return finished > 0; });
    EXPECT_EQ(finished, 1);
}

TEST_F(DialogueTest, TextBoxesOfThePixelWeekWithTheBuiltInArt) {
    Paths::setCurrentLevel("week6");
    for (const char* song : {"senpai", "roses", "thorns"}) {
        SCOPED_TRACE(song);
        // Set before the box is built, because the box takes its look from the song.
        PlayState::SONG = Json::parse(std::string("{\"song\": \"") + song + "\"}").value;
        auto box = std::make_shared<DialogueBox>(
            false, std::vector<std::string>{":bf:beep bop, a line of the pixel week", ":dad:and a reply"});
        ASSERT_TRUE(box->box->animation->exists("normalOpen"));
        ASSERT_TRUE(box->box->animation->exists("normal"));
        int finished = 0;
        box->finishThing = [&] { ++finished; };
        box->scrollFactor.set(0, 0);
        FlxG::state()->add(box);
        stepUntil([&] { return box->dialogueStarted; });
        EXPECT_EQ(box->box->animation->name(), "normal");
        EXPECT_TRUE(box->portraitRight->visible);
        harness->step(15);
        EXPECT_FALSE(box->swagDialogue->text().empty());
        keepPicture(*harness, std::string("dialogue_text_box_") + song);
        // Two lines take two presses each, one to complete and one to go on; the fifth arrives
        // while the box is closing and must not cause a second finish.
        for (int press = 0; press < 5; ++press) harness->tapKey(SDLK_RETURN);
        stepUntil([&] { return finished > 0; });
        EXPECT_EQ(finished, 1);
        // finishThing holds a reference to this pass's counter, so the box leaves the state before
        // the counter goes out of scope.
        FlxG::state()->remove(box);
    }
    PlayState::SONG = Dynamic();
}
