/*
 * Runs a menu that lists the editors and, along its bottom bar, the mod directory they will work
 * with. Up and down move through the entries, left and right through the directories, and
 * accepting an entry makes its editor and switches to it. A table ties each entry's text to a
 * registered class name, so the editors are created by reflection and their headers are not needed
 * here. The chosen directory is kept in Paths::currentModDirectory, which outlives the menu.
 */
#include "editors/MasterEditorMenu.h"

#include "Alphabet.h"
#include "Character.h"
#include "Controls.h"
#include "DiscordClient.h"
#include "FreeplayState.h"
#include "LoadingState.h"
#include "MainMenuState.h"
#include "Paths.h"
#include "WeekData.h"
#include "core/ClassBuilder.h"
#include "core/ClassInfo.h"
#include "core/DynamicConvert.h"
#include "core/Std.h"
#include "core/Type.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "input/FlxMouse.h"

#include <algorithm>
#include <cctype>

namespace {

// Each entry with the class it opens, its arguments and whether the asset library is chosen
// first. The editors are made by their registered names.
struct EditorEntry {
    const char* entry;
    const char* className;
    bool throughLoading;
};

// The first column is compared exactly with the menu's option text, so an option spelled
// differently opens nothing. The class names must match the registered ones just as closely.
const EditorEntry EDITORS[] = {
    {"Week Editor", "editors.WeekEditorState", false},
    {"Menu Character Editor", "editors.MenuCharacterEditorState", false},
    {"Dialogue Editor", "editors.DialogueEditorState", true},
    {"Dialogue Portrait Editor", "editors.DialogueCharacterEditorState", true},
    {"Character Editor", "editors.CharacterEditorState", true},
    {"Chart Editor", "editors.ChartingState", true},
};

}  // namespace

MasterEditorMenu::MasterEditorMenu() = default;

// Finds the table row for the entry, creates its class and, where the row asks for it, hands the
// new state to LoadingState. Null means an unknown entry, an unregistered class or an object that
// is not an FlxState; update() then stays in the menu.
std::shared_ptr<FlxState> MasterEditorMenu::editorFor(const std::string& entry) {
    for (const EditorEntry& e : EDITORS) {
        if (entry != e.entry) continue;
        const ClassInfo* cls = Type::resolveClass(e.className);
        if (!cls) return nullptr;
        std::vector<Dynamic> args;
        // Only this editor gets constructor arguments; the others are created with an empty list.
        // The test is on the entry's text, so renaming the entry means changing it here too.
        if (entry == "Character Editor") args = {Dynamic(Character::DEFAULT_CHARACTER), Dynamic(false)};
        auto editor = dynamicShared<FlxState>(Type::createInstance(cls, std::move(args)));
        if (!editor) return nullptr;
        return e.throughLoading ? LoadingState::getNextState(editor, false) : editor;
    }
    return nullptr;
}

void MasterEditorMenu::create() {
    if (FlxG::camera) FlxG::camera->bgColor = 0xFF000000;
    DiscordClient::changePresence("Editors Main Menu", "");

    auto bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->scrollFactor = FlxPoint(0, 0);
    bg->color = 0xFF353535;
    add(bg);

    grpTexts = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpTexts);
    for (size_t i = 0; i < options.size(); ++i) {
        auto leText = std::make_shared<Alphabet>(90, 320, options[i], true);
        leText->isMenuItem = true;
        leText->targetY = int(i);
        grpTexts->add(leText);
        // Called after targetY is set, since the place to snap to depends on it.
        leText->snapToPosition();
    }

    auto textBG = std::make_shared<FlxSprite>(0, FlxG::height - 42);
    textBG->makeGraphic(FlxG::width, 42, 0xFF000000);
    textBG->alpha = 0.6;
    add(textBG);

    directoryTxt = std::make_shared<FlxText>(textBG->x, textBG->y + 4, FlxG::width, "", 32);
    directoryTxt->setFormat(Paths::font("vcr.ttf"), 32, FlxColor::WHITE, FlxTextAlign::CENTER);
    directoryTxt->scrollFactor = FlxPoint(0, 0);
    add(directoryTxt);

    for (const std::string& folder : Paths::getModDirectories()) directories.emplace_back(folder);

    // Starts on the directory already loaded, so opening the menu keeps the current choice.
    // Without a match curDirectory stays as it was.
    const auto found = std::find_if(directories.begin(), directories.end(), [](const Dynamic& d) {
        return d.isString() && d.asString() == Paths::currentModDirectory;
    });
    if (found != directories.end()) curDirectory = int(found - directories.begin());
    // Needs directoryTxt and the filled list, so it comes after both.
    changeDirectory();
    changeSelection();

    if (FlxG::mouse) FlxG::mouse->setVisible(false);
    MusicBeatState::create();
}

