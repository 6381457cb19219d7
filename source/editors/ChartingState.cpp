/*
 * Runs the chart editor's screen, holding the chart, its audio and the widgets together and
 * drawing one section with a preview of the next. create takes or makes the record, loads the
 * audio, builds the grid and then the tabs, in an order the steps depend on. Times turn into
 * pixels and back through shared state: curSec, curZoom, gridBG and the Conductor's tempo. Moving
 * to another section goes through changeSection, which can set the audio's time, rebuilds the grid
 * when section lengths differ and otherwise has updateGrid make the note sprites anew from the
 * chart's rows. The classes are registered for reflection at the end.
 */
#include "editors/ChartingState.h"

#include <algorithm>
#include <cmath>

#include "AttachedSprite.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "DiscordClient.h"
#include "FlxUIDropDownMenuCustom.h"
#include "HealthIcon.h"
#include "MenuNotice.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "StrumNote.h"
#include "TitleState.h"
#include "audio/SoundBuffer.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxMath.h"
#include "core/FlxSave.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "editors/ChartEdits.h"
#include "editors/ChartingStateInternal.h"
#include "editors/MasterEditorMenu.h"
#include "editors/WaveformSprite.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/effects/FlxGridOverlay.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "sys/FileReference.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUISlider.h"
#include "ui/FlxUITabMenu.h"

