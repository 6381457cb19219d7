#include "editors/CharacterEditorState.h"

#include "BGSprite.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "CoolUtil.h"
#include "DiscordClient.h"
#include "HealthIcon.h"
#include "LoadingState.h"
#include "Paths.h"
#include "PlayState.h"
#include "TitleState.h"
#include "editors/EditorFileDialog.h"
#include "editors/MasterEditorMenu.h"

#include "FlxUIDropDownMenuCustom.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/DynamicConvert.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "sys/Clipboard.h"
#include "sys/FileReference.h"
#include "sys/FileSystem.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"
#include "ui/FlxUIText.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

// The character file that "Load Template" puts on screen.
const char* const TEMPLATE_CHARACTER = R"({
	"animations": [
		{
			"loop": false,
			"offsets": [
				0,
				0
			],
			"fps": 24,
			"anim": "idle",
			"indices": [],
			"name": "Dad idle dance"
		},
		{
			"offsets": [
				0,
				0
			],
			"indices": [],
			"fps": 24,
			"anim": "singLEFT",
			"loop": false,
			"name": "Dad Sing Note LEFT"
		},
		{
			"offsets": [
				0,
				0
			],
			"indices": [],
			"fps": 24,
			"anim": "singDOWN",
			"loop": false,
			"name": "Dad Sing Note DOWN"
		},
		{
			"offsets": [
				0,
				0
			],
			"indices": [],
			"fps": 24,
			"anim": "singUP",
			"loop": false,
			"name": "Dad Sing Note UP"
		},
		{
			"offsets": [
				0,
				0
			],
			"indices": [],
			"fps": 24,
			"anim": "singRIGHT",
			"loop": false,
			"name": "Dad Sing Note RIGHT"
		}
	],
	"no_antialiasing": false,
	"image": "characters/DADDY_DEAREST",
	"position": [
		0,
		0
	],
	"healthicon": "face",
	"flip_x": false,
	"healthbar_colors": [
		161,
		161,
		161
	],
	"camera_position": [
		0,
		0
	],
	"sing_duration": 6.1,
	"scale": 1
})";

const char* const HELP_TEXT =
    "E/Q - Camera Zoom In/Out\n\t\t\nR - Reset Camera Zoom\n\t\t\nJKLI - Move Camera\n\t\t\n"
    "W/S - Previous/Next Animation\n\t\t\nSpace - Play Animation\n\t\t\nArrow Keys - Move Character Offset\n\t\t\n"
    "T - Reset Current Offset\n\t\t\nHold Shift to Move 10x faster\n";

// The keys the editor writes, in the order they stand in a saved file.
const char* const KNOWN_KEYS[] = {"animations", "no_antialiasing",  "image",           "position",      "healthicon",
                                  "flip_x",     "healthbar_colors", "camera_position", "sing_duration", "scale"};

bool held(int key) { return FlxG::keys && FlxG::keys->pressed(key); }
bool tapped(int key) { return FlxG::keys && FlxG::keys->justPressed(key); }

double at(const std::vector<double>& list, size_t i) { return i < list.size() ? list[i] : 0.0; }
int at(const std::vector<int>& list, size_t i) { return i < list.size() ? list[i] : 0; }

// Writes one element, lengthening the list with zeros as needed.
template <class T> void put(std::vector<T>& list, size_t i, T value) {
    if (list.size() <= i) list.resize(i + 1, T(0));
    list[i] = value;
}

int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

int clampByte(int v) { return std::clamp(v, 0, 255); }

bool hasFrames(Character& c, const std::string& name) {
    FlxAnimation* a = c.animation ? c.animation->getByName(name) : nullptr;
    return a && a->numFrames() > 0;
}

// Kills, removes and destroys every member from the last to the first, then clears.
template <class T> void emptyLayer(FlxTypedGroup<T>& group) {
    for (size_t i = group.members.size(); i-- > 0;) {
        std::shared_ptr<T> member = group.members[i];
        if (!member) continue;
        member->kill();
        group.remove(member);
        member->destroy();
    }
    group.clear();
}

// The indices field: two or more comma-separated pieces, each a non-negative whole number.
std::vector<int> indicesFrom(const std::string& text) {
    std::vector<int> out;
    const std::string trimmed = StringTools::trim(text);
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = trimmed.find(',', start);
        pieces.push_back(trimmed.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (pieces.size() < 2) return out;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;
        const std::optional<int> n = Std::parseInt(piece);
        if (n && *n >= 0) out.push_back(*n);
    }
    return out;
}

