#include "ModsMenuState.h"

#include "Alphabet.h"
#include "AttachedSprite.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "DiscordClient.h"
#include "FreeplayState.h"
#include "MainMenuState.h"
#include "Paths.h"
#include "PlayerSettings.h"
#include "TitleState.h"
#include "WeekData.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "gfx/FlxTileFrames.h"
#include "input/FlxMouse.h"
#include "sys/FileSystem.h"
#include "ui/FlxButton.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int ICON_SIZE = 150;
constexpr int SELECTOR_W = 1100;
constexpr int SELECTOR_H = 450;
constexpr int DESCRIPTION_SIZE = 32;
constexpr int DESCRIPTION_MIN_SIZE = 16;
// From the description's top (the name's y + 160) to just above the buttons (the name's y + 320).
constexpr double DESCRIPTION_HEIGHT = 150;
// How far above the top and below the bottom of the screen a row's name may be and still have its
// sprites made (a name's icon reaches 45 pixels above it and 105 below), and how far before they
// are dropped.
constexpr double ROW_SHOWN_ABOVE = 200;
constexpr double ROW_SHOWN_BELOW = 100;
constexpr double ROW_KEPT_ABOVE = 450;
constexpr double ROW_KEPT_BELOW = 350;

bool inList(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A folder name that can stand in a line of modsList.txt and name one folder under mods/.
bool listableFolder(const std::string& name) {
    return Paths::isValidName(name) && name.find_first_of("|\r\n") == std::string::npos;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool sameFolder(const std::string& a, const std::string& b) { return lowerCase(a) == lowerCase(b); }

int clampChannel(const Dynamic& value) {
    const double v = value.isNumber() ? value.toFloat() : 0;
    if (!std::isfinite(v)) return v > 0 ? 255 : 0;
    return std::clamp(int(std::trunc(std::clamp(v, -1e9, 1e9))), 0, 255);
}

// Laying out a text costs in its length, and nothing past what a screen shows is ever seen: a
// longer one keeps its first `limit` characters (never half of one), with a line naming the file.
void cutToShow(std::string& text, size_t limit, const std::string& file, const char* what) {
    size_t characters = 0;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == limit) cut = i;
        ++characters;
    }
    if (cut == std::string::npos) return;
    trace(file + ": the " + what + " is " + std::to_string(characters) +
          " characters long; the mods menu shows its first " + std::to_string(limit));
    text.resize(cut);
}

void playSound(const std::string& name, double volume = 1) {
    if (FlxG::sound) FlxG::sound->play(Paths::sound(name), volume);
}

void setMouseVisible(bool visible) {
    if (FlxG::mouse) FlxG::mouse->setVisible(visible);
}

// The icon of a mod: pack.png cut into 150 x 150 frames played as "icon", or the plain
// "unknownMod" image. Sheets smaller than one frame show whole, as a still icon.
void loadIcon(AttachedSprite& icon, const std::string& folder) {
    const std::string packPng = Paths::confine("mods/", folder, "pack.png");
    std::shared_ptr<BitmapData> bitmap;
    if (!packPng.empty() && FileSystem::exists(packPng) && !FileSystem::isDirectory(packPng)) {
        std::string why = "cannot be read";
        if (auto bytes = FileSystem::getBytes(packPng, FileKind::PICTURE))
            bitmap = BitmapData::fromMemory(
                bytes->data(), bytes->size(), &why,
                {packPng, [](const std::string& file) { return FileSystem::getBytes(file, FileKind::PICTURE); }});
        if (!bitmap) trace("ModsMenuState: " + packPng + " is not a readable image (" + why + ")");
    }
    if (!bitmap) {
        icon.loadGraphic(Paths::image("unknownMod"));
        return;
    }
    auto graphic = FlxGraphic::fromBitmapData(bitmap, false, packPng);
    const int count = (bitmap->width() / ICON_SIZE) * (bitmap->height() / ICON_SIZE);
    if (count < 1) {
        icon.loadGraphic(graphic);
        return;
    }
    icon.setFrames(FlxTileFrames::fromGraphic(graphic, FlxPoint(ICON_SIZE, ICON_SIZE)));
    if (count > 1) {
        std::vector<int> indices;
        for (int i = 0; i < count; ++i) indices.push_back(i);
        icon.animation->add("icon", indices, 10, true);
        icon.animation->play("icon");
    }
}

}  // namespace