namespace {

// create cuts this at the newlines and gives each piece a text of its own; the pieces holding just
// tabs are the gaps between the keys.
const char* const KEY_HELP =
    "W/S or Mouse Wheel - Change Conductor's strum time\n\t\t\nA/D - Go to the previous/next section\n\t\t\n"
    "Left/Right - Change Snap\n\t\t\nUp/Down - Change Conductor's Strum Time with Snapping\n\t\t\n"
    "Left Bracket / Right Bracket - Change Song Playback Rate (SHIFT to go Faster)\n\t\t\n"
    "ALT + Left Bracket / Right Bracket - Reset Song Playback Rate\n\t\t\nHold Shift to move 4x faster\n\t\t\n"
    "Hold Control and click on an arrow to select it\n\t\t\nZ/X - Zoom in/out\n\t\t\n\n\t\t\n"
    "Esc - Test your chart inside Chart Editor\n\t\t\nEnter - Play your chart\n\t\t\n"
    "Q/E - Decrease/Increase Note Sustain Length\n\t\t\nSpace - Stop/Resume song";

// The largest strip of a grid kept as one picture; a multiple of two rows of cells, so the
// checkerboard runs on unbroken from strip to strip.
constexpr int GRID_STRIP = 2048;

// Guards the divisions by a tempo below: a value that is no number, or a number the Conductor
// refuses, is treated as no tempo.
bool usableTempo(const Dynamic& value) { return value.isNumber() && Conductor::isUsableTempo(value.toFloat()); }

// Empty lines are kept, as they space the help out: "a\n\nb" gives three lines. An empty text
// gives one empty line, so the result has at least one element.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// --- AttachedFlxText ----------------------------------------------------------------------------

AttachedFlxText::AttachedFlxText(double x, double y, double fieldWidth, const std::string& text, int size,
                                 bool embeddedFont)
    : FlxText(x, y, fieldWidth, text, size, embeddedFont) {}

void AttachedFlxText::update(double elapsed) {
    FlxText::update(elapsed);
    // The sprite is held weakly, so a label does not keep a cleared note alive. Once the sprite is
    // gone, the label stays where it last stood.
    if (auto tracker = sprTracker.lock()) {
        setPosition(tracker->x + xAdd, tracker->y + yAdd);
        angle = tracker->angle;
        alpha = tracker->alpha;
    }
}

// --- GridStrip ----------------------------------------------------------------------------------

GridStrip::GridStrip(int cellSize, int width, int height) : FlxSprite(0, 0) {
    // One light and one dark cell. Strips are cut at multiples of this, as a strip ending after an
    // odd row would put two equal cells above each other at the seam.
    const int period = std::max(1, cellSize * 2);
    fullHeight_ = std::max(0, height);
    // With 40-pixel cells the period is 80 and the tallest strip 2048 / 80 * 80 = 2000. A grid 640
    // high is one strip of 640; one of 7680 is drawn from a strip of 2000. The inner max keeps the
    // upper bound from falling below the lower one when cells are very large.
    stripHeight_ = std::clamp(height, period, std::max(period, GRID_STRIP / period * period));
    loadGraphic(
        FlxGridOverlay::createGrid(cellSize, cellSize, std::max(1, width), stripHeight_, true, 0xFFE7E6E6, 0xFFD9D5D5));
    // The size reported is that of the whole grid, not of the strip's picture, since the time and
    // pixel conversions and the separator bars measure the grid by it.
    this->width = std::max(1, width);
    this->height = fullHeight_;
}

void GridStrip::draw() {
    // A section of no beats has no height, yet its picture is still at least one period tall, so
    // it must be held back here.
    if (fullHeight_ <= 0) return;
    FlxSprite::draw();
}

void GridStrip::drawOn(FlxCamera& camera) {
    // The visible stretch is widened by one strip at the top and one at the bottom, so a strip
    // partly on screen is not missed.
    const double top = y, viewTop = camera.scroll.y + camera.viewOffsetY() - stripHeight_;
    const double viewBottom = viewTop + camera.viewHeight() + 2.0 * stripHeight_;
    const int strips = int(std::ceil(fullHeight_ / stripHeight_));
    // With strips of 2000, the grid at 0, a view 720 high scrolled to 4500 and no view offset, the
    // stretch is 2500 to 7220: drawing starts at strip 1 and ends at strip 3 or at the grid's last
    // one.
    const int first = std::max(0, int(std::floor((viewTop - top) / stripHeight_)));
    const int last = std::min(strips - 1, int(std::floor((viewBottom - top) / stripHeight_)));
    const std::optional<FlxRect> keptClip = clipRect;
    for (int k = first; k <= last; ++k) {
        const double part = std::min<double>(stripHeight_, fullHeight_ - double(k) * stripHeight_);
        if (part <= 0) break;
        y = top + double(k) * stripHeight_;
        // The last strip is cut to what is left of the grid: for a height of 7680 the fourth strip
        // shows 7680 - 3 * 2000 = 1680 pixels.
        if (part < stripHeight_) clipRect = FlxRect{0, 0, double(frameWidth), part};
        else clipRect.reset();
        FlxSprite::drawOn(camera);
    }
    // y and clipRect were borrowed for the drawing. They must be put back, as the next camera's
    // pass and the time conversions read y as the grid's top.
    y = top;
    clipRect = keptClip;
}

// --- ChartingState ------------------------------------------------------------------------------

ChartingState::ChartingState() {
    // Pairs of event name and description, the empty name first. The reflection at the end of the
    // file hands the same pairs out as rows.
    eventStuff = {
        {"", "Nothing. Yep, that's right."},
        {"Dadbattle Spotlight", "Used in Dad Aduder,\nValue 1: 0/1 = ON/OFF,\n2 = Target Dad\n3 = Target BF"},
        {"Hey!", "Plays the \"Hey!\" animation from Rovidiv,\nValue 1: BF = Only Boyfriend, GF = Only "
                 "Girlfriend,\nSomething else = Both.\nValue 2: Custom animation duration,\nleave it blank for 0.6s"},
        {"Set GF Speed", "Sets GF head bopping speed,\nValue 1: 1 = Normal speed,\n2 = 1/2 speed, 4 = 1/4 speed "
                         "etc.\nUsed on Rirev during the beatbox parts.\n\nWarning: Value must be integer!"},
        {"Philly Glow", "Exclusive to Week 3\nValue 1: 0/1/2 = OFF/ON/Reset Gradient\n \nNo, i won't add it to "
                        "other weeks."},
        {"Kill Henchmen", "For Mom's songs, don't use this please, i love them :("},
        {"Add Camera Zoom", "Used on MILF on that one \"hard\" part\nValue 1: Camera zoom add (Default: "
                            "0.015)\nValue 2: UI zoom add (Default: 0.03)\nLeave the values blank if you want to "
                            "use Default."},
        {"BG Freaks Expression", "Should be used only in \"school\" Stage!"},
        {"Trigger BG Ghouls", "Should be used only in \"schoolEvil\" Stage!"},
        {"Play Animation", "Plays an animation on a Character,\nonce the animation is completed,\nthe animation "
                           "changes to Idle\n\nValue 1: Animation to play.\nValue 2: Character (Dad, BF, GF)"},
        {"Camera Follow Pos", "Value 1: X\nValue 2: Y\n\nThe camera won't change the follow point\nafter using "
                              "this, for getting it back\nto normal, leave both values blank."},
        {"Alt Idle Animation", "Sets a specified suffix after the idle animation name.\nYou can use this to "
                               "trigger 'idle-alt' if you set\nValue 2 to -alt\n\nValue 1: Character to set (Dad, "
                               "BF or GF)\nValue 2: New suffix (Leave it blank to disable)"},
        {"Screen Shake", "Value 1: Camera shake\nValue 2: HUD shake\n\nEvery value works as the following "
                         "example: \"1, 0.05\".\nThe first number (1) is the duration.\nThe second number (0.05) "
                         "is the intensity."},
        {"Change Character", "Value 1: Character to change (Dad, BF, GF)\nValue 2: New character's name"},
        {"Change Scroll Speed", "Value 1: Scroll Speed Multiplier (1 is default)\nValue 2: Time it takes to "
                                "change fully in seconds."},
        {"Set Property", "Value 1: Variable name\nValue 2: New value"},
    };
}

// A chart with no sections yet. create stores it in _song before adding the first, because
// addSection writes into _song and takes the new section's tempo from its bpm.
Dynamic ChartingState::newChart() {
    Dynamic song = Dynamic::object();
    DynObject& o = song.asObject();
    o.set("song", Dynamic("Test"));
    o.set("notes", Dynamic::array());
    o.set("events", Dynamic::array());
    o.set("bpm", Dynamic(150.0));
    o.set("needsVoices", Dynamic(true));
    o.set("arrowSkin", Dynamic(""));
    o.set("splashSkin", Dynamic("noteSplashes"));
    o.set("player1", Dynamic("bf"));
    o.set("player2", Dynamic("dad"));
    o.set("gfVersion", Dynamic("gf"));
    o.set("speed", Dynamic(1.0));
    o.set("stage", Dynamic("stage"));
    o.set("validScore", Dynamic(false));
    return song;
}

void ChartingState::create() {
    if (!PlayState::SONG.isNull()) {
        // Both names now lead to one record, so what the editor changes is what PlayState::SONG
        // holds.
        _song = PlayState::SONG;
    } else {
        CoolUtil::difficulties = CoolUtil::defaultDifficulties;
        _song = newChart();
        addSection();
        PlayState::SONG = _song;
    }
    // The rest of the editor writes into the chart's lists; a chart read from a file without
    // them gets empty ones.
    ChartEdits::giveLists(_song);

    std::string shown = Note::chartText(_song, "song").value_or("");
    // Dashes become spaces in the shown text alone; the chart's own title is left as it is.
    std::replace(shown.begin(), shown.end(), '-', ' ');
    DiscordClient::changePresence("Chart Editor", shown);

    // The note types are known before the grid is first drawn: that drawing turns an older
    // chart's type numbers into names, and a number it cannot name would be dropped.
    loadNoteTypes();

    // Read before the grid is built, since reloadGridLayer decides by it whether the beat lines
    // are put in.
    vortex = ChartingOptions::savedOption("chart_vortex");
    ignoreWarnings = ChartingOptions::savedOption("ignoreWarnings");

    auto bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->scrollFactor = FlxPoint(0, 0);
    bg->color = 0xFF222222;
    add(bg);

    // Groups draw in the order they are added, so the grid's place beneath the waveform and the
    // icons is taken now, though reloadGridLayer fills it later.
    gridLayer = std::make_shared<FlxTypedGroup<FlxSprite>>();
    add(gridLayer);

    waveformSprite = std::make_shared<WaveformSprite>(GRID_SIZE, 0);
    waveformSprite->remake(FlxG::width, FlxG::height);
    add(waveformSprite);

    auto eventIcon = std::make_shared<FlxSprite>(-GRID_SIZE - 5, -90);
    eventIcon->loadGraphic(Paths::image("eventArrow"));
    leftIcon = std::make_shared<HealthIcon>("bf");
    rightIcon = std::make_shared<HealthIcon>("dad");
    eventIcon->scrollFactor = FlxPoint(1, 1);
    leftIcon->scrollFactor = FlxPoint(1, 1);
    rightIcon->scrollFactor = FlxPoint(1, 1);
    eventIcon->setGraphicSize(30, 30);
    leftIcon->setGraphicSize(0, 45);
    rightIcon->setGraphicSize(0, 45);
    add(eventIcon);
    add(leftIcon);
    add(rightIcon);
    leftIcon->setPosition(GRID_SIZE + 10, -100);
    rightIcon->setPosition(GRID_SIZE * 5.2, -100);

    // Made here because building the grid below ends in updateGrid, which clears these groups.
    // They are added to the screen further down, after the tabs.
    curRenderedSustains = std::make_shared<FlxTypedGroup<FlxSprite>>();
    curRenderedNotes = std::make_shared<FlxTypedGroup<Note>>();
    curRenderedNoteType = std::make_shared<FlxTypedGroup<AttachedFlxText>>();
    nextRenderedSustains = std::make_shared<FlxTypedGroup<FlxSprite>>();
    nextRenderedNotes = std::make_shared<FlxTypedGroup<Note>>();

    // A chart with no sections would clamp to -1; the section appended below is then section 0.
    if (curSec >= sectionCount()) curSec = sectionCount() - 1;
    if (curSec < 0) curSec = 0;

    if (FlxG::mouse) FlxG::mouse->setVisible(true);

    tempBpm = _song["bpm"].isNumber() ? _song["bpm"].toFloat() : 0;

    // One section is appended on opening the editor, whatever the chart holds, so section curSec
    // exists from here on.
    addSection();

    currentSongName = Paths::formatToSongPath(Note::chartText(_song, "song").value_or(""));
    // The audio comes before the grid: reloadGridLayer asks musicLength whether a next section is
    // still within the song.
    loadSong();
    reloadGridLayer();
    // updateGrid has just left the Conductor at the shown section's tempo. It is put at the song's
    // for mapping the tempo changes, and the updateGrid that closes create sets the section's
    // again.
    Conductor::changeBPM(_song["bpm"].isNumber() ? _song["bpm"].toFloat() : 0);
    Conductor::mapBPMChanges(_song);

    bpmTxt = std::make_shared<FlxText>(1000, 50, 0, "", 16);
    bpmTxt->scrollFactor = FlxPoint(0, 0);
    add(bpmTxt);

    strumLine = std::make_shared<FlxSprite>(0, 50);
    // Nine cells wide: one column for events and eight for the notes.
    strumLine->makeGraphic(GRID_SIZE * 9, 4);
    add(strumLine);

    quant = std::make_shared<AttachedSprite>(std::string("chart_quant"), std::string("chart_quant"));
    quant->animation->addByPrefix("q", "chart_quant", 0, false);
    quant->animation->play("q", true, false, 0);
    quant->sprTracker = strumLine;
    quant->xAdd = -32;
    quant->yAdd = 8;
    add(quant);

    strumLineNotes = std::make_shared<FlxTypedGroup<StrumNote>>();
    for (int i = 0; i < 8; ++i) {
        // Column 0 is the events' column, so receptor i stands one cell further right. i % 4
        // repeats the four directions for the second side.
        auto note = std::make_shared<StrumNote>(GRID_SIZE * (i + 1), strumLine->y, i % 4, 0);
        note->setGraphicSize(GRID_SIZE, GRID_SIZE);
        note->updateHitbox();
        note->playAnim("static", true);
        strumLineNotes->add(note);
        note->scrollFactor = FlxPoint(1, 1);
    }
    add(strumLineNotes);

    camPos = std::make_shared<FlxObject>(0, 0, 1, 1);
    camPos->setPosition(strumLine->x + CAM_OFFSET, strumLine->y);

    dummyArrow = std::make_shared<FlxSprite>();
    dummyArrow->makeGraphic(GRID_SIZE, GRID_SIZE);
    add(dummyArrow);

    std::vector<StrNameLabel> tabs;
    for (const char* name : {"Song", "Section", "Note", "Events", "Charting"}) tabs.emplace_back(name, name);
    UI_box = std::make_shared<FlxUITabMenu>(nullptr, tabs, true);
    UI_box->resize(300, 400);
    UI_box->x = 640 + GRID_SIZE / 2;
    UI_box->y = 25;
    UI_box->scrollFactor = FlxPoint(0, 0);

    text = KEY_HELP;
    const std::vector<std::string> lines = splitLines(text);
    // Twenty-seven lines 12 pixels apart below the tab box would run some 50 pixels past the
    // screen's foot and hide the last keys; the lines close up until the last one ends on screen.
    double step = 12;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto line = std::make_shared<FlxText>(UI_box->x, UI_box->y + UI_box->height + 8, 0, lines[i], 16);
        line->setFormat(Paths::font("vcr.ttf"), 14, FlxColor::WHITE, FlxTextAlign::LEFT);
        // The first line sets the spacing for the rest. If it starts at 433, is 17 high and the
        // screen is 720, 27 lines have 26 gaps: floor(270 / 26) = 10 pixels, and the last line
        // ends at 433 + 260 + 17 = 710.
        if (i == 0 && lines.size() > 1)
            step = std::min(step, std::floor((FlxG::height - line->y - line->height) / double(lines.size() - 1)));
        line->y += step * double(i);
        line->scrollFactor = FlxPoint(0, 0);
        add(line);
    }
    add(UI_box);

