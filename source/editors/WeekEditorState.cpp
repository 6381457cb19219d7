/*
 * Edits one week record for story mode: typed changes reach getEvent, which writes them into
 * weekFile and refreshes the part of the preview they affect, while reloadAllShit goes the other
 * way and fills all the fields from the record. Loading and saving are static and shared with the
 * free-play editor, with weekFileName, loadedWeek and the one file dialog as common state. A
 * chosen file is not put on screen by its handler: onLoadComplete leaves the record in loadedWeek,
 * and the running screen's update takes it. The preview sprites must exist before the panel is
 * built, because building the panel already refreshes the title image.
 */
#include "editors/WeekEditorState.h"

#include "ClientPrefs.h"
#include "DiscordClient.h"
#include "MenuCharacter.h"
#include "MenuItem.h"
#include "MenuNotice.h"
#include "Paths.h"
#include "WeekData.h"
#include "editors/EditorFileDialog.h"
#include "editors/EditorKeys.h"
#include "editors/MasterEditorMenu.h"
#include "editors/WeekEditorFreeplayState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "sys/Assets.h"
#include "sys/FileReference.h"
#include "sys/FileSystem.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUITabMenu.h"
#include "ui/FlxUIText.h"

#include <algorithm>
#include <cctype>

namespace {

using EditorKeys::justPressed;

// Works on its own copy, one byte at a time. The unsigned char matters: passing a negative char to
// std::toupper is undefined.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// A panel label, dark so it reads on the light box.
std::shared_ptr<FlxUIText> label(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxUIText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

// A missing key or a value of another type reads as empty text, so a field can be filled from any
// record. The record itself is not corrected.
std::string textOf(const Dynamic& week, const char* key) {
    if (!week.isObject()) return "";
    const Dynamic& v = week.asObject().get(key);
    return v.isString() ? v.asString() : std::string();
}

// Anything but a true bool counts as false, and a missing key does too. For "startUnlocked" this
// means that a week without the key shows as locked.
bool boolOf(const Dynamic& week, const char* key) {
    if (!week.isObject()) return false;
    const Dynamic& v = week.asObject().get(key);
    return v.isBool() && v.asBool();
}

// The character list is read with rowText, which does the range and type checks: a list of two
// names gives "" for index 2.
std::string characterAt(const Dynamic& week, size_t i) {
    if (!week.isObject()) return "";
    const Dynamic& list = week.asObject().get("weekCharacters");
    return list.isArray() ? WeekEditorState::rowText(list, i) : std::string();
}

// The song-row defaults of a new song: the icon "dad" and its free-play colour.
Dynamic defaultIcon() { return Dynamic("dad"); }
// Red, green and blue in that order, the layout the free-play editor reads by index. A new list is
// built on every call, so songs do not share one colour.
Dynamic defaultColor() { return Dynamic::array(DynArray{Dynamic(146), Dynamic(113), Dynamic(253)}); }

// Sets entry i, filling any gap before it with nulls: index 2 on ["Fresh"] gives ["Fresh", null,
// value].
void putAt(DynArray& row, size_t i, Dynamic value) {
    while (row.size() <= i) row.push_back(Dynamic());
    row[i] = std::move(value);
}

// The number an icon value starts with, as a whole number (0 when it does not start with one).
bool startsWithNonZeroNumber(const Dynamic& icon) {
    // The answer is whether that number is other than zero: 3, "3" and " -12abc" give true, while
    // 0, "0", "dad" and "bf-10" give false.
    if (icon.isNumber()) return icon.toInt() != 0;
    if (!icon.isString()) return false;
    const std::string& s = icon.asString();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // One sign is allowed after the blanks; a second one stops the digit loop at once and the
    // answer is false.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool nonZero = false, digits = false;
    // Digits are looked at singly and not turned into a number, so a very long run cannot
    // overflow. "007" counts as non-zero because of its last digit.
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        digits = true;
        if (s[i] != '0') nonZero = true;
    }
    return digits && nonZero;
}

}  // namespace

// The file name changes in just one of the two cases. A given week, as when coming back from the
// free-play editor, keeps the weekFileName already in the static; a new week starts as "week1".
WeekEditorState::WeekEditorState(const Dynamic& given) {
    weekFile = WeekData::createWeekFile();
    if (given.isObject()) {
        weekFile = given;
    } else {
        weekFileName = "week1";
        // A week loaded while no week screen ran belongs to an earlier visit: a fresh editor
        // must not pick it up on its first frame.
        loadedWeek = Dynamic();
    }
}