void MasterEditorMenu::update(double elapsed) {
    Controls& c = controls();
    if (c.UI_UP_P()) changeSelection(-1);
    if (c.UI_DOWN_P()) changeSelection(1);
    if (c.UI_LEFT_P()) changeDirectory(-1);
    if (c.UI_RIGHT_P()) changeDirectory(1);

    if (c.BACK()) MusicBeatState::switchState(std::make_shared<MainMenuState>());

    if (c.ACCEPT()) {
        if (auto editor = editorFor(options[size_t(curSelected)])) {
            MusicBeatState::switchState(editor);
            if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
            FreeplayState::destroyFreeplayVocals();
        }
    }

    // Numbers the entries relative to the selection: with curSelected 2, the first three get -2,
    // -1 and 0, and the one at 0 is drawn fully opaque.
    int bullShit = 0;
    for (const auto& item : grpTexts->members) {
        if (!item) continue;
        item->targetY = bullShit - curSelected;
        ++bullShit;
        item->alpha = item->targetY == 0 ? 1 : 0.6;
    }
    MusicBeatState::update(elapsed);
}

void MasterEditorMenu::changeSelection(int change) {
    FlxG::sound->play(Paths::sound("scrollMenu"), 0.4);
    curSelected += change;
    // Stepping past either end wraps round: with six options, -1 becomes 5 and 6 becomes 0.
    if (curSelected < 0) curSelected = int(options.size()) - 1;
    if (curSelected >= int(options.size())) curSelected = 0;
}

void MasterEditorMenu::changeDirectory(int change) {
    FlxG::sound->play(Paths::sound("scrollMenu"), 0.4);
    curDirectory += change;
    if (curDirectory < 0) curDirectory = int(directories.size()) - 1;
    if (curDirectory >= int(directories.size())) curDirectory = 0;

    // Runs before the assignment below, so a named directory chosen here has the last word.
    WeekData::setDirectoryFromWeek();
    const Dynamic& chosen = directories[size_t(curDirectory)];
    std::string shown;
    if (!chosen.isString() || chosen.asString().empty()) {
        shown = "< No Mod Directory Loaded >";
    } else {
        Paths::currentModDirectory = chosen.asString();
        shown = "< Loaded Mod Directory: " + chosen.asString() + " >";
    }
    // Only the displayed text is uppercased; the stored directory name keeps its case. Taking
    // unsigned char keeps non-ASCII bytes from reaching toupper as negative values, which is
    // undefined.
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    directoryTxt->setText(shown);
}

REFLECT_CLASS(MasterEditorMenu, "editors.MasterEditorMenu", MusicBeatState)
    .constructor<>()
    .field(REFLECTED(MasterEditorMenu::options))
    .field(REFLECTED(MasterEditorMenu::grpTexts))
    .field(REFLECTED(MasterEditorMenu::directories))
    .field(REFLECTED(MasterEditorMenu::curSelected))
    .field(REFLECTED(MasterEditorMenu::curDirectory))
    .field(REFLECTED(MasterEditorMenu::directoryTxt))
    .method(REFLECTED(MasterEditorMenu::changeSelection), 0)
    .method(REFLECTED(MasterEditorMenu::changeDirectory), 0);