    // The tabs are built after the audio and the grid, so the calls above meet widgets that do not
    // exist yet; that is why updateSectionUI and generateSong test theirs for null.
    addSongUI();
    addSectionUI();
    addNoteUI();
    addEventsUI();
    addChartingUI();

    updateHeads();
    updateWaveform();
    add(curRenderedSustains);
    add(curRenderedNotes);
    add(curRenderedNoteType);
    add(nextRenderedSustains);
    add(nextRenderedNotes);

    // lastSong and curSec are static and outlive the screen: reopening the same song stays at its
    // section, while another song starts at section 0.
    if (lastSong != currentSongName) changeSection();
    lastSong = currentSongName;

    zoomTxt = std::make_shared<FlxText>(10, 10, 0, "Zoom: 1 / 1", 16);
    zoomTxt->scrollFactor = FlxPoint(0, 0);
    add(zoomTxt);

    notice = MenuNotice::forEditor("ChartingState");
    // The key help runs under the tab box down to the screen's foot.
    notice->rightMargin = FlxG::width - UI_box->x;
    add(notice);

    // Draws the notes into the groups now on screen and leaves the Conductor at the shown
    // section's tempo.
    updateGrid();
    MusicBeatState::create();
}

void ChartingState::destroy() {
    _file.leave();
    // The callback set by generateSong uses this object, and the music is held by FlxG::sound, not
    // by the editor, so it has to be taken off before the state goes.
    if (FlxG::sound && FlxG::sound->music) FlxG::sound->music->onComplete = nullptr;
    MusicBeatState::destroy();
}

// --- chart access -------------------------------------------------------------------------------

Dynamic ChartingState::section(int index) const { return _song["notes"].at(index); }

int ChartingState::sectionCount() const {
    const Dynamic notes = _song["notes"];
    return notes.isArray() ? int(notes.asArray().size()) : 0;
}

double ChartingState::songTempo() const {
    const Dynamic bpm = _song["bpm"];
    // Falls back to the Conductor's present tempo, so code that divides by the result is not
    // handed a bpm of 0 or a text out of the chart.
    return usableTempo(bpm) ? bpm.toFloat() : Conductor::bpm;
}

double ChartingState::zoomFactor() const {
    // An index outside the list gives 0 instead of reading past it. The conversions below allow
    // for a factor of 0 where they divide by it.
    return curZoom >= 0 && curZoom < int(zoomList.size()) ? zoomList[size_t(curZoom)] : 0;
}

double ChartingState::musicTime() const { return FlxG::sound && FlxG::sound->music ? FlxG::sound->music->time() : 0; }

double ChartingState::musicLength() const {
    if (FlxG::sound && FlxG::sound->music && FlxG::sound->music->hasData()) return FlxG::sound->music->length();
    // A chart without audio is a new chart being written: it runs to the end of its sections and
    // through the one after them, which autoscroll appends once the strum line gets there. With a
    // length of 0 the song would be put back to its start every frame.
    double bpm = songTempo();
    double end = 0;
    for (int i = 0; i < sectionCount(); ++i) {
        const Dynamic sec = section(i);
        if (sec.isNull()) continue;
        if (sec["changeBPM"].toBool() && usableTempo(sec["bpm"])) bpm = sec["bpm"].toFloat();
        end += 60000.0 / bpm * getSectionBeats(i);
    }
    return end + 60000.0 / bpm * 4;
}

void ChartingState::setMusicTime(double ms) {
    if (FlxG::sound && FlxG::sound->music) FlxG::sound->music->setTime(ms);
}

void ChartingState::pauseMusic() {
    if (FlxG::sound && FlxG::sound->music) FlxG::sound->music->pause();
}

void ChartingState::syncVocals() {
    if (!vocals) return;
    // Leaves the voices paused at the music's place; starting them again is up to the caller.
    vocals->pause();
    vocals->setTime(musicTime());
}

std::string ChartingState::getEventName(const Dynamic& names) const {
    std::string joined;
    if (!names.isArray()) return joined;
    bool first = true;
    // Joins the names in row order: [["A", "1", ""], ["B", "", ""]] gives "A, B". A null name adds
    // nothing between its commas.
    for (const Dynamic& entry : names.asArray()) {
        if (!first) joined += ", ";
        first = false;
        const Dynamic name = entry.at(0);
        joined += name.isNull() ? std::string() : Std::string(name);
    }
    return joined;
}

