#pragma once

#include "ColorSwap.h"

#include "flixel/FlxSprite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Note;

// A link from a note to a neighbour of its chain (possibly itself). It never owns the neighbour
// (the gameplay state's lists do) and reads as null once that note is gone. Unlike a weak
// pointer it can be made while the notes are being constructed. Each note keeps the links that
// point at it in a list through the links themselves, so a link costs no allocation.
class NoteLink {
public:
    NoteLink() = default;
    NoteLink(const NoteLink& other) { set(other.note_); }
    NoteLink& operator=(const NoteLink& other) {
        if (this != &other) set(other.note_);
        return *this;
    }
    ~NoteLink() { set(nullptr); }

    Note* get() const { return note_; }
    // The linked note as a shared reference (null when gone or not held by one).
    std::shared_ptr<Note> lock() const;
    void set(Note* note);

private:
    friend class Note;
    Note* note_ = nullptr;
    // The other links to the same note.
    NoteLink* before_ = nullptr;
    NoteLink* after_ = nullptr;
};

// One chart note on screen, or one piece of a sustained note's trail: its timing flags, its skin
// (atlas or pixel sheet) and its colour shift. Columns outside 0-3 are drawn with the colours of
// |column| mod 4, so no column can index past colArray or pixelInt.
class Note : public FlxSprite {
public:
    // Width of one note column on screen.
    static inline double swagWidth = 160 * 0.7;
    // The side of a cell of the chart editor's grid, the size of a note drawn in it.
    static constexpr int EDITOR_CELL = 40;

    Note(double strumTime, int noteData, const std::shared_ptr<Note>& prevNote = nullptr, bool sustainNote = false,
         bool inEditor = false);
    ~Note() override;
    // A note made where notes are kept together: a chart makes hundreds of thousands at once.
    static std::shared_ptr<Note> make(double strumTime, int noteData, const std::shared_ptr<Note>& prevNote = nullptr,
                                      bool sustainNote = false, bool inEditor = false);

    // Made when first reached (by name or through extraDataMap): few notes carry any.
    std::shared_ptr<DynMap> extraData;
    double strumTime = 0;
    bool mustPress = false;
    int noteData = 0;
    bool canBeHit = false;
    bool tooLate = false;
    bool wasGoodHit = false;
    bool ignoreNote = false;
    bool hitByOpponent = false;
    bool noteWasHit = false;
    NoteLink prevNote;
    NoteLink nextNote;
    bool spawned = false;
    std::vector<std::shared_ptr<Note>> tail;
    std::weak_ptr<Note> parent;
    bool blockHit = false;
    double sustainLength = 0;
    bool isSustainNote = false;
    // Assign through set_noteType.
    std::optional<std::string> noteType;
    std::string eventName;
    int eventLength = 0;
    std::string eventVal1;
    std::string eventVal2;
    // Notes of one colour share one swap until theirs is reached by name (a script may change
    // it); ownColorSwap then gives the note a swap of its own.
    std::shared_ptr<ColorSwap> colorSwap;
    bool inEditor = false;
    std::string animSuffix;
    bool gfNote = false;
    double earlyHitMult = 0.5;
    double lateHitMult = 1;
    bool lowPriority = false;
    // The colour names and pixel-sheet columns of the four columns. Every note reads the same
    // defaults until its own list is reached (by name or through colArrayList/pixelIntList).
    std::unique_ptr<std::vector<std::string>> colArray;
    std::unique_ptr<std::vector<int>> pixelInt;
    bool noteSplashDisabled = false;
    std::optional<std::string> noteSplashTexture;
    double noteSplashHue = 0;
    double noteSplashSat = 0;
    double noteSplashBrt = 0;
    double offsetX = 0;
    double offsetY = 0;
    double offsetAngle = 0;
    double multAlpha = 1;
    // Assign through set_multSpeed.
    double multSpeed = 1;
    bool copyX = true;
    bool copyY = true;
    bool copyAngle = true;
    bool copyAlpha = true;
    double hitHealth = 0.023;
    double missHealth = 0.0475;
    std::string rating = "unknown";
    double ratingMod = 0;
    bool ratingDisabled = false;
    // Assign through set_texture.
    std::optional<std::string> texture;
    bool noAnimation = false;
    bool noMissAnimation = false;
    bool hitCausesMiss = false;
    double distance = 2000;
    bool hitsoundDisabled = false;
    double lastNoteOffsetXForPixelAutoAdjusting = 0;
    double lastNoteScaleToo = 1;
    double originalHeightForCalcs = 6;

