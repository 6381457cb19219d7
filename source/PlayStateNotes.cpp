// The gameplay state: the chart turned into notes, the receptors, spawning and the per-frame
// note pass.

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Highscore.h"
#include "Note.h"
#include "Paths.h"
#include "PlayStateInternal.h"
#include "Song.h"
#include "StrumNote.h"
#include "audio/SoundBuffer.h"
#include "core/FlxRect.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

using namespace PlayStateInternal;

namespace {

// Sustains longer than this many pieces are cut: a chart can ask for hours of hold.
constexpr int MAX_SUSTAIN_PIECES = 4096;

// Takes a live note out of play for good: marked dead first, then spliced from the group, then
// destroyed. The group drops its own reference in the middle, so clearNotesBefore and KillNotes
// pass a pointer copied out of the member list, not a reference to the slot that is being removed.
void retireNote(FlxTypedGroup<Note>& group, const std::shared_ptr<Note>& note) {
    note->active = false;
    note->visible = false;
    note->kill();
    group.remove(note, true);
    note->destroy();
}

}  // namespace

// The order matters: scroll speed and BPM are set first because addChartNote spaces sustain pieces
// by them, notes are built in chart order so each can link to the one before, and only then are
// notes and events sorted by time. The text argument is ignored; the song comes from the loaded
// chart.
void PlayState::generateSong(const std::string&) {
    songSpeedType = ClientPrefs::getGameplaySetting("scrolltype", Dynamic("multiplicative")).toString();
    const double scrollSpeed = ClientPrefs::getGameplaySetting("scrollspeed", Dynamic(1)).toFloat();
    // With a chart speed of 2 and a setting of 1.5, "multiplicative" gives 3 and "constant" gives
    // 1.5. Under any other type songSpeed keeps the value it already had.
    if (songSpeedType == "multiplicative") set_songSpeed(chartField("speed").toFloat() * scrollSpeed);
    else if (songSpeedType == "constant") set_songSpeed(scrollSpeed);

    // Has to come before the note passes below, which cut sustains by Conductor::stepCrochet.
    Conductor::changeBPM(chartField("bpm").toFloat());
    curSong = chartText("song");

    // Created even when the chart needs no voices, so the pitch and the sound list below have an
    // object to work on.
    vocals = std::make_shared<FlxSound>();
    const Dynamic needsVoices = chartField("needsVoices");
    // Read as a truth value whatever its kind, as the game always has; the line says what it made of it.
    if (!needsVoices.isNull() && !needsVoices.isBool())
        trace("PlayState: the chart of \"" + curSong + "\": \"needsVoices\" is " +
              std::string(kindName(needsVoices.kind())) + " (" + Std::string(needsVoices) + "), not a Bool; " +
              (needsVoices.toBool() ? "true" : "false") + " is used");
    if (needsVoices.toBool()) {
        std::shared_ptr<SoundBuffer> voices = Paths::voices(curSong);
        if (!voices || voices->empty())
            trace("PlayState: the chart of \"" + curSong + "\" needs vocals, but there is no songs/" +
                  Paths::formatToSongPath(curSong) + "/Voices.ogg in " + Paths::searchedFolders() +
                  "; the song plays without them");
        vocals->loadEmbedded(voices);
    }
    vocals->setPitch(playbackRate);
    FlxG::sound->list.add(vocals);
    // No member keeps the instrumental; it is only handed to the sound list.
    auto inst = std::make_shared<FlxSound>();
    inst->loadEmbedded(Paths::inst(curSong));
    FlxG::sound->list.add(inst);

    notes = std::make_shared<FlxTypedGroup<Note>>();
    add(notes);

    const std::string folder = Paths::formatToSongPath(curSong);
    if (Paths::isValidName(folder)) {
        const std::string key = "data/" + folder + "/events.json";
        if (FileSystem::exists(Paths::modFolders(key)) || Assets::exists(Paths::json(folder + "/events"))) {
            const JsonResult file = Song::loadFromJson("events", folder);
            if (!file.ok()) trace(file.error);
            else queueEvents(Reflect::field(file.value, "events"), key);
        }
    }

    const Dynamic sections = chartField("notes");
    if (sections.isArray()) {
        // A head per row and the pieces of its trail: the list grows once for the whole chart.
        size_t rowCount = 0;
        // This pass only counts. It skips the same sections as the building pass and uses the same
        // sustainPieces, so the reserve covers whatever addChartNote appends. A row that is later
        // left out merely leaves spare room.
        for (const Dynamic& section : sections.asArray()) {
            if (!section.isObject() && !section.isInstance()) continue;
            const Dynamic rows = Reflect::field(section, "sectionNotes");
            if (!rows.isArray()) continue;
            for (const Dynamic& row : rows.asArray()) {
                const int pieces = row.isArray() ? sustainPieces(numberAt(row, 2, 0), Conductor::stepCrochet) : 0;
                // With a step of 100 ms, a sustain of 250 ms gives 2 whole pieces, and the trail
                // holds one more than that: 1 head + 3 = 4 notes.
                rowCount += 1 + (pieces >= 1 ? static_cast<size_t>(pieces) + 1 : 0);
            }
        }
        unspawnNotes.reserve(unspawnNotes.size() + rowCount);
        const double stepLength = Conductor::stepCrochet;
        // Not read by name below; it lives until this block ends and so spans every addChartNote
        // call of the loop.
        const Note::ChartTextsKept keptTexts;
        for (const Dynamic& section : sections.asArray()) {
            if (!section.isObject() && !section.isInstance()) continue;
            const Dynamic rows = Reflect::field(section, "sectionNotes");
            if (!rows.isArray()) continue;
            const bool mustHit = Reflect::field(section, "mustHitSection").toBool();
            const bool gfSection = Reflect::field(section, "gfSection").toBool();
            for (const Dynamic& row : rows.asArray()) addChartNote(row, mustHit, gfSection, stepLength);
        }
    }

    queueEvents(chartField("events"),
                "data/" + folder + "/" + Highscore::formatSong(curSong, storyDifficulty) + ".json");

    // The order of sortByShit, sorted on the times gathered once: comparing through the notes
    // reads another note's memory at every step of the sort.
    {
        // Pairs of time and old index. Times 300, 100, 300 sort to the indices 1, 0, 2: being
        // stable, the sort keeps notes of the same time in chart order.
        std::vector<std::pair<double, size_t>> order;
        order.reserve(unspawnNotes.size());
        for (size_t i = 0; i < unspawnNotes.size(); ++i)
            order.emplace_back(unspawnNotes[i] ? unspawnNotes[i]->strumTime : std::nan(""), i);
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::shared_ptr<Note>> sorted;
        sorted.reserve(unspawnNotes.size());
        // Each index occurs once in the order, so moving the pointers out leaves no note taken
        // twice.
        for (const auto& entry : order) sorted.push_back(std::move(unspawnNotes[entry.second]));
        // spawnNotes stops at the first note that is not yet due, so it depends on this order.
        unspawnNotes = std::move(sorted);
    }
    if (eventNotes.size() > 1)
        std::stable_sort(eventNotes.begin(), eventNotes.end(),
                         [](const std::shared_ptr<EventNote>& a, const std::shared_ptr<EventNote>& b) {
                             return sortByTime(a, b) < 0;
                         });
    // Runs on the sorted events; before the sort the front of the list need not be the earliest.
    checkEventNote();
    generatedMusic = true;
}

