/*
 * Plays the chart being edited from a given song time and then returns to the chart editor.
 * create() puts a played copy of the chart in PlayState::SONG, and generateSong() turns its rows
 * into notes that wait, sorted, in unspawnNotes. update() advances Conductor::songPosition, the
 * clock everything is placed and judged by, moves due notes into the notes group and runs
 * noteStep() on each live one. Key listeners, or keyShit() in controller mode, feed onKeyPress(),
 * which leads to goodNoteHit(), while held sustains are taken by keyShit() itself. destroy() gives
 * back the author's chart, the listeners and the static instance.
 */
#include "editors/EditorPlayState.h"

#include <algorithm>
#include <cmath>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "LoadingState.h"
#include "Note.h"
#include "NoteSplash.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayStateInternal.h"
#include "Song.h"
#include "StrumNote.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxColor.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "editors/ChartingState.h"
#include "editors/EditorLua.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"
#include "input/FlxInputState.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "sys/FileSystem.h"

using PlayStateInternal::animName;
using PlayStateInternal::chartField;
using PlayStateInternal::chartText;
using PlayStateInternal::numberAt;

namespace {

// Null for a missing group as well as for an index outside it, so callers may pass the -1 that
// getKeyFromEvent() gives for an unbound key. The slot itself can also be null, so the answer is
// tested either way.
template <class G> auto memberAt(const std::shared_ptr<G>& group, int index) {
    return group && index >= 0 && index < group->length() ? group->members[size_t(index)] : nullptr;
}

bool isHurt(const Note& n) { return n.noteType && *n.noteType == "Hurt Note"; }

}  // namespace

// The lead-in lasts one crochet, taken from Conductor as it stands here, before generateSong()
// sets the chart's own tempo.
EditorPlayState::EditorPlayState(double startPos) : startPos(startPos) {
    Conductor::songPosition = startPos;
    startOffset = Conductor::crochet;
    timerToStart = startOffset;
}

// Reads the chart anew on each call; the result is finite and at least 0.01, so it can be used as
// a divisor.
double EditorPlayState::speed() {
    // A chart speed of 0 (or one that rounds to it) would divide by zero in the note timings.
    const double value = chartField("speed").toFloat();
    // Finiteness is tested first because std::max would hand a NaN straight through. A speed of 0
    // or -2 gives 0.01, NaN or infinity gives 1.
    return std::isfinite(value) ? std::max(value, 0.01) : 1.0;
}

