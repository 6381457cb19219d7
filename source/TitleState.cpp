/*
 * Runs the title screen: it loads settings and layout, plays a credit sequence timed to the menu
 * music, then waits for the player to go on. create prepares the data and calls startIntro, at
 * once on a later visit or after a second on the first one. update feeds the music's time to the
 * song clock, and beatHit counts beats to show and clear the credit lines. skipIntro uncovers the
 * title, either from the script's last beat or on a key press. The static flags outlive the screen
 * and decide what a later visit repeats, while destroy cuts the timers and callbacks that still
 * point at this object.
 */
#include "TitleState.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "ColorSwap.h"
#include "Conductor.h"
#include "Controls.h"
#include "DiscordClient.h"
#include "FlashingState.h"
#include "Highscore.h"
#include "MainMenuState.h"
#include "OutdatedState.h"
#include "Paths.h"
#include "PlayerSettings.h"
#include "StoryMenuState.h"
#include "WeekData.h"
#include "core/ClassBuilder.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Std.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "input/FlxGamepad.h"
#include "input/FlxGamepadInputID.h"
#include "input/FlxGamepadManager.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "sys/Application.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
const char* const LAYOUT_FILE = "images/gfDanceTitle.json";

// A missing number counts as 0; so does one that is not finite, which would otherwise move a
// sprite out of reach for good.
double layoutNumber(const Dynamic& layout, const char* key) {
    const Dynamic v = layout[key];
    if (!v.isNumber()) return 0;
    const double n = v.toFloat();
    return std::isfinite(n) ? n : 0;
}

// Tests the type before converting, so a missing key or a text is refused as well.
bool usableTempo(const Dynamic& v) { return v.isNumber() && Conductor::isUsableTempo(v.toFloat()); }

// The layout as an object, or null for a file that is missing or not a JSON object.
Dynamic parseLayout(const std::optional<std::string>& text, const std::string& origin) {
    if (!text) {
        trace("TitleState: no " + origin + "; using the default layout");
        return Dynamic();
    }
    JsonResult parsed = Json::parse(*text);
    if (!parsed.ok() || !parsed.value.isObject()) {
        trace("TitleState: " + origin + " is not a JSON object (" + (parsed.ok() ? "wrong kind" : parsed.error) +
              "); using the default layout");
        return Dynamic();
    }
    return parsed.value;
}

// The layout in use: the first file found, mod folders first. One that does not parse gives way
// to the built-in file as a whole, so that a broken mod layout does not pile the logo, the
// dancer and the press-enter sprite at (0, 0); without a usable built-in file every key is missing.
Dynamic loadLayout() {
    Dynamic layout = parseLayout(Paths::getTextFromFile(LAYOUT_FILE, false, FileKind::DATA), LAYOUT_FILE);
    if (layout.isNull())
        layout = parseLayout(Paths::getTextFromFile(LAYOUT_FILE, true, FileKind::DATA),
                             "built-in " + std::string(LAYOUT_FILE));
    return layout.isNull() ? Dynamic::object() : layout;
}

// Gives at least one piece, and keeps empty ones: "a--b--" split on "--" gives "a", "b" and "".
// The separator must not be empty, or start would never advance.
std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}
}  // namespace

// Code words are read from the save key "vexelDevsEasterEgg", which nothing in the game writes.
const std::array<TitleState::Jingle, 4> TitleState::JINGLES = {{
    {"KESTROW", "jingleKestrow", false},
    {"OWLET", "jingleOwlet", false},
    {"LANTERN", "jingleLantern", false},
    {"DUSKBELL", "jingleDuskbell", true},
}};

TitleState::TitleState() {}

