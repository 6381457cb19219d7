#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LuaMemoryBudget.h"
#include "MusicBeatState.h"
#include "PlayerValues.h"
#include "flixel/group/FlxTypedGroup.h"
#include "input/FlxKeyboard.h"

class FlxSound;
class FlxSprite;
class EditorLua;
class FlxText;
class FlxTimer;
class Note;
class NoteSplash;
class StrumNote;

// The chart editor's test play: the edited chart played from a chosen song time with both sides'
// receptors, the player's keys, hit judgement, pop-ups and splashes, but no characters, stage,
// health or events. It always goes back to a new chart editor.
class EditorPlayState : public MusicBeatState {
public:
    explicit EditorPlayState(double startPos = 0);

    // The running test play, for the note-type scripts' host.
    static inline EditorPlayState* instance = nullptr;
    // The memory the note-type scripts hold, all of them together.
    const std::shared_ptr<LuaMemoryBudget> scriptMemory = std::make_shared<LuaMemoryBudget>();

    std::shared_ptr<FlxSprite> strumLine;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> comboGroup;
    std::shared_ptr<FlxTypedGroup<StrumNote>> strumLineNotes;
    std::shared_ptr<FlxTypedGroup<StrumNote>> opponentStrums;
    std::shared_ptr<FlxTypedGroup<StrumNote>> playerStrums;
    std::shared_ptr<FlxTypedGroup<NoteSplash>> grpNoteSplashes;
    std::shared_ptr<FlxTypedGroup<Note>> notes;
    std::vector<std::shared_ptr<Note>> unspawnNotes;
    bool generatedMusic = false;
    std::shared_ptr<FlxSound> vocals;
    double startOffset = 0;
    double startPos = 0;
    std::shared_ptr<FlxText> scoreTxt;
    std::shared_ptr<FlxText> stepTxt;
    std::shared_ptr<FlxText> beatTxt;
    std::shared_ptr<FlxText> sectionTxt;
    double timerToStart = 0;
    std::map<std::string, bool> noteTypeMap;
    std::vector<std::vector<int>> keysArray;
    int songHits = 0;
    int songMisses = 0;
    bool startingSong = true;
    double noteKillOffset = 350;
    double spawnTime = 2000;
    int combo = 0;
    double COMBO_X = 400;
    double COMBO_Y = 340;

    void create() override;
    void update(double elapsed) override;
    void destroy() override;
    void onFocus() override;
    void onFocusLost() override;
    void stepHit() override;
    void beatHit() override;

    void generateSong(const std::string& dataPath);
    void generateStaticArrows(int player);
    void startSong();
    void endSong();
    // Shows the "go" image with its sound; nothing in the test play calls it.
    void sayGo();
    // The song's own orderings: the test play judges and spawns its notes as a song does.
    static int sortHitNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b);
    static int sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b);
    void keyShit();
    void onKeyPress(const FlxKeyEvent& event);
    void onKeyRelease(const FlxKeyEvent& event);
    int getKeyFromEvent(int key) const;
    void goodNoteHit(const std::shared_ptr<Note>& note);
    void noteMiss();
    void popUpScore(const std::shared_ptr<Note>& note);
    void spawnNoteSplashOnNote(const std::shared_ptr<Note>& note);
    void spawnNoteSplash(double x, double y, int data, const std::shared_ptr<Note>& note);
    void StrumPlayAnim(bool isDad, int id, double time);
    void resyncVocals();

    // The note-type scripts still running (each for 0.1 s after the test play starts).
    const std::vector<std::shared_ptr<EditorLua>>& noteTypeScripts() const { return noteTypeScripts_; }

    // The timing grade of a hit `noteDiff` ms away from its note.
    static std::string judge(double noteDiff);

private:
    // The scroll speed, never so small that it divides by zero.
    static double speed();
    void noteStep(const std::shared_ptr<Note>& note, double beat);
    void removeNote(const std::shared_ptr<Note>& note);
    void backToEditor();
    // One script per custom note type of the played notes, each stopped 0.1 s later.
    void startNoteTypeScripts();
    void stopNoteTypeScripts();

    FlxListenerHandle keyDownHandle_;
    FlxListenerHandle keyUpHandle_;
    bool listening_ = false;
    bool leaving_ = false;
    // The live notes of the frame's pass, reused so the pass does not allocate.
    std::vector<std::shared_ptr<Note>> pass_;
    std::vector<std::shared_ptr<EditorLua>> noteTypeScripts_;
    std::vector<std::shared_ptr<FlxTimer>> scriptTimers_;
    // What the note-type scripts change of the player's values lasts for the test play only.
    std::unique_ptr<PlayerValues> playerValues_;
    // The chart being edited: the test play plays a copy, and the editor gets this one back.
    Dynamic authorsChart_;
};
