/*
 * Shows a week's songs as a list with icons, and edits the selected song's icon and colour and the
 * week's hideFreeplay flag directly in weekFile. create builds the list and the panel, then
 * changeSelection copies the selected row into the panel; in the other direction getEvent and
 * updateBG write the panel's values back through selectedRow. curSelected indexes the song rows,
 * the text lines and iconArray alike, so the three must keep the same order. A week loaded from
 * disk arrives through the static WeekEditorState::loadedWeek, and update answers it by replacing
 * the whole screen.
 */
#include "editors/WeekEditorFreeplayState.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "HealthIcon.h"
#include "MenuNotice.h"
#include "Paths.h"
#include "WeekData.h"
#include "editors/EditorKeys.h"
#include "editors/MasterEditorMenu.h"
#include "editors/WeekEditorState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "sys/Clipboard.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"
#include "ui/FlxUIText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using EditorKeys::justPressed;

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// The near-black colour keeps the text readable on the light tab box.
std::shared_ptr<FlxUIText> label(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxUIText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

// Part i of a row's colour, counted 0 red, 1 green, 2 blue. A missing colour, a short list or a
// part that is not a number reads as 0, so [200, "x"] gives 200, 0, 0.
double colorPart(const DynArray& row, size_t i) {
    if (row.size() < 3 || !row[2].isArray()) return 0;
    const DynArray& color = row[2].asArray();
    return i < color.size() && color[i].isNumber() ? color[i].toFloat() : 0;
}

}  // namespace

// Anything but an object, such as the null of the default argument, starts a new week.
// addFreeplayUI relies on this when it calls weekFile.asObject() without a check.
WeekEditorFreeplayState::WeekEditorFreeplayState(const Dynamic& given) {
    weekFile = given.isObject() ? given : WeekData::createWeekFile();
}

// Returns a pointer into weekFile's own list, so writing through it edits the week. Use it at
// once: adding or removing songs can leave it dangling. On return the row has at least three
// entries, with a string at 1 and a list at 2, which is why callers index those without checks.
DynArray* WeekEditorFreeplayState::selectedRow() {
    DynArray* rows = WeekEditorState::songRows(weekFile);
    if (!rows || curSelected < 0 || size_t(curSelected) >= rows->size()) return nullptr;
    Dynamic& row = (*rows)[size_t(curSelected)];
    // A row short of its icon or colour is completed, so what the panel edits has a place.
    if (!row.isArray()) row = Dynamic::array(DynArray{row.isString() ? row : Dynamic("")});
    // A bare string row such as "Bopeebo" has become ["Bopeebo"] by now, and the steps below make
    // it ["Bopeebo", "dad", []].
    DynArray& r = row.asArray();
    if (r.empty()) r.push_back(Dynamic(""));
    if (r.size() < 2 || !r[1].isString()) {
        if (r.size() < 2) r.push_back(Dynamic("dad"));
        else r[1] = Dynamic("dad");
    }
    // The new colour list stays empty here; colorPart reads it as 0, 0, 0 until updateBG writes
    // three numbers into it.
    if (r.size() < 3 || !r[2].isArray()) {
        if (r.size() < 3) r.push_back(Dynamic::array());
        else r[2] = Dynamic::array();
    }
    return &r;
}

void WeekEditorFreeplayState::create() {
    bg = std::make_shared<FlxSprite>();
    if (auto picture = Paths::image("menuDesat")) bg->loadGraphic(picture);
    bg->antialiasing = ClientPrefs::globalAntialiasing;
    bg->color = FlxColor::WHITE;
    add(bg);

    grpSongs = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpSongs);

    // The list is read as it stands: rows are completed later, by selectedRow, when they are
    // selected. A row without a usable name or icon gives empty text here.
    const DynArray* rows = WeekEditorState::songRows(weekFile);
    const size_t count = rows ? rows->size() : 0;
    for (size_t i = 0; i < count; ++i) {
        const Dynamic& row = (*rows)[i];
        auto line = std::make_shared<Alphabet>(90, 320, WeekEditorState::rowText(row, 0), true);
        line->isMenuItem = true;
        line->targetY = int(i);
        grpSongs->add(line);
        line->snapToPosition();

        auto icon = std::make_shared<HealthIcon>(WeekEditorState::rowText(row, 1));
        icon->sprTracker = line;
        // One icon is pushed for each song row, in row order, so an icon's index here is its
        // song's index.
        iconArray.push_back(icon);
        add(icon);
    }
    // A week without songs still shows its one empty row, so the list is never blank.
    if (count == 0) {
        // This line gets no icon, so iconArray stays empty while curSelected is 0. That is why
        // each use of iconArray checks its size first.
        auto line = std::make_shared<Alphabet>(90, 320, "", true);
        line->isMenuItem = true;
        grpSongs->add(line);
        line->snapToPosition();
    }

    // The panel must exist before changeSelection runs, since that fills iconInputText and the
    // three steppers.
    addEditorBox();
    notice_ = MenuNotice::forEditor("WeekEditorState");
    add(notice_);
    changeSelection();
    MusicBeatState::create();
}