// The null pointer hands over no screen, just the type. The dialog is one static object, so it
// outlives a switch between the two editors while a file window is open.
EditorFileDialog WeekEditorState::_file{static_cast<WeekEditorState*>(nullptr)};

// Gives the list inside the week, not a copy, so callers edit the week through it even though the
// parameter is const. Null means there is no list at all, which differs from an empty list. The
// pointer must not be kept once "songs" is replaced.
DynArray* WeekEditorState::songRows(const Dynamic& week) {
    if (!week.isObject()) return nullptr;
    Dynamic* songs = week.asObject().find("songs");
    return songs && songs->isArray() ? &songs->asArray() : nullptr;
}

// Entry i of a list as text, or "" when the row is no list, is too short or holds something else
// there. For ["Fresh", "dad", [146, 113, 253]], index 1 gives "dad" and index 2 gives "".
std::string WeekEditorState::rowText(const Dynamic& row, size_t i) {
    if (!row.isArray() || i >= row.asArray().size()) return "";
    const Dynamic& v = row.asArray()[i];
    return v.isString() ? v.asString() : std::string();
}

// Looks in the mod folders first and then among the game's own assets. Callers ask this before
// Paths::image, so a name that is still being typed is not requested as a picture.
bool WeekEditorState::imageExists(const std::string& key) {
    if (key.empty()) return false;
    const std::string relative = "images/" + key + ".png";
    return FileSystem::exists(Paths::modFolders(relative)) ||
           Assets::exists(Paths::getPath(relative, AssetType::IMAGE), AssetType::IMAGE);
}

// Shows a line on whichever of the two editors is running, since both make their notice under the
// same name. A dialog can finish after the author has left both; then no notice is found and the
// line is dropped.
void WeekEditorState::tell(const std::string& line) {
    if (const std::shared_ptr<MenuNotice> notice = MenuNotice::onRunningScreen("WeekEditorState")) notice->show(line);
}

// Empty until create has made the notice.
std::string WeekEditorState::notice() const { return notice_ ? notice_->line() : std::string(); }

