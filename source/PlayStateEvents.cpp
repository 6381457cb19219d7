// The gameplay state: the event queue, the chart events and the character change.

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "BGSprite.h"
#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "HealthIcon.h"
#include "Paths.h"
#include "PlayStateInternal.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "sys/FileSystem.h"

using namespace PlayStateInternal;

namespace {

// Chart event values read as the events expect them.
double numberOr(const std::string& text, double fallback) {
    // Text that can't be read as a number comes back as NaN and gives way to the fallback. A
    // readable 0 is kept, so a chart can ask for zero on purpose.
    const double v = Std::parseFloat(text);
    return std::isnan(v) ? fallback : v;
}

// An empty result means that no whole number could be read. It is passed on as such, so that each
// caller picks its own default.
std::optional<int> wholeNumber(const std::string& text) { return Std::parseInt(text); }

// Trims and lower-cases a target name, so " GF " and "gf" match the same word. The lambda takes
// unsigned char because std::tolower is undefined for negative char values.
std::string targetWord(const std::string& text) {
    std::string t = StringTools::trim(text);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return t;
}

}  // namespace

// Three-way comparison for an ascending sort by trigger time. A null entry compares equal to
// anything, so it is never dereferenced here.
int PlayState::sortByTime(const std::shared_ptr<EventNote>& a, const std::shared_ptr<EventNote>& b) {
    if (!a || !b) return 0;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

// Matching is exact, including case and the "!" of "Hey!". These are the same names
// triggerEventNote branches on, so a built-in added to one place belongs in the other as well.
bool PlayState::isBuiltInEvent(const std::string& name) {
    static const std::set<std::string, std::less<>> builtIn = {
        "Dadbattle Spotlight",  "Philly Glow",         "Kill Henchmen",
        "BG Freaks Expression", "Trigger BG Ghouls",   "Hey!",
        "Set GF Speed",         "Add Camera Zoom",     "Play Animation",
        "Camera Follow Pos",    "Alt Idle Animation",  "Screen Shake",
        "Change Character",     "Change Scroll Speed", "Set Property"};
    return builtIn.count(name) > 0;
}

// Turns chart rows of the form [time, [[name, value1, value2], ...]] into queue entries. With a
// note offset of 20, the row [1000, [["Hey!", "bf", "1"]]] becomes one event at 1020. Entries are
// appended in reading order and not sorted here, while checkEventNote looks just at the front of
// the queue, so the queue must be in time order before it is played.
void PlayState::queueEvents(const Dynamic& rows, const std::string& file) {
    if (!rows.isArray()) return;
    for (const Dynamic& row : rows.asArray()) {
        // The checks run left to right: the size test has to pass before element 1 is looked at. A
        // malformed row is skipped and the rest of the chart still loads.
        if (!row.isArray() || row.asArray().size() < 2 || !row.asArray()[1].isArray()) continue;
        const double time = numberAt(row, 0, 0);
        for (const Dynamic& sub : row.asArray()[1].asArray()) {
            if (!sub.isArray()) continue;
            const DynArray& values = sub.asArray();
            auto event = std::make_shared<EventNote>();
            event->strumTime = time + ClientPrefs::noteOffset;
            event->event = values.empty() ? std::string() : values[0].toString();
            // A missing or null value leaves the optional unset. The readers of the queue turn
            // that into empty text with value_or.
            if (values.size() > 1 && !values[1].isNull()) event->value1 = values[1].toString();
            if (values.size() > 2 && !values[2].isNull()) event->value2 = values[2].toString();
            // The name must already be filled in, because the early trigger is chosen by name. The
            // lead is subtracted from the stored time, so playback needs no knowledge of it: a
            // "Kill Henchmen" at 1020 is stored as 740 unless a script answers otherwise.
            event->strumTime -= eventNoteEarlyTrigger(event);
            eventFiles.emplace(event->event, file);
            eventNotes.push_back(event);
            eventPushed(event);
        }
    }
}

// Asks the scripts first how many milliseconds before its chart time an event should fire, and
// falls back on the built-in lead. The answer may be a number or numeric text, so "150" works like
// 150. An answer of 0 counts as no answer, which means a script can't cancel the built-in 280 by
// returning 0.
double PlayState::eventNoteEarlyTrigger(const std::shared_ptr<EventNote>& event) {
    if (!event) return 0;
    const Dynamic answer = callOnLuas("eventEarlyTrigger", {Dynamic(event->event)});
    if (!answer.isNull()) {
        const double value = answer.isNumber() ? answer.toFloat() : Std::parseFloat(answer.toString());
        // A script answering something that is not a number leaves the built-in value.
        if (!std::isnan(value) && value != 0) return value;
    }
    if (event->event == "Kill Henchmen") return 280;
    return 0;
}

// Does the set-up for an event while it is being queued, so the props or characters exist before
// the event fires. Character changes are prepared on every call, since each may name someone new;
// addCharacterToList ignores those it already has.
void PlayState::eventPushed(const std::shared_ptr<EventNote>& event) {
    if (!event) return;
    const std::string& name = event->event;
    if (name == "Change Character") {
        std::string slot = event->value1.value_or("");
        std::transform(slot.begin(), slot.end(), slot.begin(), [](unsigned char c) { return std::tolower(c); });
        int type = 0;
        if (slot == "gf" || slot == "girlfriend" || slot == "1") type = 2;
        else if (slot == "dad" || slot == "opponent" || slot == "0") type = 1;
        else {
            type = Std::parseInt(slot).value_or(0);
        }
        addCharacterToList(event->value2.value_or(""), type);
    } else if (name == "Dadbattle Spotlight") {
        // The smoke belongs to the default stage; elsewhere the event has nothing to light up.
        // One set of props serves every event of the name: made again per event, the unused
        // copies stayed in the display list and the smoke group grew by two each time.
        if (dadbattleSmokes && !eventPushedMap.count(name)) prepareDadbattleSpotlight();
    } else if (name == "Philly Glow") {
        if (phillyStreet && phillyWindow && !eventPushedMap.count(name)) preparePhillyGlow();
    }
    // The mark is set last because the branches above read it to tell the first event of a name
    // from later ones. Set earlier, it would keep the stage props from being prepared at all.
    if (!eventPushedMap.count(name)) eventPushedMap[name] = true;
}

// Fires every event that has come due, in queue order, and stops at the first one still ahead. At
// position 2010 with events at 1990, 2000 and 2500, the first two fire in the same frame and the
// third waits.
void PlayState::checkEventNote() {
    while (!eventNotes.empty()) {
        // The pointer is copied, not referenced: the event has to stay alive through its own
        // trigger even if the queue is emptied meanwhile.
        const std::shared_ptr<EventNote> head = eventNotes.front();
        if (Conductor::songPosition < head->strumTime) break;
        triggerEventNote(head->event, head->value1.value_or(""), head->value2.value_or(""));
        // The event may have emptied the queue itself (a script ending the song).
        if (!eventNotes.empty() && eventNotes.front() == head) eventNotes.erase(eventNotes.begin());
    }
}

// Builds a character ahead of its use and files it by name in the map of its slot: 0 for the
// player, 1 for the opponent, 2 for the girlfriend. A name already in the map is left alone, so
// repeated calls cost nothing and create no duplicates.
void PlayState::addCharacterToList(const std::string& newCharacter, int type) {
    switch (type) {
        case 0:
            if (!boyfriendMap.count(newCharacter)) {
                auto newBoyfriend = std::make_shared<Boyfriend>(0, 0, newCharacter);
                boyfriendMap[newCharacter] = newBoyfriend;
                if (boyfriendGroup) boyfriendGroup->add(newBoyfriend);
                startCharacterPos(newBoyfriend);
                // The newcomer waits in its group at an alpha too low to see. changeCharacter
                // later shows it by handing it the alpha of the character it replaces.
                newBoyfriend->alpha = 0.00001;
                startCharacterLua(newBoyfriend->curCharacter);
            }
            break;
        case 1:
            if (!dadMap.count(newCharacter)) {
                auto newDad = std::make_shared<Character>(0, 0, newCharacter);
                dadMap[newCharacter] = newDad;
                if (dadGroup) dadGroup->add(newDad);
                // The check is requested for the opponent slot alone: an opponent whose name
                // starts with "gf" stands at the girlfriend's place instead of the opponent's.
                startCharacterPos(newDad, true);
                newDad->alpha = 0.00001;
                startCharacterLua(newDad->curCharacter);
            }
            break;
        case 2:
            // Without a girlfriend on stage there is nobody to replace, so nothing is built for
            // this slot.
            if (gf && !gfMap.count(newCharacter)) {
                auto newGf = std::make_shared<Character>(0, 0, newCharacter);
                // Set by hand because startCharacterPos applies this scroll factor just when its
                // gfCheck argument is true, which it isn't for this call.
                newGf->scrollFactor.set(0.95, 0.95);
                gfMap[newCharacter] = newGf;
                if (gfGroup) gfGroup->add(newGf);
                startCharacterPos(newGf);
                newGf->alpha = 0.00001;
                startCharacterLua(newGf->curCharacter);
            }
            break;
        default:
            break;
    }
}

// Runs the built-in effect that belongs to the name, then tells the scripts through onEvent. A
// name no branch knows falls straight through to the scripts, which is how custom events work.
void PlayState::triggerEventNote(const std::string& eventName, const std::optional<std::string>& given1,
                                 const std::optional<std::string>& given2) {
    // The built-in events read a value left out as empty text; the scripts' hook sees it as nil.
    const std::string value1 = given1.value_or("");
    const std::string value2 = given2.value_or("");
    if (eventName == "Dadbattle Spotlight" || eventName == "Philly Glow" || eventName == "Kill Henchmen" ||
        eventName == "BG Freaks Expression" || eventName == "Trigger BG Ghouls") {
        stageEvent(eventName, value1, value2);
    } else if (eventName == "Hey!") {
        const std::string who = targetWord(value1);
        // 0 stands for the player, 1 for the girlfriend and 2 for both. Since 2 is the starting
        // value, an empty or unknown target makes both of them react.
        int value = 2;
        if (who == "bf" || who == "boyfriend" || who == "0") value = 0;
        else if (who == "gf" || who == "girlfriend" || who == "1") value = 1;
        double time = Std::parseFloat(value2);
        if (std::isnan(time) || time <= 0) time = 0.6;
        if (value != 0) {
            // When the opponent is a "gf" character, that one cheers in place of the girlfriend.
            Character* cheerer = dad && StringTools::startsWith(dad->curCharacter, "gf") ? dad.get() : gf.get();
            if (cheerer) {
                cheerer->playAnim("cheer", true);
                cheerer->specialAnim = true;
                cheerer->heyTimer = time;
            }
            if (curStage == "mall" && bottomBoppers) {
                bottomBoppers->animation->play("hey", true);
                heyTimer = time;
            }
        }
        if (value != 1 && boyfriend) {
            boyfriend->playAnim("hey", true);
            boyfriend->specialAnim = true;
            boyfriend->heyTimer = time;
        }
    } else if (eventName == "Set GF Speed") {
        const std::optional<int> value = wholeNumber(value1);
        // The speed is kept at 1 or more because countdownTick multiplies it into a dance
        // interval, and an interval of 0 would stop her dancing there.
        gfSpeed = value && *value >= 1 ? *value : 1;
    } else if (eventName == "Add Camera Zoom") {
        // The limit is tested before the step is added, so the last step may pass it: from 1.34
        // the default step gives 1.355, and further events are then ignored until the zoom has
        // eased back. The HUD zoom depends on the same test of the game camera.
        if (ClientPrefs::camZooms && camGame && camGame->zoom < 1.35) {
            camGame->zoom += numberOr(value1, 0.015);
            if (camHUD) camHUD->zoom += numberOr(value2, 0.03);
        }
    } else if (eventName == "Play Animation") {
        // The second value names the character and the first the animation. With no recognisable
        // name the opponent is used.
        Character* target = characterByWord(value2, dad.get());
        if (target) {
            target->playAnim(value1, true);
            target->specialAnim = true;
        }
    } else if (eventName == "Camera Follow Pos") {
        if (camFollow) {
            const double x = Std::parseFloat(value1);
            const double y = Std::parseFloat(value2);
            // The forced position is released first and taken again if at least one coordinate is
            // readable. "400" with an empty second value aims at (400, 0), while two unreadable
            // values hand the camera back.
            isCameraOnForcedPos = false;
            if (!std::isnan(x) || !std::isnan(y)) {
                camFollow->set(std::isnan(x) ? 0 : x, std::isnan(y) ? 0 : y);
                isCameraOnForcedPos = true;
            }
        }
    } else if (eventName == "Alt Idle Animation") {
        Character* target = characterByWord(value1, dad.get());
        if (target) {
            // The suffix has to be in place before the idle is worked out again, or the
            // recalculation would still see the old one.
            target->idleSuffix = value2;
            target->recalculateDanceIdle();
        }
    } else if (eventName == "Screen Shake") {
        // Each value drives one camera and reads "duration, intensity": "0.5, 0.01" in the first
        // value shakes the game camera and leaves the HUD alone. The order is the reverse of the
        // arguments of shake.
        const std::shared_ptr<FlxCamera> targets[] = {camGame, camHUD};
        const std::string values[] = {value1, value2};
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> split = CoolUtil::split(values[i], ',');
            const double duration = split.size() > 0 ? numberOr(StringTools::trim(split[0]), 0) : 0;
            const double intensity = split.size() > 1 ? numberOr(StringTools::trim(split[1]), 0) : 0;
            if (targets[i] && duration > 0 && intensity != 0) targets[i]->shake(intensity, duration);
        }
    } else if (eventName == "Change Character") {
        changeCharacter(value1, value2);
    } else if (eventName == "Change Scroll Speed") {
        // Returning here also passes over the onEvent call at the end, so scripts don't hear of
        // the event when the speed is constant.
        if (songSpeedType == "constant") return;
        const double factor = numberOr(value1, 1);
        const double seconds = numberOr(value2, 0);
        Dynamic chartSpeed = SONG.isNull() ? Dynamic() : Reflect::field(SONG, "speed");
        // The target is worked out from the chart's speed and not from the current one, so
        // successive events don't multiply up. A chart speed of 2, a setting of 1.5 and a factor
        // of 0.5 give 1.5 however often the event comes.
        const double target = (chartSpeed.isNumber() ? chartSpeed.toFloat() : 1) *
                              ClientPrefs::getGameplaySetting("scrollspeed", Dynamic(1)).toFloat() * factor;
        // A speed change replaces one still under way, so the two never fight over the speed.
        if (songSpeedTween) {
            songSpeedTween->cancel();
            songSpeedTween = nullptr;
        }
        if (seconds <= 0) {
            set_songSpeed(target);
        } else {
            TweenOptions options;
            // The handle is cleared once the tween is done, so that pausing and later speed
            // changes don't act on a finished one. The life token keeps the callback from touching
            // a state that is gone.
            options.onComplete = [this, life = alive()](FlxTween&) {
                if (!life.expired()) songSpeedTween = nullptr;
            };
            songSpeedTween =
                FlxTween::num(songSpeed, target, seconds / playbackRate, options, [this, life = alive()](double v) {
                    if (!life.expired()) set_songSpeed(v);
                });
        }
    } else if (eventName == "Set Property") {
        setPropertyByPath(value1, value2);
    }
    callOnLuas("onEvent",
               {Dynamic(eventName), given1 ? Dynamic(*given1) : Dynamic(), given2 ? Dynamic(*given2) : Dynamic()});
}

