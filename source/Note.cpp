/*
 * Builds the notes of a chart, heads and trail pieces alike, picks their sheet, animations and
 * colours, and judges every frame whether they can be hit. The constructor links a note to the one
 * before it, loads its look through set_texture and reloadNote, and stretches the preceding trail
 * piece; set_noteType then lays the column colour and the type's rules over that. Sheets,
 * animation sets, colour swaps and chart texts are shared between notes of the same look, so a
 * change meant for one note must first give it its own copy. Links between notes are non-owning
 * and turn null when their target dies.
 */
#include "Note.h"

#include "core/DynamicArgs.h"

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Paths.h"
#include "PlayState.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/SlotPool.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"
#include "sys/FileSystem.h"

#include <cmath>
#include <cstdlib>

// --- NoteLink --------------------------------------------------------------------------------------

std::shared_ptr<Note> NoteLink::lock() const {
    // A note that no shared pointer holds yet, such as one still inside its constructor, locks to
    // null although the link is set.
    if (!note_) return nullptr;
    return std::static_pointer_cast<Note>(note_->weak_from_this().lock());
}

// Each note keeps a list, threaded through the links themselves, of all links that point at it.
// Its destructor walks that list, so note_ may change only together with the list.
void NoteLink::set(Note* note) {
    if (note == note_) return;
    if (note_) {
        // Without a link before it this one is the head of the list, so the old target's head has
        // to move on instead.
        if (before_) before_->after_ = after_;
        else note_->linkedBy_ = after_;
        if (after_) after_->before_ = before_;
        before_ = after_ = nullptr;
    }
    note_ = note;
    // Joining at the front takes constant time however many links point at the note.
    if (note_) {
        after_ = note_->linkedBy_;
        if (after_) after_->before_ = this;
        note_->linkedBy_ = this;
    }
}

// --- Note --------------------------------------------------------------------------------------------

namespace {

// A colour entry shorter than three numbers reads as 0 in the missing places.
double entryPart(const std::vector<int>& entry, size_t index) {
    return index < entry.size() ? static_cast<double>(entry[index]) : 0.0;
}

}  // namespace

namespace {

// Texts and sheet looked up once for the chart being turned into notes. They are valid only while
// holders is above 0.
struct KeptChartTexts {
    int holders = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    // The sheet of the chart's own skin, for the notes that ask for no other: found once while
    // the chart is made into notes.
    bool sheetFound = false;
    // May be null while sheetFound is true: a sheet that could not be found is remembered too and
    // not searched for again.
    std::shared_ptr<FlxFramesCollection> sheet;
};

// Created on first use, so it does not depend on the order in which statics of other sources are
// built.
KeptChartTexts& keptChartTexts() {
    static KeptChartTexts kept;
    return kept;
}

}  // namespace

// Tells a missing or null entry (no value) from an empty text; an entry of another kind is turned
// into text.
std::optional<std::string> Note::chartText(const Dynamic& chart, const char* key) {
    if (!chart.isObject() && !chart.isInstance()) return std::nullopt;
    const Dynamic value = Reflect::field(chart, key);
    if (value.isNull()) return std::nullopt;
    return value.toString();
}

// Holders may overlap: with two alive, the end of the first leaves the kept values in place for
// the second.
Note::ChartTextsKept::ChartTextsKept() { ++keptChartTexts().holders; }

Note::ChartTextsKept::~ChartTextsKept() {
    KeptChartTexts& kept = keptChartTexts();
    // The last holder clears everything, so that the next chart cannot read this one's texts or
    // skin.
    if (--kept.holders == 0) {
        kept.values.clear();
        kept.sheetFound = false;
        kept.sheet.reset();
    }
}

// While a holder lives, the first answer for a key stands, even if PlayState::SONG changes
// meanwhile. Without a holder each call reads the song afresh.
std::optional<std::string> Note::chartText(const char* key) {
    KeptChartTexts& kept = keptChartTexts();
    if (kept.holders == 0) return chartText(PlayState::SONG, key);
    for (const auto& [name, value] : kept.values)
        if (name == key) return value;
    // An absent entry is stored as well, which spares the next note the same fruitless lookup.
    return kept.values.emplace_back(key, chartText(PlayState::SONG, key)).second;
}

