#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "HookName.h"
#include "LuaMemoryBudget.h"
#include "MusicBeatState.h"
#include "PlayerValues.h"
#include "core/Dynamic.h"
#include "core/FlxColor.h"
#include "core/FlxPoint.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/group/FlxTypedGroup.h"
#include "input/FlxKeyboard.h"

class AchievementObject;
class AttachedSprite;
class BGSprite;
class BackgroundDancer;
class BackgroundGirls;
class Boyfriend;
class Character;
class CutsceneHandler;
class DebugLuaText;
class DialogueBox;
class DialogueBoxVexel;
class FlxBar;
class FlxCamera;
class FlxObject;
class FlxRuntimeShader;
class FlxSave;
class FlxSound;
class FlxSprite;

class FlxSubState;
class FlxText;
class FlxTimer;
class FlxTween;
class HealthIcon;
class ModchartSprite;
class ModchartText;
class Note;
class NoteSplash;
class PhillyGlowGradient;
class PhillyGlowParticle;
class Rating;
class RhymbaLua;
class StrumNote;
class TankmenBG;
class WiggleEffect;

// One queued chart event: its time already carries the note offset and the early trigger.
struct EventNote {
    double strumTime = 0;
    std::string event;
    std::optional<std::string> value1;
    std::optional<std::string> value2;
};

// The screen that plays one song. Menus, editors and scripts set its statics before a song
// starts; scripts, chart events, tweens and the grade counters reach its members by name, so
// every name below is part of the mod interface and is kept as it is.
class PlayState : public MusicBeatState {
public:
    PlayState();
    ~PlayState() override;

    // ---- Class-level values, carried from screen to screen ----
    static inline int STRUM_X = 42;
    static inline int STRUM_X_MIDDLESCROLL = -278;
    // Rating labels by accuracy: [label, the accuracy the label stops at].
    static std::vector<std::vector<Dynamic>> ratingStuff;
    static inline std::string curStage;
    static inline bool isPixelStage = false;
    // The chart record being played or edited (null when none is loaded).
    static inline Dynamic SONG;
    static inline bool isStoryMode = false;
    static inline int storyWeek = 0;
    static inline std::vector<std::string> storyPlaylist;
    static inline int storyDifficulty = 1;
    static inline std::shared_ptr<FlxPoint> prevCamFollow;
    static inline std::shared_ptr<FlxObject> prevCamFollowPos;
    static inline bool changedDifficulty = false;
    static inline bool chartingMode = false;
    static inline int campaignScore = 0;
    static inline int campaignMisses = 0;
    static inline bool seenCutscene = false;
    static inline int deathCounter = 0;
    static inline double daPixelZoom = 6;
    // The running gameplay state; cleared when that state is destroyed.
    static inline PlayState* instance = nullptr;
    static inline std::shared_ptr<FlxSprite> lastRating;
    static inline std::shared_ptr<FlxSprite> lastCombo;
    static inline std::vector<std::shared_ptr<FlxSprite>> lastScore;
    static inline double startOnTime = 0;