    std::optional<std::string> set_texture(const std::optional<std::string>& value);
    std::optional<std::string> set_noteType(const std::optional<std::string>& value);
    double set_multSpeed(double value);
    void resizeByRatio(double ratio);
    void reloadNote(const std::string& prefix = "", const std::string& texture = "", const std::string& suffix = "");
    void loadNoteAnims();
    void loadPixelNoteAnims();

    void update(double elapsed) override;

    // A name or skin of the chart being played (PlayState.SONG), any kind written as text (a
    // song named 123 is the song "123"); nothing when the chart lacks it or holds null.
    static std::optional<std::string> chartText(const char* key);
    // The same of any chart record, as one loaded and not yet played.
    static std::optional<std::string> chartText(const Dynamic& chart, const char* key);
    // While one lives, chartText reads each key once: a chart being made into notes does not
    // change under them (scripts run only after), and a chart's notes are made without a
    // lookup in its description per note.
    struct ChartTextsKept {
        ChartTextsKept();
        ~ChartTextsKept();
        ChartTextsKept(const ChartTextsKept&) = delete;
        ChartTextsKept& operator=(const ChartTextsKept&) = delete;
    };
    // Cuts the pixel sheet images/pixelUI/<key> into columns x rows equal frames of sprite.
    // False, with the sprite's frames dropped and a trace line, when the sheet is missing or too
    // small to cut (so nothing later sizes by a frame of 0 pixels).
    static bool loadPixelSheet(FlxSprite& sprite, const std::string& key, int columns, int rows);

    const std::shared_ptr<DynMap>& extraDataMap();
    // The swap of this note alone (copied from the shared one the first time); null for a
    // marker without a column.
    const std::shared_ptr<ColorSwap>& ownColorSwap();
    bool sharesColorSwap() const { return colorSwapShared_; }
    std::vector<std::string>& colArrayList();
    std::vector<int>& pixelIntList();

    // The colour name and pixel-sheet column of this note's column (|column| mod 4 of the lists).
    const std::string& colourName(int column) const;
    int pixelColumn(int column) const;

private:
    friend class NoteLink;
    // The links that point at this note (cleared when it goes).
    NoteLink* linkedBy_ = nullptr;
    bool colorSwapShared_ = false;

    // Takes the shared swap of these values (made when no note holds one yet).
    void shareColorSwap(double hue, double saturation, double brightness);
    void setColorSwap(double hue, double saturation, double brightness);

    // Plays an animation and takes the size of the frame it shows, as the hit box helpers need.
    void playNoteAnim(const std::string& name, bool force = false);
    void applyBuiltInType(const std::string& type);
    void applyColumnColour();
    // The note sheet of that key (see Paths::getSparrowAtlas), without a file lookup per note.
    static std::shared_ptr<FlxFramesCollection> sheetOf(const std::string& key);
    // The key of the sheet of that skin (the chart's, or "NOTE_assets", when textureName is
    // empty) with prefix and suffix put around its file name.
    static std::string sheetKey(const std::string& prefix, const std::string& textureName, const std::string& suffix);
    // The sheet of the chart's skin; while chart texts are kept, found once for them all.
    static std::shared_ptr<FlxFramesCollection> chartSheet();
    // loadNoteAnims, or the animations another note of the same sheet and colour already made.
    void loadSharedNoteAnims();
};