// Cuts a sheet into equal frames and returns whether it could. On failure the sprite is left with
// no frames and zero sizes, so callers must not scale by its width.
bool Note::loadPixelSheet(FlxSprite& sprite, const std::string& key, int columns, int rows) {
    std::shared_ptr<FlxGraphic> sheet = Paths::image("pixelUI/" + key);
    // Fewer pixels than columns or rows would round a frame's size down to 0.
    if (!sheet || sheet->width() < columns || sheet->height() < rows) {
        trace("images/pixelUI/" + key + ".png: no pixel sheet of " + std::to_string(columns) + " x " +
              std::to_string(rows) + " frames; drawn without graphics");
        sprite.setFrames(nullptr);
        sprite.frameWidth = 0;
        sprite.frameHeight = 0;
        sprite.width = 0;
        sprite.height = 0;
        return false;
    }
    // Loaded once whole only to learn the frame size, as the sheet carries no frame description.
    sprite.loadGraphic(sheet);
    // A sheet 70 pixels wide in 4 columns gives 17.5, which the floor below turns into frames 17
    // pixels wide.
    sprite.width /= columns;
    sprite.height /= rows;
    sprite.loadGraphic(sheet, true, static_cast<int>(std::floor(sprite.width)),
                       static_cast<int>(std::floor(sprite.height)));
    return true;
}

// The order matters: the links come first, then the look, which sets width and height, then the
// trail offsets measured from them, and last the shift of x by the finished offset.
Note::Note(double strumTimeIn, int noteDataIn, const std::shared_ptr<Note>& prevNoteIn, bool sustainNote,
           bool inEditorIn)
    : FlxSprite(0, 0) {
    // A note without a predecessor points at itself, so that the code below can follow prevNote
    // without a null check.
    prevNote.set(prevNoteIn ? prevNoteIn.get() : this);
    isSustainNote = sustainNote;
    inEditor = inEditorIn;

    x += (ClientPrefs::middleScroll ? PlayState::STRUM_X_MIDDLESCROLL : PlayState::STRUM_X) + 50;
    // Off screen until the gameplay state places it.
    y -= 2000;
    strumTime = strumTimeIn;
    // The player's offset shifts notes in play only; the editor keeps the times as the chart has
    // them.
    if (!inEditor) strumTime += ClientPrefs::noteOffset;
    noteData = noteDataIn;

    // A negative column marks a note without a lane: it gets no sheet, no colour swap and no
    // animation here.
    if (noteData > -1) {
        // An empty name means the chart's own skin, or the default one when the chart names none.
        set_texture(std::string());
        // Starts neutral; set_noteType puts the column's colour on later.
        shareColorSwap(0, 0, 0);
        x += swagWidth * noteData;
        // Column 2 plays "greenScroll". Trail pieces choose their animation further down.
        if (!isSustainNote && noteData < 4) playNoteAnim(colourName(noteData) + "Scroll");
    }

    Note* previous = prevNote.get();
    previous->nextNote.set(this);

    if (!isSustainNote) {
        earlyHitMult = 1;
    } else {
        alpha = 0.6;
        multAlpha = 0.6;
        hitsoundDisabled = true;
        if (ClientPrefs::downScroll) flipY = true;

        // Centres the trail under the head: the end piece is narrower than the note it follows.
        offsetX += width / 2;
        copyAngle = false;
        playNoteAnim(colourName(noteData) + "holdend");
        updateHitbox();
        // Half the old width was added above and half the new one goes off here: when the width
        // falls from 112 to 36, offsetX grows by 56 - 18 = 38.
        offsetX -= width / 2;
        if (PlayState::isPixelStage) offsetX += 30;

        // Every trail piece starts out as the end piece. Once another follows, it turns into a
        // body piece and is stretched to reach it, so only the last one keeps the end.
        if (previous && previous->isSustainNote) {
            previous->playNoteAnim(colourName(previous->noteData) + "hold");
            // With a stepCrochet of 150 the factor is 150 / 100 * 1.05 = 1.575; a song speed of 2
            // doubles that to 3.15.
            previous->scale.y *= Conductor::stepCrochet / 100 * 1.05;
            if (PlayState::instance) previous->scale.y *= PlayState::instance->songSpeed;
            if (PlayState::isPixelStage) {
                previous->scale.y *= 1.19;
                // A piece without a sheet has no height to fit the pixel trail to.
                if (height > 0) previous->scale.y *= 6 / height;
            }
            // The hitbox does not follow scale by itself and has to be measured again after the
            // stretch.
            previous->updateHitbox();
        }

        if (PlayState::isPixelStage) {
            scale.y *= PlayState::daPixelZoom;
            updateHitbox();
        }
    }
    // Comes last because reloadNote and the trail branch both change offsetX.
    x += offsetX;
}

