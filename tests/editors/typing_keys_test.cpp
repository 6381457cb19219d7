/*
 * Opens several editors, finds the text inputs in the running screen's object tree and types a
 * minus and the four arrows into each one in turn. The tree walk records for an input its tab page
 * and whether it sits in a stepper; the shared check then shows that page, gives the input the
 * focus and compares snapshots taken before and after the keys. The tests supply what differs: how
 * the screen is opened, a string holding the state the editor's own keys could move, and the least
 * number of fields to find.
 */
#include "editors/ChartEditorFixture.h"
#include "editors/EditorFixture.h"

#include "Character.h"
#include "Conductor.h"
#include "DialogueCharacter.h"
#include "core/Json.h"
#include "editors/CharacterEditorState.h"
#include "editors/DialogueCharacterEditorState.h"
#include "editors/DialogueEditorState.h"
#include "editors/MenuCharacterEditorState.h"
#include "editors/WeekEditorFreeplayState.h"
#include "editors/WeekEditorState.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "ui/FlxUINumericStepper.h"

#include <SDL.h>

#include <sstream>

// While a field of an editor has the keyboard, the keys only type: "-" (a volume key) and the
// arrows (which move offsets, lines and sections) reach the field and nothing else, whatever kind
// of field it is and on whichever page of the editor it stands.

namespace {

struct Field {
    std::shared_ptr<FlxUIInputText> input;
    // The page that shows it: its tab menu and the tab's name (none for a field outside a box).
    std::shared_ptr<FlxUITabMenu> box;
    std::string tab;
    // Set for an input found inside a numeric stepper; such inputs are counted apart from the
    // plain text fields.
    bool stepper = false;
};

// Walks depth first. Each level copies `where`, adds what it has learned and hands the copy down,
// so siblings never see each other's page or stepper mark. An input ends its branch once it is
// recorded.
void collect(const std::shared_ptr<FlxBasic>& object, std::vector<Field>& out, const Field& where) {
    if (!object) return;
    if (auto input = std::dynamic_pointer_cast<FlxUIInputText>(object)) {
        Field f = where;
        f.input = input;
        out.push_back(f);
        return;
    }
    // The groups hold the pages that are not showing as well, so their inputs are found too.
    // Returning here keeps the general group walk below from visiting the box again without a tab
    // name; with nested menus the innermost tab is the one kept.
    if (auto box = std::dynamic_pointer_cast<FlxUITabMenu>(object)) {
        for (const auto& tab : box->groups) {
            Field inside = where;
            inside.box = box;
            inside.tab = tab->name;
            collect(tab, out, inside);
        }
        return;
    }
    Field inside = where;
    if (std::dynamic_pointer_cast<FlxUINumericStepper>(object)) inside.stepper = true;
    if (auto sprites = std::dynamic_pointer_cast<FlxSpriteGroup>(object)) {
        for (const auto& member : sprites->members()) collect(member, out, inside);
        return;
    }
    if (auto group = std::dynamic_pointer_cast<FlxGroupBase>(object))
        for (int i = 0; i < group->length(); ++i) collect(group->basicAt(i), out, inside);
}

// The walk starts from an empty Field, so an input outside a tab menu keeps a null box and
// typesOnly switches no page for it.
std::vector<Field> fieldsOf(FlxState& screen) {
    std::vector<Field> out;
    for (const auto& member : screen.members) collect(member, out, {});
    return out;
}

std::string cameraView() {
    std::ostringstream s;
    for (const auto& camera : FlxG::cameras.list)
        if (camera) s << camera->scroll.x << "," << camera->scroll.y << "," << camera->zoom << ";";
    return s.str();
}

}  // namespace

