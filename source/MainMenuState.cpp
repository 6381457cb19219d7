/*
 * Builds and runs a scrolling menu whose entries each lead to another screen. Creation turns the
 * entry names into sprites whose ID is their index in the list, and that index, compared with the
 * static curSelected, ties highlighting, camera target and choice together. Each frame eases the
 * camera towards the highlighted entry and reads input until selectedSomethin is set. Accepting an
 * entry builds its screen first, then plays the leaving effects, and the end of the chosen
 * sprite's flicker makes the switch.
 */
#include "MainMenuState.h"

#include "AchievementObject.h"
#include "Achievements.h"
#include "AchievementsMenuState.h"
#include "ApplicationMain.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "CreditsState.h"
#include "DiscordClient.h"
#include "FreeplayState.h"
#include "LoadingState.h"
#include "ModsMenuState.h"
#include "Paths.h"
#include "StoryMenuState.h"
#include "TitleState.h"
#include "WeekData.h"
#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "editors/MasterEditorMenu.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/effects/FlxFlicker.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "input/FlxKeyboard.h"
#include "options/OptionsState.h"
#include "sys/WallClock.h"

#include <algorithm>
#include <cmath>

// "mods" and "awards" are listed so that the mods menu and the achievements list can be reached;
// with six entries the column scrolls with the view, which follows the highlighted entry.
const std::vector<std::string> MainMenuState::ENTRIES = {"story_mode", "freeplay", "credits",
                                                         "options",    "mods",     "awards"};

namespace {
// Looks the version up among the application's metadata; "null" is the text shown when there is no
// such key.
std::string applicationVersion() {
    for (const auto& [key, value] : ApplicationMain::meta())
        if (key == "version") return value;
    return "null";
}
}  // namespace

MainMenuState::MainMenuState() {
    selectedSomethin = false;
    // Each menu gets its own copy of the list. create() builds the sprites from it, so a change to
    // the entries must come before that to be seen.
    optionShit = ENTRIES;
}

// The screen is constructed right here, not when the switch happens. "editors" is no entry of the
// list; update() asks for it when the debug key is pressed.
std::shared_ptr<FlxState> MainMenuState::screenFor(const std::string& entry) {
    if (entry == "mods") return std::make_shared<ModsMenuState>();
    if (entry == "story_mode") return std::make_shared<StoryMenuState>();
    if (entry == "freeplay") return std::make_shared<FreeplayState>();
    if (entry == "credits") return std::make_shared<CreditsState>();
    if (entry == "options") return LoadingState::getNextState(std::make_shared<OptionsState>(), false);
    if (entry == "awards") return std::make_shared<AchievementsMenuState>();
    if (entry == "editors") return std::make_shared<MasterEditorMenu>();
    return nullptr;
}