namespace {

SlotPool& notePool() {
    // Never destroyed: notes may outlive every other static.
    static SlotPool* pool = new SlotPool(1024);
    return *pool;
}

}  // namespace

// Takes the note and its reference count from the pool in one piece, which makes creating
// thousands of notes cheap. Scripts creating a Note by name come through here as well.
std::shared_ptr<Note> Note::make(double strumTime, int noteData, const std::shared_ptr<Note>& prevNote,
                                 bool sustainNote, bool inEditor) {
    return std::allocate_shared<Note>(SlotAllocator<Note>(notePool()), strumTime, noteData, prevNote, sustainNote,
                                      inEditor);
}

// Clears the links in the body, before the members are destroyed, so a note that links to itself
// is taken care of too.
Note::~Note() {
    // Links from notes that outlive this one read as null from now on.
    for (NoteLink* link = linkedBy_; link;) {
        // Read before the link is reset, since the reset wipes the way to the next one.
        NoteLink* next = link->after_;
        link->note_ = nullptr;
        link->before_ = link->after_ = nullptr;
        link = next;
    }
    linkedBy_ = nullptr;
}

namespace {

// One list serves all notes that never changed theirs; colArrayList copies it for a note whose
// list is reached for writing.
const std::vector<std::string>& defaultColours() {
    static const std::vector<std::string> colours = {"purple", "blue", "green", "red"};
    return colours;
}

const std::vector<int>& defaultPixelColumns() {
    static const std::vector<int> columns = {0, 1, 2, 3};
    return columns;
}

}  // namespace

// Most charts need no extra data, so the map is made on first request and the pointer stays null
// until then.
const std::shared_ptr<DynMap>& Note::extraDataMap() {
    if (!extraData) extraData = std::make_shared<DynMap>();
    return extraData;
}

// From this call on the note has its own copy, and editing it leaves the other notes' colours
// alone.
std::vector<std::string>& Note::colArrayList() {
    if (!colArray) colArray = std::make_unique<std::vector<std::string>>(defaultColours());
    return *colArray;
}

std::vector<int>& Note::pixelIntList() {
    if (!pixelInt) pixelInt = std::make_unique<std::vector<int>>(defaultPixelColumns());
    return *pixelInt;
}

// Columns wrap around the list by their absolute value: with four colours, 5 and -1 both give
// "blue". An empty list gives an empty name. The reference lasts only as long as the list is
// unchanged.
const std::string& Note::colourName(int column) const {
    static const std::string none;
    const std::vector<std::string>& colours = colArray ? *colArray : defaultColours();
    if (colours.empty()) return none;
    return colours[static_cast<size_t>(std::abs(column)) % colours.size()];
}

// Wraps like colourName, but reads the column in the pixel sheet; an empty list gives column 0.
int Note::pixelColumn(int column) const {
    const std::vector<int>& columns = pixelInt ? *pixelInt : defaultPixelColumns();
    if (columns.empty()) return 0;
    return columns[static_cast<size_t>(std::abs(column)) % columns.size()];
}

// Frames differ in size between animations, so the frame size is taken anew for any updateHitbox
// that follows.
void Note::playNoteAnim(const std::string& name, bool force) {
    animation->play(name, force);
    resetFrameSize();
}

// Reloads only on a real change. No value and an empty text load the same skin, yet count as
// different values here.
std::optional<std::string> Note::set_texture(const std::optional<std::string>& value) {
    if (value != texture) reloadNote("", value.value_or(std::string()), "");
    texture = value;
    return value;
}

// Settings hold degrees and percent while the swap wants fractions: {180, 50, -20} becomes 0.5,
// 0.5 and -0.2. A column beyond the settings keeps the colour it has.
void Note::applyColumnColour() {
    if (!colorSwap || noteData < 0 || static_cast<size_t>(noteData) >= ClientPrefs::arrowHSV.size()) return;
    const std::vector<int>& entry = ClientPrefs::arrowHSV[static_cast<size_t>(noteData)];
    setColorSwap(entryPart(entry, 0) / 360, entryPart(entry, 1) / 100, entryPart(entry, 2) / 100);
}