// Negative, zero or positive in the usual comparator way. A null on either side counts as equal.
int PlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    if (!a || !b) return 0;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

// Turns one chart row, [time, column, sustain, type], into a head and its trail at the end of
// unspawnNotes. Missing entries fall back to time 0, no sustain and the empty type, but a row
// without a usable column is dropped. Rows must arrive in chart order, before the list is sorted,
// because the last note in the list becomes the new note's predecessor.
void PlayState::addChartNote(const Dynamic& row, bool mustHitSection, bool gfSection, double stepLength) {
    if (!row.isArray() || row.asArray().empty()) return;
    const double time = numberAt(row, 0, 0);
    const Dynamic columnValue = row.asArray().size() > 1 ? row.asArray()[1] : Dynamic();
    const double rawColumn = columnValue.isNumber() ? columnValue.toFloat() : std::nan("");
    // A column that is negative or not a number names no receptor.
    if (!std::isfinite(rawColumn) || rawColumn < 0) {
        trace("PlayState: a chart note at " + Dynamic(time).toString() + " ms has no usable column; it is left out");
        return;
    }
    // Columns 0 to 3 belong to the section's own side and higher ones to the other side. A raw
    // column of 6 in a must-hit section becomes column 2 for the opponent; in any other section it
    // is the player's.
    const int column = static_cast<int>(std::fmod(rawColumn, 4));
    const bool gottaHitNote = rawColumn > 3 ? !mustHitSection : mustHitSection;
    // Only the section's own half goes to gf; columns from 4 up in the same section do not.
    const bool isGfNote = gfSection && rawColumn < 4;

    std::shared_ptr<Note> previous = unspawnNotes.empty() ? nullptr : unspawnNotes.back();
    auto head = Note::make(time, column, previous);
    head->mustPress = gottaHitNote;
    head->sustainLength = numberAt(row, 2, 0);
    head->gfNote = isGfNote;
    const Dynamic typeValue = row.asArray().size() > 3 ? row.asArray()[3] : Dynamic();
    if (typeValue.isString()) {
        head->set_noteType(typeValue.asString());
    } else {
        // A number names a built-in type; set once, as setting the type again changes nothing.
        const int index = typeValue.isNull() ? 0 : typeValue.toInt();
        static const std::vector<std::string> builtInTypes = {"",          "Alt Animation", "Hey!",
                                                              "Hurt Note", "GF Sing",       "No Animation"};
        // 3 gives "Hurt Note" and a null entry gives the empty type. A number outside 0 to 5
        // passes no type at all, which is distinct from the empty text here, though noteTypeMap
        // below files both under "".
        head->set_noteType(index >= 0 && index < static_cast<int>(builtInTypes.size())
                               ? std::optional<std::string>(builtInTypes[static_cast<size_t>(index)])
                               : std::nullopt);
    }
    head->scrollFactor.set(0, 0);
    unspawnNotes.push_back(head);

    // Rounded to two decimals, so 2.347 spaces the trail as 2.35.
    const double roundSpeed = std::round(songSpeed * 100) / 100;
    const int pieces = sustainPieces(head->sustainLength, stepLength);
    if (pieces >= 1) {
        head->tail.reserve(static_cast<size_t>(pieces) + 1);
        // The bound is inclusive, giving pieces + 1 notes. For a head at 1000 ms, a step of 100, a
        // sustain of 250 and speed 2, they fall at 1050, 1150 and 1250 ms.
        for (int k = 0; k <= pieces; ++k) {
            // The predecessor is the head for the first piece and the piece before for the others.
            // updateLiveNote follows this link to decide whether a piece may be clipped.
            auto piece = Note::make(time + stepLength * k + stepLength / roundSpeed, column, unspawnNotes.back(), true);
            piece->mustPress = gottaHitNote;
            piece->gfNote = isGfNote;
            piece->set_noteType(head->noteType);
            piece->scrollFactor.set(0, 0);
            head->tail.push_back(piece);
            piece->parent = head;
            unspawnNotes.push_back(piece);
            // Needs mustPress, which picks the side, so it comes after the assignments above.
            shiftNote(*piece);
        }
    }
    shiftNote(*head);

    const std::string type = head->noteType.value_or("");
    if (!noteTypeMap.count(type)) noteTypeMap[type] = true;
}

