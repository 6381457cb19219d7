/*
 * Builds characters from a small generated sheet and character files, then checks which animation
 * plays as they dance, sing, cheer, miss and shoot. Some tests call dance or playAnim on a local
 * character; others add a shared one to the running state, so that stepping the harness updates it
 * and its timers run. The speaker tests extend the same set-up with a song and a chart, and the
 * chart has to be written before the character is constructed, because construction reads it.
 */
#include "characters/CharactersFixture.h"

#include "Boyfriend.h"
#include "Character.h"

#include "audio/SoundBuffer.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"

#include <string>

namespace {

// Gives "(none)" when nothing plays, so a comparison fails with a readable name instead of
// dereferencing null.
std::string current(const Character& c) {
    return c.animation->curAnim() ? c.animation->curAnim()->name : std::string("(none)");
}

// Returns the body without its outer braces, which characterFile adds. The sing_duration of 4 is
// the number the hold times in the tests below are worked out from.
std::string file(const std::string& animations) {
    return R"("animations":[)" + animations +
           R"(],"image":"characters/moves","position":[0,0],"camera_position":[0,0],"sing_duration":4)";
}

}  // namespace

class DanceTest : public CharactersTest {
protected:
    void SetUp() override {
        CharactersTest::SetUp();
        // The run lengths matter to the tests: at 24 frames per second "sing" ends after 0.125 s,
        // well inside the hold time, while "hey" lasts 1.25 s, longer than its cheer timers.
        // "five" is longer than the three frames a finished shot repeats and "short" is shorter.
        sparrowSheet("characters/moves",
                     join(join(join(run("left", 4), run("right", 4)), join(run("idle", 12), run("sing", 3))),
                          join(join(run("hey", 30), run("loop", 2)), join(run("short", 2), run("five", 5)))));
        // Has a left and right pair with and without "-alt" but no plain idle, so any other suffix
        // loses the pair.
        characterFile("pair", file(anim("danceLeft", "left") + "," + anim("danceRight", "right") + "," +
                                   anim("danceLeft-alt", "left") + "," + anim("danceRight-alt", "right") + "," +
                                   anim("singLEFT", "sing")));
        // Has one idle and no pair. "short-loop" is there to be found by name once "short" has
        // finished.
        characterFile("single",
                      file(anim("idle", "idle") + "," + anim("singLEFT", "sing", R"(,"offsets":[4,5])") + "," +
                           anim("hey", "hey") + "," + anim("cheer", "hey") + "," + anim("short", "short") + "," +
                           anim("short-loop", "loop") + "," + anim("singLEFTmiss", "sing") + "," +
                           anim("firstDeath", "short") + "," + anim("deathLoop", "loop")));
    }

    // Steps the real loop with the character on screen.
    void frames(int n) { harness->step(n); }
};

TEST_F(DanceTest, IdleStepsOfPairsAndSingleIdles) {
    Character pair(0, 0, "pair");
    EXPECT_TRUE(pair.danceIdle);
    EXPECT_EQ(pair.danceEveryNumBeats, 1);
    EXPECT_EQ(current(pair), "danceRight");  // the construction's own step
    // Construction already took the step to the right, so the first call here goes left.
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        pair.dance();
        seen.push_back(current(pair));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"danceLeft", "danceRight", "danceLeft"}));
    // The side carries over a change of suffix: the last step was danceLeft, so the next is
    // danceRight-alt.
    pair.idleSuffix = "-alt";
    pair.dance();
    EXPECT_EQ(current(pair), "danceRight-alt");
    pair.dance();
    EXPECT_EQ(current(pair), "danceLeft-alt");

    Character single(0, 0, "single");
    EXPECT_FALSE(single.danceIdle);
    EXPECT_EQ(single.danceEveryNumBeats, 2);
    EXPECT_EQ(current(single), "idle");
    // A suffix naming no idle leaves the character as it is.
    single.playAnim("singLEFT");
    single.idleSuffix = "-none";
    single.dance();
    EXPECT_EQ(current(single), "singLEFT");
}

