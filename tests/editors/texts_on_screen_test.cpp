// Every text the editors, their hub and the note-colours page place on the screen fits on it:
// none is cut at an edge.

#include "EditorFixture.h"

#include "Alphabet.h"
#include "LoadingState.h"
#include "editors/CharacterEditorState.h"
#include "editors/ChartingState.h"
#include "editors/DialogueCharacterEditorState.h"
#include "editors/DialogueEditorState.h"
#include "editors/MenuCharacterEditorState.h"
#include "editors/WeekEditorFreeplayState.h"
#include "editors/WeekEditorState.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"
#include "options/NotesSubState.h"
#include "options/OptionsState.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

struct Box {
    double left, top, right, bottom;
};

// Where a visible text's ink lies on the screen, walking the screen's groups, tab pages and
// sub-states; `found` gets a box and a name for each text or sprite-font letter.
class TextWalk {
public:
    struct Found {
        std::string name;
        Box box;
        // An entry of a scrolling menu, which may stand wholly off the screen when scrolled away.
        bool menuItem;
    };
    std::vector<Found> found;

    void walk(const std::shared_ptr<FlxBasic>& object, const std::string& holder = "") {
        if (!object || !object->exists || !object->visible) return;
        if (auto state = std::dynamic_pointer_cast<FlxState>(object)) {
            for (const auto& member : state->members) walk(member);
            walk(state->subState);
            return;
        }
        if (auto text = std::dynamic_pointer_cast<FlxText>(object)) return addText(*text);
        if (auto alphabet = std::dynamic_pointer_cast<Alphabet>(object)) {
            for (const auto& letter : alphabet->letters)
                if (letter && letter->exists && letter->visible && letter->alpha > 0)
                    addSprite(*letter, "sprite-font \"" + alphabet->text + "\"", alphabet->isMenuItem);
            return;
        }
        if (auto box = std::dynamic_pointer_cast<FlxUITabMenu>(object)) {
            for (const auto& member : box->members()) walk(member);
            for (const auto& tab : box->groups) walk(tab);
            return;
        }
        if (auto sprites = std::dynamic_pointer_cast<FlxSpriteGroup>(object)) {
            for (const auto& member : sprites->members()) walk(member, holder);
            return;
        }
        if (auto group = std::dynamic_pointer_cast<FlxGroupBase>(object))
            for (int i = 0; i < group->length(); ++i) walk(group->basicAt(i), holder);
    }

private:
    static FlxPoint drawnAt(const FlxSprite& s) {
        const auto camera = s.getCamera();
        FlxPoint p = s.getScreenPosition(camera.get());
        return FlxPoint(p.x - s.offset.x, p.y - s.offset.y);
    }

    void addText(FlxText& text) {
        if (text.text().empty() || text.alpha <= 0) return;
        const FlxPoint p = drawnAt(text);
        const double w = text.width, inkWidth = std::min(text.textWidth(), w > 0 ? w : text.textWidth());
        double left = p.x;
        if (text.alignment() == FlxTextAlign::CENTER) left += (w - inkWidth) / 2;
        else if (text.alignment() == FlxTextAlign::RIGHT) left += w - inkWidth;
        found.push_back({"text \"" + text.text() + "\"", {left, p.y, left + inkWidth, p.y + text.textHeight()}, false});
    }

    void addSprite(FlxSprite& s, const std::string& name, bool menuItem) {
        const FlxPoint p = drawnAt(s);
        found.push_back(
            {name,
             {p.x, p.y, p.x + s.frameWidth * std::abs(s.scale.x), p.y + s.frameHeight * std::abs(s.scale.y)},
             menuItem});
    }
};

}  // namespace

class TextsOnScreen : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        resetWeekEditor();
    }

    // The texts of the running screen that do not lie wholly on it: cut at an edge or placed
    // past it. A menu entry scrolled wholly off the screen is where its menu put it.
    std::string cutTexts(const std::string& screen) {
        harness->dumpPicture("_" + screen);
        TextWalk walk;
        walk.walk(FlxG::state());
        const double W = FlxG::width, H = FlxG::height;
        std::ostringstream cut;
        for (const auto& [name, b, menuItem] : walk.found) {
            const bool onScreen = b.right > 0 && b.left < W && b.bottom > 0 && b.top < H;
            // Half a pixel of slack for rounding of the drawn position.
            const bool inside = b.left >= -0.5 && b.top >= -0.5 && b.right <= W + 0.5 && b.bottom <= H + 0.5;
            if (!inside && (onScreen || !menuItem))
                cut << screen << ": " << name << " at (" << b.left << ", " << b.top << ") to (" << b.right << ", "
                    << b.bottom << ")\n";
        }
        return cut.str();
    }

    void backToHub() {
        tap(SDLK_ESCAPE);
        runFor(0.6 + 0.2);
        if (!current<MasterEditorMenu>()) {
            FlxTransitionableState::skipNextTransOut = true;
            FlxG::switchState(std::make_shared<MasterEditorMenu>());
        }
        // The hub's wipe in, during which it takes no keys.
        runFor(0.8);
    }
};

TEST_F(TextsOnScreen, EveryEditorTheHubAndTheNoteColoursPageKeepTheirTextsOnScreen) {
    std::string cut;
    openFromHub<WeekEditorState>("Week Editor");
    cut += cutTexts("week");
    click("Freeplay");
    settle<WeekEditorFreeplayState>();
    cut += cutTexts("week_freeplay");
    backToHub();
    chooseInHub<MenuCharacterEditorState>("Menu Character Editor");
    cut += cutTexts("menu_character");
    backToHub();
    chooseInHub<DialogueEditorState>("Dialogue Editor");
    cut += cutTexts("dialogue");
    backToHub();
    chooseInHub<DialogueCharacterEditorState>("Dialogue Portrait Editor");
    cut += cutTexts("portrait");
    backToHub();
    chooseInHub<CharacterEditorState>("Character Editor");
    cut += cutTexts("character");
    backToHub();
    chooseInHub<ChartingState>("Chart Editor");
    cut += cutTexts("chart");

    // The hub with each entry selected, once its entries have eased into place.
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<MasterEditorMenu>());
    runFor(0.8);
    auto hub = current<MasterEditorMenu>();
    ASSERT_NE(hub, nullptr);
    for (size_t i = 0; i < hub->options.size(); ++i) {
        runFor(0.6);
        cut += cutTexts("hub_" + std::to_string(i));
        tap(SDLK_DOWN);
    }

    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(LoadingState::getNextState(std::make_shared<OptionsState>(), false));
    run(2);
    auto options = current<OptionsState>();
    ASSERT_NE(options, nullptr);
    for (size_t i = 0;
         i < options->options.size() && options->options[size_t(OptionsState::curSelected)] != "Note Colors"; ++i)
        tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    run(5);
    ASSERT_NE(std::dynamic_pointer_cast<NotesSubState>(options->subState), nullptr);
    cut += cutTexts("note_colours");

    EXPECT_EQ(cut, "");
}