// The order of the steps matters: the chart copy and the instance come first, the receptors need
// the strum line, and the scripts need the notes.
void EditorPlayState::create() {
    playerValues_ = std::make_unique<PlayerValues>();
    // The author's chart is set aside before the static is overwritten; destroy() moves it back.
    authorsChart_ = PlayState::SONG;
    PlayState::SONG = Song::playedCopy(authorsChart_);
    // Must be set before the note-type scripts start: EditorLua's constructor reads it for its
    // script memory, and the host functions find the test play through it.
    instance = this;

    auto bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->scrollFactor.set(0, 0);
    bg->color = FlxColor::fromHSB(FlxG::random.int_(0, 359), FlxG::random.float_(0, 0.8), FlxG::random.float_(0.3, 1));
    add(bg);

    // The position in this list is the column number: 0 left, 1 down, 2 up, 3 right.
    // getKeyFromEvent() returns it, and keyShit() indexes all four entries.
    keysArray.clear();
    for (const char* bind : {"note_left", "note_down", "note_up", "note_right"})
        keysArray.push_back(ClientPrefs::copyKey(ClientPrefs::keyBinds[bind]));

    // Not added to the screen: it only carries the height at which generateStaticArrows() places
    // both rows, so the downscroll move below has to come before those calls. In a game 720 pixels
    // high that puts it at 570.
    strumLine = std::make_shared<FlxSprite>(
        ClientPrefs::middleScroll ? PlayState::STRUM_X_MIDDLESCROLL : PlayState::STRUM_X, 50);
    strumLine->makeGraphic(FlxG::width, 10);
    if (ClientPrefs::downScroll) strumLine->y = FlxG::height - 150;
    strumLine->scrollFactor.set(0, 0);

    // Groups draw in the order they are added: ratings lie under the receptors, splashes over
    // them, and the notes, added by generateSong(), over both.
    comboGroup = std::make_shared<FlxTypedGroup<FlxSprite>>();
    add(comboGroup);
    strumLineNotes = std::make_shared<FlxTypedGroup<StrumNote>>();
    opponentStrums = std::make_shared<FlxTypedGroup<StrumNote>>();
    playerStrums = std::make_shared<FlxTypedGroup<StrumNote>>();
    add(strumLineNotes);
    // The opponent's row goes first, since StrumPlayAnim() looks for the opponent's receptors at
    // the start of strumLineNotes.
    generateStaticArrows(0);
    generateStaticArrows(1);

    grpNoteSplashes = std::make_shared<FlxTypedGroup<NoteSplash>>();
    add(grpNoteSplashes);
    auto splash = std::make_shared<NoteSplash>(100, 100, 0);
    grpNoteSplashes->add(splash);
    splash->alpha = 0;

    // Created even when the chart has no voices, so the rest of the class can pause, seek and set
    // its volume without a null test.
    vocals = std::make_shared<FlxSound>();
    if (chartField("needsVoices").toBool()) vocals->loadEmbedded(Paths::voices(chartText("song")));
    FlxG::sound->list.add(vocals);

    // Has to run before the scripts start: it fills noteTypeMap, which decides the scripts to run,
    // and the notes their onCreate may reach.
    generateSong(chartText("song"));

    startNoteTypeScripts();

    const std::string font = Paths::font("vcr.ttf");
    auto makeText = [&](double y, double width, const std::string& text, int size, FlxTextAlign align, double border) {
        auto t = std::make_shared<FlxText>(10, y, width, text, size);
        t->setFormat(font, size, FlxColor::WHITE, align, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
        t->scrollFactor.set(0, 0);
        t->setBorderSize(border);
        return t;
    };
    // The texts start at x 10, so 20 less than the screen leaves the same margin on the right.
    const double wide = FlxG::width - 20;
    scoreTxt = makeText(FlxG::height - 50, wide, "Hits: 0 | Misses: 0", 20, FlxTextAlign::CENTER, 1.25);
    scoreTxt->visible = !ClientPrefs::hideHud;
    add(scoreTxt);
    sectionTxt = makeText(580, wide, "Section: 0", 20, FlxTextAlign::CENTER, 1.25);
    add(sectionTxt);
    beatTxt = makeText(sectionTxt->y + 30, wide, "Beat: 0", 20, FlxTextAlign::CENTER, 1.25);
    add(beatTxt);
    stepTxt = makeText(beatTxt->y + 30, wide, "Step: 0", 20, FlxTextAlign::CENTER, 1.25);
    add(stepTxt);
    add(makeText(FlxG::height - 24, 0, "Press ESC to Go Back to Chart Editor", 16, FlxTextAlign::LEFT, 2));

    if (FlxG::mouse) FlxG::mouse->setVisible(false);

    // In controller mode keyShit() makes the press and release calls itself, so no listeners are
    // added. listening_ remembers the choice, so that destroy() removes exactly what was added
    // even if the setting has changed by then.
    if (!ClientPrefs::controllerMode) {
        listening_ = true;
        keyDownHandle_ = FlxG::keys->addKeyDownListener([weakSelf = weak_from_this(), this](const FlxKeyEvent& e) {
            if (weakSelf.lock()) onKeyPress(e);
        });
        keyUpHandle_ = FlxG::keys->addKeyUpListener([weakSelf = weak_from_this(), this](const FlxKeyEvent& e) {
            if (weakSelf.lock()) onKeyRelease(e);
        });
    }
    MusicBeatState::create();
}

// Runs the script of each note type the chart uses, when the mod folders have one. EditorLua's
// constructor has already run the file and its onCreate by the time it returns; the script is then
// kept for a tenth of a second.
void EditorPlayState::startNoteTypeScripts() {
    for (const auto& [type, seen] : noteTypeMap) {
        // A note type's name comes from the chart: it names one file, never a way out of the folder.
        if (!Paths::isValidName(type + ".lua")) continue;
        const std::string path = Paths::modFolders("custom_notetypes/" + type + ".lua");
        // A note type without a script is normal and is passed over.
        if (path.empty() || !FileSystem::exists(path)) continue;
        auto script = std::make_shared<EditorLua>(path);
        noteTypeScripts_.push_back(script);
        // A script only sets its notes up; it is gone a moment later.
        auto timer = FlxTimer::create();
        // The callback holds only weak references, so a waiting timer keeps neither the screen nor
        // the script alive.
        timer->start(0.1,
                     [this, weakSelf = weak_from_this(), weakScript = std::weak_ptr<EditorLua>(script)](FlxTimer&) {
                         const auto self = weakSelf.lock();
                         const auto done = weakScript.lock();
                         if (!self || !done) return;
                         // The Lua state is closed first; `done` keeps the object itself alive
                         // while its entry is erased from the list.
                         done->stop();
                         std::erase(noteTypeScripts_, done);
                     });
        // Kept so that stopNoteTypeScripts() can cancel it if the screen is left sooner.
        scriptTimers_.push_back(timer);
    }
    // Emptied once used, so calling this again starts nothing until generateSong() has filled it
    // anew.
    noteTypeMap.clear();
}

// The timers are cancelled first, so none fires into a list being cleared. Stopping a script twice
// does no harm, as EditorLua::stop() returns at once without a state.
void EditorPlayState::stopNoteTypeScripts() {
    for (const auto& timer : scriptTimers_) timer->cancel();
    scriptTimers_.clear();
    for (const auto& script : noteTypeScripts_) script->stop();
    noteTypeScripts_.clear();
}

// Player 1 is the player's row, any other number the opponent's. Each call adds another row, and
// strumLine must already exist at its final height.
void EditorPlayState::generateStaticArrows(int player) {
    PlayStateInternal::addReceptorRow(player, strumLine->y, PlayStateInternal::RowEntry::AtOnce,
                                      player == 1 ? *playerStrums : *opponentStrums, *strumLineNotes);
}

// Loads the music and turns the chart into waiting notes; nothing is heard until startSong(). It
// needs vocals to exist already.
void EditorPlayState::generateSong(const std::string& song) {
    // Started silent and paused at once, so the music object exists and is loaded when the lead-in
    // ends. It does not loop, so reaching its end calls onComplete.
    FlxG::sound->playMusic(Paths::inst(song), 0, false);
    FlxG::sound->music->pause();
    // The music outlives the screen: its end reaches a live test play only.
    FlxG::sound->music->onComplete = [weakSelf = weak_from_this(), this] {
        if (auto self = weakSelf.lock(); self && !destroyed()) endSong();
    };
    vocals->pause();
    vocals->setVolume(0);

    // The tempo must be set before stepCrochet is read below, because the spacing of the sustain
    // pieces comes from it.
    Conductor::changeBPM(chartField("bpm").toFloat());

    notes = std::make_shared<FlxTypedGroup<Note>>();
    add(notes);

    const double step = Conductor::stepCrochet;
    // Sustain pieces sit slightly later than their step, by one step divided by the speed rounded
    // to two decimals: a step of 125 ms at speed 2.5 gives 50 ms.
    const double pieceShift = step / (std::round(speed() * 100) / 100 > 0 ? std::round(speed() * 100) / 100 : 0.01);
    // Moves a note to its side of the screen, so mustPress has to be set first. On a screen 1280
    // wide a player's note moves by 640; with middlescroll an opponent's moves by 310 in columns 0
    // and 1, and by 310 + 665 = 975 in columns 2 and 3. noteStep() later replaces x for notes with
    // copyX.
    auto shift = [](Note& n) {
        if (n.mustPress) n.x += FlxG::width * 0.5;
        else if (ClientPrefs::middleScroll) {
            n.x += 310;
            if (n.noteData > 1) n.x += FlxG::width * 0.5 + 25;
        }
    };
    const Dynamic sections = chartField("notes");
    // A chart without a list of sections simply yields no notes, and malformed sections or rows
    // are skipped one by one, so the rest still plays.
    if (sections.isArray()) {
        for (const Dynamic& section : sections.asArray()) {
            if (!section.isObject() && !section.isInstance()) continue;
            const Dynamic rows = Reflect::field(section, "sectionNotes");
            if (!rows.isArray()) continue;
            const bool mustHit = Reflect::field(section, "mustHitSection").toBool();
            for (const Dynamic& row : rows.asArray()) {
                if (!row.isArray() || row.asArray().size() < 2 || !row.asArray()[1].isNumber()) continue;
                const double rawColumn = row.asArray()[1].toFloat();
                const double time = numberAt(row, 0, 0);
                // Written as a negated comparison so that NaN is dropped too. Rows before the
                // starting time are left out whole, including a sustain that would still be
                // running at that time.
                if (!(rawColumn > -1) || !std::isfinite(rawColumn) || time < startPos) continue;
                const int column = int(std::fmod(rawColumn, 4));
                // Columns above 3 belong to the other side of the section. In a mustHit section,
                // raw column 6 becomes column 2 for the opponent; in any other section it is
                // column 2 for the player.
                const bool mustPress = rawColumn > 3 ? !mustHit : mustHit;

                // The previous note is the last one built, in chart order rather than time order,
                // and may be the tail of another sustain. noteStep() looks at it when deciding
                // whether to clip.
                auto head = Note::make(time, column, unspawnNotes.empty() ? nullptr : unspawnNotes.back());
                head->mustPress = mustPress;
                head->sustainLength = numberAt(row, 2, 0);
                const Dynamic type = row.asArray().size() > 3 ? row.asArray()[3] : Dynamic();
                // The type may be a name or an index into the editor's list. A missing or
                // unreadable entry counts as index 0, and an index outside the list leaves the
                // note without a type.
                if (type.isString()) {
                    head->set_noteType(type.toString());
                } else {
                    const int index = type.isNumber() ? type.toInt() : 0;
                    const auto& list = ChartingState::noteTypeList;
                    head->set_noteType(index >= 0 && size_t(index) < list.size()
                                           ? std::optional<std::string>(list[size_t(index)])
                                           : std::nullopt);
                }
                head->scrollFactor.set(0, 0);
                unspawnNotes.push_back(head);

                const int pieces = PlayState::sustainPieces(head->sustainLength, step);
                // The upper bound is included, so 4 gives five pieces, while 0 gives none at all.
                // With a step of 125 and a shift of 50, a head at 1000 ms has pieces at 1050,
                // 1175, 1300 and so on, each linked to the one before it.
                for (int k = 0; pieces > 0 && k <= pieces; ++k) {
                    auto piece = Note::make(time + step * k + pieceShift, column, unspawnNotes.back(), true);
                    piece->mustPress = mustPress;
                    piece->set_noteType(head->noteType);
                    piece->scrollFactor.set(0, 0);
                    unspawnNotes.push_back(piece);
                    shift(*piece);
                }
                shift(*head);
                // Notes without a type are recorded under the empty name.
                noteTypeMap[head->noteType.value_or("")] = true;
            }
        }
    }
    // update() takes notes from the front and stops at the first that is not due, so the list must
    // be in order; a late note in front would hold back those behind it. The stable sort keeps
    // chart order among equals.
    std::stable_sort(unspawnNotes.begin(), unspawnNotes.end(),
                     [](const auto& a, const auto& b) { return sortByShit(a, b) < 0; });
    // From here on notes exists, which update(), keyShit(), onKeyPress() and beatHit() check
    // through this flag before they walk it.
    generatedMusic = true;
}

// Called by update() when the lead-in runs out. Both tracks are set to the same starting time and
// made audible, having been silent since generateSong().
void EditorPlayState::startSong() {
    startingSong = false;
    if (auto music = FlxG::sound->music) {
        music->setTime(startPos);
        music->play();
        music->setVolume(1);
    }
    vocals->setVolume(1);
    vocals->setTime(startPos);
    vocals->play();
}

// The "go" of a countdown, kept for scripts and inline code: the test play's own lead-in is silent.
void EditorPlayState::sayGo() {
    auto go = std::make_shared<FlxSprite>();
    go->loadGraphic(Paths::image("go"));
    go->scrollFactor.set(0, 0);
    go->updateHitbox();
    go->screenCenter();
    go->antialiasing = ClientPrefs::globalAntialiasing;
    add(go);
    go->y += 100;
    // The target y is read after the 100-pixel move, so the picture holds its place while its
    // alpha fades to 0. The tween counts in seconds, hence the crochet divided by 1000.
    Dynamic values = Dynamic::object();
    values.asObject().set("y", Dynamic(go->y));
    values.asObject().set("alpha", Dynamic(0));
    TweenOptions options;
    options.ease = FlxEase::cubeInOut;
    // The captured pointer keeps the sprite alive until the tween ends.
    options.onComplete = [go](FlxTween&) { go->destroy(); };
    FlxTween::tween(dynamicOf(go), values, Conductor::crochet / 1000, options);
    FlxG::sound->play(Paths::sound("introGo"), 0.6);
}

void EditorPlayState::endSong() { backToEditor(); }

void EditorPlayState::backToEditor() {
    // Escape and the end of the music can both arrive, and the frames go on until the switch
    // happens; only the first request is passed on.
    if (leaving_) return;
    leaving_ = true;
    MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<ChartingState>(), false));
}

