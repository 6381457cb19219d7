/*
 * Builds a menu of the songs in the unlocked weeks, keeps a selected row and difficulty, and
 * starts a preview or the song itself from that pair. create fills songs first and then makes an
 * Alphabet row and an icon for each entry in the same order, so curSelected indexes the three
 * lists alike. changeSelection moves the row and installs its week's difficulty list; changeDiff
 * then picks within that list and refreshes the label. Both set the intended score and rating, and
 * update eases the displayed numbers toward them before it reads the keys. The selection, the
 * difficulty name and the preview vocals are static, so they carry over to the next visit.
 */
#include "FreeplayState.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "DiscordClient.h"
#include "GameplayChangersSubstate.h"
#include "HealthIcon.h"
#include "Highscore.h"
#include "LoadingState.h"
#include "MainMenuState.h"
#include "MenuNotice.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "ResetScoreSubState.h"
#include "Song.h"
#include "SongChoice.h"
#include "StoryMenuState.h"
#include "WeekData.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Std.h"
#include "editors/ChartingState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
// The value is ARGB with a full alpha byte, too large for a signed int. The cast keeps its bits,
// and colours are cast back to uint32_t when they reach the sprite.
constexpr int DEFAULT_COLOR = static_cast<int>(0xFF9271FD);

std::string lower(std::string text) {
    // tolower is undefined for negative values, and char may be signed, so the byte goes through
    // unsigned char first. The text is lowered byte by byte.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An opaque colour from a week file's [r, g, b]; anything shorter is the default purple.
int rowColor(const Dynamic& value) {
    if (!value.isArray() || value.asArray().size() < 3) return DEFAULT_COLOR;
    const DynArray& c = value.asArray();
    // Reads one channel, with a non-number counting as 0 and the rest clamped to a byte, so a bad
    // value cannot spill into its neighbour: [300, -5, 16] gives 255, 0, 16 and the colour
    // 0xFFFF0010.
    auto channel = [&](size_t i) {
        return static_cast<uint32_t>(std::clamp(c[i].isNumber() ? c[i].toInt() : 0, 0, 255));
    };
    return static_cast<int>(0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2));
}

// "95.12" from 0.9512: two decimals, cut down, never rounded up.
std::string accuracyText(double rating) {
    std::string text = Std::formatFloat(Highscore::floorDecimal(rating * 100, 2));
    const size_t dot = text.find('.');
    std::string whole = dot == std::string::npos ? text : text.substr(0, dot);
    // A text without a dot has an empty fraction, which the padding below fills: "50" becomes
    // "50.00" and "95.5" becomes "95.50".
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    while (fraction.size() < 2) fraction += "0";
    return whole + "." + fraction;
}
}  // namespace

// The folder is copied from the shared Paths::currentModDirectory at this moment, so the caller
// must have set the song's mod folder before constructing the row.
SongMetadata::SongMetadata(const std::string& song, int week_, const std::string& character, int color_)
    : songName(song), week(week_), songCharacter(character), color(color_), folder(Paths::currentModDirectory) {}

FreeplayState::FreeplayState() = default;

void FreeplayState::destroyFreeplayVocals() {
    if (vocals) {
        vocals->stop();
        vocals->destroy();
    }
    // Cleared so that a second call finds nothing to stop and the next preview starts from an
    // empty pointer.
    vocals = nullptr;
}

bool FreeplayState::weekIsLocked(const std::string& name) const { return StoryMenuState::isWeekLocked(name); }

// Adds the data row alone. The Alphabet text and the icon are made in create, so a song added
// after that has neither.
void FreeplayState::addSong(const std::string& songName, int weekNum, const std::string& songCharacter, int color) {
    songs.push_back(std::make_shared<SongMetadata>(songName, weekNum, songCharacter, color));
}

// Returns null when the list is empty or the index is outside it, so callers test the result. The
// row stays owned by songs.
SongMetadata* FreeplayState::selectedRow() const {
    if (curSelected < 0 || curSelected >= static_cast<int>(songs.size())) return nullptr;
    return songs[static_cast<size_t>(curSelected)].get();
}