// --- grid geometry, zoom and time ---------------------------------------------------------------

double ChartingState::getSectionBeats(std::optional<int> index) const {
    const Dynamic beats = section(index.value_or(curSec))["sectionBeats"];
    // Sections without a usable length count as 4 beats, and so does a section that does not
    // exist, such as the one after the last.
    return beats.isNumber() ? beats.toFloat() : 4;
}

double ChartingState::sectionStartTime(int add) const {
    double bpm = songTempo();
    double position = 0;
    // Adds up the sections before curSec + add, each at the tempo in force there. With curSec 2, a
    // song at 100 and section 1 changing to 200, that is 4 * 600 + 4 * 300 = 3600 ms. Sections
    // past the end add nothing, so asking beyond the last one gives the song's last section end.
    for (int i = 0; i < curSec + add; ++i) {
        const Dynamic sec = section(i);
        if (sec.isNull()) continue;
        // A change to a tempo of 0 or less is no change: dividing by it would put every later
        // section at an infinite time.
        if (sec["changeBPM"].toBool() && usableTempo(sec["bpm"])) bpm = sec["bpm"].toFloat();
        position += 60000.0 / bpm * getSectionBeats(i);
    }
    return position;
}

double ChartingState::getStrumTime(double yPos, bool doZoomCalc) const {
    const double zoom = doZoomCalc ? zoomFactor() : 1;
    // The grid's height, times the zoom if asked for, stands for 16 steps. With the grid at 0, 640
    // high, a zoom of 1 and steps of 125 ms, y = 320 is 320 * 2000 / 640 = 1000 ms into the
    // section.
    const double span = gridBG ? gridBG->height * zoom : 0;
    if (span == 0) return 0;
    return (yPos - gridBG->y) * (16 * Conductor::stepCrochet) / span;
}

double ChartingState::getYfromStrum(double strumTime, bool doZoomCalc) const {
    // The inverse of getStrumTime under the same flag: 1000 ms with those numbers gives y = 320.
    // Both must change together, or a place read from the grid and drawn again would move.
    const double zoom = doZoomCalc ? zoomFactor() : 1;
    if (!gridBG) return 0;
    return gridBG->y + strumTime * (gridBG->height * zoom) / (16 * Conductor::stepCrochet);
}

double ChartingState::getYfromStrumNotes(double strumTime, double beats) const {
    const double steps = beats * 4;
    const double top = gridBG ? gridBG->y : 0;
    // Without this a section of no beats would divide by zero below and give a y that is no
    // number.
    if (steps == 0) return top;
    // The steps cancel out, leaving one zoomed cell per step: 500 ms at 125 ms a step is 4 cells,
    // 160 pixels with 40-pixel cells and a zoom of 1.
    return top + GRID_SIZE * steps * zoomFactor() * (strumTime / (steps * Conductor::stepCrochet));
}

int ChartingState::recalculateSteps(double add) {
    BpmChange last;
    const double time = musicTime();
    // The last change lying before the music's time wins, which relies on the map being in time
    // order. With none, the counting starts from a default BpmChange.
    for (const auto& change : Conductor::bpmChangeMap)
        if (change && time > change->songTime) last = *change;
    // Whole steps since that change are added to the step it came at: a change at step 64 and 8000
    // ms, a time of 9000 and 125 ms a step give 64 + 8 = 72.
    curStep = last.stepTime + int(std::floor((time - last.songTime + add) / Conductor::stepCrochet));
    updateBeat();
    return curStep;
}

void ChartingState::reloadGridLayer() {
    gridLayer->clear();
    const double zoom = zoomFactor();
    // The height is four cells per beat times the zoom: with 40-pixel cells 4 beats at a zoom of 1
    // are 640 pixels. This must be set before updateGrid runs, which places notes by it.
    gridBG = std::make_shared<GridStrip>(GRID_SIZE, GRID_SIZE * 9, int(GRID_SIZE * getSectionBeats() * 4 * zoom));

    if (ChartingOptions::savedOption("chart_waveformInst") || ChartingOptions::savedOption("chart_waveformVoices"))
        updateWaveform();

    double height = std::trunc(gridBG->height);
    bool next = false;
    // The next section is previewed as long as it starts within the song.
    if (sectionStartTime(1) <= musicLength()) {
        nextGridBG = std::make_shared<GridStrip>(GRID_SIZE, GRID_SIZE * 9,
                                                 int(GRID_SIZE * getSectionBeats(curSec + 1) * 4 * zoom));
        height = std::trunc(gridBG->height + nextGridBG->height);
        next = true;
    } else {
        // A clear single pixel takes the preview's place, so nextGridBG can be used below without
        // a null test.
        nextGridBG = std::make_shared<FlxSprite>();
        nextGridBG->makeGraphic(1, 1, 0x00000000);
    }
    nextGridBG->y = gridBG->height;
    gridLayer->add(nextGridBG);
    gridLayer->add(gridBG);

    // Solid bars are one pixel stretched: a picture as tall as a deep section would not fit
    // on the graphics card.
    auto bar = [](double x, double y, double w, double h, FlxColor colour) {
        auto s = std::make_shared<FlxSprite>(x, y);
        s->makeGraphic(1, 1, colour);
        // With the origin at the corner, scaling stretches the pixel to the right and down from x
        // and y. Width and height are set by hand, as scale alone does not change them.
        s->origin = FlxPoint(0, 0);
        s->scale = FlxPoint(w, h);
        s->width = w;
        s->height = h;
        return s;
    };
    if (next) {
        // Darkens the preview, so that the section being edited stands out.
        auto dim = bar(0, gridBG->height, GRID_SIZE * 9, std::trunc(nextGridBG->height), 0xFF000000);
        dim->alpha = 0.4;
        gridLayer->add(dim);
    }
    // Nine cells less four puts this line after the events' column and the first four lanes,
    // between the two sides.
    gridLayer->add(bar(gridBG->x + gridBG->width - GRID_SIZE * 4, 0, 2, height, 0xFF000000));
    for (int i = 1; i < 4; ++i) {
        // A beat is four cells, so the lines fall at 1, 2 and 3 beats however long the section is.
        auto beatLine = bar(gridBG->x, GRID_SIZE * 4 * zoom * i, std::trunc(gridBG->width), 1, 0x44FF0000);
        if (vortex) gridLayer->add(beatLine);
    }
    gridLayer->add(bar(gridBG->x + GRID_SIZE, 0, 2, height, 0xFF000000));

    updateGrid();

    // changeSection compares with these to tell whether the grid it finds still has the right
    // height. A next section past the song's end is kept as 0, the same way it is tested there.
    lastSecBeats = getSectionBeats();
    lastSecBeatsNext = sectionStartTime(1) > musicLength() ? 0 : getSectionBeats(curSec + 1);
}

void ChartingState::updateZoom() {
    const double zoom = zoomFactor();
    std::string label;
    // Below 1 the fraction is turned over and rounded: 0.25 reads "4 / 1", while 2 reads "1 / 2".
    if (zoom < 1) label = std::to_string(int(std::floor(1 / zoom + 0.5))) + " / 1";
    else label = "1 / " + Std::string(Dynamic(zoom));
    zoomTxt->setText("Zoom: " + label);
    // The grid's height holds the zoom, so it has to be built anew and not just redrawn.
    reloadGridLayer();
}