void TitleState::create() {
    Paths::clearStoredMemory();
    Paths::clearUnusedMemory();
    // The mod set-up comes before the intro text and the layout are read, since both are looked up
    // through Paths.
    Paths::pushGlobalMods();
    WeekData::loadTheFirstEnabledMod();

    if (FlxG::game) FlxG::game->focusLostFramerate = 60;
    if (FlxG::sound) {
        FlxG::sound->muteKeys = muteKeys;
        FlxG::sound->volumeDownKeys = volumeDownKeys;
        FlxG::sound->volumeUpKeys = volumeUpKeys;
    }
    if (FlxG::keys) FlxG::keys->preventDefaultKeys = {FlxKey::TAB};

    PlayerSettings::init();

    std::vector<std::vector<std::string>> wacky = getIntroTextShit();
    // getObject gives a pointer into the local list, so the chosen pair is copied before the list
    // goes away.
    if (auto* pick = FlxG::random.getObject(wacky)) curWacky = *pick;

    swagShader = std::make_shared<ColorSwap>();

    MusicBeatState::create();

    // The slot is bound before anything reads it: the preferences, the scores and the direct reads
    // of FlxG::save.data below.
    FlxG::save.bind(ClientPrefs::MAIN_SLOT, ClientPrefs::SAVE_PATH);
    ClientPrefs::loadPrefs();
    Highscore::load();

    titleJSON = loadLayout();

    const Dynamic& data = FlxG::save.data;
    if (!initialized) {
        // The intro's beat script follows the song clock from 0, as at program start; after a
        // restart it would still hold the last screen's music position and run ahead of the
        // title, losing its first lines before startIntro has built the credit layer.
        Conductor::songPosition = 0;
        if (data.isObject() && data["fullscreen"].isBool() && data["fullscreen"].toBool()) FlxG::setFullscreen(true);
        persistentUpdate = true;
        persistentDraw = true;
    }

    const Dynamic weeks = data["weekCompleted"];
    // The finished weeks are replaced only when the save holds a map; otherwise the current ones
    // stay. Entries that are not a text key with a bool value are passed over.
    if (weeks.isMap()) {
        StoryMenuState::weekCompleted.clear();
        for (const auto& [key, value] : weeks.asMap().entries())
            if (key.isString() && value.isBool()) StoryMenuState::weekCompleted[key.asString()] = value.toBool();
    }

    if (FlxG::mouse) FlxG::mouse->setVisible(false);

    // Without a stored "flashing" choice the player is sent to FlashingState first. The return
    // leaves this screen without an intro timer, and leftState keeps a player who has been there
    // from being sent again.
    if (data["flashing"].isNull() && !FlashingState::leftState) {
        FlxTransitionableState::skipNextTransIn = true;
        FlxTransitionableState::skipNextTransOut = true;
        MusicBeatState::switchState(std::make_shared<FlashingState>());
        return;
    }

    // The flag test also guards the exit listener, which would otherwise be added again on each
    // visit.
    if (!DiscordClient::isInitialized) {
        DiscordClient::initialize();
        Application::addExitListener([](int) { DiscordClient::shutdown(); });
    }
    if (initialized) startIntro();
    else {
        // The timer is kept in a member because its callback uses this screen; destroy cancels it
        // if the screen goes within the second.
        introTimer_ = FlxTimer::create();
        introTimer_->start(1, [this](FlxTimer&) { startIntro(); });
    }
}

// Takes the first usable tempo from three sources: the given layout, the built-in file, then
// FALLBACK_BPM. The built-in file is read again here because the given layout may come from a mod
// and parse well, yet lack a usable "bpm".
double TitleState::layoutTempo(const Dynamic& layout) {
    const Dynamic bpm = layout["bpm"];
    if (usableTempo(bpm)) return bpm.toFloat();
    // A layout without a usable tempo would leave the beat clock stopped or racing: no intro, no
    // music fade-in. The built-in layout's tempo belongs to the built-in menu music.
    const Dynamic builtIn =
        parseLayout(Paths::getTextFromFile(LAYOUT_FILE, true, FileKind::DATA), "built-in " + std::string(LAYOUT_FILE));
    const double fallback = usableTempo(builtIn["bpm"]) ? builtIn["bpm"].toFloat() : FALLBACK_BPM;
    trace("TitleState: " + std::string(LAYOUT_FILE) + " has no usable \"bpm\" (" + Std::string(bpm) + "); using " +
          Std::string(Dynamic(fallback)));
    return fallback;
}