void FreeplayState::create() {
    persistentUpdate = true;
    PlayState::isStoryMode = false;
    WeekData::reloadWeekFiles(false);
    DiscordClient::changePresence("In the Menus", "");

    // The index i is kept as the song's week number, so skipped weeks still count: if week 1 is
    // locked, the songs of week 2 still carry 2.
    for (size_t i = 0; i < WeekData::weeksList.size(); ++i) {
        const std::string& name = WeekData::weeksList[i];
        if (weekIsLocked(name)) continue;
        auto found = WeekData::weeksLoaded.find(name);
        if (found == WeekData::weeksLoaded.end() || !found->second) continue;
        const WeekData& week = *found->second;
        // Has to come before addSong, because SongMetadata copies the mod folder that is current
        // when it is built.
        WeekData::setDirectoryFromWeek(&week);
        if (!week.songs.isArray()) continue;
        for (const Dynamic& entry : week.songs.asArray()) {
            // An entry is [name, icon, [r, g, b]]. Without a text name it is dropped; a missing
            // icon becomes an empty name and a missing colour the default.
            if (!entry.isArray() || entry.asArray().empty() || !entry.asArray()[0].isString()) continue;
            const DynArray& row = entry.asArray();
            const std::string icon = row.size() > 1 && row[1].isString() ? row[1].asString() : std::string();
            addSong(row[0].asString(), static_cast<int>(i), icon, rowColor(row.size() > 2 ? row[2] : Dynamic()));
        }
    }
    WeekData::loadTheFirstEnabledMod();

    const double W = FlxG::width;
    const double H = FlxG::height;

    bg = std::make_shared<FlxSprite>();
    if (auto picture = Paths::image("menuDesat")) bg->loadGraphic(picture);
    bg->antialiasing = ClientPrefs::globalAntialiasing;
    add(bg);
    // Centring works from the sprite's size, so it waits until the picture is loaded.
    bg->screenCenter();

    grpSongs = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpSongs);

    for (size_t i = 0; i < songs.size(); ++i) {
        const SongMetadata& song = *songs[i];
        auto row = std::make_shared<Alphabet>(90, 320, song.songName, true);
        row->isMenuItem = true;
        // targetY is the distance from the selected row: with row 2 selected, row 0 gets -2 and
        // row 3 gets 1.
        row->targetY = static_cast<int>(i) - curSelected;
        grpSongs->add(row);
        // Long names are squeezed to 980 pixels: a row 1400 wide is scaled by 0.7.
        if (row->width > 980) row->set_scaleX(980 / row->width);
        row->snapToPosition();

        // The icon is built with the song's own mod folder current, so its picture is looked up
        // there.
        Paths::currentModDirectory = song.folder;
        auto icon = std::make_shared<HealthIcon>(song.songCharacter);
        icon->sprTracker = row;
        iconArray.push_back(icon);
        add(icon);
    }
    WeekData::setDirectoryFromWeek();

    scoreText = std::make_shared<FlxText>(W * 0.7, 5, 0, "", 32);
    scoreText->setFormat(Paths::font("vcr.ttf"), 32, 0xFFFFFFFF, FlxTextAlign::RIGHT);

    scoreBG = std::make_shared<FlxSprite>(scoreText->x - 6, 0);
    // One pixel wide on purpose: scale.x then equals the box's width in pixels, which
    // positionHighscore relies on.
    scoreBG->makeGraphic(1, 66, 0xFF000000);
    scoreBG->alpha = 0.6;
    add(scoreBG);

    diffText = std::make_shared<FlxText>(scoreText->x, scoreText->y + 36, 0, "", 24);
    diffText->setFont(scoreText->font());
    add(diffText);
    // Members are drawn in the order they are added, so the text goes in after its box although it
    // was created first.
    add(scoreText);

    // The index survives from an earlier visit, and the list may be shorter now. The rows placed
    // above with the old index are corrected by changeSelection below.
    if (curSelected >= static_cast<int>(songs.size())) curSelected = 0;
    if (SongMetadata* row = selectedRow()) {
        // The tint is set at once and intendedColor with it, so the changeSelection call below
        // sees no difference and starts no fade on opening.
        bg->color = static_cast<uint32_t>(row->color);
        intendedColor = row->color;
    }

    if (lastDifficultyName.empty()) lastDifficultyName = CoolUtil::defaultDifficulty;
    auto known =
        std::find(CoolUtil::defaultDifficulties.begin(), CoolUtil::defaultDifficulties.end(), lastDifficultyName);
    // A name outside the default list maps to 0. With a row selected, changeSelection replaces
    // this index, so it matters just for an empty list.
    curDifficulty = known == CoolUtil::defaultDifficulties.end()
                        ? 0
                        : static_cast<int>(known - CoolUtil::defaultDifficulties.begin());

    // The order counts: changeSelection installs the row's difficulty list, which changeDiff
    // indexes and names on the label.
    changeSelection();
    changeDiff();

    auto helpBar = std::make_shared<FlxSprite>(0, H - 26);
    helpBar->makeGraphic(static_cast<int>(W), 26, 0xFF000000);
    helpBar->alpha = 0.6;
    add(helpBar);

    auto help =
        std::make_shared<FlxText>(helpBar->x, helpBar->y + 4, W,
                                  "Press SPACE to listen to the Song / Press CTRL to open the Gameplay Changers "
                                  "Menu / Press RESET to Reset your Score and Accuracy.",
                                  16);
    help->setFormat(Paths::font("vcr.ttf"), 16, 0xFFFFFFFF, FlxTextAlign::RIGHT);
    help->scrollFactor.set(0, 0);
    add(help);

    notice = std::make_shared<MenuNotice>();
    add(notice);

    MusicBeatState::create();
}

