/*
 * Takes the typed text box from its opening animation through its lines to the closing fade, using
 * small sheets written for the test. The song in PlayState::SONG decides the look, so it is set
 * before a box is constructed, and the box is then added to the state and driven by frames and the
 * accept key. Three counters hooked to the box's callbacks record completed lines, started lines
 * and the finish. Other tests call the line splitter directly and try an empty list, the thorns
 * look and a song outside the week.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DialogueBox.h"
#include "DialogueFixture.h"
#include "PlayState.h"
#include "core/Json.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxText.h"
#include "flixel/text/FlxTypeText.h"

namespace {

class TextBoxTest : public DialogueTest {
protected:
    void SetUp() override {
        DialogueTest::SetUp();
        // Each bubble sheet has just the prefix its own look asks for, with 12 frames. The
        // comparison goes through std::string because comparing two char pointers would compare
        // addresses and not text.
        for (const char* sheet : {"dialogueBox-pixel", "dialogueBox-evil"})
            writeSheet(std::string("weeb/pixelUI/") + sheet, 180, 40, 0xFFFFF4D8,
                       {{sheet == std::string("dialogueBox-pixel") ? "Text Box Appear instance 1"
                                                                   : "Spirit Textbox spawn instance 1",
                         12}});
        writeSheet("weeb/senpaiPortrait", 40, 40, 0xFFE07070, {{"Senpai Portrait Enter", 4}});
        writeSheet("weeb/bfPortrait", 40, 40, 0xFF70A0E0, {{"Boyfriend portrait enter", 4}});
        writeFile("mods/images/weeb/pixelUI/hand_textbox.png", png(8, 8, 0xFF202020));
    }
    void TearDown() override {
        // SONG is static and outlives the fixture, so it is emptied here for the tests that
        // follow.
        PlayState::SONG = Dynamic();
        DialogueTest::TearDown();
    }

    // The song name is pasted into JSON text as it is, so it must not contain quotes or
    // backslashes. The callbacks capture the fixture, and a scroll factor of 0 keeps the box fixed
    // to the screen when the camera moves.
    std::shared_ptr<DialogueBox> open(const std::string& song, const std::vector<std::string>& lines) {
        PlayState::SONG = Json::parse("{\"song\": \"" + song + "\"}").value;
        auto box = std::make_shared<DialogueBox>(false, lines);
        box->finishThing = [this] { ++finished; };
        box->nextDialogueThing = [this] { ++nexts; };
        box->skipDialogueThing = [this] { ++skips; };
        box->scrollFactor.set(0, 0);
        FlxG::state()->add(box);
        return box;
    }

    // Shared by all boxes a test opens and not reset between them.
    int finished = 0;
    int nexts = 0;
    int skips = 0;
};

}  // namespace

// The pixel week's box through the frame loop: a press during the opening is ignored, each line
// is typed with its copy beside it, accept completes and then goes on, and the last line fades
// the box out and calls the finish callback once, 1.5 s later.
TEST_F(TextBoxTest, LinesTypeCompleteAdvanceAndTheEndFadesOutOnce) {
    auto box = open("Senpai", {":dad:hello there, my friend", ":bf:beep: bop", ":dad:bye now"});
    harness->tapKey(SDLK_RETURN);
    EXPECT_FALSE(box->dialogueStarted);
    EXPECT_EQ(skips + nexts, 0);

    stepUntil([&] { return box->dialogueStarted; });
    // Showing the first line already counts as a "next", so three lines end with a count of 3, not
    // 2.
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(box->curCharacter, "dad");
    EXPECT_EQ(box->dialogueList.front(), "hello there, my friend");
    EXPECT_TRUE(box->portraitLeft->visible);
    EXPECT_FALSE(box->portraitRight->visible);
    EXPECT_EQ(box->box->animation->name(), "normal");

    harness->step(10);
    const std::string typed = box->swagDialogue->text();
    EXPECT_FALSE(typed.empty());
    EXPECT_LT(typed.size(), std::string("hello there, my friend").size());
    harness->step(3);
    EXPECT_GT(box->swagDialogue->text().size(), typed.size());
    // Compares just the part typed three frames earlier, so the copy may trail the newest letters
    // without failing.
    EXPECT_EQ(box->dropText->text().substr(0, typed.size()), typed);
    EXPECT_FALSE(box->handSelect->visible);

    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(skips, 1);
    // dialogueEnded refers to the current line, which is why it is true with two lines still to
    // come; isEnding marks the end of the whole conversation.
    EXPECT_TRUE(box->dialogueEnded);
    EXPECT_TRUE(box->handSelect->visible);
    EXPECT_EQ(box->swagDialogue->text(), "hello there, my friend");
    EXPECT_EQ(nexts, 1);

    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(nexts, 2);
    EXPECT_EQ(box->curCharacter, "bf");
    // The text has a colon of its own, which must survive the removal of the speaker.
    EXPECT_EQ(box->dialogueList.front(), "beep: bop");
    EXPECT_FALSE(box->portraitLeft->visible);
    EXPECT_TRUE(box->portraitRight->visible);
    EXPECT_FALSE(box->handSelect->visible);

    stepUntil([&] { return box->dialogueEnded; });  // typed to its end by itself
    EXPECT_EQ(skips, 1);
    // The first press opens the third line and the second completes it, giving nexts 3 and skips
    // 2. A line that typed itself out added no skip.
    harness->tapKey(SDLK_RETURN);
    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(nexts, 3);
    EXPECT_EQ(skips, 2);
    harness->tapKey(SDLK_RETURN);
    EXPECT_TRUE(box->isEnding);
    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(nexts, 3);

    const int frames = stepUntil([&] { return finished > 0; }, 200);
    // 1.5 s at 60 frames a second is 90 frames. The 4 taken off allow for frames already run by
    // the last two taps, and the tolerance accepts 83 to 89.
    EXPECT_NEAR(frames, 90 - 4, 3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(box->alive);
    EXPECT_NEAR(box->box->alpha, 0, 1e-9);
    // Longer than the whole fade, so a callback that repeated would be caught.
    harness->step(120);
    EXPECT_EQ(finished, 1);
}

TEST_F(TextBoxTest, CleanDialogSplitsSpeakerAndText) {
    struct Case {
        const char* line;
        const char* speaker;
        const char* text;
    };
    // The expected texts fit one rule: drop the speaker's length plus two characters, then trim.
    // For ":dad:  a: b: c  " that is 3 + 2 = 5, leaving "a: b: c"; with an empty speaker two
    // characters go, so "no colon here" becomes "colon here" and "x" becomes empty.
    const std::vector<Case> cases = {
        {":dad:  a: b: c  ", "dad", "a: b: c"}, {":bf:", "bf", ""},     {"", "", ""}, {"x", "", ""},
        {"no colon here", "", "colon here"},    {"::text", "", "text"},
    };
    PlayState::SONG = Json::parse(R"({"song": "senpai"})").value;
    auto box = std::make_shared<DialogueBox>(false, std::vector<std::string>{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        box->dialogueList = {c.line};
        box->cleanDialog();
        EXPECT_EQ(box->curCharacter, c.speaker);
        EXPECT_EQ(box->dialogueList.front(), c.text);
    }
}

// What the box does without lines, for the thorns look and for a song outside the week.
TEST_F(TextBoxTest, EmptyListsCloseOtherSongsHaveOnlyTheBackdropThornsIsWhiteOnBlack) {
    auto empty = open("senpai", {});
    stepUntil([&] { return finished > 0; }, 300);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(nexts, 0);

    auto thorns = open("Thorns", {":dad:so cold"});
    harness->step();
    EXPECT_EQ(thorns->swagDialogue->color, FlxColor(0xFFFFFFFF));
    EXPECT_EQ(thorns->dropText->color, FlxColor(0xFF000000));
    stepUntil([&] { return thorns->dialogueStarted; });
    // The speaker is "dad", whose portrait does show in the senpai look; with thorns it stays
    // hidden.
    EXPECT_FALSE(thorns->portraitLeft->visible);

    // The line is kept but not played: after 300 frames, or 5 s, the backdrop has reached its 0.7
    // and the list still holds its one entry.
    auto other = open("tutorial", {":dad:hi"});
    EXPECT_EQ(other->length(), 1);
    EXPECT_EQ(other->portraitLeft, nullptr);
    harness->step(300);
    EXPECT_NEAR(other->bgFade->alpha, 0.7, 1e-9);
    EXPECT_EQ(other->dialogueList.size(), 1u);
    EXPECT_NE(Type::resolveClass("DialogueBox"), nullptr);
}

TEST_F(TextBoxTest, PictureMidLine) {
    auto box = open("senpai", {":bf:a line of the pixel week, typed"});
    stepUntil([&] { return box->dialogueStarted; });
    harness->step(12);
    // Stops the test if the line is already complete, so that a picture is written only when it
    // shows typing in progress.
    ASSERT_FALSE(box->dialogueEnded);
    std::filesystem::create_directories(GRIMTUNE_TEST_OUTPUT_DIR);
    ASSERT_TRUE(harness->writePng(std::string(GRIMTUNE_TEST_OUTPUT_DIR) + "/dialogue_text_box_mid_line.png"));
}