void ChartingState::strumLineUpdateY() {
    double d = Conductor::songPosition - sectionStartTime();
    // As long as the zoom is below the length of 16 steps, the remainder is the zoom itself.
    // Dividing by it cancels the zoom getYfromStrum puts in, as the grid's height already holds it
    // once.
    const double m = std::fmod(zoomFactor(), 16 * Conductor::stepCrochet);
    if (m != 0) d /= m;
    // getYfromStrum takes the grid for 16 steps; an 8-beat grid has 32, so its result is halved.
    // With the grid's top at 0 the line then runs level with the notes placed by
    // getYfromStrumNotes. A section of no beats keeps the line at the top.
    const double quarters = getSectionBeats() / 4;
    strumLine->y = quarters != 0 ? getYfromStrum(d) / quarters : gridBG->y;
}

// --- notes on the grid --------------------------------------------------------------------------

void ChartingState::updateGrid() {
    // Sprites are not reused: the groups are emptied and filled again from the chart, so a pointer
    // to a note drawn earlier no longer stands for one on the grid.
    curRenderedNotes->clear();
    curRenderedSustains->clear();
    curRenderedNoteType->clear();
    nextRenderedNotes->clear();
    nextRenderedSustains->clear();

    // The rows about to be drawn are named first: the drawing reads the chart and changes nothing.
    ChartEdits::nameNoteTypes(_song, curSec, noteTypeIntMap);
    if (curSec < sectionCount() - 1) ChartEdits::nameNoteTypes(_song, curSec + 1, noteTypeIntMap);

    const Dynamic shown = section(curSec);
    // The Conductor's step length places the notes below, so the tempo is set first: the section's
    // own if it changes it, else that of the last change before it, else the song's.
    if (shown["changeBPM"].toBool() && shown["bpm"].isNumber() && shown["bpm"].toFloat() > 0) {
        Conductor::changeBPM(shown["bpm"].toFloat());
    } else {
        // Changes to a tempo of 0 or less are no changes, as the song clock has them.
        double daBPM = songTempo();
        for (int i = 0; i < curSec; ++i) {
            const Dynamic sec = section(i);
            if (sec["changeBPM"].toBool() && usableTempo(sec["bpm"])) daBPM = sec["bpm"].toFloat();
        }
        Conductor::changeBPM(daBPM);
    }

    const Dynamic rows = shown["sectionNotes"];
    if (rows.isArray()) {
        // Walks a copy of the list, so the loop does not depend on the chart's list staying as it
        // is.
        for (const Dynamic& row : std::vector<Dynamic>(rows.asArray())) {
            if (!ChartEdits::inLanes(row)) continue;
            auto note = setupNoteData(row, false);
            curRenderedNotes->add(note);
            if (note->sustainLength > 0) curRenderedSustains->add(setupSusNote(*note));
            if (!row.at(3).isNull() && note->noteType && !note->noteType->empty()) {
                // The label is the number the type has in noteTypeMap; a name that is not in the
                // map shows as "?".
                const auto found = noteTypeMap.find(Std::string(row.at(3)));
                noteTypeLabel(note, found == noteTypeMap.end() ? "?" : std::to_string(found->second));
            }
            note->mustPress = shown["mustHitSection"].toBool();
            // Lanes 0 to 3 belong to the side the section is for and 4 to 7 to the other: with
            // mustHitSection set, column 2 is the player's note and column 6 is not.
            if (row.at(1).toInt() > 3) note->mustPress = !note->mustPress;
        }
    }

    const Dynamic events = _song["events"];
    // Worked out once, since each call goes through the sections from the start. The three times
    // bound the shown section and the one after it.
    const double startThis = sectionStartTime(), startNext = sectionStartTime(1), startAfter = sectionStartTime(2);
    auto eventsIn = [&](double from, double to, const std::function<void(const Dynamic&)>& take) {
        if (!events.isArray()) return;
        for (const Dynamic& row : std::vector<Dynamic>(events.asArray())) {
            if (!row.isArray()) continue;
            const double t = row.at(0).toFloat();
            // Half open, so an event lying right on a section's start is drawn there and not at
            // the foot of the section before.
            if (from <= t && t < to) take(row);
        }
    };
    eventsIn(startThis, startNext, [&](const Dynamic& row) {
        auto note = setupNoteData(row, false);
        curRenderedNotes->add(note);
        eventLabel(note);
    });

    if (curSec < sectionCount() - 1) {
        const Dynamic nextRows = section(curSec + 1)["sectionNotes"];
        if (nextRows.isArray()) {
            for (const Dynamic& row : std::vector<Dynamic>(nextRows.asArray())) {
                if (!ChartEdits::inLanes(row)) continue;
                // Previewed notes are set apart by their lower alpha and get no type label.
                auto note = setupNoteData(row, true);
                note->alpha = 0.6;
                nextRenderedNotes->add(note);
                if (note->sustainLength > 0) nextRenderedSustains->add(setupSusNote(*note));
            }
        }
    }
    // When the last section is shown, startAfter equals startNext, as sections that do not exist
    // add no time, and nothing is taken.
    eventsIn(startNext, startAfter, [&](const Dynamic& row) {
        auto note = setupNoteData(row, true);
        note->alpha = 0.6;
        nextRenderedNotes->add(note);
    });
}

std::shared_ptr<AttachedFlxText> ChartingState::noteTypeLabel(const std::shared_ptr<Note>& note,
                                                              const std::string& label) {
    auto typeText = std::make_shared<AttachedFlxText>(0, 0, 100, label, 24);
    typeText->setFormat(Paths::font("vcr.ttf"), 24, 0xFFFFFFFF, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
                        0xFF000000);
    typeText->xAdd = -32;
    typeText->yAdd = 6;
    typeText->setBorderSize(1);
    // Type and event labels share this group, which updateGrid clears together with the notes they
    // follow.
    curRenderedNoteType->add(typeText);
    typeText->sprTracker = note;
    // Placed at once as well: the following in AttachedFlxText::update sets in with the next
    // update, and the label would stand at 0, 0 till then.
    typeText->setPosition(note->x + typeText->xAdd, note->y + typeText->yAdd);
    return typeText;
}

std::shared_ptr<AttachedFlxText> ChartingState::eventLabel(const std::shared_ptr<Note>& note) {
    std::string label = "Event: " + note->eventName + " (" + std::to_string(int64_t(std::floor(note->strumTime))) +
                        " ms)" + "\nValue 1: " + note->eventVal1 + "\nValue 2: " + note->eventVal2;
    // A row with several events shows how many and their names, for there is no one pair of values
    // to show.
    if (note->eventLength > 1) label = std::to_string(note->eventLength) + " Events:\n" + note->eventName;
    auto daText = std::make_shared<AttachedFlxText>(0, 0, 400, label, 12);
    daText->setFormat(Paths::font("vcr.ttf"), 12, 0xFFFFFFFF, FlxTextAlign::RIGHT, FlxTextBorderStyle::OUTLINE_FAST,
                      0xFF000000);
    daText->xAdd = -410;
    daText->setBorderSize(1);
    if (note->eventLength > 1) daText->yAdd += 8;
    curRenderedNoteType->add(daText);
    daText->sprTracker = note;
    daText->setPosition(note->x + daText->xAdd, note->y + daText->yAdd);
    return daText;
}