// Each field of the running screen, on its page, takes "-" and the arrows as text; the sound's
// volume, the tray, the cameras and `view` (what the editor's own keys would move) stay as they
// were. The screen is to have at least `texts` text fields and `steppers` steppers' fields.
template <class Base> class TypingKeysOn : public Base {
protected:
    // `view` is called before and after the keys for each field, so it has to read the editor's
    // present state. The minimum counts keep the check from passing on a screen where the walk
    // found nothing.
    void typesOnly(const std::function<std::string()>& view, int texts, int steppers) {
        const std::shared_ptr<FlxState> screen = FlxG::state();
        std::vector<Field> fields = fieldsOf(*screen);
        int textCount = 0, stepperCount = 0;
        // The conditional yields the counter itself, so the one increment goes to whichever kind
        // the field is.
        for (const Field& f : fields) ++(f.stepper ? stepperCount : textCount);
        EXPECT_GE(textCount, texts);
        EXPECT_GE(stepperCount, steppers);
        // Half volume leaves room both ways, so a volume key that got through shows as a change
        // instead of being lost at a limit.
        FlxG::sound->setVolume(0.5);
        for (const Field& f : fields) {
            SCOPED_TRACE((f.stepper ? "stepper field " : "text field ") + f.input->name + " on page " + f.tab);
            if (f.box) f.box->setSelectedTabId(f.tab);
            // The page switch gets its frame before the snapshots, so whatever the switch itself
            // moves is already in them. `this->` is needed because the base depends on the
            // template parameter.
            this->run(1);
            const std::string seen = view(), cameras = cameraView();
            const bool trayShown = FlxG::sound->soundTray.visible;
            f.input->setHasFocus(true);
            f.input->setCaretIndex(int(f.input->text().size()));
            this->run(1);
            // SDL sends a key press and the text it produces as separate events, so both are
            // pushed: the first could set off a shortcut, the second carries the character. The
            // zeroed event ends the text after the one byte.
            this->harness->keyDown(SDLK_MINUS);
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.text[0] = '-';
            this->harness->push(e);
            this->run(1);
            this->harness->keyUp(SDLK_MINUS);
            this->run(1);
            EXPECT_NE(f.input->text().find('-'), std::string::npos) << "the minus is typed: " << f.input->text();
            for (SDL_Keycode arrow : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN}) this->tap(arrow);
            EXPECT_DOUBLE_EQ(FlxG::sound->volume(), 0.5);
            EXPECT_EQ(FlxG::sound->soundTray.visible, trayShown) << "no volume tray";
            EXPECT_EQ(view(), seen);
            EXPECT_EQ(cameraView(), cameras);
            f.input->setHasFocus(false);
            this->run(1);
            // Stops at the first field whose keys changed the screen, since the remaining inputs
            // belong to the screen that was left.
            ASSERT_EQ(FlxG::state(), screen) << "the keys left the screen";
        }
        EXPECT_EQ(FlxG::sound->volumeDownKeys, TitleState::volumeDownKeys) << "the sound keys come back after";
    }
};

using TypingKeys = TypingKeysOn<EditorTest>;
using ChartTypingKeys = TypingKeysOn<ChartEditor>;

TEST_F(TypingKeys, CharacterEditor) {
    auto editor = openFromHub<CharacterEditorState>("Character Editor");
    ASSERT_NE(editor, nullptr);
    typesOnly(
        [&] {
            // An animation "idle" with offsets 5 and -2 gives "idle:[5,-2];", and the current
            // animation follows at the end, so a moved offset and a changed selection both show.
            std::ostringstream s;
            for (const auto& a : editor->char_->animationsArray)
                if (a.offsets)
                    s << a.anim << ":" << Json::stringify(DynamicConvert<std::vector<double>>::toDynamic(*a.offsets))
                      << ";";
            s << editor->curAnim;
            return s.str();
        },
        3, 5);
}

TEST_F(TypingKeys, MenuCharacterEditor) {
    auto editor = openFromHub<MenuCharacterEditorState>("Menu Character Editor");
    ASSERT_NE(editor, nullptr);
    typesOnly([&] { return Json::stringify(editor->characterFile["position"]); }, 3, 1);
}

TEST_F(TypingKeys, WeekEditorAndItsFreePlayPage) {
    resetWeekEditor();
    auto editor = openFromHub<WeekEditorState>("Week Editor");
    ASSERT_NE(editor, nullptr);
    typesOnly([] { return std::string(); }, 8, 0);
    click("Freeplay");
    // Dropped before the wait, so that the test does not keep the left screen alive.
    editor.reset();
    auto page = settle<WeekEditorFreeplayState>();
    ASSERT_NE(page, nullptr);
    typesOnly([&] { return std::to_string(page->curSelected); }, 1, 3);
    WeekEditorState::loadedWeek = Dynamic();
}

TEST_F(TypingKeys, DialogueEditor) {
    auto editor = openFromHub<DialogueEditorState>("Dialogue Editor");
    ASSERT_NE(editor, nullptr);
    typesOnly([&] { return std::to_string(editor->curSelected); }, 3, 1);
}

TEST_F(TypingKeys, DialoguePortraitEditor) {
    auto editor = openFromHub<DialogueCharacterEditorState>("Dialogue Portrait Editor");
    ASSERT_NE(editor, nullptr);
    typesOnly(
        [&] {
            std::ostringstream s;
            for (const auto& [name, anim] : editor->character->dialogueAnimations)
                s << name << ":" << Json::stringify(anim["idle_offsets"]) << Json::stringify(anim["loop_offsets"]);
            s << editor->mainGroup->x << "," << editor->mainGroup->y;
            return s.str();
        },
        4, 3);
}

TEST_F(ChartTypingKeys, ChartEditor) {
    openOn(chartOf(120, {sectionOf(4, true), sectionOf(4, true), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    // Section 1 of three has a neighbour on both sides, so an arrow that leaked through could move
    // either way and be seen.
    editor->changeSection(1);
    run(2);
    typesOnly([] { return std::to_string(ChartingState::curSec) + "@" + std::to_string(Conductor::songPosition); }, 4,
              5);
}