void FreeplayState::closeSubState() {
    // Reads the stored score again, since the reset prompt may have changed it, and does so
    // without the scroll sound.
    changeSelection(0, false);
    persistentUpdate = true;
    MusicBeatState::closeSubState();
}

void FreeplayState::changeSelection(int change, bool playSound) {
    if (playSound) FlxG::sound->play(Paths::sound("scrollMenu"), 0.4);

    const int count = static_cast<int>(songs.size());
    // A move past either end lands on the opposite end, without carrying the surplus: among 10
    // songs, -3 from row 1 gives -2 and so row 9, and +3 from row 9 gives row 0.
    curSelected += change;
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;

    SongMetadata* row = selectedRow();
    if (!row) {
        // An empty list: nothing to select, nothing to tint.
        CoolUtil::difficulties = CoolUtil::defaultDifficulties;
        // The index may come from a longer list. Held in range, 5 becomes 2 for a list of three;
        // the list must have at least one entry.
        curDifficulty = std::clamp(curDifficulty, 0, static_cast<int>(CoolUtil::difficulties.size()) - 1);
        intendedScore = 0;
        intendedRating = 0;
        return;
    }

    // Rows of equal colour leave a running fade alone. Otherwise the old fade is cancelled first,
    // or two tweens would write bg->color at once. The new one starts from the colour on screen,
    // so a fade cut short does not jump.
    if (row->color != intendedColor) {
        if (colorTween) colorTween->cancel();
        intendedColor = row->color;
        TweenOptions options;
        // Drops the finished tween so that a later cancel does not reach it. The callback holds
        // this, which is why destroy cancels a fade still running.
        options.onComplete = [this](FlxTween&) { colorTween = nullptr; };
        colorTween = FlxTween::color(bg, 1, bg->color, static_cast<uint32_t>(intendedColor), options);
    }

    for (const auto& icon : iconArray) icon->alpha = 0.6;
    // songs can outgrow iconArray through addSong, hence the bounds check.
    if (curSelected < static_cast<int>(iconArray.size())) iconArray[static_cast<size_t>(curSelected)]->alpha = 1;

    // Counts just the members that exist, so an empty slot in the group does not shift the rows
    // after it.
    int n = 0;
    for (const auto& item : grpSongs->members) {
        if (!item) continue;
        item->targetY = n - curSelected;
        item->alpha = item->targetY == 0 ? 1 : 0.6;
        ++n;
    }

    // The shared folder and week are switched to this row before the current week is asked for its
    // difficulties.
    Paths::currentModDirectory = row->folder;
    PlayState::storyWeek = row->week;

    CoolUtil::difficulties = StoryMenuState::difficultiesOf(WeekData::getCurrentWeek().get());
    // The player's choice is carried by name, since the same difficulty can stand at another index
    // in the next week's list.
    curDifficulty = StoryMenuState::startDifficulty(CoolUtil::difficulties, lastDifficultyName);

    // Read once the row's own difficulty list is in place: before it, the list is the previous
    // row's (or, on the first opening, still empty), and the score key would be formed from a
    // difficulty that list does not hold.
    intendedScore = Highscore::getScore(row->songName, curDifficulty);
    intendedRating = Highscore::getRating(row->songName, curDifficulty);
}