std::shared_ptr<Note> ChartingState::setupNoteData(const Dynamic& i, bool isNextSection) {
    // An event row has its list of entries where a note has its column, so it is not read as a
    // number.
    int daNoteInfo = i.at(1).isArray() ? 0 : i.at(1).toInt();
    const double daStrumTime = i.at(0).toFloat();
    const Dynamic daSus = i.at(2);

    auto note = Note::make(daStrumTime, daNoteInfo % 4, nullptr, false, true);
    // The missing sustain is what makes a row an event; a note without a hold has 0 here, not
    // null.
    if (!daSus.isNull()) {
        note->sustainLength = daSus.toFloat();
        note->set_noteType(i.at(3).isNull() ? std::nullopt : std::optional<std::string>(Std::string(i.at(3))));
    } else {
        note->loadGraphic(Paths::image("eventArrow"));
        const Dynamic list = i.at(1);
        // Values are filled in for a row with one event; with more, eventLabel shows names alone.
        note->eventName = getEventName(list);
        note->eventLength = list.isArray() ? int(list.asArray().size()) : 0;
        // A row whose list is empty reads as one empty event.
        if (note->eventLength == 0) {
            note->eventVal1.clear();
            note->eventVal2.clear();
        } else if (note->eventLength < 2) {
            const Dynamic first = list.at(0);
            note->eventVal1 = first.at(1).isNull() ? "null" : Std::string(first.at(1));
            note->eventVal2 = first.at(2).isNull() ? "null" : Std::string(first.at(2));
        }
        // -1 puts the note in the events' column: the x below becomes -1 cell + 1 cell = 0, while
        // lane 0 starts one cell in.
        note->noteData = -1;
        daNoteInfo = -1;
    }

    note->setGraphicSize(GRID_SIZE, GRID_SIZE);
    note->updateHitbox();
    note->x = std::floor(double(daNoteInfo) * GRID_SIZE) + GRID_SIZE;
    // The preview is drawn in the shown section's layout. If the next section is for the other
    // side, its lanes 0 to 3 move four cells right and 4 to 7 four cells left, so a character
    // keeps its side of the grid. Events stay in their column.
    if (isNextSection && section(curSec)["mustHitSection"].toBool() != section(curSec + 1)["mustHitSection"].toBool()) {
        if (daNoteInfo > 3) note->x -= GRID_SIZE * 4;
        else if (!daSus.isNull()) note->x += GRID_SIZE * 4;
    }

    // Measured from the shown section's start for the previewed rows too, so they come out below
    // the current grid without an offset of their own.
    note->y = getYfromStrumNotes(daStrumTime - sectionStartTime(), getSectionBeats());
    // A note timed well before its section is held just above the grid instead of being drawn far
    // off it.
    if (note->y < -150) note->y = -150;
    return note;
}

std::shared_ptr<FlxSprite> ChartingState::setupSusNote(const Note& note) {
    const double zoom = zoomFactor();
    const double span = 16 * Conductor::stepCrochet;
    // With 125 ms steps, 40-pixel cells and a zoom of 1, a hold of 500 ms maps to 500 / 2000 * 640
    // = 160 pixels. The height is 160 + 40 - 20 = 180; starting at the note's middle, it ends at
    // the foot of the cell four steps down.
    const double mapped = span != 0 ? note.sustainLength / span * (GRID_SIZE * 16 * zoom) : 0;
    int height = int(std::floor(mapped + GRID_SIZE * zoom - GRID_SIZE * 0.5));
    const int minHeight = int(GRID_SIZE * zoom * 0.5 + GRID_SIZE * 0.5);
    // Short holds still get a visible bar, and the 1 keeps the height positive whatever the zoom.
    height = std::max({height, minHeight, 1});
    auto spr = std::make_shared<FlxSprite>(note.x + GRID_SIZE * 0.5 - 4, note.y + GRID_SIZE * 0.5);
    // One pixel stretched: a long hold at a deep zoom would not fit in one picture.
    spr->makeGraphic(1, 1);
    spr->origin = FlxPoint(0, 0);
    spr->scale = FlxPoint(8, height);
    spr->width = 8;
    spr->height = height;
    return spr;
}

// --- sections -----------------------------------------------------------------------------------

void ChartingState::changeSection(int sec, bool updateMusic) {
    // An index outside the chart, or a section that is null, leads to section 0 instead. Section 0
    // has to exist for that, which create sees to by appending one.
    if (sec >= 0 && sec < sectionCount() && !section(sec).isNull()) {
        curSec = sec;
        if (updateMusic) {
            pauseMusic();
            // curSec must be set by now, as sectionStartTime counts up to it. The voices then take
            // their time from the music, so both stand at the same place.
            setMusicTime(sectionStartTime());
            if (vocals) {
                vocals->pause();
                vocals->setTime(musicTime());
            }
            updateCurStep();
        }
        const double blah1 = getSectionBeats();
        // Rebuilding the grid is needed if either height changed, and reloadGridLayer redraws the
        // notes itself. Otherwise redrawing the notes is enough.
        double blah2 = getSectionBeats(curSec + 1);
        if (sectionStartTime(1) > musicLength()) blah2 = 0;
        if (blah1 != lastSecBeats || blah2 != lastSecBeatsNext) reloadGridLayer();
        else updateGrid();
        updateSectionUI();
    } else {
        changeSection();
    }
    // Read back from the music, so the song position is right also when the music was left where
    // it was.
    Conductor::songPosition = musicTime();
    updateWaveform();
}

void ChartingState::resetSection(bool songBeginning) {
    updateGrid();
    pauseMusic();
    setMusicTime(sectionStartTime());
    // Going to the start overrides the section's time just set; curSec goes with it, so the shown
    // section and the time agree.
    if (songBeginning) {
        setMusicTime(0);
        curSec = 0;
    }
    if (vocals) {
        vocals->pause();
        vocals->setTime(musicTime());
    }
    updateCurStep();
    // Drawn again, as curSec may have changed since the first drawing.
    updateGrid();
    updateSectionUI();
    updateWaveform();
}

void ChartingState::addSection(double sectionBeats) { ChartEdits::addSection(_song, sectionBeats); }

void ChartingState::updateSectionUI() {
    const Dynamic sec = section(curSec);
    // Reads a flag as a chart may hold it: a number is cut to a whole one, so 1 is on and 0.5 is
    // off, and a text or a missing value is off.
    auto flag = [](const Dynamic& v) {
        if (v.isBool()) return v.asBool();
        if (v.isNumber()) return std::trunc(v.toFloat()) != 0;
        return false;
    };
    // Widgets not made yet are passed over.
    if (stepperBeats) stepperBeats->setValue(getSectionBeats());
    if (check_mustHitSection) check_mustHitSection->setChecked(flag(sec["mustHitSection"]));
    if (check_gfSection) check_gfSection->setChecked(flag(sec["gfSection"]));
    if (check_altAnim) check_altAnim->setChecked(flag(sec["altAnim"]));
    if (check_changeBPM) check_changeBPM->setChecked(flag(sec["changeBPM"]));
    if (stepperSectionBPM) stepperSectionBPM->setValue(sec["bpm"].isNumber() ? sec["bpm"].toFloat() : 0);
    updateHeads();
}

// --- heads --------------------------------------------------------------------------------------

void ChartingState::updateHeads() {
    const std::string healthIconP1 = loadHealthIconFromCharacter(Note::chartText(_song, "player1").value_or(""));
    const std::string healthIconP2 = loadHealthIconFromCharacter(Note::chartText(_song, "player2").value_or(""));
    const Dynamic sec = section(curSec);
    // The left icon stands over lanes 0 to 3, so it shows the character the section is for, and
    // the icons trade places with mustHitSection.
    if (sec["mustHitSection"].toBool()) {
        leftIcon->changeIcon(healthIconP1);
        rightIcon->changeIcon(healthIconP2);
    } else {
        leftIcon->changeIcon(healthIconP2);
        rightIcon->changeIcon(healthIconP1);
    }
    // Comes last because it replaces the left icon chosen above; the right one stays.
    if (sec["gfSection"].toBool()) leftIcon->changeIcon("gf");
}