void WeekEditorState::create() {
    const double W = FlxG::width;
    const bool smooth = ClientPrefs::globalAntialiasing;

    txtWeekTitle = std::make_shared<FlxText>(W * 0.7, 10, 0, "", 32);
    txtWeekTitle->setFormat("VCR OSD Mono", 32, FlxColor::WHITE, FlxTextAlign::RIGHT);
    txtWeekTitle->alpha = 0.7;

    auto ui = Paths::getSparrowAtlas("campaign_menu_UI_assets");
    auto bgYellow = std::make_shared<FlxSprite>(0, 56);
    bgYellow->makeGraphic(int(W), 386, 0xFFF9CF51);
    bgSprite = std::make_shared<FlxSprite>(0, 56);
    bgSprite->antialiasing = smooth;

    // Starts at 56 + 396 = 452 and then moves down by its own height and 20 more; the height is
    // known once the item has been made.
    weekThing = std::make_shared<MenuItem>(0, bgSprite->y + 396, weekFileName);
    weekThing->y += weekThing->height + 20;
    weekThing->antialiasing = smooth;
    add(weekThing);

    auto blackBar = std::make_shared<FlxSprite>();
    blackBar->makeGraphic(int(W), 56, FlxColor::BLACK);
    add(blackBar);

    // Made here but added after the yellow strip and the background picture, so the characters are
    // drawn in front of both.
    grpWeekCharacters = std::make_shared<FlxTypedGroup<MenuCharacter>>();

    lock = std::make_shared<FlxSprite>();
    lock->setFrames(ui);
    lock->animation->addByPrefix("lock", "lock");
    lock->animation->play("lock");
    lock->antialiasing = smooth;
    add(lock);

    missingFileText = std::make_shared<FlxText>(0, 0, W, "", 24);
    missingFileText->setFormat(Paths::font("vcr.ttf"), 24, FlxColor::WHITE, FlxTextAlign::CENTER,
                               FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
    missingFileText->setBorderStyle(FlxTextBorderStyle::OUTLINE, FlxColor::BLACK, 2);
    // Stays hidden until reloadWeekThing finds no title image for the typed file name.
    missingFileText->visible = false;
    add(missingFileText);

    for (size_t i = 0; i < 3; ++i) {
        // The three stand a quarter of the screen apart: at a width of 1280 their x is 170, 490
        // and 810. A missing name gives empty text, so there are three members whatever the record
        // holds.
        auto character = std::make_shared<MenuCharacter>(W * 0.25 * double(i + 1) - 150, characterAt(weekFile, i));
        character->y += 70;
        grpWeekCharacters->add(character);
    }
    // The strip and the background picture share the same top edge, with the strip behind. When
    // reloadBG hides the picture, the plain yellow is what shows.
    add(bgYellow);
    add(bgSprite);
    add(grpWeekCharacters);

    auto tracksLabel = std::make_shared<FlxSprite>(W * 0.07, bgSprite->y + 435);
    if (auto picture = Paths::image("Menu_Tracks")) tracksLabel->loadGraphic(picture);
    tracksLabel->antialiasing = smooth;
    add(tracksLabel);

    txtTracklist = std::make_shared<FlxText>(W * 0.05, tracksLabel->y + 60, 0, "", 32);
    txtTracklist->setAlignment(FlxTextAlign::CENTER);
    txtTracklist->setFont(Paths::font("vcr.ttf"));
    txtTracklist->color = 0xFFE55777;
    add(txtTracklist);
    add(txtWeekTitle);

    // Must come after weekThing, lock and missingFileText are made: addWeekUI calls
    // reloadWeekThing, which uses all three.
    addEditorBox();
    notice_ = MenuNotice::forEditor("WeekEditorState");
    add(notice_);
    // Needs every field, checkbox and preview sprite made above. It also puts right the title
    // image, which was first looked up with an empty file name while the panel was being built.
    reloadAllShit();

    if (FlxG::mouse) FlxG::mouse->setVisible(true);
    MusicBeatState::create();
}

// Puts the two-tab panel in the bottom right corner and the three file and screen buttons along
// the bottom.
void WeekEditorState::addEditorBox() {
    UI_box =
        std::make_shared<FlxUITabMenu>(nullptr, std::vector<StrNameLabel>{{"Week", "Week"}, {"Other", "Other"}}, true);
    UI_box->resize(250, 375);
    UI_box->x = FlxG::width - UI_box->width;
    UI_box->y = FlxG::height - UI_box->height;
    UI_box->scrollFactor = FlxPoint(0, 0);
    // addWeekUI comes before addOtherUI, and until the second has run lockedCheckbox is null;
    // reloadWeekThing allows for that.
    addWeekUI();
    addOtherUI();
    UI_box->setSelectedTabId("Week");
    add(UI_box);

    // The handler captures no screen, as loading works on statics alone.
    auto loadButton = std::make_shared<FlxButton>(0, 650, "Load Week", [] { loadWeek(); });
    loadButton->screenCenter(FlxAxes::X);
    loadButton->x -= 120;
    add(loadButton);

    // Passes the record itself on, so the free-play editor goes on with the edits made here, saved
    // or not.
    auto freeplayButton = std::make_shared<FlxButton>(0, 650, "Freeplay", [this] {
        MusicBeatState::switchState(std::make_shared<WeekEditorFreeplayState>(weekFile));
    });
    freeplayButton->screenCenter(FlxAxes::X);
    add(freeplayButton);

    auto saveButton = std::make_shared<FlxButton>(0, 650, "Save Week", [this] { saveWeek(weekFile); });
    saveButton->screenCenter(FlxAxes::X);
    saveButton->x += 120;
    add(saveButton);
}

// Most positions follow from the field above: the column's y values run 30, 70, 110, 170, 230 and
// 270, with the checkbox at 310. Moving songsInputText down moves the rest with it. The fields
// start empty and are filled by reloadAllShit.
void WeekEditorState::addWeekUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Week";

    songsInputText = std::make_shared<FlxUIInputText>(10, 30, 200, "", 8);
    // Each text field is listed here as well as added to the tab; a new field needs both, and a
    // branch in getEvent to store what is typed.
    blockPressWhileTypingOn.push_back(songsInputText);
    opponentInputText = std::make_shared<FlxUIInputText>(10, songsInputText->y + 40, 70, "", 8);
    blockPressWhileTypingOn.push_back(opponentInputText);
    boyfriendInputText = std::make_shared<FlxUIInputText>(opponentInputText->x + 75, opponentInputText->y, 70, "", 8);
    blockPressWhileTypingOn.push_back(boyfriendInputText);
    girlfriendInputText = std::make_shared<FlxUIInputText>(boyfriendInputText->x + 75, opponentInputText->y, 70, "", 8);
    blockPressWhileTypingOn.push_back(girlfriendInputText);
    backgroundInputText = std::make_shared<FlxUIInputText>(10, opponentInputText->y + 40, 120, "", 8);
    blockPressWhileTypingOn.push_back(backgroundInputText);
    displayNameInputText = std::make_shared<FlxUIInputText>(10, backgroundInputText->y + 60, 200, "", 8);
    blockPressWhileTypingOn.push_back(displayNameInputText);
    weekNameInputText = std::make_shared<FlxUIInputText>(10, displayNameInputText->y + 60, 150, "", 8);
    blockPressWhileTypingOn.push_back(weekNameInputText);
    weekFileInputText = std::make_shared<FlxUIInputText>(10, weekNameInputText->y + 40, 100, "", 8);
    blockPressWhileTypingOn.push_back(weekFileInputText);
    // weekFileInputText must exist by now for its text to be read. It is still empty, so this
    // first call hides the title image and shows the missing-file line.
    reloadWeekThing();

    hideCheckbox =
        std::make_shared<FlxUICheckBox>(10, weekFileInputText->y + 40, "", "", "Hide Week from Story Mode?", 100);
    // Checkboxes write to the record through their own callbacks, while text fields go through
    // getEvent.
    hideCheckbox->callback = [this] {
        if (weekFile.isObject()) weekFile.asObject().set("hideStoryMode", Dynamic(hideCheckbox->checked()));
    };

    tab->add(label(songsInputText->x, songsInputText->y - 18, "Songs:"));
    tab->add(label(opponentInputText->x, opponentInputText->y - 18, "Characters:"));
    tab->add(label(backgroundInputText->x, backgroundInputText->y - 18, "Background Asset:"));
    tab->add(label(displayNameInputText->x, displayNameInputText->y - 18, "Display Name:"));
    tab->add(label(weekNameInputText->x, weekNameInputText->y - 18, "Week Name (for Reset Score Menu):"));
    tab->add(label(weekFileInputText->x, weekFileInputText->y - 18, "Week File:"));
    for (const auto& field : {songsInputText, opponentInputText, boyfriendInputText, girlfriendInputText,
                              backgroundInputText, displayNameInputText, weekNameInputText, weekFileInputText})
        tab->add(field);
    tab->add(hideCheckbox);
    UI_box->addGroup(tab);
}