void EditorPlayState::update(double elapsed) {
    if (FlxG::keys && FlxG::keys->justPressed(FlxKey::ESCAPE)) {
        if (FlxG::sound->music) FlxG::sound->music->pause();
        vocals->pause();
        // The frame carries on below after this, so the notes and texts must still be usable here.
        backToEditor();
    }

    const double dt = elapsed * 1000;
    if (startingSong) {
        timerToStart -= dt;
        // The clock runs up to startPos during the lead-in, so notes at the very start still
        // scroll in. From 10000 with a crochet of 500, a first frame of 16 ms gives 10000 - 484 =
        // 9516.
        Conductor::songPosition = startPos - timerToStart;
        if (timerToStart < 0) startSong();
    } else {
        // The clock advances by frame time rather than by the music's position; stepHit() pulls it
        // back when the two drift apart.
        Conductor::songPosition += dt;
    }

    if (!unspawnNotes.empty()) {
        double window = spawnTime;
        // A slower scroll keeps notes on screen longer, so they must appear earlier: a speed of
        // 0.5 doubles the window. The front note's multSpeed widens it again, so 0.5 for both
        // makes it four times as long.
        if (chartField("speed").toFloat() < 1) window /= speed();
        if (unspawnNotes.front()->multSpeed < 1) window /= std::max(unspawnNotes.front()->multSpeed, 0.01);
        size_t spawned = 0;
        while (spawned < unspawnNotes.size() && unspawnNotes[spawned]->strumTime - Conductor::songPosition < window) {
            // Inserted at the front, so later notes are drawn beneath those already on screen.
            notes->insert(0, unspawnNotes[spawned]);
            unspawnNotes[spawned]->spawned = true;
            ++spawned;
        }
        unspawnNotes.erase(unspawnNotes.begin(), unspawnNotes.begin() + std::ptrdiff_t(spawned));
    }

    if (generatedMusic) {
        const double beat = 60 / chartField("bpm").toFloat() * 1000;
        // The live notes are copied out first, because noteStep() removes notes from the group and
        // would upset a walk over its members.
        pass_.clear();
        for (const auto& n : notes->members)
            if (n && n->alive && n->exists) pass_.push_back(n);
        // Tested again because handling one note can remove another that is still in the list, as
        // a missed note does with its doubles.
        for (const auto& n : pass_)
            if (n->alive && n->exists) noteStep(n, beat);
        // Cleared so the list does not keep removed notes in memory.
        pass_.clear();
    }

    keyShit();

    // Written after keyShit(), so this frame's hits and misses are included.
    scoreTxt->setText("Hits: " + std::to_string(songHits) + " | Misses: " + std::to_string(songMisses));
    sectionTxt->setText("Section: " + std::to_string(curSection));
    beatTxt->setText("Beat: " + std::to_string(curBeat));
    stepTxt->setText("Step: " + std::to_string(curStep));

    MusicBeatState::update(elapsed);
}

