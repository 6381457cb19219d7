/*
 * Runs the story menu: it lists the weeks, follows the player's choice of week and difficulty, and
 * starts the chosen week. create builds the rows, changeWeek and changeDifficulty move the
 * selection and refresh what depends on it, and selectWeek loads the first chart and hands the run
 * to PlayState and SongChoice. Rows and loadedWeeks share one index, curWeek; hidden weeks are in
 * neither, so registryPosition translates it for code that counts in WeekData::weeksList.
 * changeWeek has to run before changeDifficulty, because it fills the shared
 * CoolUtil::difficulties that the latter indexes.
 */
#include "StoryMenuState.h"

#include "ClientPrefs.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "DiscordClient.h"
#include "FreeplayState.h"
#include "GameplayChangersSubstate.h"
#include "Highscore.h"
#include "LoadingState.h"
#include "MainMenuState.h"
#include "MenuCharacter.h"
#include "MenuItem.h"
#include "MenuNotice.h"
#include "Paths.h"
#include "PlayState.h"
#include "ResetScoreSubState.h"
#include "Song.h"
#include "SongChoice.h"
#include "WeekData.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The song names of a week's rows, in order.
std::vector<std::string> songNames(const WeekData& week) {
    std::vector<std::string> names;
    if (!week.songs.isArray()) return names;
    for (const Dynamic& row : week.songs.asArray()) {
        // Rows without a text name in first place are skipped, so an index into the result need
        // not be the row's index in week.songs.
        if (row.isArray() && !row.asArray().empty() && row.asArray()[0].isString())
            names.push_back(row.asArray()[0].asString());
    }
    return names;
}

void playSound(const char* name, double volume = 1) { FlxG::sound->play(Paths::sound(name), volume); }

// The asset layer's own line names only the image; this one names the week that asked for it.
void traceMissingWeekImage(const WeekData& week, const std::string& image, const char* consequence) {
    trace("StoryMenuState: week \"" + week.fileName + "\"" + (week.folder.empty() ? "" : " of mods/" + week.folder) +
          " names the image images/" + image + ".png, which is missing; " + consequence);
}
}  // namespace

StoryMenuState::StoryMenuState() = default;

// Gives the default list when there is no week, when its text is blank or when the first name in
// it is blank.
std::vector<std::string> StoryMenuState::difficultiesOf(const WeekData* week) {
    std::vector<std::string> list = CoolUtil::defaultDifficulties;
    if (!week) return list;
    const std::string text = CoolUtil::trim(week->difficulties);
    if (text.empty()) return list;
    std::vector<std::string> names;
    for (const std::string& piece : CoolUtil::split(text, ',')) {
        std::string name = CoolUtil::trim(piece);
        // A blank piece is kept only in first place, where it makes the check below choose the
        // defaults. "Easy,,Hard" gives Easy and Hard, while ",Hard" gives the default list.
        if (!name.empty() || names.empty()) names.push_back(std::move(name));
    }
    if (names.empty() || names.front().empty()) return list;
    return names;
}

// The remembered name wins over the default difficulty, and that over the first entry. In a list
// A, B, C with B as the default, remembering C gives 2 and remembering an unlisted name gives 1;
// if B is not listed either, the result is 0.
int StoryMenuState::startDifficulty(const std::vector<std::string>& list, const std::string& remembered) {
    int index = 0;
    auto normal = std::find(list.begin(), list.end(), CoolUtil::defaultDifficulty);
    if (normal != list.end()) index = static_cast<int>(normal - list.begin());
    auto last = std::find(list.begin(), list.end(), remembered);
    if (last != list.end()) index = static_cast<int>(last - list.begin());
    // An empty list is answered apart, because clamp would get an upper bound of -1 below its
    // lower bound of 0, which is undefined.
    return list.empty() ? 0 : std::clamp(index, 0, static_cast<int>(list.size()) - 1);
}