std::string joined(const std::optional<std::vector<int>>& list) {
    std::string out;
    if (!list) return out;
    for (size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + std::to_string((*list)[i]);
    return out;
}

// A panel label, dark like the check boxes' own, so it reads on the light box.
std::shared_ptr<FlxUIText> label(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxUIText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

// A stepper whose field is narrow enough for the steppers placed 60 pixels apart to leave each
// other's buttons uncovered.
std::shared_ptr<FlxUINumericStepper> narrowStepper(double x, double y, double step, double value, double min,
                                                   double max, double fieldWidth) {
    auto field = std::make_shared<FlxUIInputText>(0, 0, fieldWidth, "", 8);
    return std::make_shared<FlxUINumericStepper>(x, y, step, value, min, max, 0, FlxUINumericStepper::STACK_HORIZONTAL,
                                                 field);
}

// The pixel stage's pictures live in the week-6 library, which the editor's own library (chosen
// when it opened) does not hold: without this the pixel background would stay black.
void fromPixelWeek(FlxSprite& sprite, const std::string& key) {
    if (sprite.numFrames() > 0) return;
    if (auto picture = Paths::image(key, "week6")) sprite.loadGraphic(picture);
}

std::string offsetText(const std::vector<double>& pair) {
    std::string out = "[";
    // Files written by hand or by tools often hold -0; it reads as the 0 it is.
    for (size_t i = 0; i < pair.size(); ++i) out += (i ? "," : "") + Std::formatFloat(pair[i] == 0 ? 0.0 : pair[i]);
    return out + "]";
}

}  // namespace

CharacterEditorState::CharacterEditorState(const std::string& name, bool toPlayState)
    : TemplateCharacter(TEMPLATE_CHARACTER) {
    daAnim = name;
    goToPlayState = toPlayState;
}

CharacterEditorState::~CharacterEditorState() = default;

// --- the screen ---------------------------------------------------------------------------------

void CharacterEditorState::create() {
    camEditor = std::make_shared<FlxCamera>();
    camHUD = std::make_shared<FlxCamera>();
    camHUD->bgColor = 0x00000000;
    camMenu = std::make_shared<FlxCamera>();
    camMenu->bgColor = 0x00000000;
    FlxG::cameras.reset(camEditor);
    FlxG::cameras.add(camHUD, false);
    FlxG::cameras.add(camMenu, false);
    FlxG::cameras.setDefaultDrawTarget(camEditor, true);

    bgLayer = std::make_shared<FlxTypedGroup<FlxSprite>>();
    add(bgLayer);
    charLayer = std::make_shared<FlxTypedGroup<Character>>();
    add(charLayer);

    // A white cross with a dark rim, so it reads on the light stage and the dark sky alike.
    cameraFollowPointer = std::make_shared<FlxSprite>();
    cameraFollowPointer->makeGraphic(11, 11, 0x00000000);
    if (auto bits = cameraFollowPointer->pixels()) {
        bits->fillRect(FlxRect(4, 0, 3, 11), 0xFF202020);
        bits->fillRect(FlxRect(0, 4, 11, 3), 0xFF202020);
        bits->fillRect(FlxRect(5, 1, 1, 9), 0xFFFFFFFF);
        bits->fillRect(FlxRect(1, 5, 9, 1), 0xFFFFFFFF);
    }
    cameraFollowPointer->antialiasing = false;
    cameraFollowPointer->setGraphicSize(40, 40);
    cameraFollowPointer->updateHitbox();
    cameraFollowPointer->color = FlxColor::WHITE;
    add(cameraFollowPointer);

    changeBGbutton = std::make_shared<FlxButton>(FlxG::width - 360, 25, "", [this] {
        onPixelBG = !onPixelBG;
        reloadBGs();
    });
    changeBGbutton->cameras = {camMenu};

    loadChar(!StringTools::startsWith(daAnim, "bf"), false);

    healthBarBG = std::make_shared<FlxSprite>(30, FlxG::height - 75);
    healthBarBG->loadGraphic(Paths::image("healthBar"));
    healthBarBG->scrollFactor = FlxPoint(0, 0);
    add(healthBarBG);
    healthBarBG->cameras = {camHUD};

    leHealthIcon = std::make_shared<HealthIcon>(char_->healthIcon.value_or("bf"), false);
    leHealthIcon->y = FlxG::height - 150;
    add(leHealthIcon);
    leHealthIcon->cameras = {camHUD};

    dumbTexts = std::make_shared<FlxTypedGroup<FlxText>>();
    add(dumbTexts);
    dumbTexts->cameras = {camHUD};

    textAnim = std::make_shared<FlxText>(300, 16);
    textAnim->setFormat(Paths::font("vcr.ttf"), 32, FlxColor::WHITE, FlxTextAlign::RIGHT, FlxTextBorderStyle::OUTLINE,
                        FlxColor::BLACK);
    textAnim->setBorderSize(1);
    textAnim->scrollFactor = FlxPoint(0, 0);
    textAnim->cameras = {camHUD};
    add(textAnim);

    genBoyOffsets();

    camFollow = std::make_shared<FlxObject>(0, 0, 2, 2);
    camFollow->screenCenter();
    add(camFollow);

    std::vector<std::string> pieces;
    {
        std::string help = HELP_TEXT;
        size_t start = 0;
        for (;;) {
            const size_t nl = help.find('\n', start);
            pieces.push_back(help.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    const size_t n = pieces.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        auto line =
            std::make_shared<FlxText>(FlxG::width - 320, FlxG::height - 15 - 16.0 * double(n - i), 300, pieces[i], 12);
        line->setFormat("", 12, FlxColor::WHITE, FlxTextAlign::RIGHT, FlxTextBorderStyle::OUTLINE_FAST,
                        FlxColor::BLACK);
        line->setBorderSize(1);
        line->scrollFactor = FlxPoint(0, 0);
        line->cameras = {camHUD};
        add(line);
    }

    // Where the editor says what went wrong with a file: below the health bar, beside the icon.
    noticeText_ = std::make_shared<FlxText>(150, FlxG::height - 28, FlxG::width - 480, "", 16);
    noticeText_->setFormat(Paths::font("vcr.ttf"), 16, FlxColor::WHITE, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE,
                           FlxColor::BLACK);
    noticeText_->scrollFactor = FlxPoint(0, 0);
    noticeText_->cameras = {camHUD};
    add(noticeText_);

    FlxG::camera->follow(camFollow);

    UI_box = std::make_shared<FlxUITabMenu>(nullptr, std::vector<StrNameLabel>{{"Settings", "Settings"}}, true);
    UI_box->cameras = {camMenu};
    UI_box->resize(250, 120);
    UI_box->x = FlxG::width - 275;
    UI_box->y = 25;
    UI_box->scrollFactor = FlxPoint(0, 0);

    UI_characterbox = std::make_shared<FlxUITabMenu>(
        nullptr, std::vector<StrNameLabel>{{"Character", "Character"}, {"Animations", "Animations"}}, true);
    UI_characterbox->cameras = {camMenu};
    UI_characterbox->resize(350, 250);
    UI_characterbox->x = UI_box->x - 100;
    UI_characterbox->y = UI_box->y + UI_box->height;
    UI_characterbox->scrollFactor = FlxPoint(0, 0);
    add(UI_characterbox);
    add(UI_box);
    add(changeBGbutton);

    addSettingsUI();
    addCharacterUI();
    addAnimationsUI();
    UI_characterbox->setSelectedTabId("Character");

    if (FlxG::mouse) FlxG::mouse->setVisible(true);
    reloadCharacterOptions();
    MusicBeatState::create();
}

void CharacterEditorState::destroy() {
    // A dialog still open hears nothing more from this screen.
    ++session_;
    EditorFileDialog::drop(_file);
    MusicBeatState::destroy();
}

void CharacterEditorState::reloadBGs() {
    emptyLayer(*bgLayer);
    double dx = char_ && char_->isPlayer ? 670 : 0;
    if (!onPixelBG) {
        auto back = std::make_shared<BGSprite>(std::string("stageback"), OFFSET_X - 600 - dx, -300, 0.9, 0.9);
        bgLayer->add(back);
        auto front = std::make_shared<BGSprite>(std::string("stagefront"), OFFSET_X - 650 - dx, 500, 0.9, 0.9);
        front->setGraphicSize(std::trunc(front->width * 1.1));
        front->updateHitbox();
        bgLayer->add(front);
        if (changeBGbutton) changeBGbutton->setText("Pixel BG");
        return;
    }
    double dy = 0;
    if (char_ && char_->isPlayer) {
        dx += 200;
        dy = 220;
    }
    const double rx = OFFSET_X - 200 - dx;
    auto sky = std::make_shared<BGSprite>(std::string("weeb/weebSky"), OFFSET_X - dx / 2 - 300, -dy, 0.1, 0.1);
    auto school = std::make_shared<BGSprite>(std::string("weeb/weebSchool"), rx, 6 - dy, 0.6, 0.9);
    auto street = std::make_shared<BGSprite>(std::string("weeb/weebStreet"), rx, -dy, 0.95, 0.95);
    auto trees = std::make_shared<FlxSprite>(rx - 380, -800 - dy);
    std::shared_ptr<FlxAtlasFrames> treeFrames = Paths::getPackerAtlas("weeb/weebTrees");
    if (!treeFrames || treeFrames->numFrames() == 0) treeFrames = Paths::getPackerAtlas("weeb/weebTrees", "week6");
    trees->setFrames(treeFrames);
    fromPixelWeek(*sky, "weeb/weebSky");
    fromPixelWeek(*school, "weeb/weebSchool");
    fromPixelWeek(*street, "weeb/weebStreet");
    std::vector<int> frames;
    for (int i = 0; i <= 18; ++i) frames.push_back(i);
    trees->animation->add("treeLoop", frames, 12);
    trees->animation->play("treeLoop");
    trees->scrollFactor = FlxPoint(0.85, 0.85);
    for (const std::shared_ptr<FlxSprite>& s :
         {std::static_pointer_cast<FlxSprite>(sky), std::static_pointer_cast<FlxSprite>(school),
          std::static_pointer_cast<FlxSprite>(street), trees}) {
        s->antialiasing = false;
        bgLayer->add(s);
    }
    const double w = std::trunc(sky->width * 6);
    sky->setGraphicSize(w);
    school->setGraphicSize(w);
    street->setGraphicSize(w);
    trees->setGraphicSize(std::trunc(w * 1.4));
    for (const std::shared_ptr<FlxSprite>& s : bgLayer->members)
        if (s) s->updateHitbox();
    if (changeBGbutton) changeBGbutton->setText("Regular BG");
}

void CharacterEditorState::updatePointerPos() {
    if (!char_ || !cameraFollowPointer) return;
    FlxPoint p = char_->getMidpoint();
    const double cx = at(char_->cameraPosition, 0), cy = at(char_->cameraPosition, 1);
    double x = char_->isPlayer ? p.x - 100 - cx : p.x + 150 + cx;
    double y = p.y - 100 + cy;
    cameraFollowPointer->setPosition(x - cameraFollowPointer->width / 2, y - cameraFollowPointer->height / 2);
}

void CharacterEditorState::updatePresence() {
    DiscordClient::changePresence("Character Editor", "Character: " + daAnim,
                                  leHealthIcon ? leHealthIcon->getCharacter() : std::string());
}

std::string CharacterEditorState::ClipboardAdd(const std::string& prefix) {
    std::string out = prefix;
    std::string lower = prefix;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (StringTools::endsWith(lower, "v")) out.pop_back();
    std::string clip = Clipboard::getText();
    clip.erase(std::remove(clip.begin(), clip.end(), '\n'), clip.end());
    return out + clip;
}

void CharacterEditorState::update(double elapsed) {
    MusicBeatState::camBeat = FlxG::camera;

    if (char_ && curAnim >= 0 && size_t(curAnim) < char_->animationsArray.size()) {
        const std::string& name = char_->animationsArray[size_t(curAnim)].anim;
        textAnim->setText(hasFrames(*char_, name) ? name : name + " (ERROR!)");
    } else {
        textAnim->setText("");
    }

    bool typing = false;
    for (const auto& field :
         {animationInputText, imageInputText, healthIconInputText, animationNameInputText, animationIndicesInputText})
        if (field && field->hasFocus()) typing = true;
    if (typing) {
        FlxG::sound->muteKeys.clear();
        FlxG::sound->volumeDownKeys.clear();
        FlxG::sound->volumeUpKeys.clear();
        MusicBeatState::update(elapsed);
        return;
    }
    FlxG::sound->muteKeys = TitleState::muteKeys;
    FlxG::sound->volumeDownKeys = TitleState::volumeDownKeys;
    FlxG::sound->volumeUpKeys = TitleState::volumeUpKeys;

    if (!(charDropDown && charDropDown->dropPanel && charDropDown->dropPanel->visible)) {
        if (tapped(FlxKey::ESCAPE)) {
            if (goToPlayState) {
                MusicBeatState::switchState(std::make_shared<PlayState>());
            } else {
                MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
                FlxG::sound->playMusic(Paths::music("freakyMenu"));
            }
            if (FlxG::mouse) FlxG::mouse->setVisible(false);
            return;
        }

        FlxCamera& cam = *FlxG::camera;
        if (tapped(FlxKey::R)) cam.zoom = 1;
        if (held(FlxKey::E) && cam.zoom < 3) cam.zoom = std::min(3.0, cam.zoom + elapsed * cam.zoom);
        if (held(FlxKey::Q) && cam.zoom > 0.1) cam.zoom = std::max(0.1, cam.zoom - elapsed * cam.zoom);

        if (held(FlxKey::I) || held(FlxKey::J) || held(FlxKey::K) || held(FlxKey::L)) {
            double step = 500 * elapsed;
            if (held(FlxKey::SHIFT)) step *= 4;
            if (held(FlxKey::I)) camFollow->y -= step;
            else if (held(FlxKey::K)) camFollow->y += step;
            if (held(FlxKey::J)) camFollow->x -= step;
            else if (held(FlxKey::L)) camFollow->x += step;
        }

        std::vector<CharacterAnimation>& list = char_->animationsArray;
        if (!list.empty()) {
            if (tapped(FlxKey::W)) --curAnim;
            if (tapped(FlxKey::S)) ++curAnim;
            if (curAnim < 0) curAnim = int(list.size()) - 1;
            if (curAnim >= int(list.size())) curAnim = 0;
            if (tapped(FlxKey::W) || tapped(FlxKey::S) || tapped(FlxKey::SPACE)) {
                char_->playAnim(list[size_t(curAnim)].anim, true);
                genBoyOffsets();
            }

            CharacterAnimation& entry = list[size_t(curAnim)];
            if (tapped(FlxKey::T)) {
                entry.offsets = std::vector<double>{0, 0};
                char_->addOffset(entry.anim, 0, 0);
                ghostChar->addOffset(entry.anim, 0, 0);
                genBoyOffsets();
            }

            const int arrows[] = {FlxKey::LEFT, FlxKey::RIGHT, FlxKey::UP, FlxKey::DOWN};
            for (int i = 0; i < 4; ++i) {
                if (!tapped(arrows[i])) continue;
                // An entry without offsets gets them here, as T would give them.
                if (!entry.offsets) entry.offsets = std::vector<double>{0, 0};
                std::vector<double>& o = *entry.offsets;
                const double amount = held(FlxKey::SHIFT) ? 10 : 1;
                const size_t axis = i < 2 ? 0 : 1;
                const double sign = (i % 2 == 0) ? 1 : -1;
                put(o, axis, at(o, axis) + sign * amount);
                if (o.size() < 2) o.resize(2, 0);
                char_->addOffset(entry.anim, o[0], o[1]);
                ghostChar->addOffset(entry.anim, o[0], o[1]);
                char_->playAnim(entry.anim, false);
                FlxAnimation* mine = char_->animation->curAnim();
                FlxAnimation* ghosts = ghostChar->animation->curAnim();
                if (mine && ghosts && mine->name == ghosts->name) ghostChar->playAnim(mine->name, false);
                genBoyOffsets();
            }
        }
    }

    ghostChar->setPosition(char_->x, char_->y);
    MusicBeatState::update(elapsed);
}

// --- the character ------------------------------------------------------------------------------

bool CharacterEditorState::readOpenedFile() {
    unknownKeys_ = Dynamic::object();
    const std::string path = Character::characterFilePath(daAnim);
    // No file of its own: the character stands in as the game shows it, with nothing to keep.
    if (path.empty()) return true;
    const std::optional<std::string> text = FileSystem::isDirectory(path) ? std::nullopt : FileSystem::getText(path);
    std::string why;
    if (!text) {
        why = "cannot be read";
    } else {
        JsonResult parsed = Json::parse(*text);
        if (!parsed.ok()) {
            why = "not JSON (" + parsed.error + ")";
        } else if (!CharacterFile::fromDynamic(parsed.value, why)) {
            why = why.empty() ? "not a character file" : why;
        } else {
            for (const std::string& key : parsed.value.asObject().keys()) {
                if (std::find(std::begin(KNOWN_KEYS), std::end(KNOWN_KEYS), key) != std::end(KNOWN_KEYS)) continue;
                unknownKeys_.asObject().set(key, parsed.value.asObject().get(key));
            }
            return true;
        }
    }
    showNotice(path + ": " + why + "; nothing was changed", 0xFFFF5050);
    return false;
}

void CharacterEditorState::placeCharacter(Character& target) const {
    target.setPosition(at(target.positionArray, 0) + OFFSET_X + 100, at(target.positionArray, 1));
}

void CharacterEditorState::loadChar(bool asOpponent, bool rebuildOffsetList) {
    const Dynamic keptUnknown = unknownKeys_;
    if (!readOpenedFile() && char_) {
        // A broken file leaves the character on screen, its name and its kept keys as they were.
        unknownKeys_ = keptUnknown;
        daAnim = char_->curCharacter;
        if (charDropDown) charDropDown->set_selectedLabel(daAnim);
        return;
    }
    // An answer to a dialog opened for the character before is not this character's.
    ++session_;
    if (noticeText_ && char_) noticeText_->setText("");

    emptyLayer(*charLayer);
    ghostChar = std::make_shared<Character>(0, 0, daAnim, !asOpponent);
    ghostChar->debugMode = true;
    ghostChar->alpha = 0.6;

    char_ = std::make_shared<Character>(0, 0, daAnim, !asOpponent);
    if (!char_->animationsArray.empty()) char_->playAnim(char_->animationsArray[0].anim, true);
    char_->debugMode = true;

    charLayer->add(ghostChar);
    charLayer->add(char_);
    placeCharacter(*char_);

    if (rebuildOffsetList) genBoyOffsets();
    reloadCharacterOptions();
    reloadBGs();
    updatePointerPos();
}

void CharacterEditorState::addAnimationTo(Character& target, const CharacterAnimation& a) const {
    if (a.indices && !a.indices->empty()) target.animation->addByIndices(a.anim, a.name, *a.indices, "", a.fps, a.loop);
    else target.animation->addByPrefix(a.anim, a.name, a.fps, a.loop);
}

void CharacterEditorState::reloadCharacterImage() {
    const std::string playing = char_->animation->name();
    char_->loadSheet(char_->imageFile);
    if (!char_->animationsArray.empty()) {
        for (const CharacterAnimation& a : char_->animationsArray) addAnimationTo(*char_, a);
    } else {
        char_->quickAnimAdd("idle", "BF idle dance");
    }
    if (!playing.empty()) char_->playAnim(playing, true);
    else char_->dance();
    if (ghostDropDown) ghostDropDown->set_selectedLabel(std::string());
    reloadGhost();
}

void CharacterEditorState::reloadGhost() {
    ghostChar->setFrames(char_->frames());
    for (const CharacterAnimation& a : char_->animationsArray) {
        addAnimationTo(*ghostChar, a);
        if (a.offsets && a.offsets->size() > 1) ghostChar->addOffset(a.anim, (*a.offsets)[0], (*a.offsets)[1]);
    }
    char_->alpha = 0.85;
    ghostChar->visible = true;
    if (!ghostDropDown || ghostDropDown->selectedLabel().empty()) {
        ghostChar->visible = false;
        char_->alpha = 1;
    }
    ghostChar->color = 0xFF666688;
    ghostChar->antialiasing = char_->antialiasing;
}

void CharacterEditorState::reloadAnimationDropDown() {
    std::vector<std::string> anims;
    std::vector<std::string> ghostAnims = {""};
    for (const CharacterAnimation& a : char_->animationsArray) {
        anims.push_back(a.anim);
        ghostAnims.push_back(a.anim);
    }
    if (anims.empty()) anims.push_back("NO ANIMATIONS");
    if (animationDropDown) animationDropDown->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray(anims, true));
    if (ghostDropDown) ghostDropDown->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray(ghostAnims, true));
    reloadGhost();
}

void CharacterEditorState::reloadCharacterDropDown() {
    characterList.clear();
    std::set<std::string> seen;
    std::vector<std::string> folders = {Paths::confine("mods/", "", "characters/")};
    // Folder names come from the mod list and the hub: each is joined through the confinement.
    if (!Paths::currentModDirectory.empty())
        folders.push_back(Paths::confine("mods/", Paths::currentModDirectory, "characters/"));
    folders.push_back(Paths::getPreloadPath("characters/"));
    for (const std::string& mod : Paths::getGlobalMods())
        folders.push_back(Paths::confine("mods/", mod, "characters/"));
    for (const std::string& folder : folders) {
        if (folder.empty() || !FileSystem::isDirectory(folder)) continue;
        for (const std::string& entry : FileSystem::readDirectory(folder)) {
            if (FileSystem::isDirectory(folder + entry) || !StringTools::endsWith(entry, ".json")) continue;
            const std::string name = entry.substr(0, entry.size() - 5);
            if (seen.insert(name).second) characterList.push_back(name);
        }
    }
    if (charDropDown) {
        charDropDown->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray(characterList, true));
        charDropDown->set_selectedLabel(daAnim);
    }
}