    // ---- Instance fields, in the order their names are listed by reflection ----
    bool isCameraOnForcedPos = false;
    std::map<std::string, std::shared_ptr<Boyfriend>> boyfriendMap;
    std::map<std::string, std::shared_ptr<Character>> dadMap;
    std::map<std::string, std::shared_ptr<Character>> gfMap;
    std::map<std::string, Dynamic> variables;
    std::map<std::string, std::shared_ptr<FlxTween>> modchartTweens;
    std::map<std::string, std::shared_ptr<ModchartSprite>> modchartSprites;
    std::map<std::string, std::shared_ptr<FlxTimer>> modchartTimers;
    std::map<std::string, std::shared_ptr<FlxSound>> modchartSounds;
    std::map<std::string, std::shared_ptr<ModchartText>> modchartTexts;
    std::map<std::string, std::shared_ptr<FlxSave>> modchartSaves;
    double BF_X = 770;
    double BF_Y = 100;
    double DAD_X = 100;
    double DAD_Y = 100;
    double GF_X = 400;
    double GF_Y = 130;
    std::shared_ptr<FlxTween> songSpeedTween;
    double songSpeed = 1;
    std::string songSpeedType = "multiplicative";
    double noteKillOffset = 350;
    double playbackRate = 1;
    std::shared_ptr<FlxSpriteGroup> boyfriendGroup;
    std::shared_ptr<FlxSpriteGroup> dadGroup;
    std::shared_ptr<FlxSpriteGroup> gfGroup;
    double spawnTime = 2000;
    std::shared_ptr<FlxSound> vocals;
    std::shared_ptr<Character> dad;
    std::shared_ptr<Character> gf;
    std::shared_ptr<Boyfriend> boyfriend;
    std::shared_ptr<FlxTypedGroup<Note>> notes;
    std::vector<std::shared_ptr<Note>> unspawnNotes;
    std::vector<std::shared_ptr<EventNote>> eventNotes;
    std::shared_ptr<FlxSprite> strumLine;
    std::shared_ptr<FlxPoint> camFollow;
    std::shared_ptr<FlxObject> camFollowPos;
    std::shared_ptr<FlxTypedGroup<StrumNote>> strumLineNotes;
    std::shared_ptr<FlxTypedGroup<StrumNote>> opponentStrums;
    std::shared_ptr<FlxTypedGroup<StrumNote>> playerStrums;
    std::shared_ptr<FlxTypedGroup<NoteSplash>> grpNoteSplashes;
    bool camZooming = false;
    double camZoomingMult = 1;
    double camZoomingDecay = 1;
    std::string curSong;
    int gfSpeed = 1;
    double health = 1;
    int combo = 0;
    std::shared_ptr<AttachedSprite> healthBarBG;
    std::shared_ptr<FlxBar> healthBar;
    double songPercent = 0;
    std::shared_ptr<AttachedSprite> timeBarBG;
    std::shared_ptr<FlxBar> timeBar;
    std::vector<std::shared_ptr<Rating>> ratingsData;
    int sicks = 0;
    int goods = 0;
    int bads = 0;
    int shits = 0;
    bool generatedMusic = false;
    bool endingSong = false;
    bool startingSong = false;
    bool updateTime = true;
    double healthGain = 1;
    double healthLoss = 1;
    bool instakillOnMiss = false;
    bool cpuControlled = false;
    bool practiceMode = false;
    double botplaySine = 0;
    std::shared_ptr<FlxText> botplayTxt;
    std::shared_ptr<HealthIcon> iconP1;
    std::shared_ptr<HealthIcon> iconP2;
    std::shared_ptr<FlxCamera> camHUD;
    std::shared_ptr<FlxCamera> camGame;
    std::shared_ptr<FlxCamera> camOther;
    double cameraSpeed = 1;
    std::vector<std::string> dialogue{"blah blah blah", "coolswag"};
    // The song's portrait dialogue document, kept as read.
    Dynamic dialogueJson;
    std::shared_ptr<BGSprite> dadbattleBlack;
    std::shared_ptr<BGSprite> dadbattleLight;
    std::shared_ptr<FlxSpriteGroup> dadbattleSmokes;
    std::shared_ptr<BGSprite> halloweenBG;
    std::shared_ptr<BGSprite> halloweenWhite;
    std::vector<FlxColor> phillyLightsColors;
    std::shared_ptr<BGSprite> phillyWindow;
    std::shared_ptr<BGSprite> phillyStreet;
    std::shared_ptr<BGSprite> phillyTrain;
    std::shared_ptr<FlxSprite> blammedLightsBlack;
    std::shared_ptr<BGSprite> phillyWindowEvent;
    std::shared_ptr<FlxSound> trainSound;
    std::shared_ptr<PhillyGlowGradient> phillyGlowGradient;
    std::shared_ptr<FlxTypedGroup<PhillyGlowParticle>> phillyGlowParticles;
    int limoKillingState = 0;
    std::shared_ptr<BGSprite> limo;
    std::shared_ptr<BGSprite> limoMetalPole;
    std::shared_ptr<BGSprite> limoLight;
    std::shared_ptr<BGSprite> limoCorpse;
    std::shared_ptr<BGSprite> limoCorpseTwo;
    std::shared_ptr<BGSprite> bgLimo;
    std::shared_ptr<FlxTypedGroup<BGSprite>> grpLimoParticles;
    std::shared_ptr<FlxTypedGroup<BackgroundDancer>> grpLimoDancers;
    std::shared_ptr<BGSprite> fastCar;
    std::shared_ptr<BGSprite> upperBoppers;
    std::shared_ptr<BGSprite> bottomBoppers;
    std::shared_ptr<BGSprite> santa;
    double heyTimer = 0;
    std::shared_ptr<BackgroundGirls> bgGirls;
    // The wave effect made with the state, for scripts to put on sprites.
    std::shared_ptr<WiggleEffect> wiggleShit;
    std::shared_ptr<BGSprite> bgGhouls;
    std::shared_ptr<BGSprite> tankWatchtower;
    std::shared_ptr<BGSprite> tankGround;
    std::shared_ptr<FlxTypedGroup<TankmenBG>> tankmanRun;
    std::shared_ptr<FlxTypedGroup<BGSprite>> foregroundSprites;
    int songScore = 0;
    int songHits = 0;
    int songMisses = 0;
    std::shared_ptr<FlxText> scoreTxt;
    std::shared_ptr<FlxText> timeTxt;
    std::shared_ptr<FlxTween> scoreTxtTween;
    double defaultCamZoom = 1.05;
    std::vector<std::string> singAnimations{"singLEFT", "singDOWN", "singUP", "singRIGHT"};
    bool inCutscene = false;
    bool skipCountdown = false;
    double songLength = 0;
    std::vector<double> boyfriendCameraOffset;
    std::vector<double> opponentCameraOffset;
    std::vector<double> girlfriendCameraOffset;
    std::string storyDifficultyText;
    std::string detailsText;
    std::string detailsPausedText;
    std::vector<bool> keysPressed;
    double boyfriendIdleTime = 0;
    bool boyfriendIdled = false;
    std::vector<std::shared_ptr<RhymbaLua>> luaArray;
    // The memory the song's scripts hold, all of them together.
    const std::shared_ptr<LuaMemoryBudget> scriptMemory = std::make_shared<LuaMemoryBudget>();
    // A script that fails to load waits for the player behind an alert; one for the song the
    // player chose, however often scripts reload it or chain others after it, so that a mod of
    // many broken scripts does not hold the player behind alert after alert. True the first time.
    bool takeScriptAlert();
    // The lines host functions tell once per song (a path that names nothing), as told.
    std::set<std::string> scriptLinesTold;
    std::shared_ptr<FlxTypedGroup<DebugLuaText>> luaDebugGroup;
    std::string introSoundsSuffix;
    std::vector<int> debugKeysChart;
    std::vector<int> debugKeysCharacter;
    std::vector<std::vector<int>> keysArray;
    std::vector<std::string> controlArray;
    std::map<std::string, std::string> precacheList;
    std::map<std::string, std::vector<std::optional<std::string>>> runtimeShaders;
    int dialogueCount = 0;
    std::shared_ptr<DialogueBoxVexel> vexelDialogue;
    std::shared_ptr<FlxTimer> startTimer;
    std::shared_ptr<FlxTimer> finishTimer;
    std::shared_ptr<FlxSprite> countdownReady;
    std::shared_ptr<FlxSprite> countdownSet;
    std::shared_ptr<FlxSprite> countdownGo;
    int previousFrameTime = 0;
    int lastReportedPlayheadPosition = 0;
    double songTime = 0;
    int debugNum = 0;
    std::map<std::string, bool> noteTypeMap;
    std::map<std::string, bool> eventPushedMap;
    bool skipArrowStartTween = false;
    bool paused = false;
    bool canReset = true;
    bool startedCountdown = false;
    bool canPause = true;
    double limoSpeed = 0;
    bool isDead = false;
    std::shared_ptr<FlxTween> cameraTwn;
    bool transitioning = false;
    std::shared_ptr<AchievementObject> achievementObj;
    int totalPlayed = 0;
    double totalNotesHit = 0;
    bool showCombo = false;
    bool showComboNum = true;
    bool showRating = true;
    std::vector<bool> strumsBlocked;
    bool fastCarCanDrive = true;
    std::shared_ptr<FlxTimer> carTimer;
    bool trainMoving = false;
    double trainFrameTiming = 0;
    int trainCars = 8;
    bool trainFinishing = false;
    int trainCooldown = 0;
    bool startedMoving = false;
    double tankX = 400;
    double tankSpeed = 0;
    double tankAngle = 0;
    int lastStepHit = -1;
    int lightningStrikeBeat = 0;
    int lightningOffset = 8;
    int lastBeatHit = -1;
    std::string ratingName = "?";
    double ratingPercent = 0;
    std::optional<std::string> ratingFC;
    int curLight = -1;
    int curLightEvent = -1;