// Builds the screen from back to front: background, dancer, logo, press-enter sprite, black credit
// layer, logo picture. On the first visit the music starts at volume 0, which gives the song clock
// something to follow; beat 1 then restarts it with a fade-in.
void TitleState::startIntro() {
    if (!initialized && FlxG::sound && (!FlxG::sound->music || !FlxG::sound->music->playing()))
        FlxG::sound->playMusic(Paths::music("freakyMenu"), 0);

    Conductor::changeBPM(layoutTempo(titleJSON));
    persistentUpdate = true;

    const bool smooth = ClientPrefs::globalAntialiasing;

    auto bg = std::make_shared<FlxSprite>();
    // A missing, empty or "none" background gives a plain black one.
    const Dynamic background = titleJSON["backgroundSprite"];
    if (background.isString() && !background.asString().empty() && background.asString() != "none")
        bg->loadGraphic(Paths::image(background.asString()));
    else bg->makeGraphic(FlxG::width, FlxG::height, 0xFF000000);
    bg->antialiasing = smooth;
    add(bg);

    logoBl = std::make_shared<FlxSprite>(layoutNumber(titleJSON, "titlex"), layoutNumber(titleJSON, "titley"));
    logoBl->setFrames(Paths::getSparrowAtlas("logoBumpin"));
    logoBl->antialiasing = smooth;
    logoBl->animation->addByPrefix("bump", "logo bumpin", 24, false);
    logoBl->animation->play("bump");
    logoBl->updateHitbox();

    swagShader = std::make_shared<ColorSwap>();

    gfDance = std::make_shared<FlxSprite>(layoutNumber(titleJSON, "gfx"), layoutNumber(titleJSON, "gfy"));
    gfDance->setFrames(Paths::getSparrowAtlas("gfDanceTitle"));
    // The left dance begins on frame 30 and goes on with 0 to 14; the right one takes 15 to 29.
    // Together they use 31 frames of "gfDance".
    std::vector<int> left = {30};
    for (int i = 0; i <= 14; ++i) left.push_back(i);
    std::vector<int> right;
    for (int i = 15; i <= 29; ++i) right.push_back(i);
    gfDance->animation->addByIndices("danceLeft", "gfDance", left, "", 24, false);
    gfDance->animation->addByIndices("danceRight", "gfDance", right, "", 24, false);
    gfDance->antialiasing = smooth;
    add(gfDance);
    // Dancer and logo take their shader from the same ColorSwap, so one hue change in update
    // reaches both.
    gfDance->shader = swagShader->ensureShader();
    add(logoBl);
    logoBl->shader = swagShader->ensureShader();

    titleText = std::make_shared<FlxSprite>(layoutNumber(titleJSON, "startx"), layoutNumber(titleJSON, "starty"));
    std::string image;
    for (const std::string& candidate :
         {Paths::confine("mods/", Paths::currentModDirectory, "images/titleEnter.png"),
          std::string("mods/images/titleEnter.png"), std::string("assets/images/titleEnter.png")}) {
        // The first candidate that is a real file wins: the current mod, the shared mods folder,
        // then the assets. Empty paths and directories are passed over.
        if (!candidate.empty() && FileSystem::exists(candidate) && !FileSystem::isDirectory(candidate)) {
            image = candidate;
            break;
        }
    }
    std::shared_ptr<FlxAtlasFrames> enterFrames;
    if (!image.empty()) {
        auto bitmap = BitmapData::fromFile(image);
        // Dropping the four characters of ".png" gives the description next to the picture:
        // "mods/images/titleEnter.png" leads to "mods/images/titleEnter.xml". Both must load, or
        // enterFrames stays null.
        auto description = FileSystem::getText(image.substr(0, image.size() - 4) + ".xml", FileKind::ATLAS);
        if (bitmap && description)
            enterFrames = FlxAtlasFrames::fromSparrow(FlxGraphic::fromBitmapData(bitmap, false, image), *description);
    }
    if (!enterFrames) trace("TitleState: no usable titleEnter.png with its .xml; the press-enter sprite stays empty");
    titleText->setFrames(enterFrames);
    // Either prefix marks the newer kind of sheet, which also turns on the colour and alpha pulse
    // in update. Null frames count as the older kind.
    newTitle = enterFrames && (!enterFrames->getFramesByPrefix("ENTER IDLE").empty() ||
                               !enterFrames->getFramesByPrefix("ENTER FREEZE").empty());
    if (newTitle) {
        titleText->animation->addByPrefix("idle", "ENTER IDLE", 24);
        titleText->animation->addByPrefix("press", ClientPrefs::flashing ? "ENTER PRESSED" : "ENTER FREEZE", 24);
    } else {
        titleText->animation->addByPrefix("idle", "Press Enter to Begin", 24);
        titleText->animation->addByPrefix("press", "ENTER PRESSED", 24);
    }
    titleText->antialiasing = smooth;
    titleText->animation->play("idle");
    titleText->updateHitbox();
    add(titleText);

    credGroup = std::make_shared<FlxSpriteGroup>();
    add(credGroup);
    // textGroup is never added to the screen. It only keeps track of the credit lines, so they can
    // be counted and removed without touching blackScreen, which shares credGroup with them.
    textGroup = std::make_shared<FlxSpriteGroup>();

    blackScreen = std::make_shared<FlxSprite>();
    blackScreen->makeGraphic(FlxG::width, FlxG::height, 0xFF000000);
    // Goes in first so that the credit lines added later are drawn over it.
    credGroup->add(blackScreen);

    ngSpr = std::make_shared<FlxSprite>(0, FlxG::height * 0.52);
    ngSpr->loadGraphic(Paths::image("playvale_logo"));
    // Added to the screen itself, not to credGroup, so uncoverTitle has to remove it separately.
    add(ngSpr);
    ngSpr->visible = false;
    ngSpr->setGraphicSize(std::floor(ngSpr->width * 0.8));
    ngSpr->updateHitbox();
    ngSpr->screenCenter(FlxAxes::X);
    ngSpr->antialiasing = smooth;

    // initialized is static: on a later visit it is already true and the credits are skipped at
    // once. On the first it is set only here, so update ignores key presses until every sprite
    // exists.
    if (initialized) skipIntro();
    else initialized = true;
}

