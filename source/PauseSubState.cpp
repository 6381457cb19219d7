/*
 * Runs the overlay shown over a paused song. The constructor builds the entry lists, the pause
 * track and the info lines, then `regenMenu` turns the current list into `Alphabet` rows. On each
 * frame `update` moves the selection and, on an accept, acts on the selected entry's text, so
 * entry strings serve as both label and command. The difficulty page reuses the same rows by
 * pointing `menuItems` at the other list. Ways out set `leaving_` before they touch the song, and
 * `destroy` takes back the tweens and the track registered with `FlxG::sound`.
 */
#include "PauseSubState.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "FreeplayState.h"
#include "Highscore.h"
#include "MusicBeatState.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "PlayerValues.h"
#include "Song.h"
#include "SongChoice.h"
#include "StoryMenuState.h"
#include "WeekData.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"

#include <algorithm>
#include <cmath>

const std::vector<std::string> PauseSubState::MAIN_ENTRIES = {"Resume", "Restart Song", "Change Difficulty",
                                                              "Exit to menu"};

namespace {
// Gives an empty string when the chart has no "song" text, so callers need no check of their own.
std::string songOfChart() { return Note::chartText("song").value_or(""); }

// m:ss, minutes not limited to 59.
std::string clockText(double ms) {
    // Whole seconds are rounded down and negative times show as zero: 65900 ms gives 65 seconds
    // and "1:05", while -300 ms gives "0:00".
    const long seconds = std::max(0L, static_cast<long>(std::floor(ms / 1000)));
    const long within = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (within < 10 ? "0" : "") + std::to_string(within);
}

// Without music the length is 0, which the clock text shows as "0:00".
double musicLength() { return FlxG::sound->music ? FlxG::sound->music->length() : 0; }

void playScroll() { FlxG::sound->play(Paths::sound("scrollMenu"), 0.4); }

// Tweens alpha, and y as well when one is given, over 0.4 seconds after the delay. The y accessors
// hold the sprite weakly, so the tween's closures do not keep it alive and do nothing once it is
// gone.
std::shared_ptr<FlxTween> fadeDown(const std::shared_ptr<FlxSprite>& sprite, double alpha, std::optional<double> y,
                                   double delay) {
    std::weak_ptr<FlxSprite> weak = sprite;
    std::vector<TweenField> fields;
    fields.push_back(TweenField::alphaOf(sprite, alpha));
    if (y) {
        fields.push_back(TweenField{"y",
                                    [weak] {
                                        auto s = weak.lock();
                                        return s ? s->y : 0.0;
                                    },
                                    [weak](double v) {
                                        if (auto s = weak.lock()) s->y = v;
                                    },
                                    *y});
    }
    TweenOptions options;
    options.ease = FlxEase::quartInOut;
    options.startDelay = delay;
    return FlxTween::tween(sprite.get(), std::move(fields), 0.4, options);
}
}  // namespace