    // ---- Set-up, notes, events, rating, end of song, beat hook, script bridge ----
    void create() override;
    void destroy() override;
    void beatHit() override;
    void closeSubState() override;

    double set_songSpeed(double value);
    double set_playbackRate(double value);

    void generateSong(const std::string& dataPath);
    void generateStaticArrows(int player);
    static int sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b);
    static int sortByTime(const std::shared_ptr<EventNote>& a, const std::shared_ptr<EventNote>& b);

    double eventNoteEarlyTrigger(const std::shared_ptr<EventNote>& event);
    void eventPushed(const std::shared_ptr<EventNote>& event);
    void checkEventNote();
    void clearNotesBefore(double time);
    void KillNotes();

    // The frame's spawn step: chart notes within the spawn window join `notes`.
    void spawnNotes();
    // The per-note steps of the frame's note pass and of the key handling.
    void updateLiveNote(const std::shared_ptr<Note>& note, double fakeCrochet);
    void resetLiveNote(const std::shared_ptr<Note>& note);
    static int sortHitNotes(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b);
    // The judgement shared with the editors' test play: the sustain pieces a chart note gets
    // (capped), the song time heard when a key went down, and which of a press's candidates it hits.
    static int sustainPieces(double sustainLength, double stepLength);
    // The combo's digits as the pop-up shows them: three, or four from 1000 on.
    static std::vector<int> comboDigits(int combo);
    static double heardTime(double ageMs, double rate);
    static std::vector<std::shared_ptr<Note>> pressedChord(std::vector<std::shared_ptr<Note>> candidates);
    void StrumPlayAnim(bool isDad, int id, double time);

    // The countdown's tick: `counter` is the tick's index, `loopsLeft` the ticks still to come.
    void countdownTick(int counter, int loopsLeft);
    void cacheCountdown();
    void cachePopUpScore();
    // The portrait dialogue box's finish step.
    void dialogueFinished();

    void RecalculateRating(bool badHit = false);
    bool doDeathCheck(bool skipHealthCheck = false);
    void finishSong(bool ignoreNoteOffset = false);
    bool endSong();
    // The game's own way on after a song's end: the week's next song, the week's end, free play.
    void moveOnFromSong(bool validScore, bool practiceUsed);
    std::optional<std::string> checkForAchievement(const std::vector<std::string>& achievesToCheck);
    // The game's own check of awards the play may have earned, on the player's records; an award
    // earned is the player's and its pop-up starts.
    std::optional<std::string> earnAchievement(const std::vector<std::string>& achievesToCheck);
    void achievementEnd();
    static void cancelMusicFadeTween();

    void addCharacterToList(const std::string& newCharacter, int type);
    void addBehindGF(const std::shared_ptr<FlxBasic>& obj);
    void addBehindBF(const std::shared_ptr<FlxBasic>& obj);
    void addBehindDad(const std::shared_ptr<FlxBasic>& obj);

    Dynamic callOnLuas(HookName event, std::span<const Dynamic> args, bool ignoreStops = true,
                       const std::vector<std::string>& exclusions = {});
    // The form every hook call in the state uses: the arguments stay where they are written, so
    // the frame's hooks cost no allocation.
    Dynamic callOnLuas(HookName event, std::initializer_list<Dynamic> args, bool ignoreStops = true,
                       const std::vector<std::string>& exclusions = {}) {
        // (0 is the scripts' "go on".)
        if (luaArray.empty()) return Dynamic(0);
        return callOnLuas(event, std::span<const Dynamic>(args.begin(), args.size()), ignoreStops, exclusions);
    }
    // Takes the script at `index` out of `luaArray` and stops it; a pass over the scripts that is
    // running goes on with the script that followed it. The script is freed once nothing that runs
    // still holds it (its own call keeps it until it returns).
    void removeLuaScript(size_t index);
    // Whether a script may make another song of this one now (a restart, another song, the next
    // of a week): a song no beat of which has been played is reloaded by scripts once, the song
    // that makes plays a beat before a script moves on from it, and once the player chose a way
    // out of the song no script changes it but to the same way. Null when allowed, else why not.
    const char* scriptSongRefusal(bool restart) const;
    // The same for the song's end when the week would go on with another song.
    const char* scriptEndRefusal() const;
    // The player chose to leave this song for `next` (null: to restart it): the change of screen
    // that lands is that one, whatever scripts ask meanwhile.
    void playerLeavesFor(std::shared_ptr<FlxState> next);
    const char* switchRefusal(const FlxState* next) const override;
    void takeSwitch(FlxState* next) override;
    void tryUpdate(double elapsed) override;
    void addTextToDebug(const std::string& text, FlxColor color);
    // The log's count of the newest message line, when its run has one not written yet: as
    // another line follows it, and at the song's end.
    void writeDebugLineCount();
    std::shared_ptr<FlxRuntimeShader> createRuntimeShader(const std::string& name);

    // Set-up steps: the script folder scan, the play screen, the song's opening.
    void startScriptsIn(const std::vector<std::string>& folders);
    void createPlayScreen(const FlxPoint& camPos, const std::shared_ptr<DialogueBox>& doof);
    void openSong(const std::shared_ptr<DialogueBox>& doof);
    void lightningOpening();
    void lightsOpening();
    // One chart row made into its head note and sustain pieces.
    void addChartNote(const Dynamic& row, bool mustHitSection, bool gfSection, double stepLength);
    void shiftNote(Note& note);
    // Chart event rows [time, [[name, value1, value2], ...]] queued in row order; `file` is the
    // chart file they come from.
    void queueEvents(const Dynamic& rows, const std::string& file);
    // The chart file each event name was first queued from, until the song's scripts start.
    std::map<std::string, std::string> eventFiles;
    void prepareDadbattleSpotlight();
    void preparePhillyGlow();
    void goToNextStorySong();
    void insertBelow(const std::shared_ptr<FlxBasic>& group, const std::shared_ptr<FlxBasic>& obj);