void CharacterEditorState::reloadCharacterOptions() {
    if (!UI_characterbox) return;
    imageInputText->setText(char_->imageFile);
    healthIconInputText->setText(char_->healthIcon.value_or("bf"));
    singDurationStepper->setValue(char_->singDuration);
    scaleStepper->setValue(char_->jsonScale);
    flipXCheckBox->setChecked(char_->originalFlipX);
    noAntialiasingCheckBox->setChecked(char_->noAntialiasing);
    resetHealthBarColor();
    leHealthIcon->changeIcon(healthIconInputText->text());
    positionXStepper->setValue(at(char_->positionArray, 0));
    positionYStepper->setValue(at(char_->positionArray, 1));
    positionCameraXStepper->setValue(at(char_->cameraPosition, 0));
    positionCameraYStepper->setValue(at(char_->cameraPosition, 1));
    reloadAnimationDropDown();
    updatePresence();
}

void CharacterEditorState::tintHealthBar() {
    const std::vector<int>& c = char_->healthColorArray;
    healthBarBG->color = FlxColor(0xFF000000u | uint32_t(clampByte(at(c, 0))) << 16 |
                                  uint32_t(clampByte(at(c, 1))) << 8 | uint32_t(clampByte(at(c, 2))));
}

void CharacterEditorState::resetHealthBarColor() {
    const std::vector<int>& c = char_->healthColorArray;
    healthColorStepperR->setValue(at(c, 0));
    healthColorStepperG->setValue(at(c, 1));
    healthColorStepperB->setValue(at(c, 2));
    tintHealthBar();
}