void WeekEditorFreeplayState::addEditorBox() {
    UI_box = std::make_shared<FlxUITabMenu>(nullptr, std::vector<StrNameLabel>{{"Freeplay", "Freeplay"}}, true);
    UI_box->resize(250, 200);
    // Placed from the right and bottom edges after resize has set the size: 250 wide with a margin
    // of 100 puts the left edge 350 pixels from the right of the screen.
    UI_box->x = FlxG::width - UI_box->width - 100;
    UI_box->y = FlxG::height - UI_box->height - 60;
    UI_box->scrollFactor = FlxPoint(0, 0);
    addFreeplayUI();
    add(UI_box);

    // The dark strip is added before the three buttons, so it is drawn behind them.
    auto blackBlack = std::make_shared<FlxSprite>(0, 670);
    blackBlack->makeGraphic(FlxG::width, 50, FlxColor::BLACK);
    blackBlack->alpha = 0.6;
    add(blackBlack);

    auto loadWeekButton = std::make_shared<FlxButton>(0, 685, "Load Week", [] { WeekEditorState::loadWeek(); });
    loadWeekButton->screenCenter(FlxAxes::X);
    // The outer buttons are centred first and then moved 120 pixels to either side of the middle
    // one.
    loadWeekButton->x -= 120;
    add(loadWeekButton);

    // The week goes along as the constructor argument, so edits made here carry on in the main
    // week screen; the file name needs no passing, as it is a static there.
    auto storyModeButton = std::make_shared<FlxButton>(
        0, 685, "Story Mode", [this] { MusicBeatState::switchState(std::make_shared<WeekEditorState>(weekFile)); });
    storyModeButton->screenCenter(FlxAxes::X);
    add(storyModeButton);

    auto saveWeekButton =
        std::make_shared<FlxButton>(0, 685, "Save Week", [this] { WeekEditorState::saveWeek(weekFile); });
    saveWeekButton->screenCenter(FlxAxes::X);
    saveWeekButton->x += 120;
    add(saveWeekButton);
}

void WeekEditorFreeplayState::addFreeplayUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Freeplay";

    // The steppers run from 0 to 255 in steps of 20 with no decimals. Their starting 255 is
    // replaced by the first changeSelection when the week has a song.
    bgColorStepperR = std::make_shared<FlxUINumericStepper>(10, 40, 20, 255, 0, 255, 0);
    bgColorStepperG = std::make_shared<FlxUINumericStepper>(80, 40, 20, 255, 0, 255, 0);
    bgColorStepperB = std::make_shared<FlxUINumericStepper>(150, 40, 20, 255, 0, 255, 0);

    auto copyColor = std::make_shared<FlxButton>(10, bgColorStepperR->y + 25, "Copy Color",
                                                 [this] { Clipboard::setText(copiedColor()); });
    auto pasteColorButton = std::make_shared<FlxButton>(140, copyColor->y, "Paste Color", [this] {
        const std::string clip = Clipboard::getText();
        if (!clip.empty()) pasteColor(clip);
    });

    iconInputText = std::make_shared<FlxUIInputText>(10, bgColorStepperR->y + 70, 100, "", 8);
    // A field listed here is one the author types into; this screen has a single such field.
    blockPressWhileTypingOn.push_back(iconInputText);

    hideFreeplayCheckbox =
        std::make_shared<FlxUICheckBox>(10, iconInputText->y + 30, "", "", "Hide Week from Freeplay?", 100);
    const Dynamic& hide = weekFile.asObject().get("hideFreeplay");
    // A missing flag, or one that is not a bool, shows as unticked and is left as it is until the
    // box is clicked.
    hideFreeplayCheckbox->setChecked(hide.isBool() && hide.asBool());
    hideFreeplayCheckbox->callback = [this] {
        weekFile.asObject().set("hideFreeplay", Dynamic(hideFreeplayCheckbox->checked()));
    };

    tab->add(label(10, bgColorStepperR->y - 18, "Selected background Color R/G/B:"));
    tab->add(label(10, iconInputText->y - 18, "Selected icon:"));
    tab->add(bgColorStepperR);
    tab->add(bgColorStepperG);
    tab->add(bgColorStepperB);
    tab->add(copyColor);
    tab->add(pasteColorButton);
    tab->add(iconInputText);
    tab->add(hideFreeplayCheckbox);
    UI_box->addGroup(tab);
    UI_box->setSelectedTabId("Freeplay");
}