private:
    std::shared_ptr<DebugLuaText> newestDebugLine() const;
    FlxListenerHandle keyDownHandle_;
    FlxListenerHandle keyUpHandle_;
    // None of this is reachable by name, so no script can pretend a beat was played or the player
    // chose something.
    //
    // A beat of the song has gone by on the engine's clock since its first frame (a beat at the
    // chart's tempo when the song was made, from a tenth of a second to a second).
    bool beatPlayed_ = false;
    double firstFrameAt_ = -1;
    double beatSeconds_ = 1;
    // A script asked for the song that follows this one before a beat of this one was played; and
    // this song was asked for so.
    bool restartingUnplayed_ = false;
    bool restartedUnplayed_ = false;
    // What every song a script makes from another shares with the song the player chose.
    struct ChosenSong {
        bool scriptAlertShown = false;
    };
    std::shared_ptr<ChosenSong> chosenSong_;
    // The player's way out of the song, once chosen: where to, or a restart.
    enum class WayOut { None, To, Restart };
    WayOut wayOut_ = WayOut::None;
    std::shared_ptr<FlxState> wayOutTo_;
    // The change was asked for again without its wipe, a script's screen having taken the wipe's
    // place.
    bool wayOutLanding_ = false;
    // The pause key as the player bound it, heard whatever the keyboard's switches say; a second
    // press soon after one that opened no pause menu opens it (see takeWayOut).
    FlxListenerHandle pauseKeyHandle_;
    std::vector<int> pauseKeys_;
    bool wayOutAsked_ = false;
    // Kept across songs: a script that reloads its song between the two presses does not make
    // the player start again.
    static inline double lastPausePress_ = -1;
    static constexpr double WAY_OUT_SECONDS = 1;
    void hearPauseKey(const FlxKeyEvent& event);
    void takeWayOut();
    void landWayOut();