// Moves one note along with its receptor, plays it if it is the opponent's, and removes it once it
// is too late. `beat` is the chart's beat length in milliseconds. The note may be destroyed on
// return.
void EditorPlayState::noteStep(const std::shared_ptr<Note>& n, double beat) {
    const double sp = speed();
    auto strum = memberAt(n->mustPress ? playerStrums : opponentStrums, n->noteData);
    // A column without a receptor leaves the note untouched: it is neither moved nor removed.
    if (!strum) return;
    const double strumX = strum->x + n->offsetX;
    const double strumY = strum->y + n->offsetY;
    const double centre = strumY + Note::swagWidth / 2;
    if (n->copyAlpha) n->alpha = strum->alpha * n->multAlpha;
    if (n->copyX) n->x = strumX;
    if (n->copyY) {
        const auto prev = n->prevNote.lock();
        // Sustains are cut where they pass the receptor. The opponent's always qualify; the
        // player's do once hit, or when the piece before was hit and this one cannot be hit yet.
        // An unhit sustain runs on uncut, so a miss stays visible.
        const bool hitTest = !n->mustPress || n->wasGoodHit || (prev && prev->wasGoodHit && !n->canBeHit);
        const bool clips = (n->mustPress || !n->ignoreNote) && hitTest;
        if (ClientPrefs::downScroll) {
            // Notes travel 0.45 pixels per millisecond at speed 1. At speed 2, a note 1000 ms away
            // is 900 pixels above its receptor here, and 900 below it in the upscroll branch.
            n->y = strumY + 0.45 * (Conductor::songPosition - n->strumTime) * sp;
            if (n->isSustainNote) {
                // The tail piece gets its own offset so it meets the body. At speed 1 and a beat
                // of 600 ms, the first line adds 1.5 * 10.5 * 1.5 = 23.625, the second takes
                // nothing away, and the last adds 8 for pixel stages or takes off 19.
                if (StringTools::endsWith(animName(n.get()), "end")) {
                    n->y += beat / 400 * 10.5 * 1.5 * sp + 46 * (sp - 1);
                    n->y -= 46 * (1 - beat / 600) * sp;
                    n->y += PlayState::isPixelStage ? 8 : -19;
                }
                n->y += Note::swagWidth / 2 - 60.5 * (sp - 1);
                n->y += 27.5 * (chartField("bpm").toFloat() / 100 - 1) * (sp - 1);
                if (clips && n->y - n->offset.y * n->scale.y + n->height >= centre) {
                    // The clip rectangle is in frame pixels, so screen distances are divided by
                    // the scale. With the centre at 600, y at 570, scale 1 and a frame 44 high, it
                    // keeps the last 30 rows, starting at row 14.
                    FlxRect rect(0, 0, n->frameWidth, n->frameHeight);
                    rect.height = (centre - n->y) / n->scale.y;
                    rect.y = n->frameHeight - rect.height;
                    n->clipRect = rect;
                }
            }
        } else {
            n->y = strumY - 0.45 * (Conductor::songPosition - n->strumTime) * sp;
            if (clips && n->isSustainNote && n->y + n->offset.y * n->scale.y <= centre) {
                // Here the rows above the receptor's centre go. With the centre at 106, y at 90,
                // scale 2 and a height of 88, the rectangle starts at row 8 and keeps 36 of the 44
                // rows.
                FlxRect rect(0, 0, n->width / n->scale.x, n->height / n->scale.y);
                rect.y = (centre - n->y) / n->scale.y;
                rect.height -= rect.y;
                n->clipRect = rect;
            }
        }
    }

    // hitByOpponent makes this happen once per note; sustain pieces stay alive after being played
    // and would otherwise light the receptor again every frame.
    if (!n->mustPress && n->wasGoodHit && !n->hitByOpponent && !n->ignoreNote) {
        if (chartField("needsVoices").toBool()) vocals->setVolume(1);
        const bool longPiece = n->isSustainNote && !StringTools::endsWith(animName(n.get()), "end");
        // Pieces in the middle of a sustain hold the receptor lit for 0.3 instead of 0.15, which
        // helps it stay lit until the next piece takes over.
        StrumPlayAnim(true, std::abs(n->noteData) % 4, longPiece ? 0.3 : 0.15);
        n->hitByOpponent = true;
        if (!n->isSustainNote) {
            removeNote(n);
            // The note has been destroyed, so nothing below may touch it.
            return;
        }
    }

    // The grace time shrinks as the speed grows: an offset of 300 at speed 2 lets a note live 150
    // ms past its time.
    if (Conductor::songPosition > noteKillOffset / sp + n->strumTime) {
        if (n->mustPress && (n->tooLate || !n->wasGoodHit)) {
            // Doubles of a missed note, in the same column, of the same kind and less than 10 ms
            // apart, go with it, so a stacked pair counts as one miss. The walk uses pass_, since
            // removeNote() alters the group.
            for (const auto& m : pass_)
                if (m != n && m->alive && m->exists && m->noteData == n->noteData &&
                    m->isSustainNote == n->isSustainNote && std::abs(n->strumTime - m->strumTime) < 10)
                    removeNote(m);
            if (!n->ignoreNote) {
                ++songMisses;
                vocals->setVolume(0);
            }
        }
        n->active = false;
        n->visible = false;
        removeNote(n);
    }
}

