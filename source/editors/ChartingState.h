#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MusicBeatState.h"
#include "Note.h"
#include "StrumNote.h"
#include "core/Dynamic.h"
#include "editors/EditorFileDialog.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/text/FlxText.h"

class AttachedSprite;
class FileReference;
class FlxButton;
class FlxCamera;
class FlxObject;
class FlxSound;
class FlxSprite;
class FlxUICheckBox;
class FlxUIDropDownMenuCustom;
class FlxUIInputText;
class FlxUINumericStepper;
class FlxUISlider;
class FlxUITabMenu;
class HealthIcon;
class MenuNotice;
class SoundBuffer;
class WaveformSprite;
struct FileEvent;
struct PcmData;

// A text label that follows another sprite at an offset, fading and turning with it (the note
// type numbers and event descriptions on the grid).
class AttachedFlxText : public FlxText {
public:
    AttachedFlxText(double x = 0, double y = 0, double fieldWidth = 0, const std::string& text = "", int size = 8,
                    bool embeddedFont = true);

    // Followed, not owned.
    std::weak_ptr<FlxSprite> sprTracker;
    double xAdd = 0;
    double yAdd = 0;

    void update(double elapsed) override;
};

// A checkerboard as tall as a section, drawn from one short strip of its pattern repeated down
// to its height, and only where the camera looks: at the deepest zoom a section is taller than
// the largest picture the graphics card takes.
class GridStrip : public FlxSprite {
public:
    GridStrip(int cellSize, int width, int height);

    void draw() override;

protected:
    void drawOn(FlxCamera& camera) override;

private:
    int stripHeight_ = 0;
    double fullHeight_ = 0;
};

// The chart editor: one section of PlayState::SONG at a time on a grid of cells, with the next
// section dimmed below it. The chart is edited in place.
class ChartingState : public MusicBeatState {
public:
    ChartingState();

    // --- outlive one editor ---------------------------------------------------------------------
    static inline bool vortex = false;
    static inline int curSec = 0;
    static constexpr int GRID_SIZE = Note::EDITOR_CELL;
    static inline int quantization = 16;
    static inline int curQuant = 3;
    static inline std::vector<std::string> noteTypeList = {"",          "Alt Animation", "Hey!",
                                                           "Hurt Note", "GF Sing",       "No Animation"};
    static inline std::string lastSong;

    // --- members --------------------------------------------------------------------------------
    std::map<int, std::string> noteTypeIntMap;
    std::map<std::string, int> noteTypeMap;
    bool ignoreWarnings = false;
    std::vector<Dynamic> undos;
    std::vector<Dynamic> redos;
    int curUndoIndex = 0;
    int curRedoIndex = 0;
    std::vector<std::pair<std::string, std::string>> eventStuff;

    std::shared_ptr<FlxUITabMenu> UI_box;
    std::shared_ptr<FlxText> bpmTxt;
    std::shared_ptr<FlxObject> camPos;
    std::shared_ptr<FlxSprite> strumLine;
    std::shared_ptr<AttachedSprite> quant;
    std::shared_ptr<FlxTypedGroup<StrumNote>> strumLineNotes;
    int CAM_OFFSET = 360;
    std::shared_ptr<FlxSprite> dummyArrow;

    std::shared_ptr<FlxTypedGroup<FlxSprite>> curRenderedSustains;
    std::shared_ptr<FlxTypedGroup<Note>> curRenderedNotes;
    std::shared_ptr<FlxTypedGroup<AttachedFlxText>> curRenderedNoteType;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> nextRenderedSustains;
    std::shared_ptr<FlxTypedGroup<Note>> nextRenderedNotes;

    std::shared_ptr<FlxSprite> gridBG;
    std::shared_ptr<FlxSprite> nextGridBG;

    int curEventSelected = 0;
    Dynamic _song;
    Dynamic curSelectedNote;
    double tempBpm = 0;
    double playbackSpeed = 1;
    std::shared_ptr<FlxSound> vocals;
    std::shared_ptr<HealthIcon> leftIcon;
    std::shared_ptr<HealthIcon> rightIcon;
    std::shared_ptr<FlxUIInputText> value1InputText;
    std::shared_ptr<FlxUIInputText> value2InputText;
    std::string currentSongName;
    std::shared_ptr<FlxText> zoomTxt;
    std::vector<double> zoomList = {0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16, 24};
    int curZoom = 2;

    std::vector<std::shared_ptr<FlxUIInputText>> blockPressWhileTypingOn;
    std::vector<std::shared_ptr<FlxUINumericStepper>> blockPressWhileTypingOnStepper;
    std::vector<std::shared_ptr<FlxUIDropDownMenuCustom>> blockPressWhileScrolling;