// Both arguments are ignored: the overlay lays itself out from the screen size. The entry lists
// and `curTime` must be set before `regenMenu` runs, because it reads them to build the rows and
// the skip label.
PauseSubState::PauseSubState(double, double) {
    cantUnpause = 0.1;
    holdTime = 0;
    curTime = std::max(Conductor::songPosition, 0.0);
    curSelected = 0;
    menuItemsOG = MAIN_ENTRIES;

    // With fewer than two difficulties there is nothing to change to. The entry is always found
    // here, since the list was copied from MAIN_ENTRIES just above.
    if (CoolUtil::difficulties.size() < 2) {
        menuItemsOG.erase(std::find(menuItemsOG.begin(), menuItemsOG.end(), "Change Difficulty"));
    }

    // The inserts go in ascending positions, each counting on the ones before. With `n` = 1 the
    // list becomes Resume, Restart Song, Leave Charting Mode, Skip Time, End Song, Toggle Practice
    // Mode, Toggle Botplay, then the remaining main entries. While the song is still starting,
    // Skip Time is left out and `n` = 0 closes the gap.
    if (PlayState::chartingMode) {
        menuItemsOG.insert(menuItemsOG.begin() + 2, "Leave Charting Mode");
        int n = 0;
        if (PlayState::instance && !PlayState::instance->startingSong) {
            n = 1;
            menuItemsOG.insert(menuItemsOG.begin() + 3, "Skip Time");
        }
        menuItemsOG.insert(menuItemsOG.begin() + 3 + n, "End Song");
        menuItemsOG.insert(menuItemsOG.begin() + 4 + n, "Toggle Practice Mode");
        menuItemsOG.insert(menuItemsOG.begin() + 5 + n, "Toggle Botplay");
    }
    menuItems = &menuItemsOG;

    // The order of the difficulties is kept because a row's index is later used as the difficulty
    // number. "BACK" has to stay last: `update` recognises it by position.
    for (const std::string& name : CoolUtil::difficulties) difficultyChoices.push_back(name);
    difficultyChoices.push_back("BACK");

    pauseMusic = std::make_shared<FlxSound>();
    if (songName) pauseMusic->loadEmbedded(Paths::music(*songName), true);
    else pauseMusic->loadEmbedded(Paths::music(Paths::formatToSongPath(ClientPrefs::pauseMusic)), true);
    pauseMusic->setVolume(0);
    // Starts at a random point in the first half, so a track of 120000 ms begins somewhere from 0
    // to 60000. The track must be loaded first for its length to be known.
    pauseMusic->play(false, FlxG::random.int_(0, static_cast<int>(std::floor(pauseMusic->length() / 2))));
    FlxG::sound->list.add(pauseMusic);

    const double W = FlxG::width;
    auto bg = std::make_shared<FlxSprite>();
    bg->makeGraphic(FlxG::width, FlxG::height, 0xFF000000);
    bg->alpha = 0;
    bg->scrollFactor.set(0, 0);
    add(bg);

    // Makes a right-aligned line. The hitbox is updated before the width is read: on a 1280 wide
    // screen a text 300 wide lands at x = 960, leaving 20 pixels at the right.
    auto line = [&](double y, const std::string& content) {
        auto text = std::make_shared<FlxText>(20, y, 0, content, 32);
        text->scrollFactor.set(0, 0);
        text->setFont(Paths::font("vcr.ttf"));
        text->updateHitbox();
        text->x = W - (text->width + 20);
        return text;
    };
    auto levelInfo = line(15, songOfChart());
    add(levelInfo);
    auto levelDifficulty = line(15 + 32, CoolUtil::difficultyString());
    add(levelDifficulty);
    auto blueballedTxt = line(15 + 64, "Knocked out: " + std::to_string(PlayState::deathCounter));
    add(blueballedTxt);

    practiceText = line(15 + 101, "PRACTICE MODE");
    practiceText->visible = PlayState::instance && PlayState::instance->practiceMode;
    add(practiceText);

    auto chartingText = line(15 + 101, "CHARTING MODE");
    // The y passed to `line` is only a placeholder; the bottom position needs the text's height,
    // which is known once it exists.
    chartingText->y = FlxG::height - (chartingText->height + 20);
    chartingText->visible = PlayState::chartingMode;
    add(chartingText);

    levelInfo->alpha = 0;
    levelDifficulty->alpha = 0;
    blueballedTxt->alpha = 0;

    // The backdrop stops at 0.6 so the song stays visible behind it. The three lines each drop 5
    // pixels (15 to 20, 47 to 52, 79 to 84) with staggered delays, the last one finishing after
    // 1.1 seconds.
    tweens_.push_back(fadeDown(bg, 0.6, std::nullopt, 0));
    tweens_.push_back(fadeDown(levelInfo, 1, 20, 0.3));
    tweens_.push_back(fadeDown(levelDifficulty, 1, levelDifficulty->y + 5, 0.5));
    tweens_.push_back(fadeDown(blueballedTxt, 1, blueballedTxt->y + 5, 0.7));

    grpMenuShit = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpMenuShit);
    regenMenu();

    // The last camera in the list is drawn on top of the others, which keeps the menu above the
    // song's own layers.
    if (!FlxG::cameras.list.empty()) cameras = {FlxG::cameras.list.back()};
    playerKeys_ = PlayerSettings::ownControls();
}