// After set-up the beat interval is halved or doubled as the dance pair comes and goes, rounded
// half up and never below 1.
TEST_F(DanceTest, RecalculatedBeatInterval) {
    struct Case {
        std::string suffixAfter;
        int before;
        int after;
    };
    const Case cases[] = {
        {"-none", 1, 2},  // pair lost: doubled
        {"-none", 3, 6},
        {"-alt", 1, 1},  // pair kept: unchanged
    };
    for (const Case& k : cases) {
        Character c(0, 0, "pair");
        c.danceEveryNumBeats = k.before;
        c.idleSuffix = k.suffixAfter;
        c.recalculateDanceIdle();
        EXPECT_EQ(c.danceEveryNumBeats, k.after) << k.suffixAfter << " " << k.before;
    }
    // Half of 3 is 1.5 and rounds up to 2; half of 1 is 0.5 and gives 1, so the interval never
    // reaches 0.
    const std::pair<int, int> halved[] = {{2, 1}, {3, 2}, {1, 1}, {6, 3}};
    for (auto [before, after] : halved) {
        Character c(0, 0, "pair");
        // The pair has to be lost first, so that restoring the suffix counts as a change. Losing
        // it alters the interval too, which is why the starting value is set only afterwards.
        c.idleSuffix = "-none";
        c.recalculateDanceIdle();
        c.danceEveryNumBeats = before;
        c.idleSuffix = "";
        c.recalculateDanceIdle();
        EXPECT_EQ(c.danceEveryNumBeats, after) << before;
    }
}

TEST_F(DanceTest, BeatsWithoutAUsableIntervalSkipTheDance) {
    Character c(0, 0, "pair");
    // Beat 0 is a multiple of every interval, yet it must give no dance here either.
    for (int n : {0, -2}) {
        c.danceEveryNumBeats = n;
        for (int beat : {0, 1, 4}) EXPECT_FALSE(c.dancesOnBeat(beat)) << n << " " << beat;
    }
    c.danceEveryNumBeats = 2;
    EXPECT_TRUE(c.dancesOnBeat(4));
    EXPECT_FALSE(c.dancesOnBeat(3));
}

// The girlfriend characters dance to the side they last sang; a vertical note swaps the half.
TEST_F(DanceTest, GirlfriendCarDancesToTheSideJustSung) {
    struct Case {
        std::vector<std::string> sung;
        std::string next;
    };
    // In the third case singLEFT makes danceLeft the next step, then singUP swaps it to
    // danceRight.
    const Case cases[] = {
        {{"singLEFT"}, "danceLeft"},
        {{"singRIGHT"}, "danceRight"},
        {{"singLEFT", "singUP"}, "danceRight"},
        {{"singRIGHT", "singDOWN"}, "danceLeft"},
    };
    for (const Case& k : cases) {
        Character gf(0, 0, "gf-car");
        ASSERT_TRUE(gf.danceIdle);
        for (const std::string& s : k.sung) gf.playAnim(s, true);
        gf.dance();
        EXPECT_EQ(current(gf), k.next) << k.sung.back();
    }
}

TEST_F(DanceTest, PlayAnimSetsTheOffsetOfTheNameAsked) {
    Character c(0, 0, "single");
    c.playAnim("singLEFT", true);
    EXPECT_EQ(c.offset.x, 4);
    EXPECT_EQ(c.offset.y, 5);
    // An unknown name leaves singLEFT playing, but the call still zeroes the offset and clears the
    // special mark.
    c.specialAnim = true;
    c.playAnim("nothing by this name");
    EXPECT_EQ(current(c), "singLEFT");
    EXPECT_EQ(c.offset.x, 0);
    EXPECT_EQ(c.offset.y, 0);
    EXPECT_FALSE(c.specialAnim);
}