// "a--b" on one line and "c" on the next give {{a, b}, {c}}. A line without "--" has a single
// piece, which beatHit allows for.
std::vector<std::vector<std::string>> TitleState::splitIntroText(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : splitOn(text, "\n")) out.push_back(splitOn(line, "--"));
    return out;
}

std::vector<std::vector<std::string>> TitleState::getIntroTextShit() {
    std::optional<std::string> text =
        Assets::getText(Paths::getPath("data/introText.txt", AssetType::TEXT), FileKind::TEXT);
    if (!text) trace("TitleState: data/introText.txt is missing; the intro shows empty lines");
    // A missing file counts as an empty one: one empty pair, so the pick always has a line.
    return splitIntroText(text.value_or(""));
}

// y is added to the position screenCenter leaves, which concerns the horizontal axis only.
std::shared_ptr<FlxSprite> TitleState::makeIntroLine(const std::string& text, double y) {
    auto line = std::make_shared<Alphabet>(0, 0, text, true);
    line->screenCenter(FlxAxes::X);
    line->y += y;
    return line;
}

// Numbers its lines from 0 whatever is already shown, so it suits an empty layer. With an offset
// of -40 two lines land at 160 and 220.
void TitleState::createCoolText(const std::vector<std::string>& textArray, double offset) {
    if (!credGroup || !textGroup) return;
    for (size_t i = 0; i < textArray.size(); ++i) {
        auto line = makeIntroLine(textArray[i], static_cast<double>(i) * 60 + 200 + offset);
        credGroup->add(line);
        textGroup->add(line);
    }
}