void CharacterEditorState::genBoyOffsets() {
    emptyLayer(*dumbTexts);
    int i = 0;
    for (const auto& [name, pair] : char_->animOffsets) {
        auto line = std::make_shared<FlxText>(10, 20 + 18 * i, 0, name + ": " + offsetText(pair), 15);
        line->setFormat("", 16, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
        line->scrollFactor = FlxPoint(0, 0);
        line->setBorderSize(1);
        dumbTexts->add(line);
        line->cameras = {camHUD};
        ++i;
    }
    textAnim->visible = true;
    if (dumbTexts->length() == 0) {
        auto line = std::make_shared<FlxText>(10, 38, 0, "ERROR! No animations found.", 15);
        line->scrollFactor = FlxPoint(0, 0);
        line->setBorderSize(1);
        dumbTexts->add(line);
        line->cameras = {camHUD};
        textAnim->visible = false;
    }
}

CharacterAnimation* CharacterEditorState::findAnimationByName(const std::string& name) {
    if (!char_) return nullptr;
    for (CharacterAnimation& a : char_->animationsArray)
        if (a.anim == name) return &a;
    return nullptr;
}

int CharacterEditorState::firstPlayableAnimation() const {
    for (size_t i = 0; i < char_->animationsArray.size(); ++i)
        if (hasFrames(*char_, char_->animationsArray[i].anim)) return int(i);
    return -1;
}

// --- the panels ---------------------------------------------------------------------------------

void CharacterEditorState::addSettingsUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Settings";

    auto characterLabel = label(10, 12, "Character:");
    playableCheck_ = std::make_shared<FlxUICheckBox>(10, 60, "", "", "Playable Character", 100);
    playableCheck_->setChecked(StringTools::startsWith(daAnim, "bf"));
    playableCheck_->callback = [this] {
        char_->isPlayer = !char_->isPlayer;
        char_->flipX = !char_->flipX;
        updatePointerPos();
        reloadBGs();
        ghostChar->flipX = char_->flipX;
    };

    charDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        10, 30, FlxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true), [this](const std::string& id) {
            const std::optional<int> index = Std::parseInt(id);
            if (!index || *index < 0 || size_t(*index) >= characterList.size()) return;
            daAnim = characterList[size_t(*index)];
            const bool player = StringTools::startsWith(daAnim, "bf");
            const bool wasChecked = playableCheck_->checked();
            playableCheck_->setChecked(player);
            const std::shared_ptr<Character> before = char_;
            loadChar(!playableCheck_->checked());
            // Refused (its file is broken): the box shows the side of the character still on screen.
            if (char_ == before) playableCheck_->setChecked(wasChecked);
            updatePresence();
            reloadCharacterDropDown();
        });
    charDropDown->set_selectedLabel(daAnim);
    reloadCharacterDropDown();

    auto reloadCharacter = std::make_shared<FlxButton>(140, 20, "Reload Char", [this] {
        loadChar(!playableCheck_->checked());
        reloadCharacterDropDown();
    });

    auto templateCharacter = std::make_shared<FlxButton>(140, 50, "Load Template", [this] {
        JsonResult parsed = Json::parse(TemplateCharacter);
        if (!parsed.ok()) {
            trace("CharacterEditorState: the template is not JSON: " + parsed.error);
            return;
        }
        std::string why;
        const std::optional<CharacterFile> file = CharacterFile::fromDynamic(parsed.value, why);
        if (!file) return;
        for (Character* c : {char_.get(), ghostChar.get()}) {
            c->animOffsets.clear();
            c->animationsArray = file->animations;
            for (const CharacterAnimation& a : c->animationsArray) {
                const std::vector<double> o = a.offsets.value_or(std::vector<double>());
                c->addOffset(a.anim, at(o, 0), at(o, 1));
            }
            if (!c->animationsArray.empty()) c->playAnim(c->animationsArray[0].anim, true);
            c->singDuration = file->sing_duration;
            c->positionArray = file->position;
            c->cameraPosition = file->camera_position;
            c->imageFile = file->image;
            c->jsonScale = file->scale;
            c->noAntialiasing = file->no_antialiasing;
            c->originalFlipX = file->flip_x;
            c->healthIcon = file->healthicon;
            c->healthColorArray = file->healthbar_colors;
            placeCharacter(*c);
        }
        reloadCharacterImage();
        reloadCharacterDropDown();
        reloadCharacterOptions();
        resetHealthBarColor();
        updatePointerPos();
        genBoyOffsets();
    });
    templateCharacter->color = FlxColor::RED;
    templateCharacter->label->color = FlxColor::WHITE;

    tab->add(characterLabel);
    tab->add(playableCheck_);
    tab->add(reloadCharacter);
    tab->add(charDropDown);
    tab->add(templateCharacter);
    UI_box->addGroup(tab);
}

