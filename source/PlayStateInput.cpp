// The gameplay state: keys, note hits and misses, note splashes.

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Note.h"
#include "NoteSplash.h"
#include "Paths.h"
#include "PlayStateInternal.h"
#include "PlayerSettings.h"
#include "StrumNote.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/FlxObject.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxInputState.h"

using namespace PlayStateInternal;

namespace {

// A null character counts as having no animation, so callers may pass gf, dad or boyfriend without
// testing them first.
bool hasAnim(const Character* c, const std::string& name) { return c && c->animOffsets.count(name) > 0; }

// Gives null for a missing group or a column outside it, so callers test the result instead of the
// index. The check for a negative column has to come before the cast to size_t, which would turn
// -1 into a huge index.
template <class G> auto strumAt(const std::shared_ptr<G>& group, int column) {
    return group && column >= 0 && column < group->length() ? group->members[size_t(column)] : nullptr;
}

// An untyped note reaches the scripts as a null value, not as an empty string.
Dynamic noteTypeOf(const Note& n) { return n.noteType ? Dynamic(*n.noteType) : Dynamic(); }

bool isType(const Note& n, const char* type) { return n.noteType && *n.noteType == type; }

// Drops the sign of noteData, so -2 and 2 both mean column 2.
int columnOf(const Note& n) { return std::abs(n.noteData); }

// The sing pose of a column. Scripts may write the list by name, shorter than the four columns:
// a column wraps around it, and an empty list has no pose to play (null).
const std::string* singPose(const std::vector<std::string>& poses, int column) {
    if (poses.empty()) return nullptr;
    // With two poses, column 3 gives 3 % 4 = 3, then 3 % 2 = 1, the second pose.
    return &poses[size_t(std::abs(column) % 4) % poses.size()];
}

}  // namespace

// The age is real time while the song runs at its own rate, so the age is scaled before it is
// subtracted: music at 10000, a press 8 ms old and a rate of 1.5 give 10000 - 12 = 9988. Without
// music, the conductor's position stands in for the clock.
double PlayState::heardTime(double ageMs, double rate) {
    const double now = FlxG::sound && FlxG::sound->music ? FlxG::sound->music->time() : Conductor::songPosition;
    return now - ageMs * rate;
}

// The first note in sort order always joins, since the test over an empty chord holds. Each later
// note is measured against all those taken, not just the last: in the order 1000, 1000.6, 1001.2,
// the third is 1.2 from the first and is left out. The walk stops there, so nothing sorted after
// it is looked at.
std::vector<std::shared_ptr<Note>> PlayState::pressedChord(std::vector<std::shared_ptr<Note>> candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return sortHitNotes(a, b) < 0; });
    std::vector<std::shared_ptr<Note>> chord;
    for (const auto& n : candidates) {
        // Notes less than a millisecond from every note this press hit are one chord.
        const bool together = std::all_of(chord.begin(), chord.end(),
                                          [&](const auto& h) { return std::abs(n->strumTime - h->strumTime) < 1; });
        if (!together) break;
        chord.push_back(n);
    }
    return chord;
}

// Turns a key code into its column, the index in keysArray. If two columns list the same key, the
// lower one wins. NONE is turned away first so that an empty binding slot can't match it. Callers
// take -1 as no column.
int PlayState::getKeyFromEvent(int key) {
    if (key == FlxKey::NONE) return -1;
    for (size_t i = 0; i < keysArray.size(); ++i)
        for (int k : keysArray[i])
            if (k == key) return int(i);
    return -1;
}

void PlayState::onKeyPress(const FlxKeyEvent& event) {
    const int column = getKeyFromEvent(event.keyCode);
    if (column < 0) return;
    // Auto-repeat key-downs of a held key are not presses.
    if (!ClientPrefs::controllerMode &&
        !(FlxG::keys && FlxG::keys->checkStatus(event.keyCode, FlxInputState::JUST_PRESSED)))
        return;
    pressColumn(column, event.ageMs);
}

bool PlayState::columnBlocked(int column) const {
    // A column beyond the end of strumsBlocked counts as open, so the list may be shorter than the
    // number of columns.
    return column >= 0 && size_t(column) < strumsBlocked.size() && strumsBlocked[size_t(column)];
}

