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
#include "options/NotesSubState.h"
#include "options/OptionsState.h"
#include "support/TextWalk.h"

class TextsOnScreen : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        resetWeekEditor();
    }

    // The texts of the running screen that do not lie wholly on it.
    std::string cutTexts(const std::string& screen) {
        harness->dumpPicture("_" + screen);
        return TextWalk::cutTexts(FlxG::state(), screen);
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