// A week that is not loaded counts as unlocked, and so does one that starts unlocked or names no
// week before it. Otherwise the week before must be recorded as completed; having no record means
// it is not.
bool StoryMenuState::isWeekLocked(const std::string& name) {
    auto found = WeekData::weeksLoaded.find(name);
    if (found == WeekData::weeksLoaded.end() || !found->second) return false;
    const WeekData& week = *found->second;
    if (week.startUnlocked || week.weekBefore.empty()) return false;
    // find is used rather than indexing so that asking about a week adds no entry to the
    // completion record.
    auto done = weekCompleted.find(week.weekBefore);
    return done == weekCompleted.end() || !done->second;
}

bool StoryMenuState::weekIsLocked(const std::string& name) const { return isWeekLocked(name); }

// Null means that curWeek points at no row, as it does in a menu without weeks. The pointer is
// owned by loadedWeeks and is good for as long as the week stays in that list.
WeekData* StoryMenuState::selected() const {
    if (curWeek < 0 || curWeek >= static_cast<int>(loadedWeeks.size())) return nullptr;
    return loadedWeeks[static_cast<size_t>(curWeek)].get();
}

// Looks the selected week up by file name, since hidden weeks make row and registry numbers
// differ. With A, B and C registered and B hidden, the rows are A and C, so curWeek 1 gives 2. The
// result is -1 when nothing is selected or the name is not registered.
int StoryMenuState::registryPosition() const {
    const WeekData* week = selected();
    if (!week) return -1;
    auto found = std::find(WeekData::weeksList.begin(), WeekData::weeksList.end(), week->fileName);
    return found == WeekData::weeksList.end() ? -1 : static_cast<int>(found - WeekData::weeksList.begin());
}