void PauseSubState::update(double elapsed) {
    cantUnpause -= elapsed;
    // The rise is 0.01 per second, so the track takes about 50 seconds to get from silence to 0.5.
    if (pauseMusic->volume() < 0.5) pauseMusic->setVolume(pauseMusic->volume() + 0.01 * elapsed);

    MusicBeatSubstate::update(elapsed);
    // Runs after the base update so that the label follows the place the row has moved to in this
    // frame. A selection changed further down reaches the label's visibility on the next update.
    updateSkipTextStuff();

    Controls& c = *playerKeys_;
    const bool upP = c.UI_UP_P();
    const bool downP = c.UI_DOWN_P();
    const bool accepted = c.ACCEPT() && !openingFrame_;
    openingFrame_ = false;

    // The overlay keeps animating while a reset or switch is pending, but takes no more input.
    if (leaving_) return;
    if (upP) changeSelection(-1);
    if (downP) changeSelection(1);

    const std::vector<std::string>& items = *menuItems;
    // `curSelected` is open to scripts, so it is checked against the list before use. The text is
    // copied, which lets the code below change pages and still compare the entry that was
    // accepted.
    const std::string daSelected =
        curSelected >= 0 && curSelected < static_cast<int>(items.size()) ? items[static_cast<size_t>(curSelected)] : "";

    // A tap moves the target by one second. Holding for more than 0.5 seconds adds 45 seconds of
    // song per real second, or 720 ms in a 16 ms frame.
    if (daSelected == "Skip Time") {
        if (c.UI_LEFT_P()) {
            playScroll();
            curTime -= 1000;
            holdTime = 0;
        }
        if (c.UI_RIGHT_P()) {
            playScroll();
            curTime += 1000;
            holdTime = 0;
        }
        if (c.UI_LEFT() || c.UI_RIGHT()) {
            holdTime += elapsed;
            if (holdTime > 0.5) curTime += 45000 * elapsed * (c.UI_LEFT() ? -1 : 1);
            const double length = musicLength();
            // The target wraps at both ends: in a song of 120000 ms, 120500 becomes 500 and -1000
            // becomes 119000.
            if (curTime >= length) curTime -= length;
            else if (curTime < 0) curTime += length;
            updateSkipTimeText();
        }
    }

    // The player's own mode: a script that switches it on would hold the player's accept back.
    if (!accepted || (cantUnpause > 0 && PlayerValues::setting("controllerMode").toBool())) return;

    PlayState* game = PlayState::instance;
    if (onDifficultyPage()) {
        const bool isChoice =
            std::find(difficultyChoices.begin(), difficultyChoices.end(), daSelected) != difficultyChoices.end();
        // Anything but the last row loads a chart; "BACK" falls through to the page change below.
        if (curSelected != static_cast<int>(difficultyChoices.size()) - 1 && isChoice) {
            const std::string name = songOfChart();
            const std::string folder = Paths::formatToSongPath(name);
            // The chart is loaded before any state is touched, so a failed load can return with
            // the running song and this menu intact.
            JsonResult chart = Song::loadFromJson(Highscore::formatSong(name, curSelected), folder);
            if (!chart.ok()) {
                // The song goes on at the difficulty it has.
                trace("PauseSubState: " + chart.error);
                FlxG::sound->play(Paths::sound("cancelMenu"));
                return;
            }
            leaving_ = true;
            if (game) game->playerLeavesFor(nullptr);
            PlayState::SONG = chart.value;
            PlayState::storyDifficulty = curSelected;
            SongChoice::moveOn(chart.value, curSelected);
            MusicBeatState::resetState();
            if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
            PlayState::changedDifficulty = true;
            PlayState::chartingMode = false;
            return;
        }
        // Back to the main page. `daSelected` still holds the old row's text, so "BACK" matches
        // none of the entries tested below.
        menuItems = &menuItemsOG;
        regenMenu();
    }

    if (daSelected == "Resume") {
        close();
    } else if (daSelected == "Change Difficulty") {
        menuItems = &difficultyChoices;
        // The label was added to the substate itself and not to `grpMenuShit`, so `regenMenu`
        // would leave it on screen. Returning to the main page builds a new one.
        deleteSkipTimeText();
        regenMenu();
    } else if (daSelected == "Toggle Practice Mode") {
        if (game) {
            game->practiceMode = !game->practiceMode;
            practiceText->visible = game->practiceMode;
        }
        PlayState::changedDifficulty = true;
    } else if (daSelected == "Restart Song") {
        leaving_ = true;
        if (game) game->playerLeavesFor(nullptr);
        restartSong();
    } else if (daSelected == "Leave Charting Mode") {
        leaving_ = true;
        if (game) game->playerLeavesFor(nullptr);
        restartSong();
        PlayState::chartingMode = false;
    } else if (daSelected == "Skip Time") {
        // Going back needs a restart, as notes already passed have to exist again: from 60000 to
        // 45000 the song restarts with `startOnTime` at 45000. Going forward to 90000 clears the
        // earlier notes and moves the running song. An unchanged time just closes the menu.
        if (curTime < Conductor::songPosition) {
            leaving_ = true;
            if (game) game->playerLeavesFor(nullptr);
            PlayState::startOnTime = curTime;
            restartSong(true);
        } else {
            if (curTime != Conductor::songPosition && game) {
                game->clearNotesBefore(curTime);
                game->setSongTime(curTime);
            }
            close();
        }
    } else if (daSelected == "End Song") {
        close();
        if (game) game->finishSong(true);
    } else if (daSelected == "Toggle Botplay") {
        if (game) {
            game->cpuControlled = !game->cpuControlled;
            if (game->botplayTxt) {
                game->botplayTxt->visible = game->cpuControlled;
                game->botplayTxt->alpha = 1;
            }
            game->botplaySine = 0;
        }
        PlayState::changedDifficulty = true;
    } else if (daSelected == "Exit to menu") {
        leaving_ = true;
        // The death count and the seen cutscene are cleared only on this way out; the restart
        // entries leave both as they are.
        PlayState::deathCounter = 0;
        PlayState::seenCutscene = false;
        WeekData::loadTheFirstEnabledMod();
        // The menu state is created first because `playerLeavesFor` and `switchState` must be
        // given the same object.
        std::shared_ptr<FlxState> menu;
        if (PlayState::isStoryMode) menu = std::make_shared<StoryMenuState>();
        else menu = std::make_shared<FreeplayState>();
        if (game) game->playerLeavesFor(menu);
        MusicBeatState::switchState(menu);
        PlayState::cancelMusicFadeTween();
        FlxG::sound->playMusic(Paths::music("freakyMenu"));
        PlayState::changedDifficulty = false;
        PlayState::chartingMode = false;
    }
}