// Finds a character by word or number and returns a non-owning pointer, which may be null. The
// numbers are 1 for the player and 2 for the girlfriend, unlike the slot numbers of
// addCharacterToList. Anything else, including "dad" or 0, gives the caller's fallback.
Character* PlayState::characterByWord(const std::string& value, Character* fallback) {
    const std::string word = targetWord(value);
    if (word == "bf" || word == "boyfriend") return boyfriend.get();
    if (word == "gf" || word == "girlfriend") return gf.get();
    const int n = wholeNumber(value).value_or(0);
    if (n == 1) return boyfriend.get();
    if (n == 2) return gf.get();
    return fallback;
}

// Swaps the character of a slot for one from its map. The outgoing character stays in its group
// and map, nearly transparent, so a later change back reuses it. Naming the character already on
// stage skips the swap but still publishes the name and redraws the bar.
void PlayState::changeCharacter(const std::string& value1, const std::string& value2) {
    const std::string word = targetWord(value1);
    int type = 0;
    if (word == "gf" || word == "girlfriend") type = 2;
    else if (word == "dad" || word == "opponent") type = 1;
    else type = wholeNumber(value1).value_or(0);

    if (type == 0 && boyfriend) {
        if (boyfriend->curCharacter != value2) {
            // A queued event normally had its character built by eventPushed. One triggered
            // directly may name a character not seen before, which is then built on the spot.
            if (!boyfriendMap.count(value2)) addCharacterToList(value2, 0);
            if (auto next = boyfriendMap[value2]) {
                // The alpha is read before the old character is hidden, so a fade a script has
                // applied carries over to the new one.
                const double alpha = boyfriend->alpha;
                boyfriend->alpha = 0.00001;
                boyfriend = next;
                boyfriend->alpha = alpha;
                if (iconP1) iconP1->changeIcon(boyfriend->healthIcon.value_or("face"));
            }
        }
        setOnLuas("boyfriendName", Dynamic(boyfriend->curCharacter));
    } else if (type == 1 && dad) {
        if (dad->curCharacter != value2) {
            if (!dadMap.count(value2)) addCharacterToList(value2, 1);
            if (auto next = dadMap[value2]) {
                // Has to be read before dad is reassigned. Going from a "gf" opponent to another
                // brings the girlfriend back, and going to a "gf" one hides her so that she isn't
                // seen twice; a change between two ordinary opponents leaves her visibility as it
                // was.
                const bool wasGf = StringTools::startsWith(dad->curCharacter, "gf");
                const double alpha = dad->alpha;
                dad->alpha = 0.00001;
                dad = next;
                if (!StringTools::startsWith(dad->curCharacter, "gf")) {
                    if (wasGf && gf) gf->visible = true;
                } else if (gf) {
                    gf->visible = false;
                }
                dad->alpha = alpha;
                if (iconP2) iconP2->changeIcon(dad->healthIcon.value_or("face"));
            }
        }
        setOnLuas("dadName", Dynamic(dad->curCharacter));
    } else if (type == 2 && gf) {
        if (gf->curCharacter != value2) {
            if (!gfMap.count(value2)) addCharacterToList(value2, 2);
            if (auto next = gfMap[value2]) {
                const double alpha = gf->alpha;
                gf->alpha = 0.00001;
                gf = next;
                gf->alpha = alpha;
            }
        }
        setOnLuas("gfName", Dynamic(gf->curCharacter));
    }
    reloadHealthBarColors();
}

