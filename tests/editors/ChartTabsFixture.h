#pragma once

#include "editors/ChartEditorFixture.h"

#include "FlxUIDropDownMenuCustom.h"
#include "flixel/system/FlxCamera.h"
#include "input/FlxMouse.h"
#include "ui/FlxButton.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUITabMenu.h"

#include <cstring>
#include <string>

// The chart editor's tabs used as a player uses them: the tab chosen with a click, the widgets
// clicked where they are drawn.
class ChartTabs : public ChartEditor {
protected:
    // A left click at a point of the picture (the tabs stand still while the grid scrolls).
    void clickScreen(double x, double y) {
        const int sx = int(std::lround(x)), sy = int(std::lround(y));
        harness->mouseMove(sx, sy);
        run(1);
        harness->mouseButton(sx, sy, SDL_BUTTON_LEFT, true);
        run(1);
        harness->mouseButton(sx, sy, SDL_BUTTON_LEFT, false);
        run(1);
    }
    void clickMiddleOf(const FlxObject& target) {
        clickScreen(target.x + target.width / 2, target.y + target.height / 2);
    }

    // A left click at a point of the editor's world (the grid), with the keys given held.
    void clickWorld(double wx, double wy, std::initializer_list<SDL_Keycode> held = {}) {
        run(1);
        const FlxPoint scroll = FlxG::camera->scroll;
        for (SDL_Keycode k : held) harness->keyDown(k);
        clickScreen(wx - scroll.x, wy - scroll.y);
        for (SDL_Keycode k : held) harness->keyUp(k);
        run(1);
    }

    // A click into the field, all of its text selected and replaced by `text` as typed, Enter.
    void typeInto(FlxUIInputText& field, const std::string& text) {
        clickMiddleOf(field);
        EXPECT_TRUE(field.hasFocus());
        harness->keyDown(SDLK_LCTRL);
        run(1);
        tap(SDLK_a);
        harness->keyUp(SDLK_LCTRL);
        run(1);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        harness->push(e);
        run(1);
        tap(SDLK_RETURN);
    }

    void showTab(const std::string& name) {
        auto tab = editor->UI_box->getTab(name);
        ASSERT_NE(tab, nullptr) << name;
        clickMiddleOf(*tab);
        ASSERT_EQ(editor->UI_box->selected_tab_id(), name);
    }

    void tick(FlxUICheckBox& box) { clickScreen(box.box->x + box.box->width / 2, box.box->y + box.box->height / 2); }

    // Opens the list and clicks the row with that label.
    void choose(FlxUIDropDownMenuCustom& list, const std::string& label) {
        clickMiddleOf(*list.header);
        ASSERT_TRUE(list.dropPanel->visible) << "the list opens";
        for (const auto& row : list.list) {
            if (row->text() != label) continue;
            // A long list shows what fits on screen; the wheel brings the rest.
            for (size_t i = 0; i < list.list.size() && !row->visible; ++i) {
                harness->mouseWheel(-1);
                run(1);
            }
            clickMiddleOf(*row);
            EXPECT_FALSE(list.dropPanel->visible) << "choosing closes the list";
            return;
        }
        ADD_FAILURE() << "no row " << label;
    }

    std::vector<std::string> labels(const FlxUIDropDownMenuCustom& list) const {
        std::vector<std::string> out;
        for (const auto& row : list.list) out.push_back(row->text());
        return out;
    }

    // The button with that caption on a tab page.
    std::shared_ptr<FlxButton> button(const std::string& tabName, const std::string& caption) {
        auto tab = editor->UI_box->getTabGroup(tabName);
        if (tab)
            for (const auto& member : tab->members())
                if (auto b = std::dynamic_pointer_cast<FlxButton>(member); b && b->text() == caption) return b;
        ADD_FAILURE() << "no button " << caption << " on " << tabName;
        return nullptr;
    }
    void pressButton(const std::string& tabName, const std::string& caption) {
        if (auto b = button(tabName, caption)) clickMiddleOf(*b);
    }
};