// Counts the whole steps in a sustain; a sustain shorter than one step gives 0 and so no trail.
int PlayState::sustainPieces(double sustainLength, double stepLength) {
    const double count = stepLength > 0 ? std::floor(sustainLength / stepLength) : 0;
    // Written as a negation so that NaN is turned away together with zero and negative counts.
    if (!(count > 0)) return 0;
    // Compared while still a double: an enormous count is cut here and never reaches the cast to
    // int.
    if (count > MAX_SUSTAIN_PIECES) {
        trace("PlayState: a sustain of " + Dynamic(sustainLength).toString() + " ms is cut to " +
              std::to_string(MAX_SUSTAIN_PIECES) + " pieces");
        return MAX_SUSTAIN_PIECES;
    }
    return static_cast<int>(count);
}

// Moves a note to its side of the screen. The middle-scroll numbers must match those in
// addReceptorRow, or opponent notes would start out of line with their receptors. On a screen 1280
// wide, opponent column 1 moves by 310 and column 2 by 310 + 640 + 25 = 975, leaving the middle
// free for the player.
void PlayState::shiftNote(Note& note) {
    if (note.mustPress) note.x += FlxG::width * 0.5;
    else if (ClientPrefs::middleScroll) {
        note.x += 310;
        if (note.noteData > 1) note.x += FlxG::width * 0.5 + 25;
    }
}