public:
    // ---- Built-in stages' helpers ----
    void resetFastCar();
    void fastCarDrive();
    void trainStart();
    void updateTrainPos();
    void trainReset();
    void lightningStrikeShit();
    void killHenchmen();
    void resetLimoKill();
    void moveTank(double elapsed = 0);
    void schoolIntro(const std::shared_ptr<DialogueBox>& dialogueBox);
    void tankIntro();
    // The props of `curStage` when it is one of the nine built-in stages (none otherwise).
    void buildStage();
    // The pico-speaker's soldiers on the tank stage.
    void spawnTankmen();
    // The built-in stage's share of the beat hook, the frame update and the chart events
    // (the mall crowd's part of "Hey!" is in the event's own case).
    void stageBeatHit();
    void stageUpdate(double elapsed);
    void stageEvent(const std::string& eventName, const std::string& value1, const std::string& value2);

private:
    void buildSchool();
    void buildTank();
    void limoKillStep(double elapsed);
    void dadbattleSpotlight(const std::string& value1);
    void phillyGlow(const std::string& value1);
    void phillyGlowFlash();
    void senpaiExplosion(const std::shared_ptr<FlxSprite>& senpaiEvil, const std::shared_ptr<FlxSprite>& red,
                         const std::shared_ptr<DialogueBox>& dialogueBox);
    void tankIntroStress(CutsceneHandler& cutscene, const std::shared_ptr<FlxSprite>& tankman,
                         const std::shared_ptr<FlxSprite>& tankman2, const std::shared_ptr<FlxSprite>& gfDance,
                         const std::shared_ptr<FlxSprite>& gfCutscene, const std::shared_ptr<FlxSprite>& picoCutscene,
                         const std::shared_ptr<FlxSprite>& boyfriendCutscene);
    void tankIntroEnd();
    void moveForeground(double dy);