// Tweens are cancelled before the base class destroys the sprites they work on. The track leaves
// the global sound list before it is destroyed, so the list does not keep a dead sound.
void PauseSubState::destroy() {
    for (const auto& tween : tweens_)
        if (tween) tween->cancel();
    tweens_.clear();
    if (pauseMusic) {
        FlxG::sound->list.remove(pauseMusic, true);
        pauseMusic->destroy();
    }
    MusicBeatSubstate::destroy();
}

// Moves the selection and restyles the rows. Stepping past an end goes to the opposite one, and a
// larger overshoot lands there too: with 4 rows, 2 + 5 gives row 0. `regenMenu` calls it with 0
// just to style new rows, which also plays the scroll sound.
void PauseSubState::changeSelection(int change) {
    curSelected += change;
    playScroll();
    const int count = static_cast<int>(menuItems->size());
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;

    int k = 0;
    for (const auto& item : grpMenuShit->members) {
        if (!item) continue;
        // `targetY` is the distance from the selection: with row 2 selected, the rows get -2, -1,
        // 0, 1 and so on. Exactly one row has 0 and is drawn at full alpha.
        item->targetY = k - curSelected;
        item->alpha = 0.6;
        if (item->targetY == 0) {
            item->alpha = 1;
            // Landing on Skip Time resets the target to the current song position, so a time
            // picked earlier and then left is dropped.
            if (item == skipTimeTracker) {
                curTime = std::max(Conductor::songPosition, 0.0);
                updateSkipTimeText();
            }
        }
        ++k;
    }
}

void PauseSubState::regenMenu() {
    // Works on a copy of the member list, since `remove` changes the original during the loop.
    const auto old = grpMenuShit->members;
    for (const auto& item : old) {
        if (!item) continue;
        item->kill();
        grpMenuShit->remove(item, true);
        item->destroy();
    }
    grpMenuShit->clear();

    const std::vector<std::string>& items = *menuItems;
    for (size_t i = 0; i < items.size(); ++i) {
        auto item = std::make_shared<Alphabet>(90, 320, items[i], true);
        item->isMenuItem = true;
        item->targetY = static_cast<int>(i);
        grpMenuShit->add(item);

        if (items[i] == "Skip Time") {
            skipTimeText = std::make_shared<FlxText>(0, 0, 0, "", 64);
            skipTimeText->setFormat(Paths::font("vcr.ttf"), 64, 0xFFFFFFFF, FlxTextAlign::CENTER,
                                    FlxTextBorderStyle::OUTLINE, 0xFF000000);
            skipTimeText->scrollFactor.set(0, 0);
            skipTimeText->setBorderSize(2);
            // The tracker must be set before the two updates below, because `updateSkipTextStuff`
            // returns at once without it.
            skipTimeTracker = item;
            add(skipTimeText);
            updateSkipTextStuff();
            updateSkipTimeText();
        }
    }
    curSelected = 0;
    changeSelection();
}