void WeekEditorState::addOtherUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Other";

    lockedCheckbox = std::make_shared<FlxUICheckBox>(10, 30, "", "", "Week starts Locked", 100);
    // The box shows the opposite of what is stored: ticking "Week starts Locked" sets
    // startUnlocked to false. The callback reads hiddenUntilUnlockCheckbox through the member when
    // it is clicked, so it does not matter that the box is made after it.
    lockedCheckbox->callback = [this] {
        const bool locked = lockedCheckbox->checked();
        if (weekFile.isObject()) weekFile.asObject().set("startUnlocked", Dynamic(!locked));
        lock->visible = locked && weekThing->visible;
        // 0.4 when unlocked and 1 when locked: being hidden until unlocked has a meaning just for
        // a locked week. This is looks alone, and the stored value stays as it is.
        hiddenUntilUnlockCheckbox->alpha = 0.4 + 0.6 * (locked ? 1 : 0);
    };
    hiddenUntilUnlockCheckbox =
        std::make_shared<FlxUICheckBox>(10, lockedCheckbox->y + 25, "", "", "Hidden until Unlocked", 110);
    hiddenUntilUnlockCheckbox->alpha = 0.4;
    hiddenUntilUnlockCheckbox->callback = [this] {
        if (weekFile.isObject())
            weekFile.asObject().set("hiddenUntilUnlocked", Dynamic(hiddenUntilUnlockCheckbox->checked()));
    };

    weekBeforeInputText = std::make_shared<FlxUIInputText>(10, hiddenUntilUnlockCheckbox->y + 55, 100, "", 8);
    blockPressWhileTypingOn.push_back(weekBeforeInputText);
    difficultiesInputText = std::make_shared<FlxUIInputText>(10, weekBeforeInputText->y + 60, 200, "", 8);
    blockPressWhileTypingOn.push_back(difficultiesInputText);

    tab->add(label(weekBeforeInputText->x, weekBeforeInputText->y - 28,
                   "Week File name of the Week you have\nto finish for Unlocking:"));
    tab->add(label(difficultiesInputText->x, difficultiesInputText->y - 20, "Difficulties:"));
    tab->add(label(difficultiesInputText->x, difficultiesInputText->y + 20,
                   "Default difficulties are \"Easy, Normal, Hard\"\nwithout quotes."));
    tab->add(weekBeforeInputText);
    tab->add(difficultiesInputText);
    tab->add(hiddenUntilUnlockCheckbox);
    tab->add(lockedCheckbox);
    UI_box->addGroup(tab);
}

