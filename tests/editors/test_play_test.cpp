#include "editors/ChartEditorFixture.h"

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Paths.h"
#include "PlayStateInternal.h"
#include "StrumNote.h"
#include "core/Reflect.h"
#include "editors/EditorPlayState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

// The chart editor's test play, reached with ESC and left with ESC, played with the keys.

namespace {

constexpr SDL_Keycode COLUMN_KEYS[4] = {SDLK_a, SDLK_s, SDLK_w, SDLK_d};

Dynamic note(double time, int column, double sustain = 0) {
    return row({Dynamic(time), Dynamic(column), Dynamic(sustain)});
}

}  // namespace

class TestPlay : public ChartEditor {
protected:
    std::shared_ptr<EditorPlayState> play;

    // ESC in the editor, then the frames until the test play runs.
    void escapeToTestPlay() {
        tap(SDLK_ESCAPE);
        for (int i = 0; i < 240 && !(play = current<EditorPlayState>()); ++i) run(1);
        ASSERT_NE(play, nullptr);
    }
};

TEST_F(TestPlay, EscapePlaysFromTheShownSectionWithTheKeysAndEscapeReturnsThere) {
    // 120 bpm: a beat is 500 ms, a step 125 ms, a section 2000 ms.
    openOn(chartOf(120, {sectionOf(4, true, {note(250, 0)}),
                         sectionOf(4, true,
                                   {note(1999, 1, 500), note(2000, 0, 125), note(2500, 1), note(2500, 5),
                                    note(3000, 2, 125 * 2.5), note(3500, 3)}),
                         sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    tap(SDLK_d);  // the next section
    ASSERT_EQ(ChartingState::curSec, 1);
    ChartingState::curQuant = 5;
    FlxG::save.data.asObject().set("autosave", Dynamic());
    escapeToTestPlay();
    EXPECT_EQ(play->startPos, 2000);
    EXPECT_TRUE(FlxG::save.data["autosave"].isString()) << "the editor saved before leaving";

    // Nothing before the start, not even the sustain of the note 1 ms early; one step of sustain
    // makes two pieces, two and a half make three.
    int heads = 0, pieces = 0, opponent = 0;
    auto count = [&](const std::shared_ptr<Note>& n) {
        if (!n) return;
        EXPECT_GE(n->strumTime, 2000);
        (n->isSustainNote ? pieces : heads) += 1;
        opponent += n->mustPress ? 0 : 1;
    };
    for (const auto& n : play->unspawnNotes) count(n);
    for (const auto& n : play->notes->members) count(n);
    EXPECT_EQ(heads, 5);
    EXPECT_EQ(pieces, 5);
    EXPECT_EQ(opponent, 1);

    // Each player note is pressed on its frame, held past its sustain.
    struct Press {
        double time, until;
        int column;
    };
    std::vector<Press> presses = {{2000, 2300, 0}, {2500, 2550, 1}, {3000, 3450, 2}, {3500, 3550, 3}};
    std::vector<Press> held;
    bool pictured = false, opponentConfirmed = false;
    int ratings = 0;
    std::vector<double> digitsAt;
    for (int i = 0; i < 60 * 5 && Conductor::songPosition < 4000; ++i) {
        while (!presses.empty() && Conductor::songPosition >= presses.front().time - 8) {
            harness->keyDown(COLUMN_KEYS[presses.front().column]);
            held.push_back(presses.front());
            presses.erase(presses.begin());
        }
        for (auto it = held.begin(); it != held.end();) {
            if (Conductor::songPosition >= it->until) {
                harness->keyUp(COLUMN_KEYS[it->column]);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        run(1);
        if (play->songHits == 1 && digitsAt.empty()) {
            // The first hit's pop-up: its rating behind the receptors, three digits just before them.
            ratings = play->comboGroup->length();
            const int strums = play->indexOf(play->strumLineNotes);
            for (int k = 0; k < strums; ++k)
                if (auto spr = std::dynamic_pointer_cast<FlxSprite>(play->members[size_t(k)]);
                    spr && spr->exists && spr->x < 500 && spr->x > 300)
                    digitsAt.push_back(spr->x);
        }
        auto strum = play->opponentStrums->members[1];
        if (strum && PlayStateInternal::animName(strum.get()) == "confirm") opponentConfirmed = true;
        if (!pictured && Conductor::songPosition > 3020) {
            keep("_hit");
            pictured = true;
        }
    }
    EXPECT_FALSE(play->startingSong);
    EXPECT_EQ(play->songHits, 4);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(play->combo, 4);
    EXPECT_TRUE(opponentConfirmed) << "the opponent plays its own note";
    EXPECT_EQ(play->scoreTxt->text(), "Hits: 4 | Misses: 0");
    EXPECT_EQ(ratings, 1);
    ASSERT_EQ(digitsAt.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(digitsAt[k], 310 + 43 * double(k), 6) << "digit " << k;

    tap(SDLK_ESCAPE);
    for (int i = 0; i < 240 && current<EditorPlayState>(); ++i) run(1);
    auto back = current<ChartingState>();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, editor) << "a new chart editor";
    EXPECT_EQ(ChartingState::curSec, 1);
    EXPECT_EQ(ChartingState::curQuant, 5);
    EXPECT_EQ(EditorPlayState::instance, nullptr) << "the gone test play is not reachable";
    runFor(1);
    keep("_back");
}

TEST_F(TestPlay, PassingNotesCountMissesAndTheSongsEndReturnsToTheEditor) {
    Dynamic chart = chartOf(120, {sectionOf(4, true, {note(600, 0), note(600.5, 0)}), sectionOf(4, true)});
    chart.asObject().set("speed", Dynamic(2.0));
    openOn(chart);
    ASSERT_NE(editor, nullptr);
    escapeToTestPlay();
    runFor(2);
    EXPECT_EQ(play->songMisses, 1) << "two stacked notes less than 10 ms apart cost one miss";
    EXPECT_EQ(play->songHits, 0);
    EXPECT_EQ(play->combo, 0);

    // A speed of 0 in the chart must not divide the note timings by zero.
    PlayState::SONG.asObject().set("speed", Dynamic(0.0));
    play->notes->add(std::make_shared<Note>(Conductor::songPosition + 500, 1));
    run(2);
    for (const auto& n : play->notes->members) EXPECT_TRUE(!n || std::isfinite(n->y));

    // The instrumental's end leaves for the editor.
    FlxG::sound->music->setTime(FlxG::sound->music->length() - 50);
    for (int i = 0; i < 240 && current<EditorPlayState>(); ++i) run(1);
    EXPECT_NE(current<ChartingState>(), nullptr);
}

TEST(TestPlayJudgement, GradesAreFractionsOfTheHitWindow) {
    const double saved = Conductor::safeZoneOffset;
    Conductor::safeZoneOffset = 10.0 / 60 * 1000;
    struct Case {
        double diff;
        const char* grade;
    };
    for (const Case& c : {Case{0, "sick"}, Case{41.6, "sick"}, Case{41.7, "good"}, Case{83.4, "bad"},
                          Case{125.01, "shit"}, Case{125, "bad"}})
        EXPECT_EQ(EditorPlayState::judge(c.diff), c.grade) << c.diff;
    Conductor::safeZoneOffset = saved;
}

TEST(TestPlayJudgement, TheComboShowsThreeDigitsOrFourFromAThousand) {
    struct Case {
        int combo;
        std::vector<int> digits;
    };
    for (const Case& c : {Case{1, {0, 0, 1}}, Case{999, {9, 9, 9}}, Case{1000, {1, 0, 0, 0}}, Case{9999, {9, 9, 9, 9}}})
        EXPECT_EQ(PlayState::comboDigits(c.combo), c.digits) << c.combo;
}

// The "go" of a countdown is there for code that asks for it by name; the test play itself never
// shows it. It drops 100 px below the centre, fades over one beat with its sound, and is gone.
TEST_F(TestPlay, SayGoShowsTheGoImageWithItsSoundForOneBeat) {
    openOn(chartOf(120, {sectionOf(4, true), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    escapeToTestPlay();
    runFor(0.8);  // the incoming wipe
    for (const auto& m : play->members) {
        auto sprite = std::dynamic_pointer_cast<FlxSprite>(m);
        EXPECT_FALSE(sprite && sprite->graphic == Paths::image("go")) << "no countdown image of its own";
    }

    const size_t before = play->members.size();
    Reflect::callMethod(dynamicOf(play), "sayGo");
    ASSERT_EQ(play->members.size(), before + 1);
    auto go = std::dynamic_pointer_cast<FlxSprite>(play->members.back());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->graphic, Paths::image("go"));
    EXPECT_DOUBLE_EQ(go->x, (FlxG::width - go->width) / 2);
    const double lowered = (FlxG::height - go->height) / 2 + 100;
    EXPECT_DOUBLE_EQ(go->y, lowered);
    EXPECT_EQ(go->scrollFactor.x, 0);
    EXPECT_EQ(go->antialiasing, ClientPrefs::globalAntialiasing);
    const auto introGo = Paths::sound("introGo");
    int sounding = 0;
    for (const auto& s : FlxG::sound->list.members)
        if (s && s->playing() && s->buffer() == introGo) {
            ++sounding;
            EXPECT_DOUBLE_EQ(s->volume(), 0.6);
        }
    EXPECT_EQ(sounding, 1);

    runFor(0.25);
    EXPECT_GT(go->alpha, 0);
    EXPECT_LT(go->alpha, 1);
    EXPECT_DOUBLE_EQ(go->y, lowered) << "it fades where it fell, without moving";
    keep("_say_go");
    runFor(0.35);
    EXPECT_FALSE(go->exists) << "destroyed once the beat is over";
}