void StoryMenuState::create() {
    Paths::clearStoredMemory();
    Paths::clearUnusedMemory();

    PlayState::isStoryMode = true;
    WeekData::reloadWeekFiles(true);
    // curWeek is static and outlives the menu, so it may point past the end of a list that has
    // become shorter. Rows hidden below can shorten the list further; changeWeek wraps the index
    // again for that.
    if (curWeek >= static_cast<int>(WeekData::weeksList.size())) curWeek = 0;
    persistentUpdate = persistentDraw = true;

    const double W = FlxG::width;
    const bool smooth = ClientPrefs::globalAntialiasing;

    scoreText = std::make_shared<FlxText>(10, 10, 0, "SCORE: 49324858", 36);
    scoreText->setFormat("VCR OSD Mono", 32);

    txtWeekTitle = std::make_shared<FlxText>(W * 0.7, 10, 0, "", 32);
    txtWeekTitle->setFormat("VCR OSD Mono", 32, 0xFFFFFFFF, FlxTextAlign::RIGHT);
    txtWeekTitle->alpha = 0.7;

    auto ui = Paths::getSparrowAtlas("campaign_menu_UI_assets");
    auto bgYellow = std::make_shared<FlxSprite>(0, 56);
    bgYellow->makeGraphic(static_cast<int>(W), 386, 0xFFF9CF51);
    bgSprite = std::make_shared<FlxSprite>(0, 56);
    bgSprite->antialiasing = smooth;

    grpWeekText = std::make_shared<FlxTypedGroup<MenuItem>>();
    // Members are drawn in the order they are added. The titles go in first so that the black bar,
    // and the yellow panel added later, cover the rows that scroll up under them.
    add(grpWeekText);

    auto blackBar = std::make_shared<FlxSprite>();
    blackBar->makeGraphic(static_cast<int>(W), 56, 0xFF000000);
    add(blackBar);

    grpWeekCharacters = std::make_shared<FlxTypedGroup<MenuCharacter>>();
    grpLocks = std::make_shared<FlxTypedGroup<FlxSprite>>();
    add(grpLocks);

    DiscordClient::changePresence("In the Menus", "");

    int n = 0;
    for (const std::string& name : WeekData::weeksList) {
        auto found = WeekData::weeksLoaded.find(name);
        if (found == WeekData::weeksLoaded.end() || !found->second) continue;
        const std::shared_ptr<WeekData>& week = found->second;
        const bool locked = weekIsLocked(name);
        // A hidden week is skipped before it is stored or numbered, which keeps n, the title's
        // index and the loadedWeeks index the same.
        if (locked && week->hiddenUntilUnlocked) continue;

        loadedWeeks.push_back(week);
        // This comes before the title is made, so that its image is looked up with the week's own
        // folder in force.
        WeekData::setDirectoryFromWeek(week.get());
        auto title = std::make_shared<MenuItem>(0, 452, name);
        if (!title->frames()) traceMissingWeekImage(*week, "storymenu/" + name, "its title is left blank");
        // Rows are spaced by the title's height plus 20: titles 100 high put row 2 at 452 + 240 =
        // 692.
        title->y += (title->height + 20) * n;
        title->targetY = n;
        grpWeekText->add(title);
        title->screenCenter(FlxAxes::X);
        title->antialiasing = smooth;

        if (locked) {
            auto lock = std::make_shared<FlxSprite>(title->width + 10 + title->x);
            lock->setFrames(ui);
            lock->animation->addByPrefix("lock", "lock");
            lock->animation->play("lock");
            // The ID holds the row number, by which update finds the title this lock has to
            // follow.
            lock->ID = n;
            lock->antialiasing = smooth;
            grpLocks->add(lock);
        }
        ++n;
    }

    // The loop above leaves the folder of the last listed week in force, so the first week's is
    // set again before its characters are loaded.
    WeekData::setDirectoryFromWeek(loadedWeeks.empty() ? nullptr : loadedWeeks.front().get());
    std::vector<std::string> characters;
    if (!loadedWeeks.empty()) characters = loadedWeeks.front()->weekCharacters;
    for (int k = 0; k < 3; ++k) {
        std::optional<std::string> name;
        if (k < static_cast<int>(characters.size())) name = characters[static_cast<size_t>(k)];
        // At a width of 1280 the three characters stand at x 170, 490 and 810. A week with fewer
        // names passes no name for the remaining places.
        auto character = std::make_shared<MenuCharacter>(W * 0.25 * (k + 1) - 150, name);
        character->y += 70;
        grpWeekCharacters->add(character);
    }

    difficultySelectors = std::make_shared<FlxTypedGroup<FlxSprite>>();
    add(difficultySelectors);

    // Without weeks the selector stands where the first title would.
    double firstX = W / 2, firstWidth = 0, firstY = 452;
    if (grpWeekText->length() > 0 && grpWeekText->members[0]) {
        firstX = grpWeekText->members[0]->x;
        firstWidth = grpWeekText->members[0]->width;
        firstY = grpWeekText->members[0]->y;
    }
    leftArrow = std::make_shared<FlxSprite>(firstX + firstWidth + 10, firstY + 10);
    leftArrow->setFrames(ui);
    leftArrow->animation->addByPrefix("idle", "arrow left");
    leftArrow->animation->addByPrefix("press", "arrow push left");
    leftArrow->animation->play("idle");
    leftArrow->antialiasing = smooth;
    difficultySelectors->add(leftArrow);

    // This has to be set before changeWeek runs below, which uses the name to pick the starting
    // difficulty.
    if (lastDifficultyName.empty()) lastDifficultyName = CoolUtil::defaultDifficulty;

    sprDifficulty = std::make_shared<FlxSprite>(0, leftArrow->y);
    sprDifficulty->antialiasing = smooth;
    difficultySelectors->add(sprDifficulty);

    rightArrow = std::make_shared<FlxSprite>(leftArrow->x + 376, leftArrow->y);
    rightArrow->setFrames(ui);
    rightArrow->animation->addByPrefix("idle", "arrow right");
    rightArrow->animation->addByPrefix("press", "arrow push right", 24, false);
    rightArrow->animation->play("idle");
    rightArrow->antialiasing = smooth;
    difficultySelectors->add(rightArrow);

    add(bgYellow);
    add(bgSprite);
    add(grpWeekCharacters);

    auto tracksLabel = std::make_shared<FlxSprite>(W * 0.07, bgSprite->y + 425);
    if (auto picture = Paths::image("Menu_Tracks")) tracksLabel->loadGraphic(picture);
    tracksLabel->antialiasing = smooth;
    add(tracksLabel);

    txtTracklist = std::make_shared<FlxText>(W * 0.05, tracksLabel->y + 60, 0, "", 32);
    txtTracklist->setAlignment(FlxTextAlign::CENTER);
    txtTracklist->setFont(Paths::font("vcr.ttf"));
    txtTracklist->color = 0xFFE55777;
    add(txtTracklist);
    add(scoreText);
    add(txtWeekTitle);

    notice = std::make_shared<MenuNotice>();
    add(notice);

    // These two write to the texts, sprites and groups made above, so they come after all of them
    // are built.
    changeWeek();
    changeDifficulty();
    MusicBeatState::create();
}