// Gives the note a swap of these values that other notes may wear too. Nobody may change such a
// swap in place; ownColorSwap provides one that can be changed.
void Note::shareColorSwap(double hue, double saturation, double brightness) {
    // A note retakes its swap as its type is set.
    if (colorSwapShared_ && colorSwap && colorSwap->hue == hue && colorSwap->saturation == saturation &&
        colorSwap->brightness == brightness && !colorSwap->shader) {
        colorSwap->wear(*this);
        return;
    }
    // A handful of looks per chart (the column colours of the setting, the hurt notes' none).
    static std::vector<std::shared_ptr<ColorSwap>> shared;
    std::shared_ptr<ColorSwap> found;
    for (const std::shared_ptr<ColorSwap>& swap : shared) {
        // A swap changed in place since (or given a shader) no longer stands for these values.
        if (swap->hue == hue && swap->saturation == saturation && swap->brightness == brightness && !swap->shader) {
            found = swap;
            break;
        }
    }
    if (!found) {
        // A count of 1 means that only this list still holds the swap. Dropping those before
        // adding keeps the list as short as the looks in use.
        std::erase_if(shared, [](const std::shared_ptr<ColorSwap>& swap) { return swap.use_count() == 1; });
        found = std::make_shared<ColorSwap>();
        found->set_hue(hue);
        found->set_saturation(saturation);
        found->set_brightness(brightness);
        shared.push_back(found);
    }
    colorSwap = std::move(found);
    colorSwapShared_ = true;
    colorSwap->wear(*this);
}

// Writing into a shared swap would recolour every note wearing it, so a sharing note moves to
// another swap, and only a private one is written to.
void Note::setColorSwap(double hue, double saturation, double brightness) {
    if (colorSwapShared_) {
        shareColorSwap(hue, saturation, brightness);
        return;
    }
    colorSwap->set_hue(hue);
    colorSwap->set_saturation(saturation);
    colorSwap->set_brightness(brightness);
}

// Copies the current colours into a private swap before handing it out. The mark is cleared even
// when there is no swap yet, so one assigned later counts as the note's own.
const std::shared_ptr<ColorSwap>& Note::ownColorSwap() {
    if (colorSwapShared_ && colorSwap) {
        auto mine = std::make_shared<ColorSwap>();
        mine->set_hue(colorSwap->hue);
        mine->set_saturation(colorSwap->saturation);
        mine->set_brightness(colorSwap->brightness);
        colorSwap = std::move(mine);
        colorSwap->wear(*this);
    }
    colorSwapShared_ = false;
    return colorSwap;
}

// Adds a type's rules on top of the note's present state; names not listed here change nothing.
void Note::applyBuiltInType(const std::string& type) {
    if (type == "Hurt Note") {
        // Reads mustPress at this moment, so the side of the note must be settled before its type
        // is set.
        ignoreNote = mustPress;
        reloadNote("HURT");
        noteSplashTexture = "HURTnoteSplashes";
        setColorSwap(0, 0, 0);
        lowPriority = true;
        // A trail has many pieces, and each costs a third of what a head does.
        missHealth = isSustainNote ? 0.1 : 0.3;
        hitCausesMiss = true;
    } else if (type == "Alt Animation") {
        animSuffix = "-alt";
    } else if (type == "No Animation") {
        noAnimation = true;
        noMissAnimation = true;
    } else if (type == "GF Sing") {
        gfNote = true;
    }
}

// Works from general to special: the chart's splash skin and the column colour first, then the
// type, which may replace both.
std::optional<std::string> Note::set_noteType(const std::optional<std::string>& value) {
    noteSplashTexture = chartText("splashSkin");
    // A marker without a column has no colour swap and takes no type.
    if (noteData > -1 && colorSwap) {
        applyColumnColour();
        if (value != noteType) {
            if (value) applyBuiltInType(*value);
            noteType = value;
        }
        // Copied after the type has had its say, so the splash of a hurt note gets its 0, 0, 0 and
        // not the column's colour.
        noteSplashHue = colorSwap->hue;
        noteSplashSat = colorSwap->saturation;
        noteSplashBrt = colorSwap->brightness;
    }
    return value;
}

