#include "editors/ChartEditorFixture.h"

#include "Conductor.h"
#include "HealthIcon.h"
#include "core/Json.h"
#include "editors/Prompt.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxCamera.h"
#include "input/FlxMouse.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIDropDownHeader.h"
#include "ui/FlxUIDropDownMenuCustom.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUISpriteButton.h"
#include "ui/FlxUITabMenu.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {

Dynamic note(double time, int column, double sustain = 0) {
    return row({Dynamic(time), Dynamic(column), Dynamic(sustain)});
}
Dynamic event(double time, const std::string& name, const std::string& v1 = "", const std::string& v2 = "") {
    return row({Dynamic(time), row({row({Dynamic(name), Dynamic(v1), Dynamic(v2)})})});
}

std::vector<int> columnsOf(const Dynamic& rows) {
    std::vector<int> out;
    for (const Dynamic& r : rows.asArray()) out.push_back(r.at(1).toInt());
    return out;
}

std::vector<double> timesOf(const Dynamic& rows) {
    std::vector<double> out;
    for (const Dynamic& r : rows.asArray()) out.push_back(r.at(0).toFloat());
    return out;
}

class ChartTabs : public ChartEditor {
protected:
    // A left click at a point of the picture.
    void clickScreen(int x, int y, std::initializer_list<SDL_Keycode> held = {}) {
        for (SDL_Keycode k : held) harness->keyDown(k);
        harness->mouseMove(x, y);
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, true);
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, false);
        for (SDL_Keycode k : held) harness->keyUp(k);
        run(1);
    }
    void clickOn(const FlxSprite& s) {
        const FlxPoint p = s.getScreenPosition(nullptr);
        clickScreen(int(p.x + s.width / 2), int(p.y + s.height / 2));
    }
    // A click at a point of the editor's world (the grid), with the keys given held.
    void clickWorld(double wx, double wy, std::initializer_list<SDL_Keycode> held = {}) {
        run(1);
        const FlxPoint scroll = FlxG::camera->scroll;
        clickScreen(int(std::lround(wx - scroll.x)), int(std::lround(wy - scroll.y)), held);
    }
    // Ctrl+click on a row drawn on the grid selects it.
    void selectAt(double time, int gridColumn) {
        clickWorld(ChartingState::GRID_SIZE * gridColumn + 20, editor->getYfromStrum(time) + 5, {SDLK_LCTRL});
    }

    void showTab(const std::string& name) {
        clickOn(*editor->UI_box->getTab(name));
        ASSERT_EQ(editor->UI_box->selected_tab_id(), name);
    }
    std::shared_ptr<FlxUI> page(const std::string& name) { return editor->UI_box->getTabGroup(name); }

    template <class T> std::vector<std::shared_ptr<T>> widgets(const std::string& tab) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& m : page(tab)->members())
            if (auto w = std::dynamic_pointer_cast<T>(m)) out.push_back(w);
        return out;
    }
    std::shared_ptr<FlxButton> button(const std::string& tab, const std::string& caption) {
        for (const auto& b : widgets<FlxButton>(tab))
            if (b->text() == caption) return b;
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }
    std::shared_ptr<FlxUICheckBox> box(const std::string& tab, const std::string& label) {
        for (const auto& b : widgets<FlxUICheckBox>(tab))
            if (b->text() == label) return b;
        ADD_FAILURE() << "no box " << label;
        return nullptr;
    }
    void press(const std::string& tab, const std::string& caption) {
        if (auto b = button(tab, caption)) clickOn(*b);
    }
    void tick(const std::shared_ptr<FlxUICheckBox>& b) {
        ASSERT_NE(b, nullptr);
        clickOn(*b->box);
    }
    void stepUp(FlxUINumericStepper& s, int times = 1) {
        for (int i = 0; i < times; ++i) clickOn(*s.button_plus);
    }
    void stepDown(FlxUINumericStepper& s, int times = 1) {
        for (int i = 0; i < times; ++i) clickOn(*s.button_minus);
    }

    // The player clicks into the field, selects all of it and types `text` over it; the field
    // keeps the focus.
    void typeOver(FlxUIInputText& field, const std::string& text) {
        clickOn(field);
        ASSERT_TRUE(field.hasFocus());
        harness->keyDown(SDLK_LCTRL);
        run(1);
        tap(SDLK_a);
        harness->keyUp(SDLK_LCTRL);
        run(1);
        if (text.empty()) {
            tap(SDLK_BACKSPACE);
            return;
        }
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        harness->push(e);
        run(1);
    }
    void leaveField(FlxUIInputText& field) {
        tap(SDLK_RETURN);
        EXPECT_FALSE(field.hasFocus());
    }

    // Opens the list and clicks the row with that label.
    void choose(FlxUIDropDownMenuCustom& menu, const std::string& label) {
        clickOn(*menu.header->button);
        for (const auto& b : menu.list)
            if (b->text() == label) {
                clickOn(*b);
                return;
            }
        ADD_FAILURE() << "no row " << label;
    }
    static std::vector<std::string> labels(const FlxUIDropDownMenuCustom& menu) {
        std::vector<std::string> out;
        for (const auto& b : menu.list) out.push_back(b->text());
        return out;
    }

    Dynamic rowsOf(int sec) const { return editor->_song["notes"].at(sec)["sectionNotes"]; }
    Dynamic sec(int i) const { return editor->_song["notes"].at(i); }
    Dynamic events() const { return editor->_song["events"]; }

    // What the autosave holds, written now.
    Dynamic autosaved() {
        editor->autosaveSong();
        JsonResult parsed = Json::parse(FlxG::save.data["autosave"].asString());
        EXPECT_TRUE(parsed.ok());
        return parsed.value["song"];
    }
};

// Six sections of four beats at 100 beats a minute: a step is 150 ms, a section 2400 ms.
Dynamic sixSections(std::vector<Dynamic> section2Notes, std::vector<Dynamic> eventRows) {
    std::vector<Dynamic> sections;
    for (int i = 0; i < 6; ++i) sections.push_back(sectionOf(4, true, i == 2 ? section2Notes : std::vector<Dynamic>{}));
    return chartOf(100, sections, eventRows);
}

}  // namespace

TEST_F(ChartTabs, TheTwoTabsAsThePlayerSeesThem) {
    openOn(sixSections({note(4900, 0), note(5200, 5, 300)}, {event(4800, "Hey!", "BF", "0.6")}));
    ASSERT_NE(editor, nullptr);
    showTab("Song");
    run(2);
    keep("_song_tab");
    showTab("Section");
    run(2);
    keep("_section_tab");
}