// --- ModMetadata -------------------------------------------------------------------------------

REFLECT_CLASS(ModMetadata, "ModMetadata")
    .constructor<std::string>()
    .field(REFLECTED(ModMetadata::folder))
    .field(REFLECTED(ModMetadata::name))
    .field(REFLECTED(ModMetadata::description))
    .field(REFLECTED(ModMetadata::color))
    .field(REFLECTED(ModMetadata::restart))
    .field(REFLECTED(ModMetadata::alphabet))
    .field(REFLECTED(ModMetadata::icon));

ModMetadata::ModMetadata(const std::string& folder) : ModMetadata(folder, Later{}) { load(); }

ModMetadata::ModMetadata(const std::string& folder, Later)
    : folder(folder), name(folder), description("No description provided."), color(ModsMenuState::defaultColor) {}

void ModMetadata::load() {
    if (loaded_) return;
    loaded_ = true;
    const std::string path = Paths::confine("mods/", folder, "pack.json");
    if (path.empty() || !FileSystem::exists(path) || FileSystem::isDirectory(path)) return;
    std::optional<std::string> text = FileSystem::getText(path, FileKind::MOD_DESCRIPTION);
    if (!text || text->empty()) return;
    JsonResult parsed = Json::parse(*text);
    text.reset();
    if (!parsed.ok()) {
        trace(path + ": " + parsed.error);
        return;
    }
    if (!parsed.value.isObject()) return;
    const Dynamic& pack = parsed.value;
    const Dynamic packColor = pack["color"];
    const Dynamic packDescription = pack["description"];
    const Dynamic packName = pack["name"];

    if (!packName.isNull() && packName.toString() != "") name = packName.toString();
    if (!packDescription.isNull() && packDescription.toString() != "") description = packDescription.toString();
    if (name == "Name") name = folder;
    if (description == "Description") description = "No description provided.";
    cutToShow(name, NAME_LIMIT, path, "name");
    cutToShow(description, DESCRIPTION_LIMIT, path, "description");
    if (packColor.isArray() && packColor.asArray().size() >= 3) {
        const DynArray& c = packColor.asArray();
        color = FlxColor(0xFF000000u | (uint32_t(clampChannel(c[0])) << 16) | (uint32_t(clampChannel(c[1])) << 8) |
                         uint32_t(clampChannel(c[2])));
    }
    restart = CoolUtil::truthy(pack["restart"]);
}

// --- ModsMenuState -----------------------------------------------------------------------------