// Fills the whole screen from weekFile and weekFileName. Called at the end of create and again
// when update takes a loaded week, so a new field has to be filled here too or it would keep
// showing the previous week's value.
void WeekEditorState::reloadAllShit() {
    std::string songs;
    if (const DynArray* rows = songRows(weekFile)) {
        // Names are joined as getEvent splits them: "Fresh, Dad Battle". A row without a text name
        // still takes its place between the commas, so names and rows keep the same positions.
        for (size_t i = 0; i < rows->size(); ++i) songs += (i ? ", " : "") + rowText((*rows)[i], 0);
    }
    songsInputText->setText(songs);
    backgroundInputText->setText(textOf(weekFile, "weekBackground"));
    displayNameInputText->setText(textOf(weekFile, "storyName"));
    weekNameInputText->setText(textOf(weekFile, "weekName"));
    // Set before reloadWeekThing below, which looks for the title image by this field's text and
    // not by weekFileName.
    weekFileInputText->setText(weekFileName);
    opponentInputText->setText(characterAt(weekFile, 0));
    boyfriendInputText->setText(characterAt(weekFile, 1));
    girlfriendInputText->setText(characterAt(weekFile, 2));
    hideCheckbox->setChecked(boolOf(weekFile, "hideStoryMode"));
    weekBeforeInputText->setText(textOf(weekFile, "weekBefore"));
    difficultiesInputText->setText(textOf(weekFile, "difficulties"));

    // A record without startUnlocked is shown as locked, the opposite of what a missing flag does
    // for the other two checkboxes.
    lockedCheckbox->setChecked(!boolOf(weekFile, "startUnlocked"));
    // A first answer from the present title image; reloadWeekThing below works it out again once
    // the image for the new file name is known.
    lock->visible = lockedCheckbox->checked() && weekThing->visible;
    hiddenUntilUnlockCheckbox->setChecked(boolOf(weekFile, "hiddenUntilUnlocked"));
    hiddenUntilUnlockCheckbox->alpha = 0.4 + 0.6 * (lockedCheckbox->checked() ? 1 : 0);

    reloadBG();
    reloadWeekThing();
    updateText();
}

// Shows the background picture named in the record. An empty name, an invalid one, a file that is
// not there and a picture that does not load all end at the last line, with the sprite hidden.
void WeekEditorState::reloadBG() {
    bgSprite->visible = true;
    const std::string name = textOf(weekFile, "weekBackground");
    // A name is one file name: anything else finds no picture rather than one outside the folder.
    const std::string key = "menubackgrounds/menu_" + name;
    // With "stage" the key is menubackgrounds/menu_stage and the file
    // images/menubackgrounds/menu_stage.png.
    if (!name.empty() && Paths::isValidName("menu_" + name) && imageExists(key)) {
        if (auto picture = Paths::image(key)) {
            bgSprite->loadGraphic(picture);
            return;
        }
    }
    bgSprite->visible = false;
}

// Refreshes the title image, the lock and the missing-file line together; of the image and the
// line, exactly one is visible afterwards. It needs the three sprites, but copes with fields that
// are not made yet.
void WeekEditorState::reloadWeekThing() {
    weekThing->visible = true;
    missingFileText->visible = false;
    const std::string name = StringTools::trim(weekFileInputText ? weekFileInputText->text() : std::string());
    // Stays null for an empty or invalid name, for a missing file and for a picture that does not
    // load, so the one test below covers all four.
    std::shared_ptr<FlxGraphic> picture;
    if (!name.empty() && Paths::isValidName(name) && imageExists("storymenu/" + name))
        picture = Paths::image("storymenu/" + name);
    if (picture) {
        weekThing->loadGraphic(picture);
    } else {
        weekThing->visible = false;
        missingFileText->visible = true;
        missingFileText->setText("MISSING FILE: images/storymenu/" + name + ".png");
    }
    // The lock stands beside the title image and goes with it: beside no image it would stand
    // in the middle of the missing-file line.
    lock->visible = weekThing->visible && lockedCheckbox && lockedCheckbox->checked();
    // The new picture may be wider or narrower, so centring has to follow the load.
    recalculateStuffPosition();
    // Uses weekFileName and not the field's text, so a caller that changes the name must set the
    // static first, as getEvent does.
    DiscordClient::changePresence("Week Editor", "Editting: " + weekFileName);
}