    std::shared_ptr<WaveformSprite> waveformSprite;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> gridLayer;
    std::vector<int> quantizations = {4, 8, 12, 16, 20, 24, 32, 48, 64, 96, 192};
    std::string text;
    bool mouseQuant = false;

    std::shared_ptr<FlxUICheckBox> check_mute_inst;
    std::shared_ptr<FlxUICheckBox> check_vortex;
    std::shared_ptr<FlxUICheckBox> check_warnings;
    std::shared_ptr<FlxUICheckBox> playSoundBf;
    std::shared_ptr<FlxUICheckBox> playSoundDad;
    std::shared_ptr<FlxUIInputText> UI_songTitle;
    std::shared_ptr<FlxUIInputText> noteSkinInputText;
    std::shared_ptr<FlxUIInputText> noteSplashesInputText;
    std::shared_ptr<FlxUIDropDownMenuCustom> stageDropDown;
    std::shared_ptr<FlxUISlider> sliderRate;
    std::shared_ptr<FlxUINumericStepper> stepperBeats;
    std::shared_ptr<FlxUICheckBox> check_mustHitSection;
    std::shared_ptr<FlxUICheckBox> check_gfSection;
    std::shared_ptr<FlxUICheckBox> check_changeBPM;
    std::shared_ptr<FlxUINumericStepper> stepperSectionBPM;
    std::shared_ptr<FlxUICheckBox> check_altAnim;
    int sectionToCopy = 0;
    Dynamic notesCopied;
    std::shared_ptr<FlxUINumericStepper> stepperSusLength;
    std::shared_ptr<FlxUIInputText> strumTimeInputText;
    std::shared_ptr<FlxUIDropDownMenuCustom> noteTypeDropDown;
    int currentType = 0;
    std::shared_ptr<FlxUIDropDownMenuCustom> eventDropDown;
    std::shared_ptr<FlxText> descText;
    std::shared_ptr<FlxText> selectedEventText;
    std::shared_ptr<FlxUICheckBox> metronome;
    std::shared_ptr<FlxUICheckBox> mouseScrollingQuant;
    std::shared_ptr<FlxUINumericStepper> metronomeStepper;
    std::shared_ptr<FlxUINumericStepper> metronomeOffsetStepper;
    std::shared_ptr<FlxUICheckBox> disableAutoScrolling;
    std::shared_ptr<FlxUICheckBox> waveformUseInstrumental;
    std::shared_ptr<FlxUICheckBox> waveformUseVoices;
    std::shared_ptr<FlxUINumericStepper> instVolume;
    std::shared_ptr<FlxUINumericStepper> voicesVolume;
    double lastConductorPos = 0;
    double colorSine = 0;
    double lastSecBeats = 0;
    double lastSecBeatsNext = 0;
    bool waveformPrinted = true;
    // [side][kind][row]: side 0 the left channel, 1 the right; kind 0 the magnitude of the most
    // negative sample, 1 the most positive.
    using WaveLists = std::vector<std::vector<std::vector<double>>>;
    WaveLists wavData = {{{0}, {0}}, {{0}, {0}}};
    // A track's samples as the waveform reads them: decoded again from the track's file on the
    // first drawing (the device holds the playing copy) and kept while the editor is open, so a
    // section's redraw only walks them. Asked again when the track is another sound.
    struct WaveSource {
        std::weak_ptr<const SoundBuffer> buffer;
        std::shared_ptr<const PcmData> samples;
    };
    WaveSource waveInst, waveVoices;
    // The save dialog in progress.
    EditorFileDialog _file{this};
    // One line at the foot of the screen saying why a load or a save did not happen.
    std::shared_ptr<MenuNotice> notice;

    // --- screen ---------------------------------------------------------------------------------
    void create() override;
    void update(double elapsed) override;
    void destroy() override;
    // The tab widgets' edits, turned into edits of the chart, the section or the selection.
    void getEvent(const std::string& id, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params = {}) override;

    // --- tabs -----------------------------------------------------------------------------------
    void addSongUI();
    void addSectionUI();
    // The Section tab's buttons, on the shown section (the edits themselves are ChartEdits').
    void copySection();
    void pasteSection(bool notes, bool events);
    void clearSection(bool notes, bool events);
    void swapSection();
    // From `back` sections before the shown one (or the section `back`, when that is later).
    void copyLastSection(int back);
    void duetNotes();
    void mirrorNotes();

