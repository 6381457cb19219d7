/*
 * Shows a scrolling credits list built from mod text files and a fixed table. create() gathers the
 * rows into creditsStuff and adds one text item per row in the same order, so an index means the
 * same row in creditsStuff and grpOptions; iconArray holds selectable rows only and does not line
 * up with them. update() turns input into changeSelection() calls, which set the tint, the
 * description and each item's targetY, and then glides the items sideways towards places derived
 * from targetY. modsAdded keeps a folder from being loaded twice.
 */
#include "CreditsState.h"

#include "Alphabet.h"
#include "AttachedSprite.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "DiscordClient.h"
#include "MainMenuState.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
const std::string LINK = "https://grimtune.invalid/credits/";

std::string lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Text without the separator comes back as one piece, so a row made from it has a first field. The
// separator must not be empty: the search would then find the same position again and again.
std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    out.push_back(text.substr(start));
    return out;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not expanded again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
}  // namespace

// Field count decides the role: one string makes a heading or gap, two or more make a selectable
// row. These rows stop at the colour, so create() sets no mod folder for their icons.
const std::vector<CreditsState::CreditsRow> CreditsState::BUILT_IN = {
    {"Grimtune Team"},
    {"Mira Quell", "mira", "Main Programmer of Grimtune", LINK + "mira", "C05CF2"},
    {"Odo Brandt", "odo", "Assistant Programmer", LINK + "odo", "4CB0E6"},
    {"Tamsin Vey", "tamsin", "Main Artist and Animator", LINK + "tamsin", "E0704A"},
    {""},
    {"Former Engine Members"},
    {"Pell Harrow", "pell", "Former Programmer of the Engine", LINK + "pell", "8F8F8F"},
    {""},
    {"Engine Contributors"},
    {"Juno Marsh", "juno", "Note Splash Animations", LINK + "juno", "5BD68A"},
    {"Kestrel Vane", "kestrel", "Chart Editor's Sound Waveform", LINK + "kestrel", "F2C14E"},
    {"Lio Farrant", "lio", "Mods Menu and Mod Loading", LINK + "lio", "6C8CFF"},
    {"Nessa Crowe", "nessa", "Lua Scripting Help", LINK + "nessa", "B04A6E"},
    {"Rook Ambry", "rook", "Pixel Art and Fonts", LINK + "rook", "7A5C3E"},
    {"Sable Finch", "sable", "Stage Art", LINK + "sable", "3FA7A0"},
    {"Teo Laurent", "teo", "Rich Presence", LINK + "teo", "D9D94A"},
    {"Wren Okafor", "wren", "Shader Help", LINK + "wren", "9B6CD9"},
    {""},
    {"Rhymbafest' Crew"},
    {"Bram Oakley", "bram", "Programmer of Rhymbafest'", LINK + "bram", "F25C5C"},
    {"Cleo Dunmore", "cleo", "Artist of Rhymbafest'", LINK + "cleo", "F29CC7"},
    {"Dax Pellow", "dax", "Animator of Rhymbafest'", LINK + "dax", "5CC7F2"},
    {"Ivo Sterne", "ivo", "Composer of Rhymbafest'", LINK + "ivo", "F2A65C"},
};

CreditsState::CreditsState() {}

// With folder "myMod", the line "A::b::c::d::E0704A" gives six fields, the last being "myMod". A
// blank line gives one empty field and so becomes a gap in the list.
std::vector<CreditsState::CreditsRow> CreditsState::parseCreditsFile(const std::string& text,
                                                                     const std::string& folder) {
    std::vector<CreditsRow> rows;
    for (std::string line : splitAt(text, "\n")) {
        // A file saved with Windows line ends reads as if it had plain ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Turns a backslash followed by n, as typed in the file, into a real line feed. It has to
        // follow the split into lines, or such a mark would start a new row.
        replaceAll(line, "\\n", "\n");
        CreditsRow row = splitAt(line, "::");
        // The folder must land at index 5, where create() looks for it. Added to a row of four
        // fields it would be taken for the colour.
        if (row.size() >= 5) row.push_back(folder);
        rows.push_back(std::move(row));
    }
    return rows;
}