// Takes the row from the number of lines shown, so it continues below them. On beat 4 one line is
// there already, and with offset 15 the three names land at 275, 335 and 395.
void TitleState::addMoreText(const std::string& text, double offset) {
    if (!credGroup || !textGroup) return;
    auto line = makeIntroLine(text, textGroup->length() * 60.0 + 200 + offset);
    credGroup->add(line);
    textGroup->add(line);
}

void TitleState::deleteCoolText() {
    if (!credGroup || !textGroup) return;
    while (!textGroup->members().empty()) {
        // The local pointer keeps the line alive between the two removals. The true takes the slot
        // out of the list as well; the loop relies on that to reach an empty group.
        std::shared_ptr<FlxSprite> first = textGroup->members().front();
        credGroup->remove(first, true);
        textGroup->remove(first, true);
    }
}

void TitleState::update(double elapsed) {
    // Set before the base class update at the end, so that it works with this frame's music time.
    if (FlxG::sound && FlxG::sound->music) Conductor::songPosition = FlxG::sound->music->time();

    bool pressedEnter = (FlxG::keys && FlxG::keys->justPressed(FlxKey::ENTER)) || controls().ACCEPT();
    if (FlxG::gamepads)
        if (FlxGamepad* pad = FlxG::gamepads->lastActive())
            pressedEnter = pressedEnter || pad->justPressed(FlxGamepadInputID::START);

    if (newTitle) {
        // With at most 1 second added to a timer of at most 2, a single subtraction brings it back
        // into range: 1.9 + 0.5 becomes 0.4.
        titleTimer += std::clamp(elapsed, 0.0, 1.0);
        if (titleTimer > 2) titleTimer -= 2;
    }

    if (initialized && !transitioning && skippedIntro && titleText) {
        if (newTitle && !pressedEnter) {
            double t = titleTimer;
            // Folds the two seconds into a rise and a fall: 0.5 and 1.5 both give 0.5, so the
            // pulse has no jump when the timer wraps.
            if (t >= 1) t = 2 - t;
            t = FlxEase::quadInOut(t);
            titleText->color = FlxColor::interpolate(titleTextColors[0], titleTextColors[1], t);
            titleText->alpha = titleTextAlphas[0] + t * (titleTextAlphas[1] - titleTextAlphas[0]);
        }
        if (pressedEnter) {
            // Ends the pulse at full brightness, as the branch above no longer runs once
            // transitioning is set.
            titleText->color = FlxColor::WHITE;
            titleText->alpha = 1;
            titleText->animation->play("press");
            FlxG::camera->flash(ClientPrefs::flashing ? FlxColor(0xFFFFFFFF) : FlxColor(0x4CFFFFFF), 1);
            FlxG::sound->play(Paths::sound("confirmMenu"), 0.7);
            // Stops further presses from starting a second timer during the second before the
            // switch.
            transitioning = true;
            leaveTimer_ = FlxTimer::create();
            leaveTimer_->start(1, [this](FlxTimer&) {
                if (mustUpdate) MusicBeatState::switchState(std::make_shared<OutdatedState>());
                else MusicBeatState::switchState(std::make_shared<MainMenuState>());
                // Static, so beatHit runs no credit script from here on, on later visits either.
                closedState = true;
            });
        }
    }

    // Comes after the confirm block on purpose of order: a press that ends the intro is not also
    // taken as the confirmation, which needs skippedIntro to be true beforehand.
    if (initialized && pressedEnter && !skippedIntro) skipIntro();

    if (swagShader) {
        // The hue moves by 0.1 for each second the key is held, whatever the frame rate.
        if (controls().UI_LEFT()) swagShader->set_hue(swagShader->hue - elapsed * 0.1);
        if (controls().UI_RIGHT()) swagShader->set_hue(swagShader->hue + elapsed * 0.1);
    }

    MusicBeatState::update(elapsed);
}

// Starts the track from silence and brings it to 0.7 over four seconds. Used on beat 1 and by
// skipIntro on some of its paths.
void TitleState::restartMenuMusic() {
    if (!FlxG::sound) return;
    FlxG::sound->playMusic(Paths::music("freakyMenu"), 0);
    if (FlxG::sound->music) FlxG::sound->music->fadeIn(4, 0, 0.7);
}

