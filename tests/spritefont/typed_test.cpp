/*
 * Drives TypedAlphabet one update at a time and checks how many letters are visible, how many
 * sounds have started and how often onFinish has run. The whole text is laid out at construction
 * with its letters hidden, and elapsed time then shows them in order. During that reveal
 * _curLetter is the index of the last letter shown, or -1 before the first. Finishing sets
 * finishedText, which stops further updates until the dialogue is reset or a new text is set.
 */
#include "SpriteFontFixture.h"

#include <string>
#include <vector>

#include "TypedAlphabet.h"
#include "core/DynamicConvert.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

namespace {

// Counts the sounds alive now, not those ever started. It works as a running total because the
// cases update only the text and do not step the game between two counts.
int soundsPlayed() { return FlxG::sound ? FlxG::sound->list.countLiving() : 0; }

int visibleLetters(const TypedAlphabet& t) {
    int n = 0;
    for (const auto& l : t.letters) n += l->visible ? 1 : 0;
    return n;
}

// One frame of the reveal: letters shown and sounds played so far, and finish calls.
struct Frame {
    int shown;
    int sounds;
    int finished;
    bool operator==(const Frame&) const = default;
};

// Lets a failed comparison print readable frames such as {4, 2, 1}.
std::ostream& operator<<(std::ostream& out, const Frame& f) {
    return out << "{" << f.shown << ", " << f.sounds << ", " << f.finished << "}";
}

// finishCalls is a reference because the caller's onFinish raises it during update; a copy would
// stay at its first value in the log.
std::vector<Frame> reveal(TypedAlphabet& t, int frames, double elapsed, int& finishCalls) {
    // The sound list is shared, so sounds left from earlier cases are subtracted.
    const int before = soundsPlayed();
    std::vector<Frame> log;
    for (int i = 0; i < frames; ++i) {
        t.update(elapsed);
        log.push_back({visibleLetters(t), soundsPlayed() - before, finishCalls});
    }
    return log;
}

}  // namespace