// "C05CF2" gets FF in front and gives 0xFFC05CF2, while "0x80FF0000" brings its own alpha and
// gives 0x80FF0000. "#C05CF2" fails the digit test and gives the default.
uint32_t CreditsState::parseColor(const std::string& field) {
    std::string digits = field;
    std::string prefix = "0xFF";
    if (digits.rfind("0x", 0) == 0) {
        digits = digits.substr(2);
        prefix = "0x";
    }
    const std::string full = prefix.substr(2) + digits;
    // These tests also keep std::stoul() from throwing: it gets at least one digit, hex digits
    // only, and at most eight of them, which fit 32 bits.
    if (digits.empty() || full.size() > 8 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return DEFAULT_COLOR;
    return static_cast<uint32_t>(std::stoul(full, nullptr, 16));
}

void CreditsState::pushModCreditsToList(const std::string& folder) {
    if (std::find(modsAdded.begin(), modsAdded.end(), folder) != modsAdded.end()) return;
    // Recorded before the file is looked for, so a folder without credits is not tried again
    // either.
    modsAdded.push_back(folder);

    // A blank folder name stands for the common mods folder.
    const bool common = CoolUtil::trim(folder).empty();
    const std::string file =
        common ? Paths::mods("data/credits.txt") : Paths::confine("mods/", folder, "data/credits.txt");
    if (file.empty() || !FileSystem::exists(file)) return;
    const std::optional<std::string> text = FileSystem::getText(file, FileKind::TEXT);
    if (!text) return;
    for (CreditsRow& row : parseCreditsFile(*text, folder)) creditsStuff.push_back(std::move(row));
    creditsStuff.push_back({""});
}

bool CreditsState::unselectableCheck(int num) const {
    // An index outside the list counts as unselectable, so callers need no range check of their
    // own.
    if (num < 0 || num >= static_cast<int>(creditsStuff.size())) return true;
    return creditsStuff[static_cast<size_t>(num)].size() <= 1;
}

int CreditsState::getCurrentBGColor() const {
    if (curSelected < 0 || curSelected >= static_cast<int>(creditsStuff.size())) return static_cast<int>(DEFAULT_COLOR);
    const CreditsRow& row = creditsStuff[static_cast<size_t>(curSelected)];
    return static_cast<int>(row.size() > 4 ? parseColor(row[4]) : DEFAULT_COLOR);
}

void CreditsState::create() {
    DiscordClient::changePresence("In the Menus", "");
    persistentUpdate = true;

    bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    add(bg);
    bg->screenCenter();

    grpOptions = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpOptions);

    if (FileSystem::exists("modsList.txt")) {
        const std::vector<std::string> lines = CoolUtil::coolTextFile("modsList.txt");
        if (lines.size() > 1 && !lines[0].empty()) {
            for (const std::string& line : lines) {
                const std::vector<std::string> parts = CoolUtil::split(line, '|');
                const std::string& folder = parts[0];
                const auto& ignored = Paths::ignoreModFolders;
                if (std::find(ignored.begin(), ignored.end(), lower(folder)) != ignored.end()) continue;
                if (std::find(modsAdded.begin(), modsAdded.end(), folder) != modsAdded.end()) continue;
                // A line such as "myMod|1" loads the folder's credits at once. Any other flag only
                // records the folder in modsAdded, which makes the pass over all mod directories
                // below skip it.
                if (parts.size() > 1 && parts[1] == "1") pushModCreditsToList(folder);
                else modsAdded.push_back(folder);
            }
        }
    }
    std::vector<std::string> folders = Paths::getModDirectories();
    // The empty name comes last, which puts the common folder's credits after those of the single
    // mods.
    folders.push_back("");
    for (const std::string& folder : folders) pushModCreditsToList(folder);

    for (const CreditsRow& row : BUILT_IN) creditsStuff.push_back(row);

    for (int i = 0; i < static_cast<int>(creditsStuff.size()); ++i) {
        const CreditsRow& row = creditsStuff[static_cast<size_t>(i)];
        const bool isSelectable = !unselectableCheck(i);
        auto optionText = std::make_shared<Alphabet>(FlxG::width / 2.0, 300, row[0], !isSelectable);
        optionText->isMenuItem = true;
        optionText->targetY = i;
        optionText->changeX = false;
        optionText->snapToPosition();
        grpOptions->add(optionText);

        if (isSelectable) {
            // The icon is looked up while this folder is current, so it is set before the sprite
            // is built and cleared afterwards; otherwise later images would be sought in this mod
            // too.
            if (row.size() > 5) Paths::currentModDirectory = row[5];
            auto icon = std::make_shared<AttachedSprite>("credits/" + (row.size() > 1 ? row[1] : std::string()));
            icon->xAdd = optionText->width + 10;
            icon->sprTracker = optionText;
            iconArray.push_back(icon);
            add(icon);
            Paths::currentModDirectory = "";
            if (curSelected == -1) curSelected = i;
        } else {
            optionText->set_alignment(Alignment::CENTERED);
        }
    }

    descBox = std::make_shared<AttachedSprite>();
    // A single black pixel, stretched to the size of the description by changeSelection().
    descBox->makeGraphic(1, 1, 0xFF000000);
    descBox->xAdd = -10;
    descBox->yAdd = -10;
    descBox->alphaMult = 0.6;
    descBox->alpha = 0.6;
    add(descBox);

    descText = std::make_shared<FlxText>(50, FlxG::height + offsetThing - 25, 1180, "", 32);
    descText->setFormat(Paths::font("vcr.ttf"), 32, 0xFFFFFFFF, FlxTextAlign::CENTER);
    descText->scrollFactor.set(0, 0);
    descBox->sprTracker = descText;
    add(descText);

    bg->color = static_cast<uint32_t>(getCurrentBGColor());
    // Takes over the tint just set, so that changeSelection() compares against the colour already
    // on screen.
    intendedColor = static_cast<int>(static_cast<uint32_t>(bg->color));
    changeSelection();
    MusicBeatState::create();
}