void TitleState::beatHit() {
    MusicBeatState::beatHit();

    if (logoBl) logoBl->animation->play("bump", true);
    if (gfDance) {
        // The flag is flipped first, so the animation alternates from beat to beat; after the
        // flip, true plays "danceRight".
        danceLeft = !danceLeft;
        gfDance->animation->play(danceLeft ? "danceRight" : "danceLeft");
    }

    // The logo and the dancer above keep moving to the beat; only the credit script stops.
    if (closedState) return;
    // This count belongs to the script and starts with the screen, apart from the beat number of
    // the song. A number without a case leaves the lines as they are for one more beat.
    ++sickBeats;
    switch (sickBeats) {
        case 1:
            restartMenuMusic();
            break;
        case 2:
            createCoolText({"Vexel Engine by"}, 15);
            break;
        case 4:
            addMoreText("Mara Quill", 15);
            addMoreText("Tobin Ashgrove", 15);
            addMoreText("Lio Fenwick", 15);
            break;
        case 5:
        case 13:
            deleteCoolText();
            break;
        case 6:
            createCoolText({"Not associated", "with"}, -40);
            break;
        case 8:
            // Third line of its block: two lines are shown, so it lands at 2 * 60 + 200 - 40 =
            // 280.
            addMoreText("playvale", -40);
            if (ngSpr) ngSpr->visible = true;
            break;
        case 9:
            deleteCoolText();
            if (ngSpr) ngSpr->visible = false;
            break;
        case 10:
            createCoolText({curWacky.empty() ? std::string() : curWacky[0]});
            break;
        case 12:
            // A picked line without "--" has no second part and shows an empty line here.
            addMoreText(curWacky.size() > 1 ? curWacky[1] : std::string());
            break;
        case 14:
            addMoreText("Grim");
            break;
        case 15:
            addMoreText("Tune");
            break;
        case 16:
            addMoreText("Tonight");
            break;
        case 17:
            // Returns at once if the player has already skipped.
            skipIntro();
            break;
        default:
            break;
    }
}

// Removing takes both objects off the screen but not out of the members, so they still exist and
// destroy has to deal with them.
void TitleState::uncoverTitle(double flashSeconds) {
    remove(ngSpr);
    remove(credGroup);
    FlxG::camera->flash(FlxColor::WHITE, flashSeconds);
}

void TitleState::skipIntro() {
    // Player and beat script can both get here; only the first call on a screen has an effect.
    if (skippedIntro) return;
    if (playJingle) {
        std::string word;
        const Dynamic saved = FlxG::save.data["vexelDevsEasterEgg"];
        if (!saved.isNull()) word = Std::string(saved);
        // The saved word is compared in capitals, so "owlet" finds "OWLET". With nothing saved the
        // word stays empty and matches no jingle.
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        const Jingle* jingle = nullptr;
        for (const Jingle& j : JINGLES)
            if (word == j.word) jingle = &j;

        if (!jingle) {
            uncoverTitle(2);
            skippedIntro = true;
            // Static, so the search is done once; later skips take the short path at the end with
            // a four-second flash.
            playJingle = false;
            restartMenuMusic();
            return;
        }

        // Holds back the confirm block in update until the jingle is over, although skippedIntro
        // is set right away below.
        transitioning = true;
        if (jingle->timer) {
            if (FlxG::sound) jingleSound_ = FlxG::sound->play(Paths::sound(jingle->sound));
            jingleTimer_ = FlxTimer::create();
            // On this path the credit layer stays up for 3.2 seconds and is uncovered by the
            // timer, not by the end of the sound.
            jingleTimer_->start(3.2, [this](FlxTimer&) {
                uncoverTitle(0.6);
                transitioning = false;
            });
        } else {
            uncoverTitle(3);
            // The sound may end after this screen is gone. destroy drops alive_, so the callback
            // sees an expired pointer and returns before it uses any member.
            std::weak_ptr<bool> alive = alive_;
            auto finished = [this, alive] {
                if (alive.expired()) return;
                restartMenuMusic();
                transitioning = false;
            };
            auto buffer = Paths::sound(jingle->sound);
            // A jingle that is not there has nothing to wait for.
            if (!FlxG::sound || !buffer || buffer->frames() == 0) finished();
            else jingleSound_ = FlxG::sound->play(buffer, 1, false, true, finished);
        }
        playJingle = false;
    } else uncoverTitle(4);
    skippedIntro = true;
}