void CharacterEditorState::addCharacterUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_characterbox.get());
    tab->name = "Character";

    imageInputText = std::make_shared<FlxUIInputText>(15, 30, 200, "characters/BOYFRIEND", 8);
    auto reloadImage =
        std::make_shared<FlxButton>(imageInputText->x + 210, imageInputText->y - 3, "Reload Image", [this] {
            char_->imageFile = imageInputText->text();
            reloadCharacterImage();
            if (char_->animation->curAnim()) char_->playAnim(char_->animation->name(), true);
        });
    auto decideIconColor = std::make_shared<FlxButton>(reloadImage->x, reloadImage->y + 30, "Get Icon Color", [this] {
        const uint32_t c = CoolUtil::dominantColor(*leHealthIcon);
        healthColorStepperR->setValue((c >> 16) & 0xFF);
        healthColorStepperG->setValue((c >> 8) & 0xFF);
        healthColorStepperB->setValue(c & 0xFF);
        getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(healthColorStepperR), Dynamic());
        getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(healthColorStepperG), Dynamic());
        getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(healthColorStepperB), Dynamic());
    });
    healthIconInputText =
        std::make_shared<FlxUIInputText>(15, imageInputText->y + 35, 75, leHealthIcon->getCharacter(), 8);
    singDurationStepper = std::make_shared<FlxUINumericStepper>(15, healthIconInputText->y + 45, 0.1, 4, 0, 999, 1);
    scaleStepper = std::make_shared<FlxUINumericStepper>(15, singDurationStepper->y + 40, 0.1, 1, 0.05, 10, 1);
    flipXCheckBox =
        std::make_shared<FlxUICheckBox>(singDurationStepper->x + 80, singDurationStepper->y, "", "", "Flip X", 50);
    flipXCheckBox->setChecked(char_->isPlayer ? !char_->flipX : char_->flipX);
    flipXCheckBox->callback = [this] {
        char_->originalFlipX = !char_->originalFlipX;
        char_->flipX = char_->isPlayer ? !char_->originalFlipX : char_->originalFlipX;
        ghostChar->flipX = char_->flipX;
    };
    noAntialiasingCheckBox =
        std::make_shared<FlxUICheckBox>(flipXCheckBox->x, flipXCheckBox->y + 40, "", "", "No Antialiasing", 80);
    noAntialiasingCheckBox->setChecked(char_->noAntialiasing);
    noAntialiasingCheckBox->callback = [this] {
        char_->antialiasing = !noAntialiasingCheckBox->checked() && ClientPrefs::globalAntialiasing;
        char_->noAntialiasing = noAntialiasingCheckBox->checked();
        ghostChar->antialiasing = char_->antialiasing;
    };
    positionXStepper =
        narrowStepper(flipXCheckBox->x + 110, flipXCheckBox->y, 10, at(char_->positionArray, 0), -9000, 9000, 28);
    positionYStepper =
        narrowStepper(positionXStepper->x + 60, positionXStepper->y, 10, at(char_->positionArray, 1), -9000, 9000, 28);
    positionCameraXStepper =
        narrowStepper(positionXStepper->x, positionXStepper->y + 40, 10, at(char_->cameraPosition, 0), -9000, 9000, 28);
    positionCameraYStepper =
        narrowStepper(positionYStepper->x, positionYStepper->y + 40, 10, at(char_->cameraPosition, 1), -9000, 9000, 28);
    auto saveCharacterButton = std::make_shared<FlxButton>(reloadImage->x, noAntialiasingCheckBox->y + 40,
                                                           "Save Character", [this] { saveCharacter(); });
    healthColorStepperR =
        narrowStepper(singDurationStepper->x, saveCharacterButton->y, 20, at(char_->healthColorArray, 0), 0, 255, 32);
    healthColorStepperG = narrowStepper(singDurationStepper->x + 65, saveCharacterButton->y, 20,
                                        at(char_->healthColorArray, 1), 0, 255, 32);
    healthColorStepperB = narrowStepper(singDurationStepper->x + 130, saveCharacterButton->y, 20,
                                        at(char_->healthColorArray, 2), 0, 255, 32);

    for (const auto& [x, y, text] : std::vector<std::tuple<double, double, std::string>>{
             {15, imageInputText->y - 18, "Image file name:"},
             {15, healthIconInputText->y - 18, "Health icon name:"},
             {15, singDurationStepper->y - 18, "Sing Animation length:"},
             {15, scaleStepper->y - 18, "Scale:"},
             {positionXStepper->x, positionXStepper->y - 18, "Character X/Y:"},
             {positionCameraXStepper->x, positionCameraXStepper->y - 18, "Camera X/Y:"},
             {healthColorStepperR->x, healthColorStepperR->y - 18, "Health bar R/G/B:"}})
        tab->add(label(x, y, text));
    tab->add(imageInputText);
    tab->add(reloadImage);
    tab->add(decideIconColor);
    tab->add(healthIconInputText);
    tab->add(singDurationStepper);
    tab->add(scaleStepper);
    tab->add(flipXCheckBox);
    tab->add(noAntialiasingCheckBox);
    tab->add(positionXStepper);
    tab->add(positionYStepper);
    tab->add(positionCameraXStepper);
    tab->add(positionCameraYStepper);
    tab->add(healthColorStepperR);
    tab->add(healthColorStepperG);
    tab->add(healthColorStepperB);
    tab->add(saveCharacterButton);
    UI_characterbox->addGroup(tab);
}