TEST_F(SpriteFontTest, TypedTextRevealsOneLetterPerStepWithItsSound) {
    struct Case {
        const char* name;
        double delay;
        double elapsed;
        int frames;
        std::vector<Frame> expected;
    };
    // "ab cd": four letters; the space costs no step.
    const std::vector<Case> cases = {
        {"delay 0.05 at 0.02 s frames: a letter every third frame, each voiced",
         0.05,
         0.02,
         13,
         {{0, 0, 0},
          {0, 0, 0},
          {1, 1, 0},
          {1, 1, 0},
          {1, 1, 0},
          {2, 2, 0},
          {2, 2, 0},
          {2, 2, 0},
          {3, 3, 0},
          {3, 3, 0},
          {3, 3, 0},
          {4, 4, 1},
          {4, 4, 1}}},
        {"delay 0.02: a letter a frame, every second one voiced from the second",
         0.02,
         0.02,
         5,
         {{1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 1}, {4, 2, 1}}},
        {"delay 0: everything in one frame, silent", 0, 0.02, 3, {{4, 0, 1}, {4, 0, 1}, {4, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = std::make_shared<TypedAlphabet>(0, 0, "ab cd", c.delay);
        int finishCalls = 0;
        t->onFinish = [&] { ++finishCalls; };
        EXPECT_EQ(visibleLetters(*t), 0);
        EXPECT_EQ(reveal(*t, c.frames, c.elapsed, finishCalls), c.expected);
        EXPECT_TRUE(t->finishedText);
    }
}

TEST_F(SpriteFontTest, TypedTextOfNoOrOneLetterFinishesInItsFirstStep) {
    for (const char* text : {"", "a", "  a  "}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        auto t = std::make_shared<TypedAlphabet>(0, 0, text, 0.05);
        int finishCalls = 0;
        t->onFinish = [&] { ++finishCalls; };
        // Two frames of 0.025 add up to exactly the delay of 0.05, so the first step falls in the
        // second frame. That step plays a sound and finishes even when there is no letter to show.
        const auto log = reveal(*t, 3, 0.025, finishCalls);
        EXPECT_EQ(log[0], (Frame{0, 0, 0}));
        EXPECT_EQ(log[1].finished, 1);
        EXPECT_EQ(log[1].sounds, 1);
        EXPECT_EQ(log[2].finished, 1);
    }
}

TEST_F(SpriteFontTest, FinishTextShowsEverythingOnceAndOnlyOnce) {
    auto t = std::make_shared<TypedAlphabet>(0, 0, "hello there", 0.05);
    t->volume = 0.4;
    int finishCalls = 0;
    t->onFinish = [&] { ++finishCalls; };
    t->update(0.05);
    ASSERT_EQ(visibleLetters(*t), 1);
    // Taken after the first letter's own sound, so only the sound of finishText is counted.
    const int before = soundsPlayed();
    t->finishText();
    EXPECT_EQ(visibleLetters(*t), 10);
    EXPECT_TRUE(t->finishedText);
    EXPECT_EQ(finishCalls, 1);
    EXPECT_EQ(soundsPlayed() - before, 1);
    // finishText shows the letters without moving the index, which stays at the one letter typed
    // so far.
    EXPECT_EQ(t->_curLetter, 0);
    t->finishText();
    t->update(1);
    EXPECT_EQ(finishCalls, 1);
    EXPECT_EQ(soundsPlayed() - before, 1);

    t->sound = "";
    // Resetting clears the finished state, so finishText runs in full again and onFinish is called
    // a second time.
    t->resetDialogue();
    t->finishText();
    EXPECT_EQ(finishCalls, 2);
    EXPECT_EQ(soundsPlayed() - before, 1);
}

TEST_F(SpriteFontTest, NewTextRestartsTheRevealHidden) {
    auto t = std::make_shared<TypedAlphabet>(0, 0, "abcdef", 0.02);
    t->update(0.02);
    t->update(0.02);
    ASSERT_EQ(visibleLetters(*t), 2);
    // The setter must rebuild the letters, hide them and put the index back to -1; otherwise the
    // reveal of "xyz" would go on from the third letter.
    Reflect::setProperty(dynamicOf(t), "text", Dynamic("xyz"));
    EXPECT_EQ(t->letters.size(), 3u);
    EXPECT_EQ(visibleLetters(*t), 0);
    EXPECT_EQ(t->_curLetter, -1);
    EXPECT_FALSE(t->finishedText);
    t->update(0.02);
    EXPECT_EQ(visibleLetters(*t), 1);
    EXPECT_TRUE(t->letters[0]->visible);
}

TEST_F(SpriteFontTest, FinishedFlagSetFromOutsideFreezesTheReveal) {
    auto t = std::make_shared<TypedAlphabet>(0, 0, "abc", 0.02);
    int finishCalls = 0;
    t->onFinish = [&] { ++finishCalls; };
    t->update(0.02);
    // A plain field write sets the flag without running the finish, so the two remaining letters
    // stay hidden and onFinish is not called.
    Reflect::setField(dynamicOf(t), "finishedText", Dynamic(true));
    t->update(0.02);
    t->update(0.02);
    EXPECT_EQ(visibleLetters(*t), 1);
    EXPECT_EQ(finishCalls, 0);
}

TEST_F(SpriteFontTest, ShowCharacterUpToStartsAtTheCurrentLetter) {
    auto t = std::make_shared<TypedAlphabet>(0, 0, "abcdef", 0.05);
    // The index is still -1 here, so showing starts at letter 0 and includes letter 1.
    t->showCharacterUpTo(1);
    EXPECT_EQ(visibleLetters(*t), 2);
    t->resetDialogue();
    t->_curLetter = 3;
    // Starts at index 3 and stops at the last letter although 40 lies far beyond it. Letters 3, 4
    // and 5 appear, the earlier ones stay hidden, and the index does not move.
    t->showCharacterUpTo(40);
    EXPECT_EQ(visibleLetters(*t), 3);
    EXPECT_FALSE(t->letters[2]->visible);
    EXPECT_EQ(t->_curLetter, 3);
}

TEST_F(SpriteFontTest, TypedTextDefaultsAndNames) {
    auto t = std::make_shared<TypedAlphabet>(0, 0, "ab");
    EXPECT_DOUBLE_EQ(t->delay, 0.05);
    EXPECT_FALSE(t->bold);
    EXPECT_EQ(t->sound, "dialogue");
    EXPECT_DOUBLE_EQ(t->volume, 1);
    const ClassInfo* cls = Type::resolveClass("TypedAlphabet");
    ASSERT_NE(cls, nullptr);
    Dynamic made = Type::createInstance(cls, {Dynamic(0.0), Dynamic(0.0), Dynamic("abc"), Dynamic(0.0), Dynamic(true)});
    auto* typed = dynamicPtr<TypedAlphabet>(made);
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->bold);
    EXPECT_EQ(visibleLetters(*typed), 0);
    bool called = false;
    Reflect::setField(made, "onFinish", Dynamic::function(0, [&](std::vector<Dynamic>&) {
                          called = true;
                          return Dynamic();
                      }));
    // With a delay of 0 one short update is enough to show all three letters and call the function
    // stored by name.
    Reflect::callMethod(made, "update", {Dynamic(0.016)});
    EXPECT_TRUE(called);
    EXPECT_EQ(visibleLetters(*typed), 3);
}