// The three receptor groups must exist before this call, as they are dereferenced directly; only
// strumLine may be missing, and then the row sits at height 50.
void PlayState::generateStaticArrows(int player) {
    using PlayStateInternal::RowEntry;
    PlayStateInternal::addReceptorRow(player, strumLine ? strumLine->y : 50,
                                      isStoryMode || skipArrowStartTween ? RowEntry::AtOnce : RowEntry::FadeIn,
                                      player == 1 ? *playerStrums : *opponentStrums, *strumLineNotes);
}

// Builds the receptors in column order and puts each one in both groups. That order is relied on
// elsewhere: updateLiveNote and StrumPlayAnim find a receptor by using the column as an index.
void PlayStateInternal::addReceptorRow(int player, double y, RowEntry entry, FlxTypedGroup<StrumNote>& side,
                                       FlxTypedGroup<StrumNote>& all) {
    for (int i = 0; i < 4; ++i) {
        // The player's row is fully opaque. For the opponent, hiding the row wins over the dimming
        // that middle scroll asks for.
        double targetAlpha = 1;
        if (player < 1) {
            if (!ClientPrefs::opponentStrums) targetAlpha = 0;
            else if (ClientPrefs::middleScroll) targetAlpha = 0.35;
        }
        auto babyArrow = std::make_shared<StrumNote>(
            ClientPrefs::middleScroll ? PlayState::STRUM_X_MIDDLESCROLL : PlayState::STRUM_X, y, i, player);
        babyArrow->downScroll = ClientPrefs::downScroll;
        if (entry == RowEntry::FadeIn) {
            babyArrow->alpha = 0;
            TweenOptions options;
            options.ease = FlxEase::circOut;
            // The four columns start at 0.5, 0.7, 0.9 and 1.1 seconds and take one second each, so
            // the row is complete after 2.1 seconds.
            options.startDelay = 0.5 + 0.2 * i;
            // The getter and setter hold plain pointers, so the receptor has to stay alive for as
            // long as the tween runs.
            FlxTween::tween(babyArrow.get(),
                            {TweenField{"alpha", [a = babyArrow.get()] { return double(a->alpha); },
                                        [a = babyArrow.get()](double v) { a->alpha = v; }, targetAlpha}},
                            1, options);
        } else {
            babyArrow->alpha = targetAlpha;
        }
        if (player != 1 && ClientPrefs::middleScroll) {
            babyArrow->x += 310;
            if (i > 1) babyArrow->x += FlxG::width * 0.5 + 25;
        }
        side.add(babyArrow);
        all.add(babyArrow);
        babyArrow->postAddedToGroup();
    }
}

