#pragma once

#include "gameplay/GameplayFixture.h"

#include "MainMenuState.h"
#include "editors/MasterEditorMenu.h"
#include "editors/WeekEditorState.h"
#include "flixel/FlxObject.h"
#include "flixel/system/FlxTransitionableState.h"
#include "support/StandInDialog.h"
#include "sys/FileDialog.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUITabMenu.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

// An editor reached as the player reaches it: the main menu, key 7, an entry of the editors'
// menu; the dialogs answered by a StandInDialog.
class EditorTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        dialog = std::make_shared<StandInDialog>();
        FileDialog::setBackend(dialog);
    }
    void TearDown() override {
        FileDialog::setBackend(nullptr);
        GameplayTest::TearDown();
    }

    // The week editor's statics as at program start: they outlive its screens.
    static void resetWeekEditor() {
        WeekEditorState::weekFileName = "week1";
        WeekEditorState::loadedWeek = Dynamic();
        WeekEditorState::loadError = false;
    }

    template <class T> std::shared_ptr<T> openFromHub(const std::string& entry) {
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(std::make_shared<MainMenuState>());
        FlxG::save.bind("rhymba", "tunesmith42");
        run(2);
        tap(SDLK_7);
        runFor(0.6 + 0.2);
        auto hub = current<MasterEditorMenu>();
        EXPECT_NE(hub, nullptr);
        if (!hub) return nullptr;
        runFor(0.8);
        return chooseInHub<T>(entry);
    }

    // From the editors' menu on screen: down to `entry`, Enter.
    template <class T> std::shared_ptr<T> chooseInHub(const std::string& entry) {
        auto hub = current<MasterEditorMenu>();
        EXPECT_NE(hub, nullptr);
        if (!hub) return nullptr;
        for (size_t i = 0; i < hub->options.size() && hub->options[size_t(hub->curSelected)] != entry; ++i)
            tap(SDLK_DOWN);
        EXPECT_EQ(hub->options[size_t(hub->curSelected)], entry);
        tap(SDLK_RETURN);
        return settle<T>();
    }

    // The screen of type T once the switch to it and its wipe are over.
    template <class T> std::shared_ptr<T> settle() {
        runFor(0.6 + 0.2);
        auto screen = current<T>();
        EXPECT_NE(screen, nullptr);
        if (screen) runFor(0.8);
        return screen;
    }

    // The player types `text` over the whole of the field and leaves it with Enter.
    void typeInto(FlxUIInputText& field, const std::string& text) {
        field.setHasFocus(true);
        harness->keyDown(SDLK_LCTRL);
        run(1);
        tap(SDLK_a);
        harness->keyUp(SDLK_LCTRL);
        run(1);
        if (text.empty()) {
            tap(SDLK_BACKSPACE);
        } else {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
            harness->push(e);
            run(1);
        }
        tap(SDLK_RETURN);
    }

    // The button with that caption on the running screen or on one of its panels' tabs.
    std::shared_ptr<FlxButton> button(const std::string& caption) {
        for (const auto& member : FlxG::state()->members) {
            if (auto b = std::dynamic_pointer_cast<FlxButton>(member); b && b->text() == caption) return b;
            auto box = std::dynamic_pointer_cast<FlxUITabMenu>(member);
            if (!box) continue;
            for (const auto& tab : box->groups)
                for (const auto& inner : tab->members())
                    if (auto b = std::dynamic_pointer_cast<FlxButton>(inner); b && b->text() == caption) return b;
        }
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }
    void click(const std::string& caption) {
        if (auto b = button(caption)) b->onUp();
        run(1);
    }

    // A left click at the middle of `target` as it stands on screen.
    void clickOn(const FlxObject& target) {
        const int x = int(target.x + target.width / 2), y = int(target.y + target.height / 2);
        harness->mouseMove(x, y);
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, true);
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, false);
        run(1);
    }

    static std::string readAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static FileDialogResult chosen(const std::filesystem::path& p) { return StandInDialog::chosen(p); }

    std::shared_ptr<StandInDialog> dialog;
};