void CharacterEditorState::addAnimationsUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_characterbox.get());
    tab->name = "Animations";

    animationInputText = std::make_shared<FlxUIInputText>(15, 85, 80, "", 8);
    animationNameInputText =
        std::make_shared<FlxUIInputText>(animationInputText->x, animationInputText->y + 35, 150, "", 8);
    animationIndicesInputText =
        std::make_shared<FlxUIInputText>(animationNameInputText->x, animationNameInputText->y + 40, 250, "", 8);
    animationNameFramerate =
        std::make_shared<FlxUINumericStepper>(animationInputText->x + 170, animationInputText->y, 1, 24, 0, 240, 0);
    animationLoopCheckBox = std::make_shared<FlxUICheckBox>(
        animationNameInputText->x + 170, animationNameInputText->y - 1, "", "", "Should it Loop?", 100);

    animationDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        15, animationInputText->y - 55, FlxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true),
        [this](const std::string& id) {
            const std::optional<int> index = Std::parseInt(id);
            if (!index || *index < 0 || size_t(*index) >= char_->animationsArray.size()) return;
            const CharacterAnimation& a = char_->animationsArray[size_t(*index)];
            animationInputText->setText(a.anim);
            animationNameInputText->setText(a.name);
            animationLoopCheckBox->setChecked(a.loop);
            animationNameFramerate->setValue(a.fps);
            animationIndicesInputText->setText(joined(a.indices));
        });

    ghostDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        animationDropDown->x + 150, animationInputText->y - 55,
        FlxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true), [this](const std::string& id) {
            const int index = Std::parseInt(id).value_or(0);
            ghostChar->visible = false;
            char_->alpha = 1;
            // The ghost's own list, read within its length.
            if (index > 0 && size_t(index) <= ghostChar->animationsArray.size()) {
                ghostChar->visible = true;
                ghostChar->playAnim(ghostChar->animationsArray[size_t(index - 1)].anim, true);
                char_->alpha = 0.85;
            }
        });

    auto addUpdateButton = std::make_shared<FlxButton>(70, animationIndicesInputText->y + 30, "Add/Update", [this] {
        const std::vector<int> indices = indicesFrom(animationIndicesInputText->text());
        std::vector<CharacterAnimation>& list = char_->animationsArray;
        const std::string shown =
            curAnim >= 0 && size_t(curAnim) < list.size() ? list[size_t(curAnim)].anim : std::string();
        const std::string name = animationInputText->text();

        std::optional<std::vector<double>> offsets = std::vector<double>{0, 0};
        Dynamic extra;
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i].anim != name) continue;
            offsets = list[i].offsets;
            // A mod's own keys of the record go with it to the updated one.
            if (list[i].extra.isObject()) extra = list[i].extra;
            if (char_->animation->exists(name)) char_->animation->remove(name);
            list.erase(list.begin() + std::ptrdiff_t(i));
        }

        CharacterAnimation made;
        made.anim = name;
        made.name = animationNameInputText->text();
        made.fps = roundHalfUp(animationNameFramerate->value());
        made.loop = animationLoopCheckBox->checked();
        made.indices = indices;
        made.offsets = offsets;
        made.extra = extra;
        addAnimationTo(*char_, made);
        if (!char_->animOffsets.count(made.anim)) char_->addOffset(made.anim, 0, 0);
        list.push_back(made);

        if (shown == name) {
            if (hasFrames(*char_, name)) {
                char_->playAnim(name, true);
            } else {
                const int first = firstPlayableAnimation();
                if (first >= 0) {
                    char_->playAnim(list[size_t(first)].anim, true);
                    curAnim = first;
                }
            }
        }
        reloadAnimationDropDown();
        genBoyOffsets();
        trace("Added/Updated animation: " + name);
    });

    auto removeButton = std::make_shared<FlxButton>(180, animationIndicesInputText->y + 30, "Remove", [this] {
        std::vector<CharacterAnimation>& list = char_->animationsArray;
        const std::string name = animationInputText->text();
        auto found =
            std::find_if(list.begin(), list.end(), [&](const CharacterAnimation& a) { return a.anim == name; });
        if (found == list.end()) return;
        FlxAnimation* current = char_->animation->curAnim();
        const bool wasShown = current && current->name == found->anim;
        if (char_->animation->exists(found->anim)) char_->animation->remove(found->anim);
        char_->animOffsets.erase(found->anim);
        list.erase(found);
        if (wasShown && !list.empty()) char_->playAnim(list.front().anim, true);
        reloadAnimationDropDown();
        genBoyOffsets();
        trace("Removed animation: " + name);
    });

    for (const auto& [x, y, text] : std::vector<std::tuple<double, double, std::string>>{
             {animationDropDown->x, animationDropDown->y - 18, "Animations:"},
             {ghostDropDown->x, ghostDropDown->y - 18, "Animation Ghost:"},
             {animationInputText->x, animationInputText->y - 18, "Animation name:"},
             {animationNameFramerate->x, animationNameFramerate->y - 18, "Framerate:"},
             {animationNameInputText->x, animationNameInputText->y - 18, "Animation on .XML/.TXT file:"},
             {animationIndicesInputText->x, animationIndicesInputText->y - 18, "ADVANCED - Animation Indices:"}})
        tab->add(label(x, y, text));
    tab->add(animationInputText);
    tab->add(animationNameInputText);
    tab->add(animationIndicesInputText);
    tab->add(animationNameFramerate);
    tab->add(animationLoopCheckBox);
    tab->add(addUpdateButton);
    tab->add(removeButton);
    tab->add(ghostDropDown);
    tab->add(animationDropDown);
    UI_characterbox->addGroup(tab);
}