void StoryMenuState::closeSubState() {
    // update turned this off when it opened the overlay; without this line the menu would stay
    // frozen behind a later one.
    persistentUpdate = true;
    // Called without a step, it keeps the week and reads its score again, which the overlay may
    // have reset.
    changeWeek();
    MusicBeatState::closeSubState();
}

void StoryMenuState::update(double elapsed) {
    // The shown score closes a share of the gap that grows with the frame time, at most all of it.
    // At 60 frames a second the share is half: from 0 towards 1000 it shows 500, then 750.
    lerpScore =
        static_cast<int>(std::floor(lerpScore + (intendedScore - lerpScore) * std::clamp(elapsed * 30, 0.0, 1.0)));
    // Rounding down could hold the number just short of a higher score for good, so a gap under 10
    // is closed at once.
    if (std::abs(intendedScore - lerpScore) < 10) lerpScore = intendedScore;
    scoreText->setText("WEEK SCORE:" + std::to_string(lerpScore));

    Controls& c = controls();
    bool askedOverlay = false;
    // Once the player has gone back or a week has started, the menu takes no more input, although
    // it goes on updating until the next screen is there.
    if (!movedBack && !selectedWeek) {
        const bool upP = c.UI_UP_P();
        const bool downP = c.UI_DOWN_P();
        if (upP) {
            changeWeek(-1);
            playSound("scrollMenu");
        }
        if (downP) {
            changeWeek(1);
            playSound("scrollMenu");
        }
        if (FlxG::mouse && FlxG::mouse->wheel() != 0) {
            playSound("scrollMenu", 0.4);
            // The sign is turned round: a positive wheel value moves towards the first week.
            changeWeek(-FlxG::mouse->wheel());
            changeDifficulty();
        }

        rightArrow->animation->play(c.UI_RIGHT() ? "press" : "idle");
        leftArrow->animation->play(c.UI_LEFT() ? "press" : "idle");

        // A new week needs this call even without a sideways key, because the difficulty picture
        // may have to change with the week's list. The plain call is left out when right or left
        // was pressed, as that call does the same refresh.
        if (c.UI_RIGHT_P()) changeDifficulty(1);
        else if (c.UI_LEFT_P()) changeDifficulty(-1);
        else if (upP || downP) changeDifficulty();

        if (FlxG::keys && FlxG::keys->justPressed(FlxKey::CONTROL)) {
            // Stops the menu's own updates while the overlay is open; closeSubState turns them on
            // again.
            persistentUpdate = false;
            askedOverlay = true;
            openSubState(std::make_shared<GameplayChangersSubstate>());
        } else if (c.RESET()) {
            // In a menu without weeks there is no score to reset, so the key does nothing.
            if (selected()) {
                persistentUpdate = false;
                askedOverlay = true;
                openSubState(std::make_shared<ResetScoreSubState>("", curDifficulty, "", registryPosition()));
            }
        } else if (c.ACCEPT()) {
            selectWeek();
        }
    }

    // An overlay or a week chosen in this frame came first; BACK in the same frame is dropped.
    if (c.BACK() && !movedBack && !selectedWeek && !askedOverlay) {
        playSound("cancelMenu");
        movedBack = true;
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
    }

    // The base update moves the titles, so it has to come before the locks copy their positions;
    // the other way round the locks would trail a frame behind.
    MusicBeatState::update(elapsed);

    for (const auto& lock : grpLocks->members) {
        if (!lock) continue;
        if (lock->ID >= 0 && lock->ID < grpWeekText->length() && grpWeekText->members[static_cast<size_t>(lock->ID)])
            lock->y = grpWeekText->members[static_cast<size_t>(lock->ID)]->y;
        // A lock whose row has scrolled into the upper half is hidden: at a height of 720 it shows
        // from just below y 360.
        lock->visible = lock->y > FlxG::height / 2.0;
    }
}