// Reads the colour shown in the background, which updateBG has clamped, and gives text such as
// "146,113,253" that pasteColor takes back.
std::string WeekEditorFreeplayState::copiedColor() const {
    const FlxColor c = bg->color;
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// Takes the first three numbers of a comma-separated text. Fewer than three change nothing.
void WeekEditorFreeplayState::pasteColor(const std::string& text) {
    const std::string trimmed = StringTools::trim(text);
    std::vector<int> numbers;
    size_t start = 0;
    for (;;) {
        const size_t comma = trimmed.find(',', start);
        const std::string piece = trimmed.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // A piece that is no number is skipped rather than counted as 0, so "x,10,20,30" still
        // gives 10, 20, 30. Signs are dropped and large values capped: "300,-20,10" becomes 255,
        // 20, 10.
        if (const std::optional<int> n = Std::parseInt(piece)) numbers.push_back(std::min(std::abs(*n), 255));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (numbers.size() < 3) return;
    bgColorStepperR->setValue(numbers[0]);
    bgColorStepperG->setValue(numbers[1]);
    bgColorStepperB->setValue(numbers[2]);
    // Called once all three steppers are set, because it stores the three values in the row
    // together.
    updateBG();
}

// Moves the selection by change, wrapping at both ends, and refills the panel. With 0 it just
// refreshes, which is how create uses it.
void WeekEditorFreeplayState::changeSelection(int change) {
    FlxG::sound->play(Paths::sound("scrollMenu"), 0.4);
    const DynArray* rows = WeekEditorState::songRows(weekFile);
    const int count = rows ? int(rows->size()) : 0;
    curSelected += change;
    // With 5 songs, -1 becomes 4 and 5 becomes 0. With none, count - 1 is -1 again, and the next
    // line brings that back to 0.
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count || count == 0) curSelected = 0;

    for (const auto& icon : iconArray) icon->alpha = 0.6;
    if (size_t(curSelected) < iconArray.size()) iconArray[size_t(curSelected)]->alpha = 1;

    // k counts real lines and passes over null members, so it stays in step with the song index.
    // With song 2 selected, the first four lines get targetY -2, -1, 0 and 1.
    int k = 0;
    for (const auto& line : grpSongs->members) {
        if (!line) continue;
        line->targetY = k - curSelected;
        line->alpha = line->targetY == 0 ? 1 : 0.6;
        ++k;
    }

    DynArray* row = selectedRow();
    if (!row) {
        // Nothing to edit: the panel shows empty values and the background its plain colour.
        iconInputText->setText("");
        // With no row to write to, this just paints the background from the steppers' present
        // values.
        updateBG();
        return;
    }
    // curSelected has already moved, so the row traced and shown from here on is the newly
    // selected one.
    trace(Json::stringify(Dynamic::array(*row)));
    iconInputText->setText(WeekEditorState::rowText(Dynamic::array(*row), 1));
    bgColorStepperR->setValue(roundHalfUp(colorPart(*row, 0)));
    bgColorStepperG->setValue(roundHalfUp(colorPart(*row, 1)));
    bgColorStepperB->setValue(roundHalfUp(colorPart(*row, 2)));
    updateBG();
}

// Copies the steppers into the selected row and the background. The row is written whole, so a
// colour with missing parts becomes three whole numbers as soon as its song is selected.
void WeekEditorFreeplayState::updateBG() {
    const int r = roundHalfUp(bgColorStepperR->value());
    const int g = roundHalfUp(bgColorStepperG->value());
    const int b = roundHalfUp(bgColorStepperB->value());
    if (DynArray* row = selectedRow()) (*row)[2] = Dynamic::array(DynArray{Dynamic(r), Dynamic(g), Dynamic(b)});
    bg->color = FlxColor::fromRGB(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

void WeekEditorFreeplayState::getEvent(const std::string& name, const Dynamic& sender, const Dynamic&,
                                       const std::vector<Dynamic>&) {
    if (name == FlxUIInputText::CHANGE_EVENT) {
        FlxUIInputText* field = dynamicPtr<FlxUIInputText>(sender);
        // Events are matched by the sending object, so a change in some other text field is
        // ignored.
        if (!field || field != iconInputText.get()) return;
        DynArray* row = selectedRow();
        if (!row) return;
        (*row)[1] = Dynamic(field->text());
        if (size_t(curSelected) < iconArray.size()) {
            HealthIcon& icon = *iconArray[size_t(curSelected)];
            // The name is still being typed, and "da" on the way to "dad" would count as missing.
            // tellsMissing is off for this one change, and iconTyped_ leaves the report to update.
            icon.tellsMissing = false;
            icon.changeIcon(field->text());
            icon.tellsMissing = true;
            iconTyped_ = true;
        }
    } else if (name == FlxUINumericStepper::CHANGE_EVENT) {
        FlxUINumericStepper* stepper = dynamicPtr<FlxUINumericStepper>(sender);
        if (stepper &&
            (stepper == bgColorStepperR.get() || stepper == bgColorStepperG.get() || stepper == bgColorStepperB.get()))
            updateBG();
    }
}

std::string WeekEditorFreeplayState::notice() const { return notice_ ? notice_->line() : std::string(); }

void WeekEditorFreeplayState::update(double elapsed) {
    if (WeekEditorState::loadedWeek.isObject()) {
        // This screen still gets its update for the frame before it is replaced.
        MusicBeatState::update(elapsed);
        FlxTransitionableState::skipNextTransIn = true;
        FlxTransitionableState::skipNextTransOut = true;
        MusicBeatState::switchState(std::make_shared<WeekEditorFreeplayState>(WeekEditorState::loadedWeek));
        // Cleared after the new screen has been built from it; left set, the new screen would find
        // it and switch again on its own first update.
        WeekEditorState::loadedWeek = Dynamic();
        return;
    }

    const std::shared_ptr<FlxUIInputText> typing = EditorKeys::typingIn();
    if (!typing && iconTyped_) {
        // The author has stopped at this name: a missing icon is said once, for it.
        iconTyped_ = false;
        // An empty missingLine means there is nothing to report for the icon.
        if (size_t(curSelected) < iconArray.size() && !iconArray[size_t(curSelected)]->missingLine.empty())
            trace(iconArray[size_t(curSelected)]->missingLine);
    }
    if (typing) {
        // typing was read at the top of the frame, so the menu keys below stay off until the next
        // frame even though the focus is dropped here.
        if (justPressed(FlxKey::ENTER)) typing->setHasFocus(false);
    } else {
        if (justPressed(FlxKey::ESCAPE)) {
            MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
            FlxG::sound->playMusic(Paths::music("freakyMenu"));
        }
        if (controls().UI_UP_P()) changeSelection(-1);
        if (controls().UI_DOWN_P()) changeSelection(1);
    }
    MusicBeatState::update(elapsed);
}

// The factory passes its first argument to the constructor, so a value there that is not an object
// opens a new week.
REFLECT_CLASS(WeekEditorFreeplayState, "editors.WeekEditorFreeplayState", MusicBeatState)
    .factory([](std::vector<Dynamic>& a) { return std::make_shared<WeekEditorFreeplayState>(argAt(a, 0)); })
    .field(REFLECTED(WeekEditorFreeplayState::weekFile))
    .field(REFLECTED(WeekEditorFreeplayState::bg))
    .field(REFLECTED(WeekEditorFreeplayState::grpSongs))
    .field(REFLECTED(WeekEditorFreeplayState::iconArray))
    .field(REFLECTED(WeekEditorFreeplayState::curSelected))
    .field(REFLECTED(WeekEditorFreeplayState::UI_box))
    .field(REFLECTED(WeekEditorFreeplayState::blockPressWhileTypingOn))
    .field(REFLECTED(WeekEditorFreeplayState::bgColorStepperR))
    .field(REFLECTED(WeekEditorFreeplayState::bgColorStepperG))
    .field(REFLECTED(WeekEditorFreeplayState::bgColorStepperB))
    .field(REFLECTED(WeekEditorFreeplayState::iconInputText))
    .method(REFLECTED(WeekEditorFreeplayState::addEditorBox))
    .method(REFLECTED(WeekEditorFreeplayState::addFreeplayUI))
    .method(REFLECTED(WeekEditorFreeplayState::changeSelection), 0)
    .method(REFLECTED(WeekEditorFreeplayState::updateBG));