// Stretches by the ratio to the former speed, so changes add up correctly: from 1 to 2 gives 2,
// then from 2 to 3 gives 1.5, together 3.
double Note::set_multSpeed(double value) {
    // A speed of 0 (or one that is not a number) gives no ratio to stretch by.
    if (std::isfinite(multSpeed) && multSpeed != 0 && std::isfinite(value) && value != 0)
        resizeByRatio(value / multSpeed);
    // Stored even when it gave no ratio; the next change from such a value then stretches nothing
    // either.
    multSpeed = value;
    return value;
}

// Applies to the body of a trail only. Heads keep their shape, and so do end pieces, recognised by
// an animation name such as "blueholdend".
void Note::resizeByRatio(double ratio) {
    FlxAnimation* current = animation->curAnim();
    if (!isSustainNote || !current) return;
    const std::string& name = current->name;
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "end") == 0) return;
    scale.y *= ratio;
    updateHitbox();
}

// Falls back from the given name to the chart's arrowSkin and then to "NOTE_assets". The prefix
// belongs to the file name, not the folder: "HURT" with "skins/neon" gives "skins/HURTneon".
std::string Note::sheetKey(const std::string& prefix, const std::string& textureName, const std::string& suffix) {
    std::string skin = textureName;
    if (skin.empty()) skin = chartText("arrowSkin").value_or(std::string());
    if (skin.empty()) skin = "NOTE_assets";
    const size_t slash = skin.rfind('/');
    return slash == std::string::npos ? prefix + skin + suffix
                                      : skin.substr(0, slash + 1) + prefix + skin.substr(slash + 1) + suffix;
}

// The kept sheet is used only while a ChartTextsKept lives; otherwise each call builds the key and
// asks sheetOf.
std::shared_ptr<FlxFramesCollection> Note::chartSheet() {
    KeptChartTexts& kept = keptChartTexts();
    if (kept.holders == 0) return sheetOf(sheetKey("", "", ""));
    if (!kept.sheetFound) {
        kept.sheet = sheetOf(sheetKey("", "", ""));
        kept.sheetFound = true;
    }
    return kept.sheet;
}

// Swaps the sheet under a live note. The running animation's name and the vertical scale are saved
// first, because loading replaces the animations and sets the scale anew.
void Note::reloadNote(const std::string& prefix, const std::string& textureName, const std::string& suffix) {
    std::string animName;
    if (FlxAnimation* current = animation->curAnim()) animName = current->name;
    const double lastScaleY = scale.y;

    if (PlayState::isPixelStage) {
        const std::string key = sheetKey(prefix, textureName, suffix);
        bool loaded;
        if (isSustainNote) {
            // Trails have a sheet of their own, 4 x 2 frames, beside the heads' 4 x 5.
            loaded = loadPixelSheet(*this, key + "ENDS", 4, 2);
            if (loaded) originalHeightForCalcs = height;
        } else {
            loaded = loadPixelSheet(*this, key, 4, 5);
        }
        if (loaded) setGraphicSize(static_cast<int>(width * PlayState::daPixelZoom));
        loadPixelNoteAnims();
        antialiasing = false;
        if (isSustainNote) {
            // Takes back the correction of the previous load before applying the new one, so
            // repeated reloads do not drift. A width of 9 at zoom 6 gives (9 - 7) * 3 = 6 each
            // time.
            offsetX += lastNoteOffsetXForPixelAutoAdjusting;
            lastNoteOffsetXForPixelAutoAdjusting = (width - 7) * (PlayState::daPixelZoom / 2);
            offsetX -= lastNoteOffsetXForPixelAutoAdjusting;
        }
    } else {
        // Only a request without prefix, name and suffix means the chart's own skin; all others
        // have to look up their key.
        const bool chartSkin = prefix.empty() && textureName.empty() && suffix.empty();
        setFrames(chartSkin ? chartSheet() : sheetOf(sheetKey(prefix, textureName, suffix)));
        loadSharedNoteAnims();
        antialiasing = ClientPrefs::globalAntialiasing;
    }

    // The stretch of a trail piece survives a change of skin.
    if (isSustainNote) scale.y = lastScaleY;
    // Measured after the trail's scale is back, or the hitbox would keep the unstretched height.
    updateHitbox();
    // Forced, so that the animation starts from the new sheet's frames although its name is the
    // same.
    if (!animName.empty()) playNoteAnim(animName, true);

    // The editor draws each note to fit a grid cell, which overrides the scales set above.
    if (inEditor) {
        setGraphicSize(EDITOR_CELL, EDITOR_CELL);
        updateHitbox();
    }
}