// Moves the selection by the given step and refreshes the whole screen for it; a step of 0
// refreshes alone. Going past an end lands on the opposite end however large the step, so with
// four weeks a step of 3 from row 2 gives row 0. Without weeks curWeek ends as 0 or -1, and
// selected returns null for both.
void StoryMenuState::changeWeek(int change) {
    const int count = static_cast<int>(loadedWeeks.size());
    curWeek += change;
    if (curWeek >= count) curWeek = 0;
    if (curWeek < 0) curWeek = count - 1;

    WeekData* week = selected();
    if (!week) {
        // No week to show: an empty menu that can still be left.
        txtWeekTitle->setText("");
        txtTracklist->setText("");
        bgSprite->visible = false;
        difficultySelectors->visible = false;
        CoolUtil::difficulties = CoolUtil::defaultDifficulties;
        intendedScore = 0;
        return;
    }
    WeekData::setDirectoryFromWeek(week);

    txtWeekTitle->setText(upper(week->storyName));
    // Placed again for each text, since its width changes: the right edge stays 10 pixels from the
    // screen's.
    txtWeekTitle->x = FlxG::width - (txtWeekTitle->width + 10);

    const bool unlocked = !weekIsLocked(week->fileName);
    int p = 0;
    for (const auto& title : grpWeekText->members) {
        if (!title) continue;
        // The target is the distance from the selected row: with curWeek 2, row 0 gets -2 and row
        // 2 gets 0. A selected week that is locked stays as dim as the others.
        title->targetY = p - curWeek;
        title->alpha = title->targetY == 0 && unlocked ? 1 : 0.6;
        ++p;
    }

    if (week->weekBackground.empty()) {
        bgSprite->visible = false;
    } else {
        bgSprite->visible = true;
        const std::string image = "menubackgrounds/menu_" + week->weekBackground;
        if (auto picture = Paths::image(image)) bgSprite->loadGraphic(picture);
        else traceMissingWeekImage(*week, image, "the background shown before stays");
    }

    // This stores the registry position and not curWeek, because the two differ when a week is
    // hidden.
    PlayState::storyWeek = registryPosition();
    CoolUtil::difficulties = difficultiesOf(WeekData::getCurrentWeek().get());
    difficultySelectors->visible = unlocked;
    // The difficulty is carried over by name because lists differ between weeks: Hard at index 2
    // in one week is found at index 1 in a week that offers Normal and Hard.
    curDifficulty = startDifficulty(CoolUtil::difficulties, lastDifficultyName);
    updateText();
}