void CharacterEditorState::getEvent(const std::string& name, const Dynamic& sender, const Dynamic&,
                                    const std::vector<Dynamic>&) {
    if (!char_) return;
    if (name == FlxUIInputText::CHANGE_EVENT) {
        FlxUIInputText* field = dynamicPtr<FlxUIInputText>(sender);
        if (!field) return;
        if (field == healthIconInputText.get()) {
            leHealthIcon->changeIcon(field->text());
            char_->healthIcon = field->text();
            updatePresence();
        } else if (field == imageInputText.get()) {
            char_->imageFile = field->text();
        }
        return;
    }
    if (name != FlxUINumericStepper::CHANGE_EVENT) return;
    FlxUINumericStepper* stepper = dynamicPtr<FlxUINumericStepper>(sender);
    if (!stepper) return;
    const double value = stepper->value();
    if (stepper == scaleStepper.get()) {
        reloadCharacterImage();
        char_->jsonScale = value;
        char_->setGraphicSize(std::trunc(char_->width * char_->jsonScale));
        char_->updateHitbox();
        ghostChar->setGraphicSize(std::trunc(ghostChar->width * char_->jsonScale));
        ghostChar->updateHitbox();
        reloadGhost();
        updatePointerPos();
        if (char_->animation->curAnim()) char_->playAnim(char_->animation->name(), true);
    } else if (stepper == positionXStepper.get()) {
        put(char_->positionArray, 0, value);
        char_->x = char_->positionArray[0] + OFFSET_X + 100;
        updatePointerPos();
    } else if (stepper == singDurationStepper.get()) {
        char_->singDuration = value;
    } else if (stepper == positionYStepper.get()) {
        put(char_->positionArray, 1, value);
        char_->y = char_->positionArray[1];
        updatePointerPos();
    } else if (stepper == positionCameraXStepper.get()) {
        put(char_->cameraPosition, 0, value);
        updatePointerPos();
    } else if (stepper == positionCameraYStepper.get()) {
        put(char_->cameraPosition, 1, value);
        updatePointerPos();
    } else if (stepper == healthColorStepperR.get() || stepper == healthColorStepperG.get() ||
               stepper == healthColorStepperB.get()) {
        const size_t which = stepper == healthColorStepperR.get() ? 0 : stepper == healthColorStepperG.get() ? 1 : 2;
        put(char_->healthColorArray, which, roundHalfUp(value));
        tintHealthBar();
    }
}

// --- saving -------------------------------------------------------------------------------------

Dynamic CharacterEditorState::characterRecord() const {
    Dynamic out = Dynamic::object();
    DynObject& o = out.asObject();
    o.set("animations", DynamicConvert<std::vector<CharacterAnimation>>::toDynamic(char_->animationsArray));
    o.set("no_antialiasing", Dynamic(char_->noAntialiasing));
    o.set("image", Dynamic(char_->imageFile));
    o.set("position", DynamicConvert<std::vector<double>>::toDynamic(char_->positionArray));
    o.set("healthicon", char_->healthIcon ? Dynamic(*char_->healthIcon) : Dynamic());
    o.set("flip_x", Dynamic(char_->originalFlipX));
    o.set("healthbar_colors", DynamicConvert<std::vector<int>>::toDynamic(char_->healthColorArray));
    o.set("camera_position", DynamicConvert<std::vector<double>>::toDynamic(char_->cameraPosition));
    o.set("sing_duration", Dynamic(char_->singDuration));
    o.set("scale", Dynamic(char_->jsonScale));
    // A mod's own keys stay in its file, after the ones the game reads.
    if (unknownKeys_.isObject())
        for (const std::string& key : unknownKeys_.asObject().keys()) o.set(key, unknownKeys_.asObject().get(key));
    return out;
}