// With change 0 this just refreshes the score, the label and the shared difficulty for the current
// row. Steps wrap around: with three difficulties, 1 up from index 2 gives 0.
void FreeplayState::changeDiff(int change) {
    const int count = static_cast<int>(CoolUtil::difficulties.size());
    if (count == 0) return;
    curDifficulty += change;
    if (curDifficulty < 0) curDifficulty = count - 1;
    if (curDifficulty >= count) curDifficulty = 0;

    lastDifficultyName = CoolUtil::difficulties[static_cast<size_t>(curDifficulty)];
    if (SongMetadata* row = selectedRow()) {
        intendedScore = Highscore::getScore(row->songName, curDifficulty);
        intendedRating = Highscore::getRating(row->songName, curDifficulty);
    }
    // Stored before the label is built, because difficultyString takes no argument and has to go
    // by shared state.
    PlayState::storyDifficulty = curDifficulty;
    diffText->setText("< " + CoolUtil::difficultyString() + " >");
    positionHighscore();
}

void FreeplayState::positionHighscore() {
    const double W = FlxG::width;
    // Anchors the score to the right edge. On a screen 1280 wide with a text of 400, the text sits
    // at 874, the box is 412 wide, and its x is 1074. The box scales about its centre, so it spans
    // roughly 868 to 1280, and the difficulty label is centred on 1074.
    scoreText->x = W - scoreText->width - 6;
    scoreBG->scale.x = W - scoreText->x + 6;
    scoreBG->x = W - scoreBG->scale.x / 2;
    diffText->x = std::trunc(scoreBG->x + scoreBG->width / 2);
    diffText->x -= diffText->width / 2;
}