    // --- grid geometry, zoom and time -----------------------------------------------------------
    double getSectionBeats(std::optional<int> section = std::nullopt) const;
    double sectionStartTime(int add = 0) const;
    double getStrumTime(double yPos, bool doZoomCalc = true) const;
    double getYfromStrum(double strumTime, bool doZoomCalc = true) const;
    double getYfromStrumNotes(double strumTime, double beats) const;
    int recalculateSteps(double add = 0);
    void reloadGridLayer();
    void updateZoom();
    void strumLineUpdateY();

    // --- waveform -------------------------------------------------------------------------------
    void updateWaveform();
    // The extremes of the samples between two song times, one entry per row of `rows`, added to
    // `lists` when given (a second track adds to the rows of the first).
    static WaveLists waveformData(const PcmData* buffer, double startTime, double endTime, double multiply = 1,
                                  std::optional<WaveLists> lists = std::nullopt, int rows = 1280);

    // --- notes on the grid ----------------------------------------------------------------------
    void updateGrid();
    std::shared_ptr<Note> setupNoteData(const Dynamic& i, bool isNextSection);
    std::shared_ptr<FlxSprite> setupSusNote(const Note& note);

    // --- sections -------------------------------------------------------------------------------
    void changeSection(int sec = 0, bool updateMusic = true);
    void resetSection(bool songBeginning = false);
    void addSection(double sectionBeats = 4);
    void updateSectionUI();

    // --- heads ----------------------------------------------------------------------------------
    void updateHeads();
    std::string loadHealthIconFromCharacter(const std::string& character);

    // --- placing and selecting -------------------------------------------------------------------
    void addNote(std::optional<double> strum = std::nullopt, std::optional<int> data = std::nullopt,
                 std::optional<int> type = std::nullopt);
    void deleteNote(const Note& note);
    void selectNote(const Note& note);
    void doANoteThing(double cs, int d, int style);
    void changeNoteSustain(double value);
    std::vector<Dynamic> getNotes() const;
    static int sortByTime(const Dynamic& obj1, const Dynamic& obj2);
    void undo();
    void redo();
    void updateNoteUI();
    void changeEventSelected(int change = 0);
    // The name the Note tab's list gives type `number`; null for a number it does not list.
    Dynamic noteTypeName(int number) const;

    // --- the Note, Events and Charting tabs ------------------------------------------------------
    void addNoteUI();
    void addEventsUI();
    void addChartingUI();
    void setAllLabelsOffset(FlxButton& button, double x, double y);

    // --- audio, loading and the autosave ----------------------------------------------------------
    void loadSong();
    void generateSong();
    // Each of these keeps the open chart when the new one cannot be read, and says why.
    void loadJson(const std::string& song);
    void loadAutosave();
    void loadEvents();
    void clearSong();
    void clearEvents();
    void autosaveSong();

    // --- saving -----------------------------------------------------------------------------------
    void saveLevel();
    void saveEvents();
    void onSaveComplete(const FileEvent& event);
    void onSaveCancel(const FileEvent& event);
    void onSaveError(const FileEvent& event);

    // Shows a line over the editor (a load or a save that did not happen, and why).

    // The events of a chart row's list, their names joined by ", ".
    std::string getEventName(const Dynamic& names) const;

    // The new chart the editor makes when none is loaded.
    static Dynamic newChart();

private:
    // The Note tab's list: the built-in note types, then the mods' own; fills both maps.
    std::vector<std::string> loadNoteTypes();
    // Appends the mods' own events to eventStuff.
    void loadCustomEvents();
    double zoomFactor() const;
    Dynamic section(int index) const;
    int sectionCount() const;
    // The song's own tempo, or the song clock's when the chart's cannot be used.
    double songTempo() const;
    // What the instrumental reports, 0 without one.
    double musicTime() const;
    double musicLength() const;
    void setMusicTime(double ms);
    void pauseMusic();
    void syncVocals();
    std::shared_ptr<AttachedFlxText> noteTypeLabel(const std::shared_ptr<Note>& note, const std::string& label);
    std::shared_ptr<AttachedFlxText> eventLabel(const std::shared_ptr<Note>& note);
    void handleKeys();
    // One of the drop-down lists is open: the keys belong to it.
    bool listOpen() const;
    void keepInSong();
    void clickPass();
    void playbackPass(double elapsed);
    void vortexStep();
    // The row's column 0-7 of a drawn note (as stored), -1 for an event marker.
    int chartColumn(const Note& note) const;
    // The chart in the file's form, offered through the save dialog under the name.
    void offerFile(const Dynamic& root, const std::string& suggestedName);

    // Set in the frame that leaves for the hub, which ends that frame.
    bool leaving_ = false;
};