// Shared by the key listener, which passes the age of the event, and by the pad polling in
// keyShit, which passes 0. A stunned boyfriend or an ending song stops note judging, but the strum
// animation and the onKeyPress callback still run.
void PlayState::pressColumn(int column, double ageMs) {
    if (cpuControlled || !startedCountdown || paused || column < 0) return;
    if ((!boyfriend || !boyfriend->stunned) && generatedMusic && !endingSong) {
        // Kept so the position can be put back once the press is judged. Everything called in
        // between, including goodNoteHit and the scripts it calls, sees the moment of the press,
        // so an early return added inside this block would leave the song clock shifted.
        const double lastTime = Conductor::songPosition;
        // The press is judged by the music as heard at the moment the key went down: the music's
        // own clock now, less the time the press waited for this frame.
        if (musicPlaying()) Conductor::songPosition = heardTime(ageMs, playbackRate);
        else Conductor::songPosition -= ageMs * playbackRate;

        // Candidates are gathered first and hit afterwards, because the chord can only be chosen
        // once all of them are known and goodNoteHit removes tap notes from play.
        std::vector<std::shared_ptr<Note>> candidates;
        notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            if (columnBlocked(n->noteData) || !n->canBeHit || !n->mustPress || n->tooLate || n->wasGoodHit ||
                n->isSustainNote || n->blockHit)
                return;
            if (n->noteData == column) candidates.push_back(n);
        });
        if (!candidates.empty()) {
            for (const auto& n : pressedChord(std::move(candidates))) goodNoteHit(n);
        } else {
            callOnLuas("onGhostTap", {Dynamic(column)});
            noteMissPress(column);
        }
        if (size_t(column) < keysPressed.size()) keysPressed[size_t(column)] = true;
        Conductor::songPosition = lastTime;
    }
    // This must come after the hit: goodNoteHit sets the strum to "confirm", and the name test
    // keeps "pressed" from replacing it.
    if (!columnBlocked(column)) {
        if (auto spr = strumAt(playerStrums, column)) {
            if (animName(spr.get()) != "confirm") {
                spr->playAnim("pressed");
                spr->resetAnim = 0;
            }
        }
    }
    callOnLuas("onKeyPress", {Dynamic(column)});
}

void PlayState::onKeyRelease(const FlxKeyEvent& event) { releaseColumn(getKeyFromEvent(event.keyCode)); }

// Unlike a press, a release isn't held back by a stun or an ending song, so the strum can still
// return to "static". An unbound key arrives here as -1 and is dropped.
void PlayState::releaseColumn(int column) {
    if (cpuControlled || !startedCountdown || paused || column < 0) return;
    if (auto spr = strumAt(playerStrums, column)) {
        spr->playAnim("static");
        spr->resetAnim = 0;
    }
    callOnLuas("onKeyRelease", {Dynamic(column)});
}

// Builds one flag per entry of controlArray, in its order, so the index serves as the column. The
// suffix selects the variant: keyShit uses "_P" for presses and "_R" for releases.
std::vector<bool> PlayState::parseKeys(const std::string& suffix) {
    std::vector<bool> ret;
    for (const std::string& action : controlArray) ret.push_back(getControl(action + suffix));
    return ret;
}

// Looks the control up by name. A value that isn't a bool reads as not pressed, as does a missing
// player or missing controls.
bool PlayState::getControl(const std::string& key) {
    if (!PlayerSettings::player1 || !PlayerSettings::player1->controls) return false;
    Dynamic v = Reflect::field(dynamicOf(PlayerSettings::player1->controls), key);
    return v.isBool() && v.toBool();
}