void FreeplayState::update(double elapsed) {
    // Raises quiet music by 0.5 a second until it reaches 0.7, about 1.4 seconds from silence.
    // This also brings the music back after a preview that failed to load.
    if (FlxG::sound->music && FlxG::sound->music->volume() < 0.7)
        FlxG::sound->music->setVolume(FlxG::sound->music->volume() + 0.5 * FlxG::elapsed);

    // Closes a share of the gap per frame: at 60 frames a second the share is 0.4, so 0 heads for
    // 1000 by way of 400 and 640. The clamp keeps a long frame from overshooting.
    lerpScore =
        static_cast<int>(std::floor(lerpScore + std::clamp(elapsed * 24, 0.0, 1.0) * (intendedScore - lerpScore)));
    lerpRating = lerpRating + std::clamp(elapsed * 12, 0.0, 1.0) * (intendedRating - lerpRating);
    // Needed because floor can stall the climb: with a share of 0.1, a gap of 9 adds 0.9, which is
    // cut to nothing. The rating is a fraction, so its 0.01 is one percentage point.
    if (std::abs(lerpScore - intendedScore) <= 10) lerpScore = intendedScore;
    if (std::abs(lerpRating - intendedRating) <= 0.01) lerpRating = intendedRating;

    scoreText->setText("PERSONAL BEST: " + std::to_string(lerpScore) + " (" + accuracyText(lerpRating) + "%)");
    // The text's width changes with its digits, so the layout is redone after the text is set.
    positionHighscore();

    Controls& c = controls();
    const bool upP = c.UI_UP_P();
    const bool downP = c.UI_DOWN_P();
    const bool accepted = c.ACCEPT();
    const bool space = FlxG::keys && FlxG::keys->justPressed(FlxKey::SPACE);
    const bool ctrl = FlxG::keys && FlxG::keys->justPressed(FlxKey::CONTROL);
    const bool shift = FlxG::keys && FlxG::keys->pressed(FlxKey::SHIFT);
    const int step = shift ? 3 : 1;

    if (songs.size() > 1) {
        if (upP) {
            changeSelection(-step);
            holdTime = 0;
        }
        if (downP) {
            changeSelection(step);
            holdTime = 0;
        }
        if (c.UI_DOWN() || c.UI_UP()) {
            // After half a second of holding, rows move ten times a second, counted in tenths
            // crossed. From 0.58 a frame of 0.05 goes from tenth 0 to 1 and moves one step; a
            // frame of 0.25 reaches tenth 3 and moves three steps in one call.
            const int before = static_cast<int>(std::floor((holdTime - 0.5) * 10));
            holdTime += elapsed;
            const int after = static_cast<int>(std::floor((holdTime - 0.5) * 10));
            if (holdTime > 0.5 && after - before > 0) {
                changeSelection((after - before) * (c.UI_UP() ? -step : step));
                changeDiff();
            }
        }
        if (FlxG::mouse && FlxG::mouse->wheel() != 0) {
            FlxG::sound->play(Paths::sound("scrollMenu"), 0.2);
            // Scrolling up is positive and rows are numbered downward, hence the minus. The
            // quieter sound has already played, so changeSelection stays silent.
            changeSelection(-step * FlxG::mouse->wheel(), false);
            changeDiff();
        }
    }

    // A row change by key still needs changeDiff to refresh the label; a left or right press does
    // that already, so one call serves both.
    if (c.UI_LEFT_P()) changeDiff(-1);
    else if (c.UI_RIGHT_P()) changeDiff(1);
    else if (upP || downP) changeDiff();

    if (c.BACK() && !leaving_) {
        // The first screen change asked for wins; nothing below opens over a menu being left.
        leaving_ = true;
        persistentUpdate = false;
        if (colorTween) colorTween->cancel();
        FlxG::sound->play(Paths::sound("cancelMenu"));
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
    }

    if (!leaving_) {
        if (ctrl) {
            // Stops the menu from reacting to keys meant for the substate; closeSubState turns
            // updating on again.
            persistentUpdate = false;
            openSubState(std::make_shared<GameplayChangersSubstate>());
        } else if (space) {
            // SPACE on the row already playing does not restart it. The initial -1 matches no row,
            // so the first press gets through.
            if (instPlaying != curSelected) startPreview();
        } else if (accepted) {
            startSong(shift);
        } else if (c.RESET()) {
            if (SongMetadata* row = selectedRow()) {
                persistentUpdate = false;
                openSubState(std::make_shared<ResetScoreSubState>(row->songName, curDifficulty, row->songCharacter));
                FlxG::sound->play(Paths::sound("scrollMenu"));
            }
        }
    }

    MusicBeatState::update(elapsed);
}

void FreeplayState::startPreview() {
    SongMetadata* row = selectedRow();
    if (!row) return;
    destroyFreeplayVocals();
    if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
    Paths::currentModDirectory = row->folder;

    const std::string name = lower(row->songName);
    JsonResult chart = Song::loadFromJson(Highscore::formatSong(name, curDifficulty), name);
    if (!chart.ok()) {
        trace("FreeplayState: " + chart.error);
        FlxG::sound->play(Paths::sound("cancelMenu"));
        if (notice) notice->show(chart.error);
        return;
    }
    PlayState::SONG = chart.value;
    // The audio is looked up by the song name in the chart, with the row's lowered name as the
    // fallback.
    const std::string song = Note::chartText(chart.value, "song").value_or(name);

    vocals = std::make_shared<FlxSound>();
    // A chart without voices leaves the sound unloaded, but the object still exists, so the calls
    // below need no second case.
    if (CoolUtil::truthy(chart.value["needsVoices"])) vocals->loadEmbedded(Paths::voices(song));
    FlxG::sound->list.add(vocals);
    FlxG::sound->playMusic(Paths::inst(song), 0.7);
    vocals->play();
    // Keeps the sound alive across a screen change, so it has to be ended through
    // destroyFreeplayVocals.
    vocals->persist = true;
    vocals->looped = true;
    vocals->setVolume(0.7);
    instPlaying = curSelected;
}