void MainMenuState::create() {
    Paths::pushGlobalMods();
    WeekData::loadTheFirstEnabledMod();

    DiscordClient::changePresence("In the Menus", "");

    auto binding = ClientPrefs::keyBinds.find("debug_1");
    if (binding != ClientPrefs::keyBinds.end()) debugKeys = ClientPrefs::copyKey(binding->second);

    camGame = std::make_shared<FlxCamera>();
    camAchievement = std::make_shared<FlxCamera>();
    FlxColor clear = camAchievement->bgColor;
    // This camera is drawn over the game camera, so its background must be transparent or it would
    // cover the menu.
    clear.setAlpha(0);
    camAchievement->bgColor = clear;
    FlxG::cameras.reset(camGame);
    FlxG::cameras.add(camAchievement, false);
    FlxG::cameras.setDefaultDrawTarget(camGame, true);

    persistentUpdate = true;
    persistentDraw = true;

    const int n = static_cast<int>(optionShit.size());
    // More entries make the backdrop drift less: four give 0.25, six give 0.15, and from seven on
    // it stays at 0.1.
    const double yScroll = std::max(0.25 - 0.05 * (n - 4), 0.1);
    const bool smooth = ClientPrefs::globalAntialiasing;

    // Both backdrops come from here, so they share size and place and the tinted one covers the
    // plain one when it flickers. The hitbox is refitted before centring because centring uses the
    // scaled size.
    auto backdrop = [&](const char* image) {
        auto sprite = std::make_shared<FlxSprite>(-80, 0);
        sprite->loadGraphic(Paths::image(image));
        sprite->scrollFactor.set(0, yScroll);
        sprite->setGraphicSize(std::floor(sprite->width * 1.175));
        sprite->updateHitbox();
        sprite->screenCenter();
        sprite->antialiasing = smooth;
        return sprite;
    };
    add(backdrop("menuBG"));

    // camFollow jumps to the highlighted entry, while camFollowPos glides after it and is what the
    // camera follows.
    camFollow = std::make_shared<FlxObject>(0, 0, 1, 1);
    camFollowPos = std::make_shared<FlxObject>(0, 0, 1, 1);
    add(camFollow);
    add(camFollowPos);

    // Added after the plain backdrop and before the entries, so it is drawn between them. It stays
    // hidden until choose() flickers it.
    magenta = backdrop("menuDesat");
    magenta->visible = false;
    magenta->color = 0xFFFD719B;
    add(magenta);

    menuItems = std::make_shared<FlxSpriteGroup>();
    add(menuItems);

    for (int i = 0; i < n; ++i) {
        const std::string& entry = optionShit[static_cast<size_t>(i)];
        // Each entry beyond four moves the column up by 80. Four entries start at 108; six start
        // at -52 and, 140 apart, end at 648.
        const double offset = 108 - (std::max(n, 4) - 4) * 80;
        auto item = std::make_shared<FlxSprite>(0, 140 * i + offset);
        item->scale.set(1, 1);
        item->setFrames(Paths::getSparrowAtlas("mainmenu/menu_" + entry));
        item->animation->addByPrefix("idle", entry + " basic", 24);
        item->animation->addByPrefix("selected", entry + " white", 24);
        item->animation->play("idle");
        // changeItem() and choose() find the highlighted sprite by this number, so it must stay
        // equal to the entry's index in optionShit.
        item->ID = i;
        item->screenCenter(FlxAxes::X);
        menuItems->add(item);
        // Up to five entries stay fixed on the screen; six scroll with a factor of 0.27.
        const double scr = n < 6 ? 0 : (n - 4) * 0.135;
        item->scrollFactor.set(0, scr);
        item->antialiasing = smooth;
        item->updateHitbox();
    }

    // A lerp of 1 makes the camera follow without smoothing of its own; the easing is done in
    // update().
    FlxG::camera->follow(camFollowPos, FlxCameraFollowStyle::LOCKON, 1);

    versionShit = std::make_shared<FlxText>(12, FlxG::height - 44, 0, "Grimtune v" + vexelEngineVersion, 12);
    versionShit->scrollFactor.set(0, 0);
    versionShit->setFormat("VCR OSD Mono", 16, 0xFFFFFFFF, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE, 0xFF000000);
    add(versionShit);
    versionShit2 = std::make_shared<FlxText>(12, FlxG::height - 24, 0, "Rhymbafest' v" + applicationVersion(), 12);
    versionShit2->scrollFactor.set(0, 0);
    versionShit2->setFormat("VCR OSD Mono", 16, 0xFFFFFFFF, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE,
                            0xFF000000);
    add(versionShit2);

    // Moving by 0 highlights the entry remembered from the last visit, since curSelected is
    // static, and goes back to the first if the list is now too short. The sprites must exist by
    // then.
    changeItem();

    Achievements::loadAchievements();
    const std::tm now = WallClock::localTime();
    // tm_wday counts from Sunday as 0, so this holds on Fridays from 18:00 to midnight.
    if (now.tm_wday == 5 && now.tm_hour >= 18) {
        const int row = Achievements::getAchievementIndex("friday_evening_play");
        const std::string& tag = Achievements::achievementsStuff[static_cast<size_t>(row)].tag;
        if (!Achievements::isAchievementUnlocked(tag)) {
            Achievements::achievementsMap[tag] = true;
            giveAchievement();
            ClientPrefs::saveSettings();
        }
    }

    MusicBeatState::create();
}

void MainMenuState::update(double elapsed) {
    // Music that comes in quiet rises by 0.5 a second until it reaches 0.8, which takes 1.6
    // seconds from silence. The vocals left from freeplay rise only while the music does.
    if (FlxG::sound && FlxG::sound->music && FlxG::sound->music->volume() < 0.8) {
        FlxG::sound->music->setVolume(std::clamp(FlxG::sound->music->volume() + 0.5 * elapsed, 0.0, 1.0));
        if (FreeplayState::vocals)
            FreeplayState::vocals->setVolume(std::clamp(FreeplayState::vocals->volume() + 0.5 * elapsed, 0.0, 1.0));
    }

    // At 60 frames a second f is 0.125, so an eighth of the remaining way is covered each frame.
    // The upper limit keeps a long frame from carrying the view past its target.
    const double f = std::clamp(elapsed * 7.5, 0.0, 1.0);
    camFollowPos->setPosition(camFollowPos->x + (camFollow->x - camFollowPos->x) * f,
                              camFollowPos->y + (camFollow->y - camFollowPos->y) * f);

    // Once a way out is chosen, further keys are ignored while the leaving effects play; the
    // camera and the volume keep moving.
    if (!selectedSomethin) {
        Controls& c = controls();
        if (c.UI_UP_P()) {
            FlxG::sound->play(Paths::sound("scrollMenu"));
            changeItem(-1);
        }
        if (c.UI_DOWN_P()) {
            FlxG::sound->play(Paths::sound("scrollMenu"));
            changeItem(1);
        }
        if (c.BACK()) {
            selectedSomethin = true;
            FlxG::sound->play(Paths::sound("cancelMenu"));
            MusicBeatState::switchState(std::make_shared<TitleState>());
        }
        if (c.ACCEPT()) {
            // BACK in the same frame has already left for the title; that switch stands.
            if (!selectedSomethin) choose(optionShit[static_cast<size_t>(curSelected)]);
        } else if (FlxG::keys && FlxG::keys->anyJustPressed(debugKeys) && !selectedSomethin) {
            // Silent, as the way to the editors is; without the editor hub the key does nothing.
            if (auto editors = screenFor("editors")) {
                selectedSomethin = true;
                MusicBeatState::switchState(editors);
            }
        }
    }

    MusicBeatState::update(elapsed);

    // changeItem() refits the hitboxes without moving the sprites, so they are centred again for
    // their current width.
    for (const auto& item : menuItems->members())
        if (item) item->screenCenter(FlxAxes::X);
}