namespace {

// The animations of each look of note (sheet, colour, head or trail), cut once and shared by
// every note of that look.
struct SharedNoteAnims {
    // Weak, so that this list does not keep the sheets of a finished screen in memory.
    std::weak_ptr<FlxFramesCollection> frames;
    // The sheet's address, compared before the weak reference is locked.
    const FlxFramesCollection* sheet;
    std::string colour;
    bool sustain;
    std::shared_ptr<const FlxAnimationSet> set;
};

std::vector<SharedNoteAnims>& sharedNoteAnims() {
    static std::vector<SharedNoteAnims> looks;
    return looks;
}

}  // namespace

// Returns null when the key finds no sheet.
std::shared_ptr<FlxFramesCollection> Note::sheetOf(const std::string& key) {
    // The last sheet asked for, kept while notes hold it: a chart's notes are made one after
    // another from one or two sheets, and asking the file system again for each would stat the
    // same files hundreds of thousands of times. Anything that changes what a key finds (the
    // mod folders, a change on disk) makes the next note ask again.
    struct Last {
        std::string key;
        std::string modDirectory;
        std::vector<std::string> globalMods;
        uint64_t generation = 0;
        std::weak_ptr<FlxAtlasFrames> frames;
    };
    static Last last;
    // Reuse needs all of it: frames still held by someone, a graphic not destroyed, and the same
    // key, files and mod folders as last time.
    if (std::shared_ptr<FlxAtlasFrames> kept = last.frames.lock();
        kept && kept->parent && !kept->parent->isDestroyed() && last.key == key &&
        last.generation == FileSystem::generation() && last.modDirectory == Paths::currentModDirectory &&
        last.globalMods == Paths::globalMods)
        return kept;
    std::shared_ptr<FlxAtlasFrames> frames = Paths::getSparrowAtlas(key);
    last.key = key;
    last.modDirectory = Paths::currentModDirectory;
    last.globalMods = Paths::globalMods;
    last.generation = FileSystem::generation();
    // A failed lookup leaves this reference empty, so the next call asks again.
    last.frames = frames;
    return frames;
}

// Gives a note the animation set of its look, cutting it from the sheet only for the first note of
// that look.
void Note::loadSharedNoteAnims() {
    const std::shared_ptr<FlxFramesCollection>& sheet = frames();
    if (!sheet) {
        loadNoteAnims();
        return;
    }
    const std::string& c = colourName(noteData);
    auto& looks = sharedNoteAnims();
    for (const SharedNoteAnims& look : looks) {
        // The expiry test is needed besides the address: a new sheet may be allocated where a dead
        // one was and would match its old entry.
        if (look.sheet != sheet.get() || look.sustain != isSustainNote || look.colour != c || look.frames.expired())
            continue;
        animation->useAnimations(look.set);
        // The set carries frames but no size, so the scaling that loadNoteAnims does is repeated
        // here.
        setGraphicSize(static_cast<int>(width * 0.7));
        updateHitbox();
        return;
    }
    loadNoteAnims();
    // Sheets of a finished screen are gone; their looks go with them.
    std::erase_if(looks, [](const SharedNoteAnims& look) { return look.frames.expired(); });
    looks.push_back({sheet, sheet.get(), c, isSustainNote, animation->shareAnimations()});
    // The first note of a look plays from the set like every later one.
    animation->useAnimations(looks.back().set);
}

// Prefixes pick the frames by name. The "0" in "purple0" matches "purple0000" but not "purple hold
// piece0000", which keeps trail frames out of the head's animation.
void Note::loadNoteAnims() {
    const std::string& c = colourName(noteData);
    animation->addByPrefix(c + "Scroll", c + "0");
    if (isSustainNote) {
        // The misspelt name comes first so that a sheet that only has it still gets an end piece.
        animation->addByPrefix("purpleholdend", "pruple end hold");
        animation->addByPrefix(c + "holdend", c + " hold end");
        animation->addByPrefix(c + "hold", c + " hold piece");
    }
    setGraphicSize(static_cast<int>(width * 0.7));
    updateHitbox();
}

// Frames count row by row, four to a row. For column 1 the head is frame 5, in the second row; on
// the trail sheet the body is frame 1 and the end frame 5.
void Note::loadPixelNoteAnims() {
    const std::string& c = colourName(noteData);
    const int i = pixelColumn(noteData);
    if (isSustainNote) {
        animation->add(c + "holdend", {i + 4});
        animation->add(c + "hold", {i});
    } else {
        animation->add(c + "Scroll", {i + 4});
    }
}