Dynamic PlayState::selfByName() { return dynamicOfInstance(this); }

void PlayState::setPropertyByPath(const std::string& path, const std::string& value) {
    // A chart may name a field that does not exist: that is the chart's fault, and the song goes on.
    try {
        // The walk scripts use: tags and script values first, then fields, at every piece.
        // A path of one piece is a member of this state even while the game-over screen runs.
        HostLookup::writePath(HostLookup::holderOf(path, selfByName()), Dynamic(value));
    } catch (const DynamicError& e) {
        trace(std::string(e.what()));
    }
}

// Adds the character's own offset to where it stands, so a second call would shift it a second
// time. The array may be short: with one entry just x moves.
void PlayState::startCharacterPos(const std::shared_ptr<Character>& character, bool gfCheck) {
    if (!character) return;
    if (gfCheck && character->curCharacter.rfind("gf", 0) == 0) {
        // The position is replaced before the offset is added below; the other way round the
        // offset would be lost.
        character->setPosition(GF_X, GF_Y);
        character->scrollFactor.set(0.95, 0.95);
        character->danceEveryNumBeats = 2;
    }
    if (character->positionArray.size() > 0) character->x += character->positionArray[0];
    if (character->positionArray.size() > 1) character->y += character->positionArray[1];
}

// Starts the script that goes with a character, if there is one. The mod folders are looked in
// first, so a mod's script takes precedence over the one in the assets.
void PlayState::startCharacterLua(const std::string& name) {
    if (!Paths::isValidName(name + ".lua")) return;
    const std::string key = "characters/" + name + ".lua";
    std::string path = Paths::modFolders(key);
    if (!FileSystem::exists(path)) path = Paths::confine("assets/", "", key);
    // A link may lead out of the game's folders: the script must really lie inside them.
    if (path.empty() || Paths::confineScriptPath(path, true).empty() || !FileSystem::exists(path)) return;
    // Several characters built under the same name share one script; a second copy would run each
    // of its hooks twice.
    for (const std::shared_ptr<RhymbaLua>& script : luaArray)
        if (script && script->scriptName == path) return;
    luaArray.push_back(std::make_shared<RhymbaLua>(path));
}

// Colour parts are clamped to 0..255 and missing ones count as 0, so {300, -5} becomes (255, 0,
// 0). Both characters are needed, since each supplies one side of the bar.
void PlayState::reloadHealthBarColors() {
    if (!healthBar || !dad || !boyfriend) return;
    auto colourOf = [](const std::vector<int>& rgb) {
        auto at = [&](size_t i) { return i < rgb.size() ? std::clamp(rgb[i], 0, 255) : 0; };
        return FlxColor::fromRGB(at(0), at(1), at(2));
    };
    // The first colour is the empty part of the bar and the second the filled part, so the
    // opponent's colour shows where the player's health is missing.
    healthBar->createFilledBar(colourOf(dad->healthColorArray), colourOf(boyfriend->healthColorArray));
    healthBar->updateBar();
}