// kill() comes first, so loops over pass_ see the note as dead. The group closes the gap on
// removal, so `note` must not refer to a slot of notes->members: it would then name a different
// note by the time of destroy().
void EditorPlayState::removeNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    note->kill();
    notes->remove(note, true);
    note->destroy();
}

// Runs every frame. Taps arrive through onKeyPress(), while sustains are taken here for as long as
// their column is held. In controller mode presses are sent before the sustains are looked at and
// releases after.
void EditorPlayState::keyShit() {
    Controls& c = controls();
    const bool held[4] = {c.NOTE_LEFT(), c.NOTE_DOWN(), c.NOTE_UP(), c.NOTE_RIGHT()};
    // A button press is passed on as the column's first bound key. A column with no keys gives
    // NONE, which getKeyFromEvent() turns into -1, so that button does nothing.
    auto firstKey = [this](int i) {
        return keysArray[size_t(i)].empty() ? int(FlxKey::NONE) : keysArray[size_t(i)][0];
    };
    if (ClientPrefs::controllerMode) {
        const bool pressed[4] = {c.NOTE_LEFT_P(), c.NOTE_DOWN_P(), c.NOTE_UP_P(), c.NOTE_RIGHT_P()};
        for (int i = 0; i < 4; ++i)
            if (pressed[i]) onKeyPress(FlxKeyEvent{firstKey(i)});
    }
    if (generatedMusic) {
        pass_.clear();
        // The column range is tested before it indexes held, which has four entries.
        for (const auto& n : notes->members)
            if (n && n->alive && n->exists && n->isSustainNote && n->noteData >= 0 && n->noteData < 4 &&
                held[n->noteData] && n->canBeHit && n->mustPress && !n->tooLate && !n->wasGoodHit)
                pass_.push_back(n);
        for (const auto& n : pass_) goodNoteHit(n);
        pass_.clear();
    }
    if (ClientPrefs::controllerMode) {
        const bool released[4] = {c.NOTE_LEFT_R(), c.NOTE_DOWN_R(), c.NOTE_UP_R(), c.NOTE_RIGHT_R()};
        for (int i = 0; i < 4; ++i)
            if (released[i]) onKeyRelease(FlxKeyEvent{firstKey(i)});
    }
}

// When a key is bound to several columns the first one wins. NONE is turned away up front, because
// an empty binding slot may hold it and would otherwise match.
int EditorPlayState::getKeyFromEvent(int key) const {
    if (key == FlxKey::NONE) return -1;
    for (size_t i = 0; i < keysArray.size(); ++i)
        if (std::find(keysArray[i].begin(), keysArray[i].end(), key) != keysArray[i].end()) return int(i);
    return -1;
}