// Player notes only get their hit window and the too-late mark here; the other side's notes count
// themselves as hit.
void Note::update(double elapsed) {
    FlxSprite::update(elapsed);
    resetFrameSize();

    const double t = strumTime;
    const double p = Conductor::songPosition;
    const double z = Conductor::safeZoneOffset;
    if (mustPress) {
        // With a zone of 160 and the song at 1000, a late factor of 1 and an early one of 0.5
        // allow times between 840 and 1080, both ends excluded.
        canBeHit = t > p - z * lateHitMult && t < p + z * earlyHitMult;
        // Uses the whole zone whatever lateHitMult says, and tooLate is not taken back here.
        if (t < p - z && !wasGoodHit) tooLate = true;
    } else {
        canBeHit = false;
        if (t < p + z * earlyHitMult) {
            const Note* previous = prevNote.get();
            // A trail piece goes as soon as the piece before it was hit, within the early window;
            // anything else waits for its exact time.
            if ((isSustainNote && previous && previous->wasGoodHit) || t <= p) wasGoodHit = true;
        }
    }

    // Only lowers the alpha: a note already fainter than 0.3 stays as it is.
    if (tooLate && !inEditor && alpha > 0.3) alpha = 0.3;
}

// --- reflection ----------------------------------------------------------------------------------------

namespace {

// Keeps null apart from empty text, a difference that set_texture and set_noteType act on.
std::optional<std::string> optionalText(const Dynamic& value) {
    if (value.isNull()) return std::nullopt;
    return value.toString();
}

Dynamic textOrNull(const std::optional<std::string>& value) { return value ? Dynamic(*value) : Dynamic(); }

// Goes through NoteLink::set, so a link made by a script is listed at its target and cleared with
// it like any other.
void setLink(NoteLink& link, const Dynamic& value) { link.set(dynamicPtr<Note>(value)); }

// A list made on first reach, handed out in place as a plain member would be.
template <class V> Dynamic listOf(Note& note, V& list) {
    // The note goes along as the list's owner, since the list lives inside it.
    return reflect_detail::valueToDynamic(std::shared_ptr<void>(note.weak_from_this().lock()), list);
}

template <class V> void assignList(std::unique_ptr<V>& list, const Dynamic& value) {
    // Converts into a copy first, so a conversion that throws leaves the note's present list
    // untouched.
    V copy = list ? *list : V();
    reflect_detail::assignFromDynamic(copy, value);
    list = std::make_unique<V>(std::move(copy));
}

}  // namespace

