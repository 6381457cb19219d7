/*
 * Shows a vertical list of entries and opens the page whose label is picked. create() builds the
 * list and two arrow markers, update() turns input into moves or an opening, and changeSelection()
 * redraws the highlight. The label text is the link between list and page, compared as a plain
 * string. The selected index is static, so coming back to the screen lands on the same entry.
 */
#include "options/OptionsState.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "DiscordClient.h"
#include "LoadingState.h"
#include "MainMenuState.h"
#include "Paths.h"
#include "options/ControlsSubState.h"
#include "options/GameplaySettingsSubState.h"
#include "options/GraphicsSettingsSubState.h"
#include "options/NoteOffsetState.h"
#include "options/NotesSubState.h"
#include "options/VisualsUISubState.h"

#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

// These strings are both drawn and compared in openSelectedSubstate(), so a label changed here
// must be changed there too.
const std::vector<std::string> OptionsState::ENTRIES = {"Note Colors", "Controls",       "Adjust Delay and Combo",
                                                        "Graphics",    "Visuals and UI", "Gameplay"};

// Each screen gets its own copy, so changing its list leaves the constant one alone.
OptionsState::OptionsState() : options(ENTRIES) {}

void OptionsState::create() {
    DiscordClient::changePresence("Options Menu", "");

    auto bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->color = 0xFFEA71FD;
    bg->updateHitbox();
    bg->screenCenter();
    bg->antialiasing = ClientPrefs::globalAntialiasing;
    add(bg);

    grpOptions = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpOptions);

    const double count = static_cast<double>(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        auto entry = std::make_shared<Alphabet>(0, 0, options[i], true);
        entry->screenCenter();
        // Spreads the entries 100 apart around the centre. With six, the offsets run from (0 - 3)
        // * 100 + 50 = -250 to (5 - 3) * 100 + 50 = 250.
        entry->y += (static_cast<double>(i) - count / 2) * 100 + 50;
        grpOptions->add(entry);
    }

    selectorLeft = std::make_shared<Alphabet>(0, 0, ">", true);
    add(selectorLeft);
    selectorRight = std::make_shared<Alphabet>(0, 0, "<", true);
    add(selectorRight);

    // Needs the group and both markers in place, since it positions the markers beside the
    // selected entry.
    changeSelection();
    ClientPrefs::saveSettings();

    MusicBeatState::create();
}

void OptionsState::closeSubState() {
    MusicBeatState::closeSubState();
    // Pages write their values into ClientPrefs while open; saving here covers whichever page has
    // just closed.
    ClientPrefs::saveSettings();
}

void OptionsState::openSelectedSubstate(const std::string& label) {
    // The match is exact, and a label that fits no branch does nothing. The last branch switches
    // to a new state instead of opening a page on top.
    if (label == "Note Colors") openSubState(std::make_shared<NotesSubState>());
    else if (label == "Controls") openSubState(std::make_shared<ControlsSubState>());
    else if (label == "Graphics") openSubState(std::make_shared<GraphicsSettingsSubState>());
    else if (label == "Visuals and UI") openSubState(std::make_shared<VisualsUISubState>());
    else if (label == "Gameplay") openSubState(std::make_shared<GameplaySettingsSubState>());
    else if (label == "Adjust Delay and Combo")
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<NoteOffsetState>(), false));
}

void OptionsState::update(double elapsed) {
    MusicBeatState::update(elapsed);

    Controls& c = controls();
    if (c.UI_UP_P()) changeSelection(-1);
    if (c.UI_DOWN_P()) changeSelection(1);

    if (c.BACK()) {
        FlxG::sound->play(Paths::sound("cancelMenu"));
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
    }

    // Runs after the moves above, so an up or down press in the same update already counts towards
    // the entry opened.
    if (c.ACCEPT()) openSelectedSubstate(options[static_cast<size_t>(curSelected)]);
}

void OptionsState::changeSelection(int change) {
    const int count = static_cast<int>(options.size());
    // Wraps at both ends: with six entries, -1 becomes 5 and 6 becomes 0.
    curSelected += change;
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;

    int k = 0;
    for (const auto& entry : grpOptions->members) {
        if (!entry) continue;
        // Holds the distance from the selected entry, negative above and positive below. With
        // entry 2 selected, entry 0 gets -2, and 0 marks the selected one.
        entry->targetY = k - curSelected;
        entry->alpha = 0.6;
        if (entry->targetY == 0) {
            entry->alpha = 1;
            selectorLeft->setPosition(entry->x - 63, entry->y);
            // The right marker depends on the entry's width, so it moves with the length of the
            // label, while the left one keeps a fixed gap of 63.
            selectorRight->setPosition(entry->x + entry->width + 15, entry->y);
        }
        ++k;
    }
    FlxG::sound->play(Paths::sound("scrollMenu"));
}

REFLECT_CLASS(OptionsState, "options.OptionsState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(OptionsState::curSelected))
    .field(REFLECTED(OptionsState::options))
    .field(REFLECTED(OptionsState::grpOptions))
    .field(REFLECTED(OptionsState::selectorLeft))
    .field(REFLECTED(OptionsState::selectorRight))
    .method(REFLECTED(OptionsState::changeSelection), 0)
    .method(REFLECTED(OptionsState::openSelectedSubstate))
    .method(REFLECTED(OptionsState::closeSubState));