void FreeplayState::startSong(bool toEditor) {
    SongMetadata* row = selectedRow();
    if (!row) return;
    const std::string folder = Paths::formatToSongPath(row->songName);
    const std::string key = Highscore::formatSong(folder, curDifficulty);
    trace(key);

    // The chart is read before the menu gives up its input, so a missing or broken chart leaves
    // the menu as it was.
    JsonResult chart = Song::loadFromJson(key, folder);
    if (!chart.ok()) {
        trace("FreeplayState: " + chart.error);
        FlxG::sound->play(Paths::sound("cancelMenu"));
        if (notice) notice->show(chart.error);
        return;
    }

    // Set once the chart has loaded; from here update opens nothing more over the menu.
    leaving_ = true;
    persistentUpdate = false;
    // PlayState and the chart editor take the song from this shared state, so it is filled before
    // either is constructed.
    PlayState::SONG = chart.value;
    PlayState::isStoryMode = false;
    PlayState::storyDifficulty = curDifficulty;
    SongChoice::chooseSong(chart.value, curDifficulty);
    trace("CURRENT WEEK: " + WeekData::getWeekFileName().value_or(""));
    if (colorTween) colorTween->cancel();

    std::shared_ptr<FlxState> target;
    if (toEditor) target = std::make_shared<ChartingState>();
    else target = std::make_shared<PlayState>();
    MusicBeatState::switchState(LoadingState::getNextState(target));
    if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
    // The vocals persist across the switch and would sound on over the song if they were not ended
    // here.
    destroyFreeplayVocals();
}

void FreeplayState::destroy() {
    // The fade's callback points at this menu, so it must not run after the menu is gone. Preview
    // vocals are left playing.
    if (colorTween) colorTween->cancel();
    colorTween = nullptr;
    MusicBeatState::destroy();
}

// Lets a row be created by class name from loose arguments; a missing week becomes 0 and a missing
// colour the default purple.
REFLECT_CLASS(SongMetadata, "SongMetadata")
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<SongMetadata>(textOr(a, 0), intOr(a, 1, 0), textOr(a, 2), intOr(a, 3, DEFAULT_COLOR));
    })
    .field(REFLECTED(SongMetadata::songName))
    .field(REFLECTED(SongMetadata::week))
    .field(REFLECTED(SongMetadata::songCharacter))
    .field(REFLECTED(SongMetadata::color))
    .field(REFLECTED(SongMetadata::folder));

// Publishes the menu by name. Pointers to methods carry no default arguments, so the values after
// changeSelection and changeDiff repeat those in the header and have to change with them.
REFLECT_CLASS(FreeplayState, "FreeplayState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(FreeplayState::curSelected))
    .staticField(REFLECTED(FreeplayState::lastDifficultyName))
    .staticField(REFLECTED(FreeplayState::vocals), MAY_BE_NULL)
    .field(REFLECTED(FreeplayState::songs))
    .field(REFLECTED(FreeplayState::curDifficulty))
    .field(REFLECTED(FreeplayState::scoreBG))
    .field(REFLECTED(FreeplayState::scoreText))
    .field(REFLECTED(FreeplayState::diffText))
    .field(REFLECTED(FreeplayState::lerpScore))
    .field(REFLECTED(FreeplayState::lerpRating))
    .field(REFLECTED(FreeplayState::intendedScore))
    .field(REFLECTED(FreeplayState::intendedRating))
    .field(REFLECTED(FreeplayState::grpSongs))
    .field(REFLECTED(FreeplayState::iconArray))
    .field(REFLECTED(FreeplayState::bg))
    .field(REFLECTED(FreeplayState::intendedColor))
    .field(REFLECTED(FreeplayState::colorTween))
    .field(REFLECTED(FreeplayState::instPlaying))
    .field(REFLECTED(FreeplayState::holdTime))
    .method(REFLECTED(FreeplayState::addSong))
    .method(REFLECTED(FreeplayState::weekIsLocked))
    .method(REFLECTED(FreeplayState::changeSelection), 0, true)
    .method(REFLECTED(FreeplayState::changeDiff), 0)
    .method(REFLECTED(FreeplayState::positionHighscore))
    .staticMethod(REFLECTED(FreeplayState::destroyFreeplayVocals));