// Makes notes reachable by name for scripts. Members made on demand or shared go through
// functions, so that reading one creates it or detaches it from the other notes first; type,
// texture and speed go through their setters.
REFLECT_CLASS(Note, "Note", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return Note::make(argAt(a, 0).toFloat(), argAt(a, 1).toInt(), dynamicShared<Note>(argAt(a, 2)),
                          argAt(a, 3).toBool(), argAt(a, 4).toBool());
    })
    .staticField(REFLECTED(Note::swagWidth))
    .propertyFn(
        "extraData", [](Note& n) { return DynamicConvert<std::shared_ptr<DynMap>>::toDynamic(n.extraDataMap()); },
        [](Note& n, const Dynamic& v) { reflect_detail::assignFromDynamic(n.extraData, v); })
    .field(REFLECTED(Note::strumTime))
    .field(REFLECTED(Note::mustPress))
    .field(REFLECTED(Note::noteData))
    .field(REFLECTED(Note::canBeHit))
    .field(REFLECTED(Note::tooLate))
    .field(REFLECTED(Note::wasGoodHit))
    .field(REFLECTED(Note::ignoreNote))
    .field(REFLECTED(Note::hitByOpponent))
    .field(REFLECTED(Note::noteWasHit))
    .propertyFn(
        "prevNote", [](Note& n) { return dynamicOf(n.prevNote.lock()); },
        [](Note& n, const Dynamic& v) { setLink(n.prevNote, v); })
    .propertyFn(
        "nextNote", [](Note& n) { return dynamicOf(n.nextNote.lock()); },
        [](Note& n, const Dynamic& v) { setLink(n.nextNote, v); })
    .field(REFLECTED(Note::spawned))
    .field(REFLECTED(Note::tail))
    .propertyFn(
        "parent", [](Note& n) { return dynamicOf(n.parent.lock()); },
        [](Note& n, const Dynamic& v) { n.parent = dynamicShared<Note>(v); })
    .field(REFLECTED(Note::blockHit))
    .field(REFLECTED(Note::sustainLength))
    .field(REFLECTED(Note::isSustainNote))
    .property(REFLECTED(Note::noteType), &Note::set_noteType)
    .field(REFLECTED(Note::eventName))
    .field(REFLECTED(Note::eventLength))
    .field(REFLECTED(Note::eventVal1))
    .field(REFLECTED(Note::eventVal2))
    .propertyFn(
        "colorSwap", [](Note& n) { return DynamicConvert<std::shared_ptr<ColorSwap>>::toDynamic(n.ownColorSwap()); },
        [](Note& n, const Dynamic& v) {
            // Called for its effect on the shared mark: with it cleared, a later setColorSwap
            // writes into the swap assigned below instead of replacing it.
            n.ownColorSwap();
            n.colorSwap = DynamicConvert<std::shared_ptr<ColorSwap>>::fromDynamic(v);
        })
    .field(REFLECTED(Note::inEditor))
    .field(REFLECTED(Note::animSuffix))
    .field(REFLECTED(Note::gfNote))
    .field(REFLECTED(Note::earlyHitMult))
    .field(REFLECTED(Note::lateHitMult))
    .field(REFLECTED(Note::lowPriority))
    .propertyFn(
        "colArray", [](Note& n) { return listOf(n, n.colArrayList()); },
        [](Note& n, const Dynamic& v) { assignList(n.colArray, v); })
    .propertyFn(
        "pixelInt", [](Note& n) { return listOf(n, n.pixelIntList()); },
        [](Note& n, const Dynamic& v) { assignList(n.pixelInt, v); })
    .field(REFLECTED(Note::noteSplashDisabled))
    .field(REFLECTED(Note::noteSplashTexture))
    .field(REFLECTED(Note::noteSplashHue))
    .field(REFLECTED(Note::noteSplashSat))
    .field(REFLECTED(Note::noteSplashBrt))
    .field(REFLECTED(Note::offsetX))
    .field(REFLECTED(Note::offsetY))
    .field(REFLECTED(Note::offsetAngle))
    .field(REFLECTED(Note::multAlpha))
    .property(REFLECTED(Note::multSpeed), &Note::set_multSpeed)
    .field(REFLECTED(Note::copyX))
    .field(REFLECTED(Note::copyY))
    .field(REFLECTED(Note::copyAngle))
    .field(REFLECTED(Note::copyAlpha))
    .field(REFLECTED(Note::hitHealth))
    .field(REFLECTED(Note::missHealth))
    .field(REFLECTED(Note::rating))
    .field(REFLECTED(Note::ratingMod))
    .field(REFLECTED(Note::ratingDisabled))
    .property(REFLECTED(Note::texture), &Note::set_texture)
    .field(REFLECTED(Note::noAnimation))
    .field(REFLECTED(Note::noMissAnimation))
    .field(REFLECTED(Note::hitCausesMiss))
    .field(REFLECTED(Note::distance))
    .field(REFLECTED(Note::hitsoundDisabled))
    .field(REFLECTED(Note::lastNoteOffsetXForPixelAutoAdjusting))
    .field(REFLECTED(Note::lastNoteScaleToo))
    .field(REFLECTED(Note::originalHeightForCalcs))
    .method(REFLECTED(Note::update))
    .methodFn("reloadNote", 3,
              [](Note& n, std::vector<Dynamic>& a) {
                  n.reloadNote(textOr(a, 0), textOr(a, 1), textOr(a, 2));
                  return Dynamic();
              })
    .method(REFLECTED(Note::loadNoteAnims))
    .method(REFLECTED(Note::loadPixelNoteAnims))
    .method(REFLECTED(Note::resizeByRatio))
    .method(REFLECTED(Note::set_multSpeed))
    .methodFn("set_noteType", 1,
              [](Note& n, std::vector<Dynamic>& a) { return textOrNull(n.set_noteType(optionalText(argAt(a, 0)))); })
    .methodFn("set_texture", 1,
              [](Note& n, std::vector<Dynamic>& a) { return textOrNull(n.set_texture(optionalText(argAt(a, 0)))); });