// With a 400 pixel wide image on a 1280 pixel screen, the image goes to x = 440 and the lock to
// 440 + 400 + 10 = 850. The lock's y is set in update.
void WeekEditorState::recalculateStuffPosition() {
    weekThing->x = (FlxG::width - weekThing->width) / 2;
    lock->x = weekThing->x + weekThing->width + 10;
}

// Refreshes the parts of the preview made from text: characters, track list and title.
void WeekEditorState::updateText() {
    // Member i of the group shows entry i of weekCharacters, so the order in which create added
    // them matters. Entries past the group's size are not shown.
    for (size_t i = 0; i < grpWeekCharacters->members.size(); ++i)
        if (const auto& member = grpWeekCharacters->members[i]) member->changeCharacter(characterAt(weekFile, i));

    std::string list;
    if (const DynArray* rows = songRows(weekFile))
        for (const Dynamic& row : *rows) list += rowText(row, 0) + "\n";
    txtTracklist->setText(upper(list));
    // Centring depends on the text's width, so it follows setText. The shift then leaves the
    // list's middle at 15% of the screen: 640 - 448 = 192 at a width of 1280.
    txtTracklist->screenCenter(FlxAxes::X);
    txtTracklist->x -= FlxG::width * 0.35;

    txtWeekTitle->setText(upper(textOf(weekFile, "storyName")));
    // The title grows to the left: x is worked out again from the new width to keep 10 pixels free
    // at the right edge.
    txtWeekTitle->x = FlxG::width - (txtWeekTitle->width + 10);
}

void WeekEditorState::update(double elapsed) {
    // A file dialog answers outside this screen's own calls, so the record waits in the static
    // until the next frame. Clearing it makes sure it is taken once; left set, it would undo the
    // author's edits on every frame.
    if (loadedWeek.isObject()) {
        weekFile = loadedWeek;
        loadedWeek = Dynamic();
        reloadAllShit();
    }

    // Read once for the whole frame. ESCAPE leaves the editor just when no field had the focus at
    // this point.
    const std::shared_ptr<FlxUIInputText> typing = EditorKeys::typingIn();
    if (typing && justPressed(FlxKey::ENTER)) typing->setHasFocus(false);
    if (!typing) {
        if (justPressed(FlxKey::ESCAPE)) {
            MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
            FlxG::sound->playMusic(Paths::music("freakyMenu"));
        }
    }

    MusicBeatState::update(elapsed);

    // Done after the base update, so the lock and the missing-file line follow the title image's
    // position for this frame.
    lock->y = weekThing->y;
    missingFileText->y = weekThing->y + 36;
}