std::string ChartingState::loadHealthIconFromCharacter(const std::string& character) {
    // The character file lookup keeps the name inside the characters folder and falls back to
    // the built-in default character's file.
    std::optional<CharacterFile> file = Character::loadCharacterFile(character);
    // Without a file, or with one that names no icon, the result is an empty name.
    return file && file->healthicon ? *file->healthicon : std::string();
}

// --- audio --------------------------------------------------------------------------------------

void ChartingState::loadSong() {
    if (FlxG::sound->music) FlxG::sound->music->stop();
    std::shared_ptr<SoundBuffer> voices = Paths::voices(currentSongName);
    // The track being replaced would otherwise play on beside the new one.
    if (vocals) {
        vocals->stop();
        FlxG::sound->list.remove(vocals);
    }
    // vocals is set even when the song has no voices, but then it holds no audio and is not put in
    // the sound list.
    vocals = std::make_shared<FlxSound>();
    if (voices) {
        vocals->loadEmbedded(voices);
        FlxG::sound->list.add(vocals);
    }
    // generateSong starts the music playing, so it is paused right after and put at the shown
    // section's start.
    generateSong();
    pauseMusic();
    Conductor::songPosition = sectionStartTime();
    setMusicTime(Conductor::songPosition);
}

void ChartingState::generateSong() {
    FlxG::sound->playMusic(Paths::inst(currentSongName), 0.6, true);
    if (instVolume) FlxG::sound->music->setVolume(instVolume->value());
    // Comes after the volume slider's value, which would otherwise undo the mute.
    if (check_mute_inst && check_mute_inst->checked()) FlxG::sound->music->setVolume(0);
    // The music keeps the callback, so a shared pointer in it would keep the editor alive. The
    // weak one lets the callback notice that the editor is gone and do nothing.
    std::weak_ptr<FlxState> weak = std::static_pointer_cast<FlxState>(shared_from_this());
    FlxG::sound->music->onComplete = [this, weak] {
        if (!weak.lock()) return;
        pauseMusic();
        Conductor::songPosition = 0;
        if (vocals) {
            vocals->pause();
            vocals->setTime(0);
        }
        // Back to section 0 at the song's end. This also sets the times of music and voices, so it
        // has to come before the voices are started.
        changeSection();
        curSec = 0;
        updateGrid();
        updateSectionUI();
        if (vocals) vocals->play();
    };
}

// Makes the class known by name. Arguments left out fall back to the numbers given here: size 8
// and the embedded font, for instance.
REFLECT_CLASS(AttachedFlxText, "editors.AttachedFlxText", FlxText)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<AttachedFlxText>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), textOr(a, 3),
                                                 intOr(a, 4, 8), boolOr(a, 5, true));
    })
    .field(REFLECTED(AttachedFlxText::sprTracker))
    .field(REFLECTED(AttachedFlxText::xAdd))
    .field(REFLECTED(AttachedFlxText::yAdd));