REFLECT_CLASS(ModsMenuState, "ModsMenuState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(ModsMenuState::curSelected))
    .staticField(REFLECTED(ModsMenuState::defaultColor))
    .staticField(REFLECTED(ModsMenuState::changedAThing))
    .field(REFLECTED(ModsMenuState::mods))
    .field(REFLECTED(ModsMenuState::bg))
    .field(REFLECTED(ModsMenuState::intendedColor))
    .field(REFLECTED(ModsMenuState::colorTween))
    .field(REFLECTED(ModsMenuState::noModsTxt))
    .field(REFLECTED(ModsMenuState::selector))
    .field(REFLECTED(ModsMenuState::descriptionTxt))
    .field(REFLECTED(ModsMenuState::needaReset))
    .field(REFLECTED(ModsMenuState::buttonDown))
    .field(REFLECTED(ModsMenuState::buttonTop))
    .field(REFLECTED(ModsMenuState::buttonDisableAll))
    .field(REFLECTED(ModsMenuState::buttonEnableAll))
    .field(REFLECTED(ModsMenuState::buttonUp))
    .field(REFLECTED(ModsMenuState::buttonToggle))
    .field(REFLECTED(ModsMenuState::buttonsArray))
    .field(REFLECTED(ModsMenuState::installButton))
    .field(REFLECTED(ModsMenuState::removeButton))
    .propertyFn(
        "modsList",
        [](ModsMenuState& self) {
            Dynamic rows = Dynamic::array();
            for (const auto& [folder, enabled] : self.modsList)
                rows.asArray().push_back(Dynamic::array({Dynamic(folder), Dynamic(enabled)}));
            return rows;
        },
        [](ModsMenuState& self, const Dynamic& value) {
            self.modsList.clear();
            if (value.isArray())
                for (const Dynamic& row : value.asArray())
                    self.modsList.emplace_back(row.at(0).toString(), row.at(1).toBool());
        })
    .field(REFLECTED(ModsMenuState::visibleWhenNoMods))
    .field(REFLECTED(ModsMenuState::visibleWhenHasMods))
    .field(REFLECTED(ModsMenuState::noModsSine))
    .field(REFLECTED(ModsMenuState::canExit))
    .field(REFLECTED(ModsMenuState::cornerSize))
    .method(REFLECTED(ModsMenuState::create))
    .method(REFLECTED(ModsMenuState::update))
    .methodFn("addToModsList", 1,
              [](ModsMenuState& self, std::vector<Dynamic>& args) {
                  const Dynamic row = argAt(args, 0);
                  self.addToModsList({row.at(0).toString(), row.at(1).toBool()});
                  return Dynamic();
              })
    .method(REFLECTED(ModsMenuState::changeSelection), 0)
    .method(REFLECTED(ModsMenuState::moveMod), false)
    .method(REFLECTED(ModsMenuState::updatePosition), -1.0)
    .method(REFLECTED(ModsMenuState::updateButtonToggle))
    .method(REFLECTED(ModsMenuState::saveTxt))
    .method(REFLECTED(ModsMenuState::makeSelectorGraphic))
    .method(REFLECTED(ModsMenuState::drawCircleCornerOnSelector))
    .methodFn("setAllLabelsOffset", 3, [](ModsMenuState&, std::vector<Dynamic>& args) {
        args.resize(3);
        if (FlxButton* button = dynamicPtr<FlxButton>(args[0]))
            ModsMenuState::setAllLabelsOffset(*button, args[1].toFloat(), args[2].toFloat());
        return Dynamic();
    });

ModsMenuState::ModsMenuState() = default;

void ModsMenuState::create() {
    Paths::clearStoredMemory();
    Paths::clearUnusedMemory();
    WeekData::setDirectoryFromWeek();
    DiscordClient::changePresence("In the Menus", "");

    bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->antialiasing = ClientPrefs::globalAntialiasing;
    add(bg);
    bg->screenCenter();

    std::string message = "NO MODS INSTALLED\nPRESS BACK TO EXIT AND INSTALL A MOD";
    if (FlxG::random.float_(0, 100) < 0.1) message += "\nBITCH.";
    noModsTxt = std::make_shared<FlxText>(0, 0, FlxG::width, message, 32);
    noModsTxt->setFormat(Paths::font("vcr.ttf"), 32, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
                         FlxColor::BLACK);
    noModsTxt->setBorderSize(2);
    noModsTxt->scrollFactor.set(0, 0);
    add(noModsTxt);
    noModsTxt->screenCenter();
    visibleWhenNoMods.push_back(noModsTxt);

    // One row per folder, found by its lower-cased name: the file system does not tell "mymod"
    // from "MyMod", and a scan of the rows for each name would take long over thousands of folders.
    std::unordered_map<std::string, size_t> rowOf;
    for (size_t i = 0; i < modsList.size(); ++i) rowOf.emplace(lowerCase(modsList[i].first), i);
    auto offer = [&](const Row& row) {
        if (rowOf.emplace(lowerCase(row.first), modsList.size()).second) modsList.push_back(row);
    };
    // The list pass compares lower-cased names with the content folders: the file system finds a
    // folder whatever the case of its name, so "IMAGES|1" would otherwise let mods/images pass as a
    // mod. A name that could not stand in a line of the list is never taken.
    if (FileSystem::exists("modsList.txt"))
        for (const std::string& line : CoolUtil::coolTextFile("modsList.txt")) {
            if (line.empty()) continue;
            std::vector<std::string> pieces = CoolUtil::split(line, '|');
            if (!listableFolder(pieces[0]) || inList(Paths::ignoreModFolders, lowerCase(pieces[0]))) continue;
            offer({pieces[0], pieces.size() > 1 && pieces[1] == "1"});
        }
    // Run even without a list, so that a first opening shows the installed mods. A row listed in
    // another case takes the folder's own spelling.
    std::unordered_set<std::string> installed;
    for (const std::string& folder : Paths::getModDirectories())
        if (listableFolder(folder) && !inList(Paths::ignoreModFolders, folder)) {
            installed.insert(folder);
            const auto listed = rowOf.find(lowerCase(folder));
            if (listed != rowOf.end()) modsList[listed->second].first = folder;
            else offer({folder, true});
        }
    saveTxt();

    selector = std::make_shared<AttachedSprite>();
    selector->xAdd = -205;
    selector->yAdd = -68;
    selector->alphaMult = 0.5;
    makeSelectorGraphic();
    add(selector);
    visibleWhenHasMods.push_back(selector);

    buttonToggle = makeButton(1120, "ON", 50, 50, FlxColor::WHITE, -15, 10, 0, [this] { toggleSelected(); });
    buttonUp = makeButton(1050, "/\\", 50, 50, FlxColor::BLACK, -15, 10, 0, [this] {
        moveMod(-1);
        playSound("scrollMenu", 0.6);
    });
    buttonDown = makeButton(980, "\\/", 50, 50, FlxColor::BLACK, -15, 10, 0, [this] {
        moveMod(1);
        playSound("scrollMenu", 0.6);
    });
    buttonTop = makeButton(880, "TOP", 80, 50, FlxColor::BLACK, 0, 10, 0, [this] { moveSelectedToTop(); });
    buttonDisableAll =
        makeButton(690, "DISABLE ALL", 170, 50, FlxColor::BLACK, 0, 10, 170, [this] { setAllEnabled(false); });
    buttonEnableAll =
        makeButton(500, "ENABLE ALL", 170, 50, FlxColor::BLACK, 0, 10, 170, [this] { setAllEnabled(true); });

    descriptionTxt = std::make_shared<FlxText>(148, 0, FlxG::width - 216, "", 32);
    descriptionTxt->setFormat(Paths::font("vcr.ttf"), 32, FlxColor::WHITE, FlxTextAlign::LEFT);
    descriptionTxt->scrollFactor.set(0, 0);
    add(descriptionTxt);
    visibleWhenHasMods.push_back(descriptionTxt);

    // Only the rows on the screen get their name and icon (and have their pack.json read): with
    // thousands of folders, reading and laying out every one would keep the menu from showing.
    size_t kept = 0;
    for (size_t i = 0; i < modsList.size(); ++i) {
        const std::string& folder = modsList[i].first;
        if (!installed.count(folder) && !FileSystem::isDirectory(Paths::confine("mods/", folder, ""))) continue;
        if (kept != i) modsList[kept] = std::move(modsList[i]);
        mods.push_back(std::make_shared<ModMetadata>(modsList[kept].first, ModMetadata::Later{}));
        ++kept;
    }
    modsList.resize(kept);

    // The selection is kept between openings; the list may have shrunk meanwhile.
    if (curSelected < 0 || size_t(curSelected) >= mods.size()) curSelected = 0;
    bg->color = mods.empty() ? defaultColor : loadedMod(size_t(curSelected)).color;
    intendedColor = bg->color;

    changeSelection(0);
    updatePosition(-1);
    playSound("scrollMenu");
    cursorWasVisible_ = FlxG::mouse && FlxG::mouse->visible();
    setMouseVisible(true);

    MusicBeatState::create();
}

std::shared_ptr<FlxButton> ModsMenuState::makeButton(double x, const std::string& text, double w, double h,
                                                     FlxColor labelColor, double offsetX, double offsetY,
                                                     double labelWidth, std::function<void()> action) {
    auto button = std::make_shared<FlxButton>(x, 0, text, std::move(action));
    button->setGraphicSize(w, h);
    button->updateHitbox();
    button->label->setFormat(Paths::font("vcr.ttf"), 24, labelColor, FlxTextAlign::CENTER);
    if (labelWidth > 0) button->label->setFieldWidth(labelWidth);
    setAllLabelsOffset(*button, offsetX, offsetY);
    add(button);
    buttonsArray.push_back(button);
    visibleWhenHasMods.push_back(button);
    return button;
}

void ModsMenuState::setAllLabelsOffset(FlxButton& button, double x, double y) {
    for (FlxPoint& offset : button.labelOffsets) offset.set(x, y);
}

void ModsMenuState::addToModsList(const Row& values) {
    // One folder, one row: the file system does not tell "mymod" from "MyMod".
    for (const Row& row : modsList)
        if (sameFolder(row.first, values.first)) return;
    modsList.push_back(values);
}

void ModsMenuState::update(double elapsed) {
    if (noModsTxt && noModsTxt->visible) {
        noModsSine += 180 * elapsed;
        noModsTxt->alpha = 1 - std::sin(std::numbers::pi * noModsSine / 180);
    }

    const bool haveControls = PlayerSettings::player1 != nullptr;
    if (canExit && haveControls && controls().BACK()) leave();
    else if (haveControls) {
        if (controls().UI_UP_P()) {
            changeSelection(-1);
            playSound("scrollMenu");
        }
        if (controls().UI_DOWN_P()) {
            changeSelection(1);
            playSound("scrollMenu");
        }
    }
    updatePosition(elapsed);
    MusicBeatState::update(elapsed);
    if (elapsed > 0 && std::isfinite(elapsed)) shownTime_ += elapsed;
}

void ModsMenuState::leave() {
    if (colorTween) colorTween->cancel();
    playSound("cancelMenu");
    // Back to how it was before the menu showed it: hidden for good, the next screens would
    // have no cursor.
    setMouseVisible(cursorWasVisible_);
    saveTxt();
    if (!needaReset) {
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
        return;
    }

    TitleState::initialized = false;
    TitleState::closedState = false;
    if (FlxG::sound && FlxG::sound->music) FlxG::sound->music->fadeOut(0.3);
    if (FreeplayState::vocals) {
        FreeplayState::vocals->fadeOut(0.3);
        FreeplayState::vocals = nullptr;
    }
    if (FlxG::camera)
        FlxG::camera->fade(
            FlxColor::BLACK, 0.5, false, [] { FlxG::resetGame(); }, false);
    else FlxG::resetGame();
}

void ModsMenuState::changeSelection(int change) {
    const bool haveMods = !mods.empty();
    for (auto& object : visibleWhenHasMods) object->visible = haveMods;
    for (auto& object : visibleWhenNoMods) object->visible = !haveMods;
    if (!haveMods) return;

    curSelected += change;
    if (curSelected < 0) curSelected = int(mods.size()) - 1;
    else if (size_t(curSelected) >= mods.size()) curSelected = 0;

    ModMetadata& selected = loadedMod(size_t(curSelected));
    if (!selected.alphabet) showRow(size_t(curSelected));
    if (selected.color != intendedColor) {
        if (colorTween) colorTween->cancel();
        intendedColor = selected.color;
        TweenOptions options;
        options.onComplete = [this](FlxTween&) { colorTween = nullptr; };
        colorTween = FlxTween::colorSprite(bg, 1, bg->color, intendedColor, options);
    }

    for (size_t i = 0; i < mods.size(); ++i)
        if (mods[i]->alphabet) mods[i]->alphabet->alpha = i == size_t(curSelected) ? 1.0 : 0.6;
    selector->sprTracker = selected.alphabet;
    descriptionTxt->setText(selected.description + (selected.restart ? " (This Mod will restart the game!)" : ""));
    fitDescription();

    bringToFront(selector);
    bringToFront(descriptionTxt);
    bringToFront(selected.alphabet);
    bringToFront(selected.icon);
    for (auto& button : buttonsArray) bringToFront(button);
    updateButtonToggle();
}

// A long description would run over the buttons below it: the text gets smaller until it fits
// between the name's band and the buttons, and what still does not fit is cut off.
void ModsMenuState::fitDescription() {
    int size = DESCRIPTION_SIZE;
    descriptionTxt->setSize(size);
    while (descriptionTxt->height > DESCRIPTION_HEIGHT && size > DESCRIPTION_MIN_SIZE)
        descriptionTxt->setSize(size -= 2);
    if (descriptionTxt->height > DESCRIPTION_HEIGHT)
        descriptionTxt->clipRect = FlxRect(0, 0, descriptionTxt->frameWidth, DESCRIPTION_HEIGHT);
    else descriptionTxt->clipRect.reset();
}

void ModsMenuState::bringToFront(const std::shared_ptr<FlxBasic>& object) {
    if (!object) return;
    remove(object, true);
    add(object);
}

void ModsMenuState::updatePosition(double elapsed) {
    for (size_t i = 0; i < mods.size(); ++i) {
        ModMetadata& mod = *mods[i];
        double y = mod.alphabet ? mod.alphabet->y : mod.shownY;
        double target = (double(i) - curSelected) * 225 + 200;
        if (int(i) > curSelected) target += 225;
        if (elapsed == -1) y = target;
        else y += (target - y) * std::clamp(elapsed * 12, 0.0, 1.0);
        mod.shownY = y;

        // Made a little before they come into sight and dropped a good way after they leave it, so
        // that a row near the edge is not made and dropped frame after frame.
        const bool selected = int(i) == curSelected;
        if (!mod.alphabet && (selected || (y > -ROW_SHOWN_ABOVE && y < FlxG::height + ROW_SHOWN_BELOW))) showRow(i);
        else if (mod.alphabet && !selected && (y < -ROW_KEPT_ABOVE || y > FlxG::height + ROW_KEPT_BELOW)) hideRow(i);
        if (!mod.alphabet) continue;

        Alphabet& name = *mod.alphabet;
        name.y = y;
        name.x = 310;
        if (selected) {
            descriptionTxt->y = name.y + 160;
            for (auto& button : buttonsArray) button->y = name.y + 320;
            selector->x = name.x - 205;
            selector->y = name.y - 68;
            selector->alpha = name.alpha * 0.5;
        }
        mod.icon->alpha = name.alpha;
    }
}

ModMetadata& ModsMenuState::loadedMod(size_t i) {
    mods[i]->load();
    return *mods[i];
}

void ModsMenuState::showRow(size_t i) {
    ModMetadata& mod = loadedMod(i);
    // Laid out at x 0 and moved to 310 once shrunk: the sprite font's scale moves its letters
    // toward x 0, which would slide a name laid out at 310 left under its icon.
    mod.alphabet = std::make_shared<Alphabet>(0, 0, mod.name, true);
    const double scale = mod.alphabet->width > 0 ? std::min(840.0 / mod.alphabet->width, 1.0) : 1.0;
    mod.alphabet->set_scaleX(scale);
    mod.alphabet->set_scaleY(scale);
    mod.alphabet->setPosition(310, 0);
    mod.alphabet->y = mod.shownY;
    mod.alphabet->alpha = int(i) == curSelected ? 1.0 : 0.6;

    mod.icon = std::make_shared<AttachedSprite>();
    loadIcon(*mod.icon, mod.folder);
    mod.icon->sprTracker = mod.alphabet;
    mod.icon->xAdd = -mod.icon->width - 30;
    mod.icon->yAdd = -45;
    mod.icon->alpha = mod.alphabet->alpha;
    // Caught up with the menu's clock: the glyphs and the icon show the frames they would show
    // had they been made when the menu opened.
    if (shownTime_ > 0) {
        mod.alphabet->update(shownTime_);
        mod.icon->update(shownTime_);
    }

    // Under the selector, the description and the buttons, as the rows made at the opening are.
    const int under = selector ? indexOf(selector) : -1;
    if (under < 0) {
        add(mod.alphabet);
        add(mod.icon);
        return;
    }
    insert(under, mod.icon);
    insert(under, mod.alphabet);
}

void ModsMenuState::hideRow(size_t i) {
    ModMetadata& mod = *mods[i];
    const std::shared_ptr<FlxSprite> sprites[] = {mod.alphabet, mod.icon};
    for (const auto& sprite : sprites) {
        if (!sprite) continue;
        remove(sprite, true);
        sprite->destroy();
    }
    mod.alphabet = nullptr;
    mod.icon = nullptr;
}

void ModsMenuState::toggleSelected() {
    if (mods.empty()) return;
    if (mods[size_t(curSelected)]->restart) needaReset = true;
    modsList[size_t(curSelected)].second = !modsList[size_t(curSelected)].second;
    updateButtonToggle();
    playSound("scrollMenu", 0.6);
}

void ModsMenuState::updateButtonToggle() {
    if (!buttonToggle || modsList.empty() || size_t(curSelected) >= modsList.size()) return;
    if (modsList[size_t(curSelected)].second) {
        buttonToggle->setText("ON");
        buttonToggle->color = 0xFF008000;
    } else {
        buttonToggle->setText("OFF");
        buttonToggle->color = 0xFFFF0000;
    }
}

void ModsMenuState::moveMod(int change, bool forced) {
    if (mods.size() < 2) return;
    bool doRestart = loadedMod(0).restart;
    const int newPos = curSelected + change;
    if (newPos < 0) {
        std::rotate(modsList.begin(), modsList.begin() + 1, modsList.end());
        std::rotate(mods.begin(), mods.begin() + 1, mods.end());
    } else if (size_t(newPos) >= mods.size()) {
        std::rotate(modsList.rbegin(), modsList.rbegin() + 1, modsList.rend());
        std::rotate(mods.rbegin(), mods.rbegin() + 1, mods.rend());
    } else {
        std::swap(modsList[size_t(curSelected)], modsList[size_t(newPos)]);
        std::swap(mods[size_t(curSelected)], mods[size_t(newPos)]);
    }
    changeSelection(change);
    if (!doRestart) doRestart = loadedMod(size_t(curSelected)).restart;
    if (!forced && doRestart) needaReset = true;
}

void ModsMenuState::moveSelectedToTop() {
    if (mods.empty()) return;
    const bool doRestart = loadedMod(0).restart || loadedMod(size_t(curSelected)).restart;
    // What moving it up one place at a time comes to, in one step: a list of thousands would
    // otherwise lay the description out again at every place.
    if (curSelected > 0 && size_t(curSelected) < mods.size() && mods.size() == modsList.size()) {
        std::rotate(mods.begin(), mods.begin() + curSelected, mods.begin() + curSelected + 1);
        std::rotate(modsList.begin(), modsList.begin() + curSelected, modsList.begin() + curSelected + 1);
        curSelected = 0;
        changeSelection(0);
    } else
        for (int i = curSelected; i > 0; --i) moveMod(-1, true);
    if (doRestart) needaReset = true;
    playSound("scrollMenu", 0.6);
}

void ModsMenuState::setAllEnabled(bool enabled) {
    for (Row& row : modsList) row.second = enabled;
    for (size_t i = 0; i < mods.size(); ++i)
        if (loadedMod(i).restart) needaReset = true;
    updateButtonToggle();
    playSound("scrollMenu", 0.6);
}

void ModsMenuState::saveTxt() {
    std::string text;
    for (size_t i = 0; i < modsList.size(); ++i) {
        if (i > 0) text += '\n';
        text += modsList[i].first + "|" + (modsList[i].second ? "1" : "0");
    }
    if (!FileSystem::saveContent("modsList.txt", text)) {
        trace("ModsMenuState: could not write modsList.txt; the list stays as it is in the menu");
        return;
    }
    Paths::pushGlobalMods();
}

void ModsMenuState::makeSelectorGraphic() {
    selector->makeGraphic(SELECTOR_W, SELECTOR_H, FlxColor::BLACK);
    std::shared_ptr<BitmapData> pixels = selector->pixels();
    pixels->fillRect(FlxRect(0, 190, SELECTOR_W, 5), 0x00000000);
    drawCircleCornerOnSelector(false, false);
    drawCircleCornerOnSelector(true, false);
    drawCircleCornerOnSelector(false, true);
    drawCircleCornerOnSelector(true, true);
}

void ModsMenuState::drawCircleCornerOnSelector(bool flipX, bool flipY) {
    std::shared_ptr<BitmapData> pixels = selector->pixels();
    if (!pixels) return;
    const int w = pixels->width();
    const int h = pixels->height();
    const int size = cornerSize;
    auto px = [&](int c) { return flipX ? w - 1 - c : c; };
    auto py = [&](int r) { return flipY ? h - 1 - r : r; };
    // Clear the corner square, then lay the quarter disc's runs into it.
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) pixels->setPixel32(px(c), py(r), 0x00000000);
    static const int firstColumn[11] = {-1, 8, 6, 5, 4, 3, 2, 2, 1, 1, 1};
    for (int r = 0; r < 11 && r < size; ++r) {
        if (firstColumn[r] < 0) continue;
        for (int c = firstColumn[r]; c <= 10 && c < size; ++c) pixels->setPixel32(px(c), py(r), 0xFF000000);
    }
    pixels->markDirty();
}

void ModsMenuState::destroy() {
    if (colorTween) colorTween->cancel();
    colorTween = nullptr;
    MusicBeatState::destroy();
}