void TitleState::destroy() {
    // Goes first, so that a jingle callback set off during the rest of the clean-up does nothing.
    alive_.reset();
    // These callbacks hold a plain pointer to this screen and must not fire after it is destroyed.
    for (auto* timer : {&introTimer_, &leaveTimer_, &jingleTimer_})
        if (*timer) (*timer)->cancel();
    if (jingleSound_) jingleSound_->onComplete = nullptr;
    // Objects taken out of the screen by the skip are no longer destroyed with it.
    if (credGroup && indexOf(credGroup) < 0) credGroup->destroy();
    // A negative index means the object is no longer on the screen, so the base class clean-up
    // does not reach it. One that is still there is left to the base class.
    if (ngSpr && indexOf(ngSpr) < 0) ngSpr->destroy();
    MusicBeatState::destroy();
}

REFLECT_CLASS(TitleState, "TitleState", MusicBeatState)
    .constructor<>()
    .propertyFn(
        "titleTextColors",
        [](TitleState& t) {
            // The colours pass through uint32_t to int, so scripts see opaque white, 0xFFFFFFFF,
            // as -1.
            return Dynamic::array(
                DynArray{Dynamic(int(uint32_t(t.titleTextColors[0]))), Dynamic(int(uint32_t(t.titleTextColors[1])))});
        },
        nullptr)
    .propertyFn(
        "titleTextAlphas",
        [](TitleState& t) {
            // The array is built anew for each read; changing its elements does not change the
            // screen's own alphas.
            return Dynamic::array(DynArray{Dynamic(t.titleTextAlphas[0]), Dynamic(t.titleTextAlphas[1])});
        },
        nullptr)
    .method(REFLECTED(TitleState::createCoolText), 0.0)
    .method(REFLECTED(TitleState::addMoreText), 0.0)
    .staticField(REFLECTED(TitleState::muteKeys))
    .staticField(REFLECTED(TitleState::volumeDownKeys))
    .staticField(REFLECTED(TitleState::volumeUpKeys))
    .staticField(REFLECTED(TitleState::initialized))
    .staticField(REFLECTED(TitleState::closedState))
    .staticField(REFLECTED(TitleState::playJingle))
    .staticField(REFLECTED(TitleState::updateVersion))
    .field(REFLECTED(TitleState::blackScreen))
    .field(REFLECTED(TitleState::credGroup))
    .field(REFLECTED(TitleState::textGroup))
    .field(REFLECTED(TitleState::ngSpr))
    .field(REFLECTED(TitleState::curWacky))
    .field(REFLECTED(TitleState::titleJSON))
    .field(REFLECTED(TitleState::logoBl))
    .field(REFLECTED(TitleState::gfDance))
    .field(REFLECTED(TitleState::danceLeft))
    .field(REFLECTED(TitleState::titleText))
    .field(REFLECTED(TitleState::swagShader))
    .field(REFLECTED(TitleState::transitioning))
    .field(REFLECTED(TitleState::newTitle))
    .field(REFLECTED(TitleState::titleTimer))
    .field(REFLECTED(TitleState::sickBeats))
    .field(REFLECTED(TitleState::skippedIntro))
    .field(REFLECTED(TitleState::mustUpdate))
    .method(REFLECTED(TitleState::startIntro))
    .method(REFLECTED(TitleState::skipIntro))
    .method(REFLECTED(TitleState::deleteCoolText))
    .staticMethod(REFLECTED(TitleState::getIntroTextShit));