// Polls the controls for what the key listeners don't cover: pad presses and releases, sustain
// pieces under a held key, the return to dancing, and releases while a column is blocked.
void PlayState::keyShit() {
    const std::vector<bool> held = parseKeys();
    if (ClientPrefs::controllerMode) {
        // A pad plays the column itself, whatever keyboard keys the column has (or lacks).
        const std::vector<bool> pressed = parseKeys("_P");
        for (size_t i = 0; i < pressed.size(); ++i)
            if (pressed[i] && !columnBlocked(int(i))) pressColumn(int(i), 0);
    }
    auto anyOf = [](const std::vector<bool>& v) { return std::find(v.begin(), v.end(), true) != v.end(); };
    if (startedCountdown && (!boyfriend || !boyfriend->stunned) && generatedMusic) {
        // Sustain pieces need no fresh press, only a held column. They stay in the group after a
        // hit, so the wasGoodHit test is what keeps a piece from being hit again on the next poll.
        notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            if (!n->isSustainNote || columnBlocked(n->noteData)) return;
            if (n->noteData < 0 || size_t(n->noteData) >= held.size() || !held[size_t(n->noteData)]) return;
            if (n->canBeHit && n->mustPress && !n->tooLate && !n->wasGoodHit && !n->blockHit) goodNoteHit(n);
        });
        if (anyOf(held) && !endingSong) {
            // The flag is set on the first long hold, so the achievement is requested just once.
            if (!holdAwardChecked_ && boyfriend && boyfriend->holdTimer >= 10) {
                holdAwardChecked_ = true;
                earnAchievement({"oversinging"});
            }
        } else if (doneSinging(boyfriend.get(), musicPitch())) {
            boyfriend->dance();
        }
    }
    const bool anyBlocked = std::find(strumsBlocked.begin(), strumsBlocked.end(), true) != strumsBlocked.end();
    if (ClientPrefs::controllerMode || anyBlocked) {
        const std::vector<bool> released = parseKeys("_R");
        if (anyOf(released)) {
            for (size_t i = 0; i < released.size(); ++i) {
                // On the keyboard a released key has already been heard by its own listener: only
                // blocked columns get the release from here, so no release is raised twice.
                const bool fromPad = ClientPrefs::controllerMode && released[i];
                // A blocked column is included when it wasn't released itself. On the keyboard
                // with column 2 blocked, letting go of column 0 calls releaseColumn(2) and leaves
                // column 0 to its listener.
                const bool blockedOnly = columnBlocked(int(i)) && !(released[i] && !ClientPrefs::controllerMode);
                if (fromPad || blockedOnly) releaseColumn(int(i));
            }
        }
    }
}

// Takes tap notes and sustain pieces alike. wasGoodHit lets a note count once; a tap is then
// removed, while a sustain piece stays in the group.
void PlayState::goodNoteHit(const std::shared_ptr<Note>& note) {
    if (!note || note->wasGoodHit) return;
    if (cpuControlled && (note->ignoreNote || note->hitCausesMiss)) return;
    if (ClientPrefs::hitsoundVolume > 0 && !note->hitsoundDisabled)
        FlxG::sound->play(Paths::sound("hitsound"), ClientPrefs::hitsoundVolume);

    // Such a note takes the miss path and returns before any combo, score or health gain. noteMiss
    // runs first because it may play a miss pose, which "hurt" then replaces.
    if (note->hitCausesMiss) {
        noteMiss(note);
        if (!note->noteSplashDisabled && !note->isSustainNote) spawnNoteSplashOnNote(note);
        if (!note->noMissAnimation && isType(*note, "Hurt Note") && hasAnim(boyfriend.get(), "hurt")) {
            boyfriend->playAnim("hurt", true);
            boyfriend->specialAnim = true;
        }
        note->wasGoodHit = true;
        if (!note->isSustainNote) removeNote(note);
        return;
    }

    // Sustain pieces add health below but neither combo nor a score popup. The combo stops rising
    // at 9999.
    if (!note->isSustainNote) {
        combo = std::min(combo + 1, 9999);
        popUpScore(note);
    }
    health += note->hitHealth * healthGain;

    if (!note->noAnimation) {
        const std::string* pose = singPose(singAnimations, columnOf(*note));
        Character* singer = note->gfNote ? gf.get() : boyfriend.get();
        if (singer) {
            if (pose) singer->playAnim(*pose + note->animSuffix, true);
            singer->holdTimer = 0;
        }
        // Played after the sing pose so that it takes its place.
        if (isType(*note, "Hey!")) {
            if (hasAnim(boyfriend.get(), "hey")) {
                boyfriend->playAnim("hey", true);
                boyfriend->specialAnim = true;
                boyfriend->heyTimer = 0.6;
            }
            if (hasAnim(gf.get(), "cheer")) {
                gf->playAnim("cheer", true);
                gf->specialAnim = true;
                gf->heyTimer = 0.6;
            }
        }
    }

    if (cpuControlled) {
        // Sustain pieces other than the tail pass 0.3; taps and tails pass 0.15.
        const bool longPiece = note->isSustainNote && !StringTools::endsWith(animName(note.get()), "end");
        StrumPlayAnim(false, columnOf(*note) % 4, longPiece ? 0.3 : 0.15);
    } else if (auto spr = strumAt(playerStrums, columnOf(*note))) {
        spr->playAnim("confirm", true);
    }
    note->wasGoodHit = true;
    // Undoes the muting done by an earlier miss.
    if (vocals) vocals->setVolume(1);

    // The index must be read before removeNote, while the note is still in the group.
    callOnLuas("goodNoteHit", {Dynamic(notes ? notes->indexOf(note) : -1), Dynamic(columnOf(*note)), noteTypeOf(*note),
                               Dynamic(note->isSustainNote)});
    if (!note->isSustainNote) removeNote(note);
}