void EditorPlayState::onKeyPress(const FlxKeyEvent& event) {
    const int column = getKeyFromEvent(event.keyCode);
    if (column < 0) return;
    // Outside controller mode, a key that is already held does not strike again.
    if (!ClientPrefs::controllerMode && !(FlxG::keys && FlxG::keys->justPressed(event.keyCode))) return;
    if (generatedMusic) {
        // The clock is borrowed for the judging, as popUpScore() measures the hit against it. It
        // must be put back below, or the scroll would jump by the age of the key press.
        const double saved = Conductor::songPosition;
        // Judged at the song time heard when the key went down, as in a song.
        Conductor::songPosition = PlayState::heardTime(event.ageMs, 1);
        bool miss = !ClientPrefs::ghostTapping;
        std::vector<std::shared_ptr<Note>> candidates;
        for (const auto& n : notes->members) {
            if (!n || !n->alive || !n->exists || !n->canBeHit || !n->mustPress || n->tooLate || n->wasGoodHit ||
                n->isSustainNote)
                continue;
            miss = true;
            if (n->noteData == column) candidates.push_back(n);
        }
        if (!candidates.empty()) {
            // The chord is a list of its own, so goodNoteHit() may take notes out of the group
            // while this loop runs.
            for (const auto& n : PlayState::pressedChord(std::move(candidates))) goodNoteHit(n);
        } else if (miss && ClientPrefs::ghostTapping) {
            noteMiss();
        }
        Conductor::songPosition = saved;
    }
    // Looked at after the hits, so a receptor that goodNoteHit() has just lit keeps its "confirm".
    if (auto spr = memberAt(playerStrums, column); spr && animName(spr.get()) != "confirm") {
        spr->playAnim("pressed");
        spr->resetAnim = 0;
    }
}

int EditorPlayState::sortHitNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    return PlayState::sortHitNotes(a, b);
}

// A negative answer puts `a` first, which is how generateSong() uses it when sorting.
int EditorPlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    return PlayState::sortByShit(a, b);
}

void EditorPlayState::onKeyRelease(const FlxKeyEvent& event) {
    const int column = getKeyFromEvent(event.keyCode);
    // An unbound key gives column -1, for which memberAt() returns null.
    if (auto spr = memberAt(playerStrums, column)) {
        spr->playAnim("static");
        spr->resetAnim = 0;
    }
}

// Handles one hit on a tap or a sustain piece, and does nothing for a note already hit. Taps are
// destroyed at the end; sustain pieces stay, marked as hit, so noteStep() can clip them as they
// pass.
void EditorPlayState::goodNoteHit(const std::shared_ptr<Note>& note) {
    if (!note || note->wasGoodHit) return;
    if (isHurt(*note)) {
        noteMiss();
        // Takes back the miss that noteMiss() has just counted: a hurt note breaks the combo,
        // plays the miss sound and mutes the vocals, but leaves the miss count as it was.
        --songMisses;
        if (!note->isSustainNote && !note->noteSplashDisabled) spawnNoteSplashOnNote(note);
        note->wasGoodHit = true;
        vocals->setVolume(0);
        if (!note->isSustainNote) removeNote(note);
        return;
    }
    if (!note->isSustainNote) {
        // Raised before popUpScore(), which draws the new number, and capped at 9999 so it stays
        // within four digits. Sustain pieces add neither combo nor hits.
        combo = std::min(combo + 1, 9999);
        popUpScore(note);
        ++songHits;
    }
    const int column = std::abs(note->noteData);
    if (playerStrums)
        for (const auto& spr : playerStrums->members)
            if (spr && spr->ID == column) spr->playAnim("confirm", true);
    note->wasGoodHit = true;
    vocals->setVolume(1);
    if (!note->isSustainNote) removeNote(note);
}

// Used for wrong presses and hurt notes. A note that scrolls past unhit is counted in noteStep()
// instead, without the sound or the combo reset.
void EditorPlayState::noteMiss() {
    combo = 0;
    ++songMisses;
    FlxG::sound->play(Paths::soundRandom("missnote", 1, 3), FlxG::random.float_(0.1, 0.2));
    vocals->setVolume(0);
}

// The limits are quarters of the safe zone, and a value exactly on a limit gets the better grade.
// With a zone of 166 ms they are 41.5, 83 and 124.5: 100 ms off is "bad", 83 is "good". The grade
// also names the picture popUpScore() loads.
std::string EditorPlayState::judge(double noteDiff) {
    const double s = Conductor::safeZoneOffset;
    if (noteDiff > s * 0.75) return "shit";
    if (noteDiff > s * 0.5) return "bad";
    if (noteDiff > s * 0.25) return "good";
    return "sick";
}