// Values after a method's name stand in for arguments left out, so changeSection called with none
// goes to section 0 and moves the music too. A member renamed in the class has to be renamed here
// as well.
REFLECT_CLASS(ChartingState, "editors.ChartingState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(ChartingState::GRID_SIZE))
    .staticField(REFLECTED(ChartingState::vortex))
    .staticField(REFLECTED(ChartingState::curSec))
    .staticField(REFLECTED(ChartingState::quantization))
    .staticField(REFLECTED(ChartingState::curQuant))
    .staticField(REFLECTED(ChartingState::noteTypeList))
    .staticField(REFLECTED(ChartingState::lastSong))
    .field(REFLECTED(ChartingState::_song))
    .field(REFLECTED(ChartingState::curSelectedNote))
    .field(REFLECTED(ChartingState::tempBpm))
    .field(REFLECTED(ChartingState::playbackSpeed))
    .field(REFLECTED(ChartingState::currentSongName))
    .field(REFLECTED(ChartingState::curZoom))
    .field(REFLECTED(ChartingState::zoomList))
    .field(REFLECTED(ChartingState::quantizations))
    .field(REFLECTED(ChartingState::curEventSelected))
    .field(REFLECTED(ChartingState::currentType))
    .field(REFLECTED(ChartingState::ignoreWarnings))
    .field(REFLECTED(ChartingState::mouseQuant))
    .field(REFLECTED(ChartingState::CAM_OFFSET))
    .field(REFLECTED(ChartingState::gridBG))
    .field(REFLECTED(ChartingState::nextGridBG))
    .field(REFLECTED(ChartingState::strumLine))
    .field(REFLECTED(ChartingState::leftIcon))
    .field(REFLECTED(ChartingState::rightIcon))
    .field(REFLECTED(ChartingState::vocals))
    .field(REFLECTED(ChartingState::lastSecBeats))
    .field(REFLECTED(ChartingState::lastSecBeatsNext))
    .method(REFLECTED(ChartingState::changeSection), 0, true)
    .method(REFLECTED(ChartingState::resetSection), false)
    .method(REFLECTED(ChartingState::addSection), 4.0)
    .method(REFLECTED(ChartingState::updateGrid))
    .method(REFLECTED(ChartingState::reloadGridLayer))
    .method(REFLECTED(ChartingState::updateZoom))
    .method(REFLECTED(ChartingState::updateHeads))
    .method(REFLECTED(ChartingState::sectionStartTime), 0)
    .method(REFLECTED(ChartingState::changeNoteSustain))
    .method(REFLECTED(ChartingState::undo))
    .method(REFLECTED(ChartingState::redo))
    .method(REFLECTED(ChartingState::updateNoteUI))
    .method(REFLECTED(ChartingState::changeEventSelected), 0)
    .method(REFLECTED(ChartingState::loadJson))
    .method(REFLECTED(ChartingState::loadAutosave))
    .method(REFLECTED(ChartingState::loadEvents))
    .method(REFLECTED(ChartingState::clearSong))
    .method(REFLECTED(ChartingState::clearEvents))
    .method(REFLECTED(ChartingState::autosaveSong))
    .method(REFLECTED(ChartingState::saveLevel))
    .method(REFLECTED(ChartingState::saveEvents))
    .field(REFLECTED(ChartingState::UI_box))
    .field(REFLECTED(ChartingState::UI_songTitle))
    .field(REFLECTED(ChartingState::_file))
    .field(REFLECTED(ChartingState::blockPressWhileTypingOn))
    .field(REFLECTED(ChartingState::blockPressWhileTypingOnStepper))
    .field(REFLECTED(ChartingState::blockPressWhileScrolling))
    .field(REFLECTED(ChartingState::bpmTxt))
    .field(REFLECTED(ChartingState::camPos))
    .field(REFLECTED(ChartingState::check_altAnim))
    .field(REFLECTED(ChartingState::check_changeBPM))
    .field(REFLECTED(ChartingState::check_gfSection))
    .field(REFLECTED(ChartingState::check_mustHitSection))
    .field(REFLECTED(ChartingState::check_mute_inst))
    .field(REFLECTED(ChartingState::check_vortex))
    .field(REFLECTED(ChartingState::check_warnings))
    .field(REFLECTED(ChartingState::colorSine))
    .field(REFLECTED(ChartingState::curRenderedNoteType))
    .field(REFLECTED(ChartingState::curRenderedNotes))
    .field(REFLECTED(ChartingState::curRenderedSustains))
    .field(REFLECTED(ChartingState::descText))
    .field(REFLECTED(ChartingState::disableAutoScrolling))
    .field(REFLECTED(ChartingState::dummyArrow))
    .field(REFLECTED(ChartingState::eventDropDown))
    .field(REFLECTED(ChartingState::gridLayer))
    .field(REFLECTED(ChartingState::instVolume))
    .field(REFLECTED(ChartingState::lastConductorPos))
    .field(REFLECTED(ChartingState::metronome))
    .field(REFLECTED(ChartingState::metronomeOffsetStepper))
    .field(REFLECTED(ChartingState::metronomeStepper))
    .field(REFLECTED(ChartingState::mouseScrollingQuant))
    .field(REFLECTED(ChartingState::nextRenderedNotes))
    .field(REFLECTED(ChartingState::nextRenderedSustains))
    .field(REFLECTED(ChartingState::noteSkinInputText))
    .field(REFLECTED(ChartingState::noteSplashesInputText))
    .field(REFLECTED(ChartingState::noteTypeDropDown))
    .field(REFLECTED(ChartingState::noteTypeIntMap))
    .field(REFLECTED(ChartingState::noteTypeMap))
    .field(REFLECTED(ChartingState::notesCopied))
    .field(REFLECTED(ChartingState::playSoundBf))
    .field(REFLECTED(ChartingState::playSoundDad))
    .field(REFLECTED(ChartingState::quant))
    .field(REFLECTED(ChartingState::sectionToCopy))
    .field(REFLECTED(ChartingState::selectedEventText))
    .field(REFLECTED(ChartingState::sliderRate))
    .field(REFLECTED(ChartingState::stageDropDown))
    .field(REFLECTED(ChartingState::stepperBeats))
    .field(REFLECTED(ChartingState::stepperSectionBPM))
    .field(REFLECTED(ChartingState::stepperSusLength))
    .field(REFLECTED(ChartingState::strumLineNotes))
    .field(REFLECTED(ChartingState::strumTimeInputText))
    .field(REFLECTED(ChartingState::text))
    .field(REFLECTED(ChartingState::undos))
    .field(REFLECTED(ChartingState::value1InputText))
    .field(REFLECTED(ChartingState::value2InputText))
    .field(REFLECTED(ChartingState::voicesVolume))
    .field(REFLECTED(ChartingState::wavData))
    .field(REFLECTED(ChartingState::waveformPrinted))
    .field(REFLECTED(ChartingState::waveformSprite))
    .field(REFLECTED(ChartingState::waveformUseInstrumental))
    .field(REFLECTED(ChartingState::waveformUseVoices))
    .field(REFLECTED(ChartingState::zoomTxt))
    // The table of events with their descriptions, as [name, description] rows.
    .propertyFn(
        "eventStuff",
        [](ChartingState& c) {
            // Built anew at each read and without a setter, so a script that changes the rows it
            // got leaves the editor's table as it was.
            DynArray rows;
            for (const auto& [name, description] : c.eventStuff)
                rows.push_back(Dynamic::array(DynArray{Dynamic(name), Dynamic(description)}));
            return Dynamic::array(std::move(rows));
        },
        nullptr)
    .method(REFLECTED(ChartingState::addChartingUI))
    .method(REFLECTED(ChartingState::addEventsUI))
    .method(REFLECTED(ChartingState::addNoteUI))
    .method(REFLECTED(ChartingState::addSectionUI))
    .method(REFLECTED(ChartingState::addSongUI))
    .method(REFLECTED(ChartingState::deleteNote))
    .method(REFLECTED(ChartingState::doANoteThing))
    .method(REFLECTED(ChartingState::generateSong))
    .method(REFLECTED(ChartingState::getEventName))
    .method(REFLECTED(ChartingState::getNotes))
    .method(REFLECTED(ChartingState::getYfromStrumNotes))
    .method(REFLECTED(ChartingState::loadHealthIconFromCharacter))
    .method(REFLECTED(ChartingState::loadSong))
    .method(REFLECTED(ChartingState::onSaveCancel))
    .method(REFLECTED(ChartingState::onSaveComplete))
    .method(REFLECTED(ChartingState::onSaveError))
    .method(REFLECTED(ChartingState::selectNote))
    .method(REFLECTED(ChartingState::setAllLabelsOffset))
    .method(REFLECTED(ChartingState::setupNoteData))
    .method(REFLECTED(ChartingState::setupSusNote))
    .method(REFLECTED(ChartingState::strumLineUpdateY))
    .method(REFLECTED(ChartingState::updateSectionUI))
    .method(REFLECTED(ChartingState::updateWaveform))
    .method(REFLECTED(ChartingState::getStrumTime), true)
    .method(REFLECTED(ChartingState::getYfromStrum), true)
    .method(REFLECTED(ChartingState::recalculateSteps), 0.0)
    // Left-out arguments keep their meaning: the place under the mouse, the section shown.
    .methodFn("addNote", 3,
              [](ChartingState& c, std::vector<Dynamic>& a) {
                  // A null or missing argument becomes an empty optional, which keeps it apart
                  // from a real 0, itself a usable time, column or type.
                  auto number = [&](size_t i) {
                      return argAt(a, i).isNull() ? std::nullopt : std::optional(argAt(a, i));
                  };
                  const auto strum = number(0), data = number(1), type = number(2);
                  c.addNote(strum ? std::optional(strum->toFloat()) : std::nullopt,
                            data ? std::optional(data->toInt()) : std::nullopt,
                            type ? std::optional(type->toInt()) : std::nullopt);
                  return Dynamic();
              })
    .methodFn("getSectionBeats", 1,
              [](ChartingState& c, std::vector<Dynamic>& a) {
                  const Dynamic& section = argAt(a, 0);
                  return Dynamic(c.getSectionBeats(section.isNull() ? std::nullopt : std::optional(section.toInt())));
              })
    .staticMethod(REFLECTED(ChartingState::sortByTime))
    .staticMethodFn("waveformData", 6, [](std::vector<Dynamic>& a) {
        // The optional arguments are picked out by position: 3 the multiplier (1 if left out), 4
        // the lists, 5 the number of rows (1280 if left out).
        const Dynamic& lists = argAt(a, 4);
        const Dynamic& rows = argAt(a, 5);
        const Dynamic& multiply = argAt(a, 3);
        // A script's call is one ask: the samples are decoded for it and let go after.
        const SoundBuffer* buffer = dynamicPtr<SoundBuffer>(argAt(a, 0));
        // The local pointer keeps the decoded samples alive for the length of the call. Without a
        // sound buffer, waveformData is given a null pointer.
        const std::shared_ptr<const PcmData> samples = buffer ? buffer->pcm() : nullptr;
        return DynamicConvert<ChartingState::WaveLists>::toDynamic(ChartingState::waveformData(
            samples.get(), argAt(a, 1).toFloat(), argAt(a, 2).toFloat(), multiply.isNull() ? 1.0 : multiply.toFloat(),
            lists.isNull() ? std::nullopt : std::optional(DynamicConvert<ChartingState::WaveLists>::fromDynamic(lists)),
            rows.isNull() ? 1280 : rows.toInt()));
    });
