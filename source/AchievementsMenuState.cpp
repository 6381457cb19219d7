/*
 * Shows the achievements as a scrolling list with one highlighted row. create() merges the saved
 * unlocks, filters the table into the visible rows and makes a text and an icon for each. The
 * options, texts, icons and achievementIndex entries run in parallel, so curSelected picks the
 * same row in all of them. update() turns key presses into changeSelection(), which needs the
 * group and the description text that create() makes.
 */
#include "AchievementsMenuState.h"

#include "Achievements.h"
#include "Alphabet.h"
#include "AttachedAchievement.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "DiscordClient.h"
#include "MainMenuState.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"

#include <cmath>

AchievementsMenuState::AchievementsMenuState() {}

void AchievementsMenuState::create() {
    DiscordClient::changePresence("Achievements Menu", "");

    auto menuBG = std::make_shared<FlxSprite>();
    menuBG->loadGraphic(Paths::image("menuBGBlue"));
    menuBG->setGraphicSize(std::floor(menuBG->width * 1.1));
    menuBG->updateHitbox();
    menuBG->screenCenter();
    menuBG->antialiasing = ClientPrefs::globalAntialiasing;
    add(menuBG);

    // Added after the background, so the rows are drawn over it.
    grpOptions = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpOptions);

    // Has to come before the filter below, which reads the unlock map to decide on hidden rows.
    Achievements::loadAchievements();
    const auto& table = Achievements::achievementsStuff;
    for (size_t i = 0; i < table.size(); ++i) {
        const AchievementRow& row = table[i];
        if (!row.hidden || Achievements::achievementsMap.count(row.tag) != 0) {
            // Each option is the row written out as text, such as "[Hyperactive, Finish a Song
            // without going Idle., hype, false]". This class uses only the number of options; what
            // is displayed comes from the table.
            options.push_back("[" + row.name + ", " + row.description + ", " + row.tag + ", " +
                              (row.hidden ? "true" : "false") + "]");
            // Leads from a visible row back to its table row. With the first table row left out,
            // visible row 0 holds index 1.
            achievementIndex.push_back(static_cast<int>(i));
        }
    }

    for (size_t k = 0; k < options.size(); ++k) {
        const AchievementRow& row = table[static_cast<size_t>(achievementIndex[k])];
        const bool unlocked = Achievements::isAchievementUnlocked(row.tag);
        auto text = std::make_shared<Alphabet>(280, 300, unlocked ? row.name : "?", false);
        text->isMenuItem = true;
        // The distance from the highlighted row, 0 being the highlight. curSelected is static and
        // survives leaving the menu, so with 2 kept from the last visit the first row starts at
        // -2.
        text->targetY = static_cast<int>(k) - curSelected;
        text->snapToPosition();
        grpOptions->add(text);

        auto icon = std::make_shared<AttachedAchievement>(text->x - 105, text->y, row.tag);
        icon->sprTracker = text;
        achievementArray.push_back(icon);
        add(icon);
    }

    descText = std::make_shared<FlxText>(150, 600, 980, "", 32);
    descText->setFormat(Paths::font("vcr.ttf"), 32, 0xFFFFFFFF, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
                        0xFF000000);
    descText->scrollFactor.set(0, 0);
    descText->setBorderSize(2.4);
    add(descText);

    // A change of 0 moves nothing but sets the alphas and the description, so it must follow the
    // creation of the rows and descText.
    changeSelection();
    MusicBeatState::create();
}

void AchievementsMenuState::update(double elapsed) {
    MusicBeatState::update(elapsed);

    Controls& c = controls();
    if (c.UI_UP_P()) changeSelection(-1);
    if (c.UI_DOWN_P()) changeSelection(1);
    if (c.BACK()) {
        FlxG::sound->play(Paths::sound("cancelMenu"));
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
    }
}

void AchievementsMenuState::changeSelection(int change) {
    const int count = static_cast<int>(options.size());
    curSelected += change;
    // Wraps at both ends: with 14 rows, going up from 0 gives -1 and then 13, and going down from
    // 13 gives 14 and then 0. A kept position beyond the end of the list also returns to 0.
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;

    // Counts only the members that exist, so that a null slot in the group does not shift the rows
    // after it against curSelected.
    int c = 0;
    for (const auto& text : grpOptions->members) {
        if (!text) continue;
        text->targetY = c - curSelected;
        text->alpha = text->targetY == 0 ? 1.0 : 0.6;
        ++c;
    }
    for (size_t i = 0; i < achievementArray.size(); ++i)
        achievementArray[i]->alpha = static_cast<int>(i) == curSelected ? 1.0 : 0.6;

    // An empty list (a table without visible rows) has no description to show.
    if (curSelected >= 0 && curSelected < count)
        descText->setText(
            Achievements::achievementsStuff[static_cast<size_t>(achievementIndex[static_cast<size_t>(curSelected)])]
                .description);
    FlxG::sound->play(Paths::sound("scrollMenu"), 0.4);
}

REFLECT_CLASS(AchievementsMenuState, "AchievementsMenuState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(AchievementsMenuState::curSelected))
    .field(REFLECTED(AchievementsMenuState::options))
    .field(REFLECTED(AchievementsMenuState::grpOptions))
    .field(REFLECTED(AchievementsMenuState::achievementArray))
    .field(REFLECTED(AchievementsMenuState::achievementIndex))
    .field(REFLECTED(AchievementsMenuState::descText))
    .method(REFLECTED(AchievementsMenuState::changeSelection), 0);