void EditorPlayState::popUpScore(const std::shared_ptr<Note>& note) {
    // The player's offset is added before the sign is dropped. A note at 1000 hit at 1020 with an
    // offset of 5 is judged 15 ms off.
    const double noteDiff = std::abs(note->strumTime - Conductor::songPosition + ClientPrefs::ratingOffset);
    vocals->setVolume(1);
    const std::string grade = judge(noteDiff);
    if (grade == "sick" && !note->noteSplashDisabled) spawnNoteSplashOnNote(note);

    const bool pixel = PlayState::isPixelStage;
    const std::string pre = pixel ? "pixelUI/" : "", suf = pixel ? "-pixel" : "";
    const auto& offsets = ClientPrefs::comboOffset;
    // Entries 0 and 1 move the rating, 2 and 3 the digits; a missing entry counts as 0. The
    // vertical ones are subtracted, so a positive value moves the picture up.
    auto offset = [&](size_t i) { return i < offsets.size() ? double(offsets[i]) : 0.0; };
    // A faded pop-up sprite leaves the screen; the screen may be gone by then.
    auto fadeAway = [weakSelf = weak_from_this(), this](const std::shared_ptr<FlxSprite>& sprite, double delay,
                                                        bool inComboGroup) {
        std::weak_ptr<FlxSprite> weakSprite = sprite;
        PlayStateInternal::fadeTo(sprite, 0, 0.2, delay, nullptr,
                                  [weakSelf, weakSprite, inComboGroup, this](FlxTween&) {
                                      auto sprite = weakSprite.lock();
                                      if (!sprite) return;
                                      if (weakSelf.lock() && !destroyed()) {
                                          // The sprite has to leave the container it was put in:
                                          // the rating sits in comboGroup, the digits directly in
                                          // the screen.
                                          if (inComboGroup && comboGroup) comboGroup->remove(sprite, true);
                                          else remove(sprite, true);
                                      }
                                      sprite->destroy();
                                  });
    };

    auto rating = std::make_shared<FlxSprite>();
    rating->loadGraphic(Paths::image(pre + grade + suf));
    rating->scrollFactor.set(0, 0);
    rating->screenCenter();
    rating->x = COMBO_X - 40;
    rating->y -= 60;
    rating->acceleration.y = 550;
    rating->velocity.y = -FlxG::random.int_(140, 175);
    rating->velocity.x = -FlxG::random.int_(0, 10);
    rating->visible = !ClientPrefs::hideHud;
    rating->x += offset(0);
    rating->y -= offset(1);
    comboGroup->add(rating);
    if (!pixel) {
        rating->setGraphicSize(int(rating->width * 0.7));
        rating->antialiasing = ClientPrefs::globalAntialiasing;
    } else {
        rating->setGraphicSize(int(rating->width * PlayState::daPixelZoom * 0.85));
    }
    // Runs after the resize so that the hitbox matches the new size; the same holds for the digits
    // below.
    rating->updateHitbox();

    const std::vector<int> digits = PlayState::comboDigits(combo);
    for (size_t i = 0; i < digits.size(); ++i) {
        auto num = std::make_shared<FlxSprite>();
        num->loadGraphic(Paths::image(pre + "num" + std::to_string(digits[i]) + suf));
        num->scrollFactor.set(0, 0);
        num->screenCenter();
        // Digits stand 43 pixels apart: the first three start 90, 47 and 4 pixels left of COMBO_X.
        num->x = COMBO_X + 43.0 * double(i) - 90;
        num->y += 80;
        num->x += offset(2);
        num->y -= offset(3);
        if (!pixel) {
            num->antialiasing = ClientPrefs::globalAntialiasing;
            num->setGraphicSize(int(num->width * 0.5));
        } else {
            num->setGraphicSize(int(num->width * PlayState::daPixelZoom));
        }
        num->updateHitbox();
        num->acceleration.y = FlxG::random.int_(200, 300);
        num->velocity.y = -FlxG::random.int_(140, 160);
        num->velocity.x = FlxG::random.float_(-5, 5);
        num->visible = !ClientPrefs::hideHud;
        // Placed just before the receptors in the screen's own list, so the digits are drawn
        // behind them.
        insert(indexOf(strumLineNotes), num);
        // The delay is in seconds: with a crochet of 500 ms the digits wait 1 second and the
        // rating half a second, then each fades over 0.2.
        fadeAway(num, Conductor::crochet * 0.002, false);
    }
    fadeAway(rating, Conductor::crochet * 0.001, true);
}

void EditorPlayState::spawnNoteSplashOnNote(const std::shared_ptr<Note>& note) {
    if (!ClientPrefs::noteSplashes || !note) return;
    // The splash appears at the receptor rather than at the note, which may be a little early or
    // late.
    if (auto strum = memberAt(playerStrums, note->noteData)) spawnNoteSplash(strum->x, strum->y, note->noteData, note);
}

void EditorPlayState::spawnNoteSplash(double x, double y, int data, const std::shared_ptr<Note>& note) {
    const PlayStateInternal::SplashLook look = PlayStateInternal::splashLook(
        data, note.get(), Note::chartText("splashSkin").value_or(""), PlayStateInternal::Play::TestPlay);
    // A finished splash is used again when there is one, so its position and its whole look are
    // set anew on each use.
    auto splash = grpNoteSplashes->recycle([] { return std::make_shared<NoteSplash>(0, 0, 0); });
    splash->setupNoteSplash(x, y, data, look.skin, look.hue, look.sat, look.brt);
    grpNoteSplashes->add(splash);
}

// For the opponent, `id` counts within strumLineNotes, whose first entries are the opponent's row;
// for the player it counts within playerStrums.
void EditorPlayState::StrumPlayAnim(bool isDad, int id, double time) {
    if (auto spr = memberAt(isDad ? strumLineNotes : playerStrums, id)) {
        spr->playAnim("confirm", true);
        spr->resetAnim = time;
    }
}

// Once a beat the notes are put back in drawing order, with those farther from the receptors first
// and so beneath the nearer ones. Empty slots count as y 0 instead of being read.
void EditorPlayState::beatHit() {
    MusicBeatState::beatHit();
    if (!generatedMusic) return;
    const bool down = ClientPrefs::downScroll;
    std::stable_sort(notes->members.begin(), notes->members.end(), [down](const auto& a, const auto& b) {
        const double ay = a ? a->y : 0, by = b ? b->y : 0;
        return down ? ay < by : ay > by;
    });
}

void EditorPlayState::stepHit() {
    MusicBeatState::stepHit();
    auto music = FlxG::sound->music;
    // Small differences are left alone, since each correction restarts the vocals; only a drift of
    // more than 20 ms is worth it.
    if (music && std::abs(music->time() - Conductor::songPosition) > 20) resyncVocals();
}

// The music leads: the clock takes its time first, and the vocals are then set to the clock.
// Without music the vocals follow the clock as it stands.
void EditorPlayState::resyncVocals() {
    vocals->pause();
    if (auto music = FlxG::sound->music) {
        music->play();
        Conductor::songPosition = music->time();
    }
    vocals->setTime(Conductor::songPosition);
    vocals->play();
}