// Stores a changed text field in the record and refreshes what shows it. Fields are told apart by
// the sending object; one that matches no branch changes nothing.
void WeekEditorState::getEvent(const std::string& name, const Dynamic& sender, const Dynamic&,
                               const std::vector<Dynamic>&) {
    if (name != FlxUIInputText::CHANGE_EVENT || !weekFile.isObject()) return;
    FlxUIInputText* field = dynamicPtr<FlxUIInputText>(sender);
    if (!field) return;
    DynObject& week = weekFile.asObject();
    // The trimmed text is what gets stored; the field itself keeps its blanks, so the author can
    // go on typing after a space.
    const std::string text = StringTools::trim(field->text());

    if (field == weekFileInputText.get()) {
        // The file name is kept beside the record and not in it: it is used for the title image
        // and for the name suggested on saving.
        weekFileName = text;
        reloadWeekThing();
    } else if (field == opponentInputText.get() || field == boyfriendInputText.get() ||
               field == girlfriendInputText.get()) {
        // Written in place: a mod's entries past the third stay as they were.
        if (!week.get("weekCharacters").isArray()) week.set("weekCharacters", Dynamic::array());
        // Taken after the check above, so a missing or wrong-typed weekCharacters has been
        // replaced by a list before its entries are written.
        DynArray& characters = week.get("weekCharacters").asArray();
        const std::shared_ptr<FlxUIInputText> fields[] = {opponentInputText, boyfriendInputText, girlfriendInputText};
        // All three are written whichever one changed, and putAt lengthens a short list as needed.
        for (size_t i = 0; i < 3; ++i) putAt(characters, i, Dynamic(StringTools::trim(fields[i]->text())));
        updateText();
    } else if (field == backgroundInputText.get()) {
        week.set("weekBackground", Dynamic(text));
        reloadBG();
    } else if (field == displayNameInputText.get()) {
        week.set("storyName", Dynamic(text));
        updateText();
    } else if (field == weekNameInputText.get()) {
        week.set("weekName", Dynamic(text));
    } else if (field == songsInputText.get()) {
        // Splits at commas and keeps empty pieces: "Fresh, Dad Battle," gives "Fresh", "Dad
        // Battle" and "". Even an empty field gives one empty name, so at least one row is left
        // after editing.
        std::vector<std::string> names;
        size_t start = 0;
        for (;;) {
            const size_t comma = text.find(',', start);
            names.push_back(StringTools::trim(
                std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!songRows(weekFile)) week.set("songs", Dynamic::array());
        // Holds a list by now, as the line above makes one when songRows finds none.
        DynArray& rows = *songRows(weekFile);
        while (rows.size() > names.size()) rows.pop_back();
        // Rows are matched by position and not by name: typing "A, C" over the songs A and B
        // renames the second row and keeps its icon and colour. Names past the last row get a new
        // one with the default icon and colour.
        for (size_t i = 0; i < names.size(); ++i) {
            if (i >= rows.size()) {
                rows.push_back(Dynamic::array(DynArray{Dynamic(names[i]), defaultIcon(), defaultColor()}));
                continue;
            }
            // A row that is not a list is made one, so the song keeps its place.
            if (!rows[i].isArray()) rows[i] = Dynamic::array();
            DynArray& row = rows[i].asArray();
            // Replaces just the name, so the other entries of a longer row stay.
            putAt(row, 0, Dynamic(names[i]));
            const Dynamic icon = row.size() > 1 ? row[1] : Dynamic();
            // An icon that is missing, null or starts with a non-zero number, such as 3 or "3", is
            // replaced together with the colour. A name like "dad" leaves both as they were.
            if (icon.isNull() || startsWithNonZeroNumber(icon)) {
                putAt(row, 1, defaultIcon());
                putAt(row, 2, defaultColor());
            }
        }
        updateText();
    } else if (field == weekBeforeInputText.get()) {
        week.set("weekBefore", Dynamic(text));
    } else if (field == difficultiesInputText.get()) {
        week.set("difficulties", Dynamic(text));
    }
}

// --- loading and saving -------------------------------------------------------------------------

void WeekEditorState::loadWeek() {
    // Opens the shared dialog, or says that one is already open. The result comes later, through
    // onLoadComplete, onLoadCancel or onLoadError.
    if (_file.load() == EditorFileDialog::Started::Refused) tell(EditorFileDialog::ALREADY_OPEN);
}

void WeekEditorState::onLoadComplete(const FileEvent&) {
    // An answer that comes when no dialog counts as open is ignored, so it cannot replace the
    // week.
    if (!_file.isOpen()) return;
    // The trace keeps the whole path; the screen shows the file's own name.
    const EditorFileDialog::LoadResult result = _file.takeChosen({"weekCharacters", "weekName"});
    if (!result) {
        // Drops any record still waiting, so no screen takes it. The week being edited is
        // untouched, because it lives in the screen's own weekFile.
        loadedWeek = Dynamic();
        loadError = true;
        trace("WeekEditorState: not a week file: " + result.why);
        tell("Not a week file, nothing was changed: " + result.shownWhy);
        return;
    }
    // The record and its name are set together: the screen that takes loadedWeek reads
    // weekFileName in the same refresh.
    loadedWeek = result.loaded->record;
    weekFileName = result.loaded->name;
    loadError = false;
    // An empty line takes the place of an earlier message, such as one about a file that was
    // refused.
    tell("");
}

void WeekEditorState::onLoadCancel(const FileEvent&) { _file.loadCancelled(); }

void WeekEditorState::onLoadError(const FileEvent&) { _file.loadFailed(); }

namespace {

// Said once the file is written: story mode cannot play a week that names no song.
std::string savedWeekWarning;

// True when some row has a name other than blanks. Checking for an empty list would not do, since
// clearing the songs field leaves one row with an empty name.
bool namesASong(const Dynamic& week) {
    const DynArray* rows = WeekEditorState::songRows(week);
    if (!rows) return false;
    for (const Dynamic& row : *rows)
        if (!StringTools::trim(WeekEditorState::rowText(row, 0)).empty()) return true;
    return false;
}

}  // namespace

// Takes the week as a parameter because both editors call it with their own weekFile. The text is
// made now, so edits after this call are not part of the saved file.
void WeekEditorState::saveWeek(const Dynamic& week) {
    const EditorFileDialog::Started started =
        _file.save(EditorFileDialog::toText(week), EditorFileDialog::suggestedName(weekFileName));
    if (started == EditorFileDialog::Started::Refused) tell(EditorFileDialog::ALREADY_OPEN);
    // Set just when this call opened the dialog. A refused call leaves the warning alone, as it
    // belongs to the save still under way.
    if (started == EditorFileDialog::Started::Opened)
        savedWeekWarning = namesASong(week) ? "" : "This week has no songs: story mode will not be able to play it.";
}

// The dialog is released first, then the warning kept by saveWeek is shown; for a week with a
// named song it is empty.
void WeekEditorState::onSaveComplete(const FileEvent&) {
    _file.end();
    tell(savedWeekWarning);
}

// Nothing was written, so the dialog is released without a message.
void WeekEditorState::onSaveCancel(const FileEvent&) { _file.end(); }

// endFailedSave gives back the line to show, so this handler does not call end itself.
void WeekEditorState::onSaveError(const FileEvent& event) { tell(_file.endFailedSave(event)); }

// --- by name ------------------------------------------------------------------------------------

REFLECT_CLASS(WeekEditorState, "editors.WeekEditorState", MusicBeatState)
    .factory([](std::vector<Dynamic>& a) { return std::make_shared<WeekEditorState>(argAt(a, 0)); })
    .field(REFLECTED(WeekEditorState::txtWeekTitle))
    .field(REFLECTED(WeekEditorState::bgSprite))
    .field(REFLECTED(WeekEditorState::lock))
    .field(REFLECTED(WeekEditorState::txtTracklist))
    .field(REFLECTED(WeekEditorState::grpWeekCharacters))
    .field(REFLECTED(WeekEditorState::weekThing))
    .field(REFLECTED(WeekEditorState::missingFileText))
    .field(REFLECTED(WeekEditorState::weekFile))
    .field(REFLECTED(WeekEditorState::UI_box))
    .field(REFLECTED(WeekEditorState::blockPressWhileTypingOn))
    .field(REFLECTED(WeekEditorState::songsInputText))
    .field(REFLECTED(WeekEditorState::backgroundInputText))
    .field(REFLECTED(WeekEditorState::displayNameInputText))
    .field(REFLECTED(WeekEditorState::weekNameInputText))
    .field(REFLECTED(WeekEditorState::weekFileInputText))
    .field(REFLECTED(WeekEditorState::opponentInputText))
    .field(REFLECTED(WeekEditorState::boyfriendInputText))
    .field(REFLECTED(WeekEditorState::girlfriendInputText))
    .field(REFLECTED(WeekEditorState::hideCheckbox))
    .field(REFLECTED(WeekEditorState::weekBeforeInputText))
    .field(REFLECTED(WeekEditorState::difficultiesInputText))
    .field(REFLECTED(WeekEditorState::lockedCheckbox))
    .field(REFLECTED(WeekEditorState::hiddenUntilUnlockCheckbox))
    .method(REFLECTED(WeekEditorState::addEditorBox))
    .method(REFLECTED(WeekEditorState::addWeekUI))
    .method(REFLECTED(WeekEditorState::addOtherUI))
    .method(REFLECTED(WeekEditorState::reloadAllShit))
    .method(REFLECTED(WeekEditorState::updateText))
    .method(REFLECTED(WeekEditorState::reloadBG))
    .method(REFLECTED(WeekEditorState::reloadWeekThing))
    .method(REFLECTED(WeekEditorState::recalculateStuffPosition))
    .staticField(REFLECTED(WeekEditorState::weekFileName))
    .staticField(REFLECTED(WeekEditorState::loadedWeek))
    .staticField(REFLECTED(WeekEditorState::loadError))
    .staticProperty("_file", &WeekEditorState::fileReference, nullptr, MOVED_BY_GAME)
    .staticMethod(REFLECTED(WeekEditorState::loadWeek))
    .staticMethod(REFLECTED(WeekEditorState::saveWeek))
    .staticMethod(REFLECTED(WeekEditorState::onLoadComplete))
    .staticMethod(REFLECTED(WeekEditorState::onLoadCancel))
    .staticMethod(REFLECTED(WeekEditorState::onLoadError))
    .staticMethod(REFLECTED(WeekEditorState::onSaveComplete))
    .staticMethod(REFLECTED(WeekEditorState::onSaveCancel))
    .staticMethod(REFLECTED(WeekEditorState::onSaveError));