void PauseSubState::deleteSkipTimeText() {
    if (skipTimeText) {
        skipTimeText->kill();
        remove(skipTimeText, true);
        skipTimeText->destroy();
    }
    // Both pointers are cleared together, so the update helpers and `changeSelection` do not reach
    // for a row that has been removed.
    skipTimeText = nullptr;
    skipTimeTracker = nullptr;
}

void PauseSubState::updateSkipTextStuff() {
    if (!skipTimeText || !skipTimeTracker) return;
    skipTimeText->x = skipTimeTracker->x + skipTimeTracker->width + 60;
    skipTimeText->y = skipTimeTracker->y;
    // Full alpha marks the selected row, as `changeSelection` gives the others 0.6; the label
    // therefore shows only while Skip Time is selected.
    skipTimeText->visible = skipTimeTracker->alpha >= 1;
}

void PauseSubState::updateSkipTimeText() {
    if (skipTimeText) skipTimeText->setText(clockText(curTime) + " / " + clockText(musicLength()));
}

// Static, so it works without an open menu and allows for there being no PlayState. With `noTrans`
// the game is reset directly, and the outgoing transition is skipped only once the reset has been
// accepted.
void PauseSubState::restartSong(bool noTrans) {
    // Nothing is silenced for a restart the song does not take (the player leaving it, say).
    if (noTrans) {
        if (!FlxG::game || !FlxG::game->requestReset()) return;
        FlxTransitionableState::skipNextTransOut = true;
    } else if (!MusicBeatState::resetState()) {
        return;
    }
    if (PlayState::instance) {
        PlayState::instance->paused = true;
        if (PlayState::instance->vocals) PlayState::instance->vocals->setVolume(0);
    }
    if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
}

// Exposes the menu to scripts. `menuItems` is handed out as a fresh array, so editing it does not
// alter the page; `menuItemsOG` and `difficultyChoices` are the real lists, and changes to them
// show as rows after `regenMenu`.
REFLECT_CLASS(PauseSubState, "PauseSubState", MusicBeatSubstate)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<PauseSubState>(numberOr(a, 0, 0), numberOr(a, 1, 0));
    })
    .staticField(REFLECTED(PauseSubState::songName))
    .field(REFLECTED(PauseSubState::grpMenuShit))
    .propertyFn(
        "menuItems",
        [](PauseSubState& self) {
            DynArray items;
            for (const std::string& item : *self.menuItems) items.emplace_back(item);
            return Dynamic::array(std::move(items));
        },
        nullptr)
    .field(REFLECTED(PauseSubState::menuItemsOG))
    .field(REFLECTED(PauseSubState::difficultyChoices))
    .field(REFLECTED(PauseSubState::curSelected))
    .field(REFLECTED(PauseSubState::pauseMusic))
    .field(REFLECTED(PauseSubState::practiceText))
    .field(REFLECTED(PauseSubState::skipTimeText))
    .field(REFLECTED(PauseSubState::skipTimeTracker))
    .field(REFLECTED(PauseSubState::curTime))
    .field(REFLECTED(PauseSubState::holdTime))
    .field(REFLECTED(PauseSubState::cantUnpause))
    .method(REFLECTED(PauseSubState::changeSelection), 0)
    .method(REFLECTED(PauseSubState::regenMenu))
    .method(REFLECTED(PauseSubState::deleteSkipTimeText))
    .method(REFLECTED(PauseSubState::updateSkipTextStuff))
    .method(REFLECTED(PauseSubState::updateSkipTimeText))
    .staticMethodFn("restartSong", 1, [](std::vector<Dynamic>& a) {
        PauseSubState::restartSong(boolOr(a, 0, false));
        return Dynamic();
    });
