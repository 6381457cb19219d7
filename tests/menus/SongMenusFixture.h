#pragma once

#include "MenusFixture.h"

#include "CoolUtil.h"
#include "FreeplayState.h"
#include "Highscore.h"
#include "PlayState.h"
#include "WeekData.h"

#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"

#include <filesystem>
#include <string>

// The menus around the song, opened as the main menu opens them, with the statics they keep
// across screens as at program start.
class SongMenusTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        PlayerSettings::init();
        StoryMenuState::curWeek = 0;
        StoryMenuState::lastDifficultyName.clear();
        FreeplayState::curSelected = 0;
        FreeplayState::lastDifficultyName.clear();
        FreeplayState::destroyFreeplayVocals();
        PlayState::isStoryMode = false;
        PlayState::storyWeek = 0;
        PlayState::storyDifficulty = 1;
        PlayState::SONG = Dynamic();
        Highscore::weekScores = std::make_shared<DynMap>();
        Highscore::songScores = std::make_shared<DynMap>();
        Highscore::songRating = std::make_shared<DynMap>();
    }
    void TearDown() override {
        FreeplayState::destroyFreeplayVocals();
        MenusTest::TearDown();
    }

    // The main menu without its wipe, the save slot bound as the title leaves it, then its entry
    // chosen; returns once the wipe to the chosen screen is over.
    template <class T> std::shared_ptr<T> openFromMainMenu(int entry) {
        FlxTransitionableState::skipNextTransOut = true;
        start<MainMenuState>();
        FlxG::save.bind("rhymba", "tunesmith42");
        Highscore::load();
        run(1);
        return chooseOnMainMenu<T>(entry);
    }

    // Chooses an entry on the main menu now showing.
    template <class T> std::shared_ptr<T> chooseOnMainMenu(int entry) {
        auto menu = current<MainMenuState>();
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        MainMenuState::curSelected = entry;
        menu->changeItem();
        tap(SDLK_RETURN);
        runFor(1.0 + 0.6 + 0.1);
        auto screen = current<T>();
        EXPECT_NE(screen, nullptr);
        runFor(0.8);  // the incoming wipe
        return screen;
    }

    // Presses and releases a key; the press frame is the one the screen reacts in.
    void press(std::initializer_list<SDL_Keycode> keys) {
        for (SDL_Keycode k : keys) harness->keyDown(k);
        run(1);
        for (SDL_Keycode k : keys) harness->keyUp(k);
        run(1);
    }

    int playing(const char* sound) const {
        const auto buffer = Paths::sound(sound);
        int n = 0;
        for (const auto& s : FlxG::sound->list.members)
            if (s && s->exists && s->playing() && s->buffer() == buffer) ++n;
        return n;
    }

    // A mod holding one week whose file is given, with its songs' charts.
    void writeModWeek(const std::string& name, const std::string& weekFile) {
        writeFile("mods/testmod/weeks/" + name + ".json", weekFile);
        writeFile("mods/testmod/pack.json", R"({"name": "testmod"})");
        writeFile("modsList.txt", "testmod|1\n");
    }

    void keep(const std::string& suffix) {
        const std::string path = harness->dumpPicture(suffix);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
};