// Drops waiting and live notes up to 350 ms past the given time. For 10000, a note at 10349 goes
// and one at 10350 stays.
void PlayState::clearNotesBefore(double time) {
    // Walked from the back, so an erase shifts only entries already looked at.
    for (size_t i = unspawnNotes.size(); i-- > 0;) {
        const std::shared_ptr<Note> note = unspawnNotes[i];
        if (note->strumTime - 350 < time) {
            note->active = false;
            note->visible = false;
            // An ignored note is never reported as a miss by updateLiveNote.
            note->ignoreNote = true;
            note->kill();
            unspawnNotes.erase(unspawnNotes.begin() + static_cast<std::ptrdiff_t>(i));
            note->destroy();
        }
    }
    if (!notes) return;
    for (int i = notes->length() - 1; i >= 0; --i) {
        const std::shared_ptr<Note> note = notes->members[static_cast<size_t>(i)];
        if (note && note->strumTime - 350 < time) {
            note->ignoreNote = true;
            retireNote(*notes, note);
        }
    }
}

// Empties the live notes one by one from the front; the loop ends because each turn removes a
// member. An empty slot is erased by itself, since retireNote needs a note.
void PlayState::KillNotes() {
    while (notes && notes->length() > 0) {
        const std::shared_ptr<Note> note = notes->members.front();
        if (!note) {
            notes->members.erase(notes->members.begin());
            continue;
        }
        retireNote(*notes, note);
    }
    // Notes that never spawned are not killed or destroyed one by one; the list just lets go of
    // them.
    unspawnNotes = {};
    eventNotes = {};
}

void PlayState::spawnNotes() {
    if (unspawnNotes.empty() || !unspawnNotes.front() || !notes) return;
    double time = spawnTime;
    // Slow notes need longer to cross the screen, so they spawn earlier: a spawnTime of 2000 at
    // speed 0.5 becomes 4000 ms. Only the front note's own multSpeed is considered, and the result
    // serves the whole batch.
    if (songSpeed < 1) time /= songSpeed;
    if (unspawnNotes.front()->multSpeed < 1) time /= unspawnNotes.front()->multSpeed;
    // The list is sorted: walk it from the front and drop what spawned in one go, so a dense
    // chart does not shift the whole list once per note.
    size_t spawned = 0;
    while (spawned < unspawnNotes.size() && unspawnNotes[spawned]->strumTime - Conductor::songPosition < time) {
        // A copy, so the note survives a script that clears the list during the hook below.
        const std::shared_ptr<Note> dunceNote = unspawnNotes[spawned];
        // Put at the front, so later notes are drawn beneath those that spawned before them.
        notes->insert(0, dunceNote);
        dunceNote->spawned = true;
        callOnLuas("onSpawnNote", {Dynamic(notes->indexOf(dunceNote)), Dynamic(dunceNote->noteData),
                                   DynamicConvert<std::optional<std::string>>::toDynamic(dunceNote->noteType),
                                   Dynamic(dunceNote->isSustainNote)});
        ++spawned;
        // A script may clear the lists from its hook.
        if (spawned > unspawnNotes.size() || unspawnNotes[spawned - 1] != dunceNote) return;
    }
    unspawnNotes.erase(unspawnNotes.begin(), unspawnNotes.begin() + static_cast<std::ptrdiff_t>(spawned));
}