// Steps through the current list, wrapping at both ends, then updates the picture, the remembered
// name and the score. A step of 0 refreshes them for the present index.
void StoryMenuState::changeDifficulty(int change) {
    const int count = static_cast<int>(CoolUtil::difficulties.size());
    curDifficulty += change;
    if (curDifficulty < 0) curDifficulty = count - 1;
    if (curDifficulty >= count) curDifficulty = 0;
    // An empty list has no name to index, so the picture, the remembered name and the score stay
    // as they are.
    if (count == 0) return;

    WeekData* week = selected();
    WeekData::setDirectoryFromWeek(week);
    const std::string diff = CoolUtil::difficulties[static_cast<size_t>(curDifficulty)];
    const std::string image = "menudifficulties/" + Paths::formatToSongPath(diff);
    // The same picture is not loaded or animated again. When an image is missing, the old picture
    // stays and the stored path is not changed, so the next call tries once more.
    if (image != shownDifficultyImage_) {
        if (auto picture = Paths::image(image)) {
            shownDifficultyImage_ = image;
            sprDifficulty->loadGraphic(picture);
            // Puts a third of the spare width on the left: a picture 200 wide gets (308 - 200) / 3
            // = 36, so it starts 96 pixels right of the left arrow's x.
            sprDifficulty->x = leftArrow->x + 60 + (308 - sprDifficulty->width) / 3;
            sprDifficulty->alpha = 0;
            sprDifficulty->y = leftArrow->y - 15;
            // The running tween has to stop first, or two tweens would write the same y and alpha.
            if (tweenDifficulty) tweenDifficulty->cancel();
            TweenOptions options;
            options.onComplete = [this](FlxTween&) { tweenDifficulty = nullptr; };
            // The tween's functions hold the sprite weakly, so they do not keep it alive; once it
            // is gone, reading gives 0 and writing does nothing.
            std::weak_ptr<FlxSprite> weak = sprDifficulty;
            auto field = [weak](const char* name, double to, bool isAlpha) {
                return TweenField{name,
                                  [weak, isAlpha] {
                                      auto s = weak.lock();
                                      return s ? (isAlpha ? double(s->alpha) : s->y) : 0.0;
                                  },
                                  [weak, isAlpha](double v) {
                                      if (auto s = weak.lock()) {
                                          if (isAlpha) s->alpha = v;
                                          else s->y = v;
                                      }
                                  },
                                  to};
            };
            // The picture drops 30 pixels, from 15 above the arrow's y to 15 below it, while it
            // fades in.
            tweenDifficulty = FlxTween::tween(
                sprDifficulty.get(), {field("y", leftArrow->y + 15, false), field("alpha", 1, true)}, 0.07, options);
        }
    }
    // The name is stored even when its picture is missing, so that changeWeek can find the same
    // difficulty in the next week's list.
    lastDifficultyName = diff;
    intendedScore = week ? Highscore::getWeekScore(week->fileName, curDifficulty) : 0;
}

// Checks all that can refuse the week before it changes the run's state. A refusal leaves
// selectedWeek false, so update goes on taking input.
void StoryMenuState::selectWeek() {
    WeekData* week = selected();
    if (!week) return;
    if (weekIsLocked(week->fileName)) {
        playSound("cancelMenu");
        return;
    }

    const std::vector<std::string> playlist = songNames(*week);
    if (playlist.empty()) {
        trace("StoryMenuState: week " + week->fileName + " has no songs");
        playSound("cancelMenu");
        if (notice)
            notice->show((week->folder.empty() ? "" : "mods/" + week->folder + "/") + "weeks/" + week->fileName +
                         ".json: the week has no songs");
        return;
    }

    // The first chart is read before anything is locked, so a week whose chart is missing or
    // broken leaves the menu as it was.
    std::string suffix = CoolUtil::getDifficultyFilePath(curDifficulty);
    // The lowered name serves as both folder and start of the file name: "Bopeebo" with a suffix
    // of "-hard" asks for "bopeebo-hard" in the folder "bopeebo".
    std::string first = playlist.front();
    for (char& ch : first) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    JsonResult chart = Song::loadFromJson(first + suffix, first);
    if (!chart.ok()) {
        trace("StoryMenuState: " + chart.error);
        playSound("cancelMenu");
        if (notice) notice->show(chart.error);
        return;
    }

    // Keeps the confirm sound and the animations to one time per menu, even if selectWeek is
    // called again after update has stopped calling it.
    if (!stopspamming) {
        playSound("confirmMenu");
        // The index is in range because selected returned a week above and the titles were added
        // in step with loadedWeeks.
        if (auto title = grpWeekText->members[static_cast<size_t>(curWeek)]) title->startFlashing();
        for (const auto& character : grpWeekCharacters->members) {
            if (character && character->character && !character->character->empty() && character->hasConfirmAnimation)
                character->animation->play("confirm");
        }
        stopspamming = true;
    }

    PlayState::storyPlaylist = playlist;
    PlayState::isStoryMode = true;
    selectedWeek = true;
    PlayState::storyDifficulty = curDifficulty;
    PlayState::SONG = chart.value;
    // SongChoice has to get the same chart as PlayState::SONG, not a copy, because
    // SongChoice::holds tells charts apart by identity. The playlist goes in whole, with the first
    // song still to be counted.
    SongChoice::chooseWeek(PlayState::storyWeek, playlist, chart.value, curDifficulty);
    PlayState::campaignScore = 0;
    PlayState::campaignMisses = 0;

    // The second's wait leaves time for the confirm animations. The timer is kept in a member so
    // that destroy can cancel it.
    startTimer_ = FlxTimer::create();
    startTimer_->start(1, [](FlxTimer&) {
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), true));
        FreeplayState::destroyFreeplayVocals();
    });
}