void EditorPlayState::onFocusLost() {
    // The window can lose focus before create() has made the vocals, hence the test.
    if (vocals) vocals->pause();
    MusicBeatState::onFocusLost();
}

void EditorPlayState::onFocus() {
    if (vocals) vocals->play();
    MusicBeatState::onFocus();
}

void EditorPlayState::destroy() {
    if (FlxG::sound->music) FlxG::sound->music->stop();
    if (vocals) {
        vocals->stop();
        vocals->destroy();
    }
    // Removed only if create() added them, and the flag is cleared so a second call removes
    // nothing.
    if (listening_) {
        FlxG::keys->removeKeyDownListener(keyDownHandle_);
        FlxG::keys->removeKeyUpListener(keyUpHandle_);
        listening_ = false;
    }
    // Its scripts and their timers end with the screen they reach into.
    stopNoteTypeScripts();
    // A dead screen must not be reached through the static.
    if (instance == this) instance = nullptr;
    if (playerValues_) playerValues_->giveBack();
    // A null chart means create() never swapped it, or it has already been given back;
    // PlayState::SONG is then left alone. Clearing the member below keeps a repeated call from
    // storing a moved-from value.
    if (!authorsChart_.isNull()) PlayState::SONG = std::move(authorsChart_);
    authorsChart_ = Dynamic();
    MusicBeatState::destroy();
}

// --- by name ------------------------------------------------------------------------------------

REFLECT_CLASS(EditorPlayState, "editors.EditorPlayState", MusicBeatState)
    .staticProperty(
        "instance",
        +[] {
            // Scripts get an owning reference when the screen is held by a shared pointer,
            // otherwise a plain one that does not keep it alive, and null when no test play runs.
            EditorPlayState* play = EditorPlayState::instance;
            if (!play) return Dynamic();
            if (auto owned = std::dynamic_pointer_cast<EditorPlayState>(play->weak_from_this().lock()))
                return dynamicOf(owned);
            return dynamicRef<EditorPlayState>(nullptr, play);
        },
        nullptr, MOVED_BY_GAME)
    .factory([](std::vector<Dynamic>& a) {
        const Dynamic start = argAt(a, 0);
        // Created by name without a numeric argument, the test play starts at the beginning of the
        // song.
        return std::make_shared<EditorPlayState>(start.isNumber() ? start.toFloat() : 0.0);
    })
    .field(REFLECTED(EditorPlayState::strumLine))
    .field(REFLECTED(EditorPlayState::comboGroup))
    .field(REFLECTED(EditorPlayState::strumLineNotes))
    .field(REFLECTED(EditorPlayState::opponentStrums))
    .field(REFLECTED(EditorPlayState::playerStrums))
    .field(REFLECTED(EditorPlayState::grpNoteSplashes))
    .field(REFLECTED(EditorPlayState::notes))
    .field(REFLECTED(EditorPlayState::unspawnNotes))
    .field(REFLECTED(EditorPlayState::generatedMusic))
    .field(REFLECTED(EditorPlayState::vocals))
    .field(REFLECTED(EditorPlayState::startOffset))
    .field(REFLECTED(EditorPlayState::startPos))
    .field(REFLECTED(EditorPlayState::scoreTxt))
    .field(REFLECTED(EditorPlayState::stepTxt))
    .field(REFLECTED(EditorPlayState::beatTxt))
    .field(REFLECTED(EditorPlayState::sectionTxt))
    .field(REFLECTED(EditorPlayState::timerToStart))
    .field(REFLECTED(EditorPlayState::keysArray))
    .field(REFLECTED(EditorPlayState::songHits))
    .field(REFLECTED(EditorPlayState::songMisses))
    .field(REFLECTED(EditorPlayState::startingSong))
    .field(REFLECTED(EditorPlayState::noteKillOffset))
    .field(REFLECTED(EditorPlayState::spawnTime))
    .field(REFLECTED(EditorPlayState::combo))
    .field(REFLECTED(EditorPlayState::COMBO_X))
    .field(REFLECTED(EditorPlayState::COMBO_Y))
    .method(REFLECTED(EditorPlayState::startSong))
    .method(REFLECTED(EditorPlayState::endSong))
    .method(REFLECTED(EditorPlayState::sayGo))
    .methodFn("sortHitNotes", 2,
              [](EditorPlayState&, std::vector<Dynamic>& a) {
                  return EditorPlayState::sortHitNotes(valueOr<std::shared_ptr<Note>>(a, 0, nullptr),
                                                       valueOr<std::shared_ptr<Note>>(a, 1, nullptr));
              })
    .methodFn("sortByShit", 2,
              [](EditorPlayState&, std::vector<Dynamic>& a) {
                  return EditorPlayState::sortByShit(valueOr<std::shared_ptr<Note>>(a, 0, nullptr),
                                                     valueOr<std::shared_ptr<Note>>(a, 1, nullptr));
              })
    .field(REFLECTED(EditorPlayState::noteTypeMap))
    .method(REFLECTED(EditorPlayState::generateSong))
    .method(REFLECTED(EditorPlayState::generateStaticArrows))
    .method(REFLECTED(EditorPlayState::keyShit))
    .method(REFLECTED(EditorPlayState::onKeyPress))
    .method(REFLECTED(EditorPlayState::onKeyRelease))
    .method(REFLECTED(EditorPlayState::getKeyFromEvent))
    .method(REFLECTED(EditorPlayState::goodNoteHit))
    .method(REFLECTED(EditorPlayState::noteMiss))
    .method(REFLECTED(EditorPlayState::popUpScore))
    .method(REFLECTED(EditorPlayState::spawnNoteSplashOnNote))
    .method(REFLECTED(EditorPlayState::spawnNoteSplash))
    .method(REFLECTED(EditorPlayState::StrumPlayAnim))
    .method(REFLECTED(EditorPlayState::resyncVocals));
