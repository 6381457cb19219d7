#pragma once

#include "menus/MenusFixture.h"

#include "LoadingState.h"
#include "options/OptionsState.h"

#include "Controls.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxSubState.h"

#include <memory>
#include <string>

// The options screens as the game reaches them: the save slot bound as the title binds it,
// player 1's controls from the bindings, and the hub opened (or a page through its entry).
class OptionsTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        OptionsState::curSelected = 0;
        PlayerSettings::init();
    }

    // The hub without its wipe, with the save slot bound inside the game folder.
    void openHub() {
        harness = GameHarness::start<FlxState>();
        loadLibraries();
        ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
        FlxTransitionableState::skipNextTransOut = true;
        // As the main menu opens it: through the loading step, which picks the shared library.
        FlxG::switchState(LoadingState::getNextState(std::make_shared<OptionsState>(), false));
        run(1);
        hub = current<OptionsState>();
        ASSERT_NE(hub, nullptr);
    }

    // Moves the hub's selection to `entry` with the arrow keys and chooses it.
    void chooseEntry(const std::string& entry) {
        for (int i = 0; i < 6 && hub->options[static_cast<size_t>(OptionsState::curSelected)] != entry; ++i)
            tap(SDLK_DOWN);
        ASSERT_EQ(hub->options[static_cast<size_t>(OptionsState::curSelected)], entry);
        tap(SDLK_RETURN);
    }

    template <class T> std::shared_ptr<T> openPage(const std::string& entry) {
        openHub();
        chooseEntry(entry);
        auto page = std::dynamic_pointer_cast<T>(hub->subState);
        EXPECT_NE(page, nullptr) << entry;
        return page;
    }

    // Sounds of that name playing now (menu sounds last longer than a frame).
    static int playing(const char* sound) {
        const auto buffer = Paths::sound(sound);
        int n = 0;
        for (const auto& s : FlxG::sound->list.members)
            if (s && s->exists && s->playing() && s->buffer() == buffer) ++n;
        return n;
    }

    // Sounds of that name started within the last `frames` frames.
    static int justStarted(const char* sound, int frames = 1) {
        const auto buffer = Paths::sound(sound);
        int n = 0;
        for (const auto& s : FlxG::sound->list.members)
            if (s && s->exists && s->playing() && s->buffer() == buffer &&
                s->time() < frames * 1000 * GameHarness::FRAME + 1)
                ++n;
        return n;
    }

    // The main save slot as written to disk.
    static Dynamic savedSetting(const char* key) {
        FlxSave reread;
        if (!reread.bind("rhymba", "tunesmith42")) return Dynamic();
        return reread.data[key];
    }

    void hold(SDL_Keycode key, double seconds) {
        harness->keyDown(key);
        runFor(seconds);
        harness->keyUp(key);
        run(1);
    }

    std::shared_ptr<OptionsState> hub;
};