void PlayState::opponentNoteHit(const std::shared_ptr<Note>& note) {
    if (!note) return;
    if (songFolderName() != "tutorial") camZooming = true;
    // For the opponent, "Hey!" replaces singing altogether and is played even when noAnimation is
    // set. Without a "hey" animation the note is sung as usual.
    if (isType(*note, "Hey!") && hasAnim(dad.get(), "hey")) {
        dad->playAnim("hey", true);
        dad->specialAnim = true;
        dad->heyTimer = 0.6;
    } else if (!note->noAnimation) {
        std::string suffix = note->animSuffix;
        Dynamic section = chartSection(curSection);
        // The section's "-alt" replaces the note's own suffix instead of being added to it.
        // Sections flagged gfSection keep the note's suffix.
        if (!section.isNull() && sectionFlag(section, "altAnim") && !sectionFlag(section, "gfSection")) suffix = "-alt";
        Character* singer = note->gfNote ? gf.get() : dad.get();
        const std::string* pose = singPose(singAnimations, columnOf(*note));
        if (singer) {
            if (pose) singer->playAnim(*pose + suffix, true);
            singer->holdTimer = 0;
        }
    }
    if (!SONG.isNull() && sectionFlag(SONG, "needsVoices") && vocals) vocals->setVolume(1);
    const bool longPiece = note->isSustainNote && !StringTools::endsWith(animName(note.get()), "end");
    StrumPlayAnim(true, columnOf(*note) % 4, longPiece ? 0.3 : 0.15);
    note->hitByOpponent = true;
    callOnLuas("opponentNoteHit", {Dynamic(notes ? notes->indexOf(note) : -1), Dynamic(columnOf(*note)),
                                   noteTypeOf(*note), Dynamic(note->isSustainNote)});
    if (!note->isSustainNote) removeNote(note);
}

// Applies the cost of a miss but leaves daNote itself in the group; goodNoteHit, for one, removes
// it afterwards.
void PlayState::noteMiss(const std::shared_ptr<Note>& daNote) {
    if (!daNote) return;
    if (daNote->mustPress) {
        // Stacked copies of the missed note cost one miss, not one each.
        walkNotes([&](const std::shared_ptr<Note>& n) {
            // Column, kind and time must all match. For a tap missed at 2000, a copy at 2000.5
            // goes, but one at 2001 stays, as does a sustain piece at 2000.
            if (n != daNote && n->noteData == daNote->noteData && n->isSustainNote == daNote->isSustainNote &&
                std::abs(n->strumTime - daNote->strumTime) < 1)
                removeNote(n);
        });
    }
    combo = 0;
    health -= daNote->missHealth * healthLoss;
    if (instakillOnMiss) {
        if (vocals) vocals->setVolume(0);
        doDeathCheck(true);
    }
    ++songMisses;
    if (vocals) vocals->setVolume(0);
    // Practice mode spares the score, but the miss and the lost health still count.
    if (!practiceMode) songScore -= 10;
    ++totalPlayed;
    RecalculateRating(true);

    // With no gf present, boyfriend takes the miss pose for her notes. goodNoteHit has no such
    // fallback and plays no sing pose then.
    Character* singer = daNote->gfNote && gf ? gf.get() : boyfriend.get();
    const std::string* pose = singPose(singAnimations, columnOf(*daNote));
    if (singer && pose && !daNote->noMissAnimation && singer->hasMissAnimations)
        singer->playAnim(*pose + "miss" + daNote->animSuffix, true);
    // Scripts get noteData with its sign here, whereas the hit callbacks pass the absolute column.
    callOnLuas("noteMiss", {Dynamic(notes ? notes->indexOf(daNote) : -1), Dynamic(daNote->noteData),
                            noteTypeOf(*daNote), Dynamic(daNote->isSustainNote)});
}