void CharacterEditorState::saveCharacter() {
    const std::string text = EditorFileDialog::toText(characterRecord());
    // One dialog at a time: the one still open is dropped for the new one.
    EditorFileDialog::drop(_file);
    const uint64_t session = session_;
    // Each answer checks that it is still this editor's, for this character, and this dialog.
    auto guard = [this, session](void (CharacterEditorState::*handler)(const FileEvent&)) {
        return [this, session, handler](const FileEvent& event) {
            if (session != session_) {
                EditorFileDialog::endSave(_file);
                return;
            }
            (this->*handler)(event);
        };
    };
    _file = EditorFileDialog::startSave(
        text, EditorFileDialog::suggestedName(daAnim), guard(&CharacterEditorState::onSaveComplete),
        guard(&CharacterEditorState::onSaveCancel), guard(&CharacterEditorState::onSaveError));
}

void CharacterEditorState::onSaveComplete(const FileEvent&) { EditorFileDialog::endSave(_file); }

void CharacterEditorState::onSaveCancel(const FileEvent&) { EditorFileDialog::endSave(_file); }

void CharacterEditorState::onSaveError(const FileEvent& event) {
    EditorFileDialog::endSave(_file);
    // A save that did not happen must not look like one that did.
    const std::string line = EditorFileDialog::saveFailure(event);
    trace(line);
    showNotice(line, 0xFFFF5050);
}

void CharacterEditorState::showNotice(const std::string& text, uint32_t color) {
    trace("CharacterEditorState: " + text);
    if (!noticeText_) return;
    noticeText_->setText(text);
    noticeText_->color = color;
}

bool CharacterEditorState::playableCheck() const { return playableCheck_ && playableCheck_->checked(); }

std::string CharacterEditorState::notice() const { return noticeText_ ? noticeText_->text() : std::string(); }

// --- by name ------------------------------------------------------------------------------------

REFLECT_CLASS(CharacterEditorState, "editors.CharacterEditorState", MusicBeatState)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<CharacterEditorState>(textOr(a, 0, "spooky"), boolOr(a, 1, true));
    })
    .field("char", &CharacterEditorState::char_)
    .field(REFLECTED(CharacterEditorState::ghostChar))
    .field(REFLECTED(CharacterEditorState::textAnim))
    .field(REFLECTED(CharacterEditorState::bgLayer))
    .field(REFLECTED(CharacterEditorState::charLayer))
    .field(REFLECTED(CharacterEditorState::dumbTexts))
    .field(REFLECTED(CharacterEditorState::curAnim))
    .field(REFLECTED(CharacterEditorState::daAnim))
    .field(REFLECTED(CharacterEditorState::goToPlayState))
    .field(REFLECTED(CharacterEditorState::camFollow))
    .field(REFLECTED(CharacterEditorState::UI_box))
    .field(REFLECTED(CharacterEditorState::UI_characterbox))
    .field(REFLECTED(CharacterEditorState::camEditor))
    .field(REFLECTED(CharacterEditorState::camHUD))
    .field(REFLECTED(CharacterEditorState::camMenu))
    .field(REFLECTED(CharacterEditorState::changeBGbutton))
    .field(REFLECTED(CharacterEditorState::leHealthIcon))
    .field(REFLECTED(CharacterEditorState::characterList))
    .field(REFLECTED(CharacterEditorState::cameraFollowPointer))
    .field(REFLECTED(CharacterEditorState::healthBarBG))
    .field(REFLECTED(CharacterEditorState::onPixelBG))
    .field(REFLECTED(CharacterEditorState::OFFSET_X))
    .field(REFLECTED(CharacterEditorState::TemplateCharacter))
    .field(REFLECTED(CharacterEditorState::charDropDown))
    .field(REFLECTED(CharacterEditorState::imageInputText))
    .field(REFLECTED(CharacterEditorState::healthIconInputText))
    .field(REFLECTED(CharacterEditorState::singDurationStepper))
    .field(REFLECTED(CharacterEditorState::scaleStepper))
    .field(REFLECTED(CharacterEditorState::positionXStepper))
    .field(REFLECTED(CharacterEditorState::positionYStepper))
    .field(REFLECTED(CharacterEditorState::positionCameraXStepper))
    .field(REFLECTED(CharacterEditorState::positionCameraYStepper))
    .field(REFLECTED(CharacterEditorState::flipXCheckBox))
    .field(REFLECTED(CharacterEditorState::noAntialiasingCheckBox))
    .field(REFLECTED(CharacterEditorState::healthColorStepperR))
    .field(REFLECTED(CharacterEditorState::healthColorStepperG))
    .field(REFLECTED(CharacterEditorState::healthColorStepperB))
    .field(REFLECTED(CharacterEditorState::ghostDropDown))
    .field(REFLECTED(CharacterEditorState::animationDropDown))
    .field(REFLECTED(CharacterEditorState::animationInputText))
    .field(REFLECTED(CharacterEditorState::animationNameInputText))
    .field(REFLECTED(CharacterEditorState::animationIndicesInputText))
    .field(REFLECTED(CharacterEditorState::animationNameFramerate))
    .field(REFLECTED(CharacterEditorState::animationLoopCheckBox))
    .field(REFLECTED(CharacterEditorState::_file))
    .method(REFLECTED(CharacterEditorState::reloadBGs))
    .method(REFLECTED(CharacterEditorState::updatePointerPos))
    .method(REFLECTED(CharacterEditorState::updatePresence))
    .method(REFLECTED(CharacterEditorState::ClipboardAdd), std::string())
    .method(REFLECTED(CharacterEditorState::loadChar), true)
    .method(REFLECTED(CharacterEditorState::reloadCharacterImage))
    .method(REFLECTED(CharacterEditorState::reloadCharacterOptions))
    .method(REFLECTED(CharacterEditorState::reloadCharacterDropDown))
    .method(REFLECTED(CharacterEditorState::reloadAnimationDropDown))
    .method(REFLECTED(CharacterEditorState::reloadGhost))
    .method(REFLECTED(CharacterEditorState::genBoyOffsets))
    .methodFn("findAnimationByName", 1,
              [](CharacterEditorState& self, std::vector<Dynamic>& a) {
                  CharacterAnimation* found = self.findAnimationByName(textOr(a, 0));
                  return found ? DynamicConvert<CharacterAnimation>::toDynamic(*found) : Dynamic();
              })
    .method(REFLECTED(CharacterEditorState::resetHealthBarColor))
    .method(REFLECTED(CharacterEditorState::addSettingsUI))
    .method(REFLECTED(CharacterEditorState::addCharacterUI))
    .method(REFLECTED(CharacterEditorState::addAnimationsUI))
    .method(REFLECTED(CharacterEditorState::saveCharacter));