// Fills in the characters, the track list and the score of the selected week. The score depends on
// curDifficulty, which is why changeWeek calls this after it has picked the difficulty.
void StoryMenuState::updateText() {
    WeekData* week = selected();
    if (!week) return;
    for (int k = 0; k < 3 && k < grpWeekCharacters->length(); ++k) {
        std::optional<std::string> name;
        if (k < static_cast<int>(week->weekCharacters.size())) name = week->weekCharacters[static_cast<size_t>(k)];
        if (auto character = grpWeekCharacters->members[static_cast<size_t>(k)]) character->changeCharacter(name);
    }

    std::string tracks;
    for (const std::string& name : songNames(*week)) tracks += name + "\n";
    txtTracklist->setText(upper(tracks));
    // Centering comes after the text is set, because it depends on the new width. The shift then
    // moves the list left by 35 percent of the screen: 448 pixels at a width of 1280.
    txtTracklist->screenCenter(FlxAxes::X);
    txtTracklist->x -= FlxG::width * 0.35;

    intendedScore = Highscore::getWeekScore(week->fileName, curDifficulty);
}

// Both are cancelled before the base class tears the menu down: the timer would still switch the
// screen later, and the tween's completion function writes to this object.
void StoryMenuState::destroy() {
    if (startTimer_) startTimer_->cancel();
    if (tweenDifficulty) tweenDifficulty->cancel();
    tweenDifficulty = nullptr;
    MusicBeatState::destroy();
}

// Lists what scripts can reach. The notice, the start timer and the path of the shown difficulty
// picture are not in it, so they stay the menu's own.
REFLECT_CLASS(StoryMenuState, "StoryMenuState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(StoryMenuState::weekCompleted))
    .staticField(REFLECTED(StoryMenuState::curWeek))
    .staticField(REFLECTED(StoryMenuState::lastDifficultyName))
    .field(REFLECTED(StoryMenuState::scoreText))
    .field(REFLECTED(StoryMenuState::curDifficulty))
    .field(REFLECTED(StoryMenuState::txtWeekTitle))
    .field(REFLECTED(StoryMenuState::bgSprite))
    .field(REFLECTED(StoryMenuState::txtTracklist))
    .field(REFLECTED(StoryMenuState::grpWeekText))
    .field(REFLECTED(StoryMenuState::grpWeekCharacters))
    .field(REFLECTED(StoryMenuState::grpLocks))
    .field(REFLECTED(StoryMenuState::difficultySelectors))
    .field(REFLECTED(StoryMenuState::sprDifficulty))
    .field(REFLECTED(StoryMenuState::leftArrow))
    .field(REFLECTED(StoryMenuState::rightArrow))
    .field(REFLECTED(StoryMenuState::loadedWeeks))
    .field(REFLECTED(StoryMenuState::movedBack))
    .field(REFLECTED(StoryMenuState::selectedWeek))
    .field(REFLECTED(StoryMenuState::stopspamming))
    .field(REFLECTED(StoryMenuState::tweenDifficulty))
    .field(REFLECTED(StoryMenuState::lerpScore))
    .field(REFLECTED(StoryMenuState::intendedScore))
    .method(REFLECTED(StoryMenuState::changeWeek), 0)
    .method(REFLECTED(StoryMenuState::changeDifficulty), 0)
    .method(REFLECTED(StoryMenuState::selectWeek))
    .method(REFLECTED(StoryMenuState::updateText))
    .method(REFLECTED(StoryMenuState::weekIsLocked));