public:
    // ---- Frame update, input, hits, judgement, events, camera, song start, sub-states ----
    void update(double elapsed) override;
    void stepHit() override;
    void sectionHit() override;
    void openSubState(std::shared_ptr<FlxSubState> subState) override;
    void onFocus() override;
    void onFocusLost() override;
    bool startCountdown();
    void startSong();
    void startAndEnd();
    void setSongTime(double time);
    void resyncVocals();
    void moveCameraSection();
    void moveCamera(bool isDad);
    void tweenCamIn();
    void snapCamFollowToPos(double x, double y);
    void openPauseMenu();
    // Holds the song for an overlay that opens next: no update under it, the music paused; its
    // close lets the song go on.
    void pauseForOverlay();
    void openChartEditor();
    void startAchievement(const std::string& achieve);
    void startDialogue(const Dynamic& dialogueFile, const std::optional<std::string>& song = std::nullopt);
    void startNextDialogue();
    void skipDialogue();
    void startVideo(const std::string& name);
    void setOnLuas(const std::string& variable, const Dynamic& arg);
    Dynamic getLuaObject(const std::string& tag, bool text = true);
    void keyShit();
    void onKeyPress(const FlxKeyEvent& event);
    void onKeyRelease(const FlxKeyEvent& event);
    int getKeyFromEvent(int key);
    std::vector<bool> parseKeys(const std::string& suffix = "");
    bool getControl(const std::string& key);
    void goodNoteHit(const std::shared_ptr<Note>& note);
    void opponentNoteHit(const std::shared_ptr<Note>& note);
    void noteMiss(const std::shared_ptr<Note>& daNote);
    void noteMissPress(int direction = 1);
    void spawnNoteSplashOnNote(const std::shared_ptr<Note>& note);
    void spawnNoteSplash(double x, double y, int data, const std::shared_ptr<Note>& note = nullptr);
    void popUpScore(const std::shared_ptr<Note>& note);
    void updateScore(bool miss = false);
    // A value a script leaves out is absent: the built-in events read it as empty text, the
    // scripts' "onEvent" receives nil for it.
    void triggerEventNote(const std::string& eventName, const std::optional<std::string>& value1,
                          const std::optional<std::string>& value2);
    // triggerEventNote does something of its own for the name (beside the scripts' "onEvent").
    static bool isBuiltInEvent(const std::string& name);
    void startCharacterPos(const std::shared_ptr<Character>& character, bool gfCheck = false);
    void startCharacterLua(const std::string& name);
    void reloadHealthBarColors();
    bool initLuaShader(const std::string& name, int glslVersion = 120);
    // Takes a note out of play: killed at once, removed from `notes` and destroyed at once or,
    // during the frame's note pass, right after it (the pass's list is never changed under it).
    void removeNote(const std::shared_ptr<Note>& note);
    // The music track's rate, 1 without music.
    double musicPitch() const;