void MainMenuState::choose(const std::string& chosen) {
    if (chosen == "donate") {
        // Opening the page leaves selectedSomethin alone, so the menu goes on taking input.
        if (!donatePage.empty()) CoolUtil::browserLoad(donatePage);
        return;
    }
    // Built before any effect starts, so an entry without a screen returns with nothing to undo.
    std::shared_ptr<FlxState> next = screenFor(chosen);
    if (!next) {
        FlxG::sound->play(Paths::sound("cancelMenu"));
        return;
    }
    selectedSomethin = true;
    FlxG::sound->play(Paths::sound("confirmMenu"));
    // Lasts slightly longer than the 1 second flicker of the chosen entry, so the flashing does
    // not stop before the switch.
    if (ClientPrefs::flashing) FlxFlicker::flicker(magenta, 1.1, 0.15, false);
    for (const auto& item : menuItems->members()) {
        if (!item) continue;
        if (item->ID != curSelected) {
            // The callback holds a weak pointer so that the tween does not keep the sprite alive
            // after the menu is gone.
            std::weak_ptr<FlxSprite> weak = item;
            TweenOptions options;
            options.ease = FlxEase::quadOut;
            options.onComplete = [weak](FlxTween&) {
                if (auto s = weak.lock()) s->kill();
            };
            FlxTween::tween(item.get(), {TweenField::alphaOf(item, 0)}, 0.4, options);
        } else {
            // The change of screen hangs on this callback alone. It holds next, which keeps the
            // built screen alive during the flicker.
            FlxFlicker::flicker(item, 1, 0.06, false, false,
                                [next](FlxFlicker&) { MusicBeatState::switchState(next); });
        }
    }
}

void MainMenuState::changeItem(int huh) {
    const int count = menuItems->length();
    curSelected += huh;
    // Steps past either end wrap round: with six entries, 5 plus 1 gives 0 and 0 minus 1 gives 5.
    // A larger step past the end also lands on the first entry, not on the remainder.
    if (curSelected >= count) curSelected = 0;
    else if (curSelected < 0) curSelected = count - 1;

    for (const auto& item : menuItems->members()) {
        if (!item) continue;
        item->animation->play("idle");
        // Measured on the idle frame. The highlighted entry keeps this hitbox, and centerOffsets()
        // below centres its other frame on it.
        item->updateHitbox();
        if (item->ID == curSelected) {
            item->animation->play("selected");
            // Aims the camera above the entry in longer lists, by 48 pixels with six entries, so
            // the entry sits lower in the view.
            const double lift = count > 4 ? count * 8 : 0;
            const FlxPoint m = item->getGraphicMidpoint();
            camFollow->setPosition(m.x, m.y - lift);
            item->centerOffsets();
        }
    }
}

// Shows and sounds the award only; create() marks it as unlocked before this call and saves after
// it.
void MainMenuState::giveAchievement() {
    add(std::make_shared<AchievementObject>("friday_evening_play", camAchievement));
    FlxG::sound->play(Paths::sound("confirmMenu"), 0.7);
    trace("Giving achievement \"friday_evening_play\"");
}

// The trailing 0 restates changeItem's default argument, which a method pointer does not carry.
REFLECT_CLASS(MainMenuState, "MainMenuState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(MainMenuState::curSelected))
    .staticField(REFLECTED(MainMenuState::vexelEngineVersion))
    .field(REFLECTED(MainMenuState::menuItems))
    .field(REFLECTED(MainMenuState::camGame))
    .field(REFLECTED(MainMenuState::camAchievement))
    .field(REFLECTED(MainMenuState::optionShit))
    .field(REFLECTED(MainMenuState::magenta))
    .field(REFLECTED(MainMenuState::camFollow))
    .field(REFLECTED(MainMenuState::camFollowPos))
    .field(REFLECTED(MainMenuState::debugKeys))
    .field(REFLECTED(MainMenuState::selectedSomethin))
    .method(REFLECTED(MainMenuState::changeItem), 0)
    .method(REFLECTED(MainMenuState::giveAchievement));