// One frame of one note: place it by its receptor, make the automatic hits, clip a sustain at the
// receptor, then retire it when it is too old. The order counts, because clipping uses the y set
// here and a hit flag that the calls in between may have changed.
void PlayState::updateLiveNote(const std::shared_ptr<Note>& daNote, double fakeCrochet) {
    if (!daNote) return;
    const auto& strumGroup = daNote->mustPress ? playerStrums : opponentStrums;
    if (!strumGroup || daNote->noteData < 0 || daNote->noteData >= strumGroup->length()) return;
    const std::shared_ptr<StrumNote> strum = strumGroup->members[static_cast<size_t>(daNote->noteData)];
    if (!strum) return;

    const double strumX = strum->x + daNote->offsetX;
    const double strumY = strum->y + daNote->offsetY;
    const double strumAngle = strum->angle + daNote->offsetAngle;
    const double strumDirection = strum->direction;
    const double strumAlpha = strum->alpha * daNote->multAlpha;
    const bool strumScroll = strum->downScroll;

    // A note 1000 ms ahead at speed 2 has a travel of 0.45 * -1000 * 2 = -900. Scrolling up this
    // gives a distance of 900, below the receptor; scrolling down it stays -900, above it.
    const double travel = 0.45 * (Conductor::songPosition - daNote->strumTime) * songSpeed * daNote->multSpeed;
    daNote->distance = strumScroll ? travel : -travel;

    // A direction of 90 degrees is the plain vertical lane: the cosine is about 0 and the sine 1,
    // so x stays on the receptor and the full distance goes into y.
    const double angleDir = strumDirection * M_PI / 180;
    if (daNote->copyAngle) daNote->angle = strumDirection - 90 + strumAngle;
    if (daNote->copyAlpha) daNote->alpha = strumAlpha;
    if (daNote->copyX) daNote->x = strumX + std::cos(angleDir) * daNote->distance;
    if (daNote->copyY) {
        daNote->y = strumY + std::sin(angleDir) * daNote->distance;
        if (strumScroll && daNote->isSustainNote) {
            const FlxAnimation* anim = daNote->animation->curAnim();
            if (anim && StringTools::endsWith(anim->name, "end")) {
                // At songSpeed 1 and a fakeCrochet of 600, this line adds 23.625 and the next
                // takes away 0; off a pixel stage a further 19 comes off, a net shift of 4.625.
                daNote->y += 10.5 * (fakeCrochet / 400) * 1.5 * songSpeed + 46 * (songSpeed - 1);
                daNote->y -= 46 * (1 - fakeCrochet / 600) * songSpeed;
                if (isPixelStage) daNote->y += 8 + (6 - daNote->originalHeightForCalcs) * daPixelZoom;
                else daNote->y -= 19;
            }
            // For all downscroll pieces, not just the end. At songSpeed 1 both corrections in
            // (songSpeed - 1) vanish and only half of swagWidth is left.
            daNote->y += Note::swagWidth / 2 - 60.5 * (songSpeed - 1);
            daNote->y += 27.5 * (chartField("bpm").toFloat() / 100 - 1) * (songSpeed - 1);
        }
    }

    // Once hitByOpponent is set, the note is not passed on again in later frames.
    if (!daNote->mustPress && daNote->wasGoodHit && !daNote->hitByOpponent && !daNote->ignoreNote) {
        opponentNoteHit(daNote);
    }

    // Automatic play takes sustain pieces as soon as they can be hit, while a head waits until the
    // song reaches its strumTime.
    if (!daNote->blockHit && daNote->mustPress && cpuControlled && daNote->canBeHit) {
        if (daNote->isSustainNote) {
            if (daNote->canBeHit) goodNoteHit(daNote);
        } else if (daNote->strumTime <= Conductor::songPosition || daNote->isSustainNote) {
            goodNoteHit(daNote);
        }
    }

    const double center = strumY + Note::swagWidth / 2;
    // The link is weak: a predecessor that no longer exists counts as not hit.
    const std::shared_ptr<Note> prev = daNote->prevNote.lock();
    // Opponent pieces are clipped unless ignored. A player's piece is clipped only once it was
    // hit, or when its predecessor was hit and it cannot be hit itself at the moment, so a missed
    // trail passes the receptor whole.
    if (strum->sustainReduce && daNote->isSustainNote && (daNote->mustPress || !daNote->ignoreNote) &&
        (!daNote->mustPress || daNote->wasGoodHit || (prev && prev->wasGoodHit && !daNote->canBeHit))) {
        if (strumScroll) {
            if (daNote->y - daNote->offset.y * daNote->scale.y + daNote->height >= center) {
                FlxRect swagRect(0, 0, daNote->frameWidth, daNote->frameHeight);
                // Clip sizes are in frame pixels, hence the division by scale. With center 100, y
                // 70, scale 2 and a frame 40 high, the height is 15 and the rectangle starts at
                // 25, keeping the last 15 rows of the frame.
                swagRect.height = (center - daNote->y) / daNote->scale.y;
                swagRect.y = daNote->frameHeight - swagRect.height;
                daNote->clipRect = swagRect;
            }
        } else if (daNote->y + daNote->offset.y * daNote->scale.y <= center) {
            FlxRect swagRect(0, 0, daNote->width / daNote->scale.x, daNote->height / daNote->scale.y);
            // With center 100, y 80, height 50 and scale 2, the 25 frame rows lose their first 10
            // and 15 remain.
            swagRect.y = (center - daNote->y) / daNote->scale.y;
            swagRect.height -= swagRect.y;
            daNote->clipRect = swagRect;
        }
    }

    // noteKillOffset is the grace period after strumTime. A miss is reported only for the player's
    // own notes, outside automatic play and before the song is ending.
    if (Conductor::songPosition > noteKillOffset + daNote->strumTime) {
        if (daNote->mustPress && !cpuControlled && !daNote->ignoreNote && !endingSong &&
            (daNote->tooLate || !daNote->wasGoodHit))
            noteMiss(daNote);
        // The check keeps a note that has already left the list from being destroyed here a second
        // time.
        if (notes && notes->indexOf(daNote) >= 0) retireNote(*notes, daNote);
    }
}