// 1.1 x sing_duration steps of the song clock: at 100 beats per minute and a duration of 4,
// 0.66 seconds of frames.
TEST_F(DanceTest, OpponentReturnsToIdleAfterItsSingDuration) {
    auto c = std::make_shared<Character>(0, 0, "single");
    state().add(c);
    c->playAnim("singLEFT", true);
    // A beat at 100 per minute is 600 ms and a step 150 ms, so the hold is 4 x 1.1 x 150 = 660 ms.
    // 39 frames make 650 ms and the 40th passes it.
    frames(39);  // 0.65 s
    EXPECT_EQ(current(*c), "singLEFT");
    frames(1);
    EXPECT_EQ(current(*c), "idle");
    EXPECT_EQ(c->holdTimer, 0);

    // The playing music's pitch shortens the hold: at 2, 0.33 seconds.
    PcmData silence;
    silence.channels = 1;
    silence.sampleRate = 44100;
    // Three seconds of samples last 1.5 s at pitch 2, well beyond the 20 frames stepped below.
    silence.samples.assign(44100 * 3, 0);
    FlxG::sound->playMusic(SoundBuffer::fromPcm(std::move(silence)), 1, true);
    FlxG::sound->music->setPitch(2);
    ASSERT_TRUE(FlxG::sound->music->playing());
    c->playAnim("singLEFT", true);
    frames(19);  // 0.317 s
    EXPECT_EQ(current(*c), "singLEFT");
    frames(1);
    EXPECT_EQ(current(*c), "idle");
    FlxG::sound->music->stop();

    // The player's own return is the gameplay's business.
    auto player = std::make_shared<Character>(0, 0, "single", true);
    state().add(player);
    player->playAnim("singLEFT", true);
    // One second is well past the 0.66 s after which an opponent would have gone back to idle.
    frames(60);
    EXPECT_EQ(current(*player), "singLEFT");
}

TEST_F(DanceTest, CheerTimerFollowsThePlaybackRate) {
    PlayState play;
    play.playbackRate = 2;
    PlayState::instance = &play;
    auto c = std::make_shared<Character>(0, 0, "single");
    state().add(c);

    c->playAnim("hey", true);
    c->specialAnim = true;
    // At rate 2 each frame takes 2/60 s off the timer, so 0.6 runs out after 18 frames. Checking
    // at 17 and 19 leaves a frame either way for rounding.
    c->heyTimer = 0.6;
    frames(17);
    EXPECT_EQ(current(*c), "hey");
    frames(2);
    EXPECT_EQ(current(*c), "idle");
    EXPECT_EQ(c->heyTimer, 0);

    // "cheer" ends with its timer whether or not it was marked special; "hey" only when it was.
    c->playAnim("cheer", true);
    c->heyTimer = 0.1;
    frames(5);
    EXPECT_EQ(current(*c), "idle");
    c->playAnim("hey", true);
    c->heyTimer = 0.1;
    frames(5);
    EXPECT_EQ(current(*c), "hey");
    EXPECT_EQ(c->heyTimer, 0);
}

TEST_F(DanceTest, FinishedSpecialAnimationAndLoopChain) {
    auto c = std::make_shared<Character>(0, 0, "single");
    state().add(c);
    c->playAnim("short", true);
    frames(8);
    EXPECT_EQ(current(*c), "short-loop");

    // The mark is set after playAnim because playAnim clears it. With it, the finished animation
    // returns to idle instead of going on to "short-loop".
    c->playAnim("short", true);
    c->specialAnim = true;
    frames(8);
    EXPECT_EQ(current(*c), "idle");
    EXPECT_FALSE(c->specialAnim);

    // The character editor's characters only animate.
    c->debugMode = true;
    c->playAnim("short", true);
    c->dance();
    EXPECT_EQ(current(*c), "short");
    frames(8);
    EXPECT_EQ(current(*c), "short");
    EXPECT_TRUE(c->animation->curAnim()->finished);
}

TEST_F(DanceTest, PlayerLeavesAMissForItsIdleFromFrameTen) {
    auto bf = std::make_shared<Boyfriend>(0, 0, "single");
    EXPECT_TRUE(bf->isPlayer);
    state().add(bf);
    bf->playAnim("singLEFTmiss", true);
    frames(1);
    EXPECT_GT(bf->holdTimer, 0);
    // The limit of 20 frames keeps the loop from running forever if the idle never comes; the miss
    // itself ends after about 8.
    for (int i = 0; i < 20 && current(*bf) != "idle"; ++i) frames(1);
    EXPECT_EQ(current(*bf), "idle");
    EXPECT_EQ(bf->animation->curAnim()->curFrame(), 10);
    // The hold timer is cleared only by an update that finds a non-singing animation, hence one
    // more frame.
    frames(1);
    EXPECT_EQ(bf->holdTimer, 0);

    bf->playAnim("firstDeath", true);
    frames(10);
    EXPECT_EQ(current(*bf), "firstDeath");
    EXPECT_TRUE(bf->animation->curAnim()->finished);
    // A finished firstDeath stays on its last frame until this flag is set; only then does the
    // next update start deathLoop.
    bf->startedDeath = true;
    frames(1);
    EXPECT_EQ(current(*bf), "deathLoop");
}