// With ghost tapping on, an empty press costs nothing and this callback isn't raised; scripts
// still get onGhostTap from pressColumn. While boyfriend is stunned the penalty is skipped, yet
// the callback is raised.
void PlayState::noteMissPress(int direction) {
    if (ClientPrefs::ghostTapping) return;
    if (!boyfriend || !boyfriend->stunned) {
        health -= 0.05 * healthLoss;
        if (instakillOnMiss) {
            if (vocals) vocals->setVolume(0);
            doDeathCheck(true);
        }
        // Must be tested before the combo is cleared: losing a combo of 6 makes gf sad, losing 5
        // does not.
        if (combo > 5 && hasAnim(gf.get(), "sad")) gf->playAnim("sad");
        combo = 0;
        if (!practiceMode) songScore -= 10;
        if (!endingSong) ++songMisses;
        ++totalPlayed;
        RecalculateRating(true);
        FlxG::sound->play(Paths::soundRandom("missnote", 1, 3), FlxG::random.float_(0.1, 0.2));
        const std::string* pose = singPose(singAnimations, direction);
        if (boyfriend && pose && boyfriend->hasMissAnimations) boyfriend->playAnim(*pose + "miss", true);
        if (vocals) vocals->setVolume(0);
    }
    callOnLuas("noteMissPress", {Dynamic(direction)});
}

void PlayState::spawnNoteSplashOnNote(const std::shared_ptr<Note>& note) {
    if (!ClientPrefs::noteSplashes || !note) return;
    // The splash appears at the player's strum, not at the note. A noteData outside the strum
    // group gives no splash.
    if (auto strum = strumAt(playerStrums, note->noteData)) spawnNoteSplash(strum->x, strum->y, note->noteData, note);
}

void PlayState::spawnNoteSplash(double x, double y, int data, const std::shared_ptr<Note>& note) {
    const PlayStateInternal::SplashLook look = PlayStateInternal::splashLook(
        data, note.get(), Note::chartText("splashSkin").value_or(""), PlayStateInternal::Play::Song);
    if (!grpNoteSplashes) return;
    auto splash = grpNoteSplashes->recycle([] { return std::make_shared<NoteSplash>(0, 0, 0); });
    // A recycled splash may still carry the look of its last use, so it is set up afresh each
    // time.
    splash->setupNoteSplash(x, y, data, look.skin, look.hue, look.sat, look.brt);
    grpNoteSplashes->add(splash);
}

// Settles the look in layers: the default or chart skin, then the player's colours for the column,
// then the note's own values. A null note simply leaves out the last layer.
PlayStateInternal::SplashLook PlayStateInternal::splashLook(int data, const Note* note, const std::string& chartSkin,
                                                            Play play) {
    const bool wrapColumn = play == Play::TestPlay;
    SplashLook look{chartSkin.empty() ? "noteSplashes" : chartSkin};
    // Test play folds any number into 0 to 3: 5 becomes 1, and -1 becomes (-1 + 4) % 4 = 3. In a
    // song the number is used as it is, so it can fall outside arrowHSV and get no column colour.
    const int column = wrapColumn ? ((data % 4) + 4) % 4 : data;
    const bool coloured = column >= 0 && size_t(column) < ClientPrefs::arrowHSV.size();
    if (coloured) {
        const auto& hsv = ClientPrefs::arrowHSV[size_t(column)];
        // Hue is stored in degrees and the other two in percent: 180 becomes 0.5 and -50 becomes
        // -0.5. Entries missing from a short list count as 0.
        look.hue = (hsv.size() > 0 ? hsv[0] : 0) / 360.0;
        look.sat = (hsv.size() > 1 ? hsv[1] : 0) / 100.0;
        look.brt = (hsv.size() > 2 ? hsv[2] : 0) / 100.0;
    }
    // In a song, a column outside arrowHSV ignores the note's values too. Otherwise the note's
    // colours always replace the column's, while its texture does so only if set.
    if (note && (coloured || wrapColumn)) {
        if (note->noteSplashTexture) look.skin = *note->noteSplashTexture;
        look.hue = note->noteSplashHue;
        look.sat = note->noteSplashSat;
        look.brt = note->noteSplashBrt;
    }
    return look;
}