// With both flags down, updateLiveNote makes no automatic hit for the note, on either side, until
// they are raised again.
void PlayState::resetLiveNote(const std::shared_ptr<Note>& daNote) {
    if (!daNote) return;
    daNote->canBeHit = false;
    daNote->wasGoodHit = false;
}

// Low-priority notes come after all others whatever their time: a low-priority note at 1000 ms
// sorts behind a normal one at 1100. Time decides only between notes of equal priority.
int PlayState::sortHitNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    if (!a || !b) return 0;
    if (a->lowPriority && !b->lowPriority) return 1;
    if (!a->lowPriority && b->lowPriority) return -1;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

void PlayState::StrumPlayAnim(bool isDad, int id, double time) {
    // strumLineNotes holds the rows in the order they were added, so ids 0 to 3 reach the
    // opponent's receptors only if that row was added first.
    const auto& group = isDad ? strumLineNotes : playerStrums;
    if (!group || id < 0 || id >= group->length()) return;
    const std::shared_ptr<StrumNote> spr = group->members[static_cast<size_t>(id)];
    if (spr) {
        spr->playAnim("confirm", true);
        spr->resetAnim = time;
    }
}

// Runs a step on each living note while removeNote is held to marking. The counter, rather than a
// flag, allows a walk inside a walk: only the outermost one, back at 0, clears the marked notes
// away.
void PlayState::walkNotes(const std::function<void(const std::shared_ptr<Note>&)>& step) {
    if (!notes) return;
    ++walkingNotes_;
    notes->forEachAlive(step);
    --walkingNotes_;
    if (walkingNotes_ == 0) removeDoneNotes();
}

void PlayState::removeNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    // Done at once even during a walk, so the rest of the pass treats the note as dead although it
    // is still in the list.
    note->kill();
    // A note done with during the note pass is only marked; the pass's list is not touched.
    if (walkingNotes_ > 0) {
        // This reference keeps the note alive until removeDoneNotes takes it out of the group.
        doneNotes_.push_back(note);
        return;
    }
    if (notes) notes->remove(note, true);
    note->destroy();
}

void PlayState::removeDoneNotes() {
    std::vector<std::shared_ptr<Note>> done;
    // Swapped out first, so a note marked while this loop runs lands in the emptied member and not
    // in the vector being iterated.
    done.swap(doneNotes_);
    for (const auto& note : done) {
        if (notes) notes->remove(note, true);
        note->destroy();
    }
}