void CreditsState::changeSelection(int change) {
    FlxG::sound->play(Paths::sound("scrollMenu"), 0.4);
    const int count = static_cast<int>(creditsStuff.size());
    bool any = false;
    for (int i = 0; i < count && !any; ++i) any = !unselectableCheck(i);
    // Without a selectable row the loop below would never end.
    if (!any) return;
    do {
        curSelected += change;
        // Passing an end lands on the opposite end, whatever the step: with 10 rows, going from
        // row 1 by -3 gives -2 and then row 9.
        if (curSelected < 0) curSelected = count - 1;
        if (curSelected >= count) curSelected = 0;
        // A change of 0 keeps the current row if it is selectable; otherwise the search goes on
        // one row at a time.
        if (change == 0) change = 1;
    } while (unselectableCheck(curSelected));

    const int newColor = getCurrentBGColor();
    if (newColor != intendedColor) {
        // The old fade must stop first, or two tweens would write the same colour. The new one
        // starts from the tint reached so far, while intendedColor holds the goal.
        if (colorTween) colorTween->cancel();
        intendedColor = newColor;
        TweenOptions options;
        options.onComplete = [this](FlxTween&) { colorTween.reset(); };
        colorTween = FlxTween::colorSprite(bg, 1, bg->color, static_cast<uint32_t>(intendedColor), options);
    }

    for (int i = 0; i < static_cast<int>(grpOptions->members.size()); ++i) {
        const auto& item = grpOptions->members[static_cast<size_t>(i)];
        if (!item) continue;
        item->targetY = i - curSelected;
        if (!unselectableCheck(i)) item->alpha = item->targetY == 0 ? 1.0 : 0.6;
    }

    const CreditsRow& row = creditsStuff[static_cast<size_t>(curSelected)];
    descText->setText(row.size() > 2 ? row[2] : std::string());
    // Needs the height of the new text, so it follows setText(). With a screen 720 high, text 40
    // high and offsetThing at -75, y starts at 545 and glides to 620.
    descText->y = FlxG::height - descText->height + offsetThing - 60;

    if (moveTween) moveTween->cancel();
    // The tween's callbacks hold the text weakly: they neither keep it alive nor touch it once it
    // is gone.
    std::weak_ptr<FlxText> text = descText;
    TweenOptions moveOptions;
    moveOptions.ease = FlxEase::sineOut;
    moveTween = FlxTween::tween(descText.get(),
                                {TweenField{"y",
                                            [text] {
                                                auto t = text.lock();
                                                return t ? t->y : 0.0;
                                            },
                                            [text](double v) {
                                                if (auto t = text.lock()) t->y = v;
                                            },
                                            descText->y + 75}},
                                0.25, moveOptions);

    // With the -10 offsets from create(), the extra 20 and 25 leave 10 pixels left, right and
    // above, and 15 below. updateHitbox() must follow the resize to match the hitbox to the new
    // scale.
    descBox->setGraphicSize(std::floor(descText->width + 20), std::floor(descText->height + 25));
    descBox->updateHitbox();
}