class SpeakerTest : public DanceTest {
protected:
    void SetUp() override {
        DanceTest::SetUp();
        characterFile("pico-speaker", file(anim("shoot1", "short") + "," + anim("shoot2", "short") + "," +
                                           anim("shoot3", "five") + "," + anim("shoot4", "five")));
        // The song's name leads to the chart's folder, "Ugh Ugh" becoming "ugh-ugh", so it must be
        // set before a speaker is constructed.
        PlayState::SONG = Json::parse(R"({"song":"Ugh Ugh"})").value;
    }
    void chart(const std::string& sections) {
        write("mods/data/ugh-ugh/picospeaker.json",
              R"({"song":{"song":"Ugh Ugh","bpm":100,"notes":[)" + sections + "]}}");
    }
};

TEST_F(SpeakerTest, ShootsOneNotePerFrameInTimeOrder) {
    // The times are out of order within and across the sections, and two are equal, so the list
    // read back must have been sorted as a whole.
    chart(R"({"sectionNotes":[[300,3,0],[100,0,0]]},{"sectionNotes":[[100,1,0],[50,2,0]]})");
    auto speaker = std::make_shared<Character>(0, 0, "pico-speaker");
    EXPECT_TRUE(speaker->skipDance);
    ASSERT_EQ(speaker->animationNotes->size(), 4u);
    std::vector<double> times;
    for (const Dynamic& row : *speaker->animationNotes) times.push_back(row.at(0).toFloat());
    EXPECT_EQ(times, (std::vector<double>{50, 100, 100, 300}));
    EXPECT_EQ(current(*speaker), "shoot1");
    state().add(speaker);

    // Three notes are due at 150, yet each frame takes only one: 4, 3, 2, 1. The fourth frame
    // takes none, as the last note waits for 300.
    Conductor::songPosition = 150;
    frames(1);
    EXPECT_EQ(speaker->animationNotes->size(), 3u);
    frames(1);
    EXPECT_EQ(speaker->animationNotes->size(), 2u);
    frames(1);
    EXPECT_EQ(speaker->animationNotes->size(), 1u);
    frames(1);
    EXPECT_EQ(speaker->animationNotes->size(), 1u);
    Conductor::songPosition = 301;
    frames(1);
    EXPECT_TRUE(speaker->animationNotes->empty());
    // Either name is accepted for this note, since the test does not fix which of the two is
    // picked.
    EXPECT_TRUE(current(*speaker) == "shoot3" || current(*speaker) == "shoot4") << current(*speaker);
}

// A finished shot repeats its last three frames; a shot of fewer frames repeats from its first.
TEST_F(SpeakerTest, FinishedShotRepeatsItsLastFrames) {
    // With no notes in the chart, no new shot can interrupt the one being watched.
    chart(R"({"sectionNotes":[]})");
    auto speaker = std::make_shared<Character>(0, 0, "pico-speaker");
    state().add(speaker);
    // Five frames less three gives a restart at index 2; two frames less three would be negative,
    // so the restart is at 0.
    for (auto [shot, from] : {std::pair<const char*, int>{"shoot3", 2}, {"shoot1", 0}}) {
        speaker->playAnim(shot, true);
        bool wrapped = false;
        // Starts above every frame index, so the first frame seen after a wrap replaces it.
        int lowest = 99;
        for (int i = 0; i < 40; ++i) {
            frames(1);
            const FlxAnimation* a = speaker->animation->curAnim();
            ASSERT_EQ(a->name, shot);
            // Frames count only once the shot has finished, or the first run through from frame 0
            // would hide where the repeat starts.
            if (a->finished) wrapped = true;
            else if (wrapped) lowest = std::min(lowest, a->curFrame());
        }
        EXPECT_TRUE(wrapped) << shot;
        EXPECT_EQ(lowest, from) << shot;
    }
}

TEST_F(SpeakerTest, MissingChartLeavesNoShots) {
    // Capturing starts before construction, since that is when the absent chart is reported.
    TraceCapture traces;
    auto speaker = std::make_shared<Character>(0, 0, "pico-speaker");
    EXPECT_NE(traces.text().find("speaker chart"), std::string::npos) << traces.text();
    EXPECT_TRUE(speaker->animationNotes->empty());
    state().add(speaker);
    Conductor::songPosition = 10000;
    frames(5);
    EXPECT_EQ(current(*speaker), "shoot1");
}
