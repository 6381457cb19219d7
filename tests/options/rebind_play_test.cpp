#include "OptionsFixture.h"

#include "AttachedText.h"
#include "MainMenuState.h"
#include "Note.h"
#include "PlayState.h"
#include "Song.h"
#include "options/ControlsSubState.h"

#include "input/FlxKey.h"

#include <filesystem>

namespace {
// A key bound on the controls page, the options left, then a song played with that key.
class RebindAndPlay : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        ControlsSubState::curSelected = 1;
        ControlsSubState::curAlt = false;
        ClientPrefs::loadDefaultKeys();
        PlayState::SONG = Dynamic();
        PlayState::isStoryMode = false;
        PlayState::storyDifficulty = 1;
        PlayState::startOnTime = 0;
    }
    void TearDown() override {
        harness.reset();
        PlayState::SONG = Dynamic();
        OptionsTest::TearDown();
    }

    // A two-note song of the player's left column in the game folder's mods, at 100 BPM, on a
    // generated track so the song runs on a real music clock.
    static void writeSong() {
        writeFile("mods/data/rebound/rebound.json",
                  R"({"song": {"song": "rebound", "bpm": 100, "speed": 1, "needsVoices": false, "player1": "bf",
                  "player2": "dad", "gfVersion": "gf", "stage": "stage", "validScore": true, "events": [],
                  "notes": [{"sectionNotes": [[1500, 0, 0], [3000, 0, 0]], "mustHitSection": true,
                  "gfSection": false, "sectionBeats": 4}]}})");
        std::filesystem::create_directories("mods/songs/rebound");
        std::filesystem::copy_file(std::filesystem::path(GRIMTUNE_ASSETS_DIR) / "songs/tutorial/Inst.ogg",
                                   "mods/songs/rebound/Inst.ogg");
        FileSystem::invalidateCache();
    }

    // Frames until the song clock reaches `ms`, then a press and release of `key`.
    void pressAt(double ms, SDL_Keycode key) {
        for (int i = 0; i < 60 * 10 && Conductor::songPosition < ms - 8; ++i) run(1);
        ASSERT_NEAR(Conductor::songPosition, ms, 25);
        tap(key);
    }

    // The two-note song from the main menu, with its notes at 1.5 s and 3 s.
    void playSong(std::shared_ptr<PlayState>& game, std::shared_ptr<Note>& first, std::shared_ptr<Note>& second) {
        writeSong();
        const JsonResult chart = Song::loadFromJson("rebound", "rebound");
        ASSERT_TRUE(chart.ok()) << chart.error;
        PlayState::SONG = chart.value;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        runFor(0.8);
        game = current<PlayState>();
        ASSERT_NE(game, nullptr);
        first = head(*game, 1500);
        second = head(*game, 3000);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }

    // The hub left for the main menu, then the two-note song played from there.
    void backToTheMenuThenPlay(std::shared_ptr<PlayState>& game, std::shared_ptr<Note>& first,
                               std::shared_ptr<Note>& second) {
        tap(SDLK_ESCAPE);
        runFor(1.5);
        ASSERT_NE(current<MainMenuState>(), nullptr);
        playSong(game, first, second);
    }

    std::shared_ptr<Note> head(const PlayState& game, double time) {
        for (const auto& n : game.unspawnNotes)
            if (n && !n->isSustainNote && n->strumTime == time) return n;
        for (const auto& n : game.notes->members)
            if (n && !n->isSustainNote && n->strumTime == time) return n;
        return nullptr;
    }
};
}  // namespace

TEST_F(RebindAndPlay, TheNewKeyHitsAndTheReplacedOneNoLongerDoes) {
    auto page = openPage<ControlsSubState>("Controls");
    ASSERT_NE(page, nullptr);
    run(5);
    ASSERT_EQ(ControlsSubState::curSelected, 1);  // Left, first column
    tap(SDLK_RETURN);
    ASSERT_TRUE(page->rebindingKey);
    tap(SDLK_j);
    EXPECT_EQ(ClientPrefs::keyBinds["note_left"], (std::vector<int>{FlxKey::J, FlxKey::LEFT}));
    tap(SDLK_ESCAPE);  // the page
    ASSERT_EQ(hub->subState, nullptr);

    std::shared_ptr<PlayState> game;
    std::shared_ptr<Note> first, second;
    ASSERT_NO_FATAL_FAILURE(backToTheMenuThenPlay(game, first, second));

    pressAt(1500, SDLK_j);
    EXPECT_TRUE(first->wasGoodHit);
    EXPECT_EQ(game->songHits, 1);

    pressAt(3000, SDLK_a);  // the key J replaced
    EXPECT_FALSE(second->wasGoodHit);
    runFor(0.5);
    EXPECT_FALSE(second->wasGoodHit);
    EXPECT_EQ(game->songHits, 1);
    EXPECT_EQ(game->songMisses, 1) << "the note went by unhit";
}

// A third key in a stored list: kept through a load, the controls page and its save, shown in
// neither column yet playing its column as the two shown keys do. A list of one code stays one.
TEST_F(RebindAndPlay, AThirdStoredKeyIsKeptAndPlays) {
    openHub();
    const std::vector<int> three = {FlxKey::A, FlxKey::LEFT, FlxKey::J};
    ClientPrefs::keyBinds["note_left"] = three;
    ClientPrefs::keyBinds["reset"] = {FlxKey::R};
    ClientPrefs::saveSettings();
    ClientPrefs::keyBinds["note_left"] = ClientPrefs::defaultKeys.at("note_left");
    ClientPrefs::loadPrefs();
    ASSERT_EQ(ClientPrefs::keyBinds["note_left"], three);

    chooseEntry("Controls");
    auto page = std::dynamic_pointer_cast<ControlsSubState>(hub->subState);
    ASSERT_NE(page, nullptr);
    run(5);
    ASSERT_FALSE(page->grpInputs.empty());
    EXPECT_EQ(page->grpInputs[0]->text, "A");
    EXPECT_EQ(page->grpInputsAlt[0]->text, "Left");
    tap(SDLK_ESCAPE);  // the page, saved by the hub as it closes
    ASSERT_EQ(hub->subState, nullptr);
    FlxSave reread;
    ASSERT_TRUE(reread.bind("controls_v2", "tunesmith42"));
    EXPECT_EQ(reread.data["customControls"]["note_left"].toString(), "[65,37,74]");
    EXPECT_EQ(reread.data["customControls"]["reset"].toString(), "[82]") << "shown, not padded";

    std::shared_ptr<PlayState> game;
    std::shared_ptr<Note> first, second;
    ASSERT_NO_FATAL_FAILURE(backToTheMenuThenPlay(game, first, second));

    pressAt(1500, SDLK_j);
    EXPECT_TRUE(first->wasGoodHit) << "the third key";
    pressAt(3000, SDLK_a);
    EXPECT_TRUE(second->wasGoodHit) << "the first key";
    EXPECT_EQ(game->songHits, 2);
}