void CreditsState::update(double elapsed) {
    if (FlxG::sound->music && FlxG::sound->music->volume() < 0.7)
        FlxG::sound->music->setVolume(FlxG::sound->music->volume() + 0.5 * FlxG::elapsed);

    // Input stops once the player has gone back, but the rows go on gliding while the screen is
    // left.
    if (!quitting) {
        Controls& c = controls();
        if (creditsStuff.size() > 1) {
            const int shiftMult = FlxG::keys && FlxG::keys->pressed(FlxKey::SHIFT) ? 3 : 1;
            if (c.UI_UP_P()) {
                changeSelection(-shiftMult);
                holdTime = 0;
            }
            if (c.UI_DOWN_P()) {
                changeSelection(shiftMult);
                holdTime = 0;
            }
            if (c.UI_DOWN() || c.UI_UP()) {
                // Counts tenths of a second past the first half second. From 0.48 to 0.53 the
                // floor goes from -1 to 0, one step; a long frame from 0.55 to 0.85 goes from 0 to
                // 3 and moves three steps in one call.
                const int before = static_cast<int>(std::floor((holdTime - 0.5) * 10));
                holdTime += elapsed;
                const int after = static_cast<int>(std::floor((holdTime - 0.5) * 10));
                if (holdTime > 0.5 && after - before > 0)
                    changeSelection((after - before) * (c.UI_UP() ? -shiftMult : shiftMult));
            }
        }

        if (c.ACCEPT() && curSelected >= 0 && curSelected < static_cast<int>(creditsStuff.size())) {
            // A row without a link (a short row from a mod's file) opens nothing.
            const CreditsRow& row = creditsStuff[static_cast<size_t>(curSelected)];
            // The link must be longer than four characters, so a filler such as "none" opens
            // nothing.
            if (row.size() > 3 && row[3].size() > 4) CoolUtil::browserLoad(row[3]);
        }
        if (c.BACK()) {
            if (colorTween) colorTween->cancel();
            FlxG::sound->play(Paths::sound("cancelMenu"));
            MusicBeatState::switchState(std::make_shared<MainMenuState>());
            quitting = true;
        }
    }

    // The share of the remaining distance covered in this frame, 0.2 at 60 frames a second. The
    // cap at 1 keeps a long frame from overshooting.
    const double k = std::clamp(elapsed * 12, 0.0, 1.0);
    for (const auto& item : grpOptions->members) {
        if (!item || item->bold) continue;
        if (item->targetY == 0) {
            // screenCenter() overwrites x and serves only to find the goal, so the old x is kept.
            // From 100 with a centred x of 400 and k = 0.2, the item moves to 100 + 0.2 * (400 -
            // 70 - 100) = 146.
            const double last = item->x;
            item->screenCenter(FlxAxes::X);
            item->x = last + k * (item->x - 70 - last);
        } else {
            // Rows step back by 40 pixels for each place away from the selection: neighbours head
            // for 160, the next ones for 120.
            item->x = item->x + k * (200 - 40 * std::abs(item->targetY) - item->x);
        }
    }
    MusicBeatState::update(elapsed);
}

void CreditsState::destroy() {
    // The colour tween's callback uses this object, so the tweens are stopped before the state is
    // torn down.
    if (colorTween) colorTween->cancel();
    if (moveTween) moveTween->cancel();
    colorTween.reset();
    moveTween.reset();
    MusicBeatState::destroy();
}

REFLECT_CLASS(CreditsState, "CreditsState", MusicBeatState)
    .constructor<>()
    .field(REFLECTED(CreditsState::curSelected))
    .field(REFLECTED(CreditsState::grpOptions))
    .field(REFLECTED(CreditsState::iconArray))
    .field(REFLECTED(CreditsState::creditsStuff))
    .field(REFLECTED(CreditsState::bg))
    .field(REFLECTED(CreditsState::descText))
    .field(REFLECTED(CreditsState::intendedColor))
    .field(REFLECTED(CreditsState::colorTween))
    .field(REFLECTED(CreditsState::descBox))
    .field(REFLECTED(CreditsState::offsetThing))
    .field(REFLECTED(CreditsState::quitting))
    .field(REFLECTED(CreditsState::holdTime))
    .field(REFLECTED(CreditsState::moveTween))
    .field(REFLECTED(CreditsState::modsAdded))
    .method(REFLECTED(CreditsState::changeSelection), 0)
    .method(REFLECTED(CreditsState::getCurrentBGColor))
    .method(REFLECTED(CreditsState::pushModCreditsToList))
    .method(REFLECTED(CreditsState::unselectableCheck));