private:
    // One pass of callOnLuas over `luaArray`: the place of the next script to call, moved back
    // when a script before it is removed. Passes nest when a hook starts another pass.
    struct ScriptPass {
        size_t next = 0;
        ScriptPass* outer = nullptr;
    };
    ScriptPass* scriptPass_ = nullptr;

    bool musicPlaying() const;
    void easeIcons(double elapsed);
    void placeIcons();
    void advanceSongClock();
    void walkNotes(const std::function<void(const std::shared_ptr<Note>&)>& step);
    void removeDoneNotes();
    void openCharacterEditor();
    // The editor registered under `className`, made with `args`; null while it cannot open.
    std::shared_ptr<FlxState> makeEditor(const std::string& className, std::vector<Dynamic> args);
    void zoomCameraTo(double zoom);
    std::string presenceState() const;
    bool columnBlocked(int column) const;
    // A press or release of one column, from a key listener or from a pad in controller mode;
    // `ageMs` is how long ago the press happened.
    void pressColumn(int column, double ageMs);
    void releaseColumn(int column);
    void dropPopUp(const std::shared_ptr<FlxSprite>& sprite);
    Character* characterByWord(const std::string& value, Character* fallback);
    void changeCharacter(const std::string& value1, const std::string& value2);
    void setPropertyByPath(const std::string& path, const std::string& value);
    Dynamic selfByName();
    std::weak_ptr<const int> alive() const { return life_; }

    int walkingNotes_ = 0;
    std::vector<std::shared_ptr<Note>> doneNotes_;
    // Held by the state alone: callbacks that can outlive it (the music's completion, engine
    // tweens and timers, the video) check it before touching the state.
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    // The player's settings, bindings, save and engine globals, kept from before the first
    // script starts until the song is torn down.
    std::unique_ptr<PlayerValues> playerValues_;
    // The chart the song was given, and the copy it plays.
    Dynamic chartGiven_;
    Dynamic chartPlayed_;
    // The long hold's award is looked for once a song, when a hold first lasts long enough.
    bool holdAwardChecked_ = false;
};
