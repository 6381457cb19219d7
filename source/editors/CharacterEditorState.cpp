// The character editor's screen: construction, cameras, backgrounds and help lines, the frame
// and its keys, and the by-name registration.

#include "editors/CharacterEditorState.h"

#include "BGSprite.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "CoolUtil.h"
#include "DiscordClient.h"
#include "HealthIcon.h"
#include "LoadingState.h"
#include "MenuNotice.h"
#include "Paths.h"
#include "PlayState.h"
#include "editors/CharacterEditorStateInternal.h"
#include "editors/EditorFileDialog.h"
#include "editors/EditorKeys.h"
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

using namespace CharacterEditorInternal;

namespace {

// The character file that "Load Template" puts on screen, in the layout it has always had (every
// line after the first two tabs deeper than its nesting); only its values are read.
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

// Split at each line feed by create(). The tab-only pieces become blank rows between the entries,
// and the closing line feed leaves one last empty piece, which create() skips.
const char* const HELP_TEXT =
    "E/Q - Camera Zoom In/Out\n\t\t\nR - Reset Camera Zoom\n\t\t\nJKLI - Move Camera\n\t\t\n"
    "W/S - Previous/Next Animation\n\t\t\nSpace - Play Animation\n\t\t\nArrow Keys - Move Character Offset\n\t\t\n"
    "T - Reset Current Offset\n\t\t\nHold Shift to Move 10x faster\n";

using EditorKeys::justPressed;
using EditorKeys::pressed;

// The pixel stage's pictures live in the week-6 library, which the editor's own library (chosen
// when it opened) does not hold: without this the pixel background would stay black.
void fromPixelWeek(FlxSprite& sprite, const std::string& key) {
    // A sprite that already has frames found its picture in the current library and keeps it.
    // Otherwise week6 is tried, and if that has no picture either, the sprite stays as it was.
    if (sprite.numFrames() > 0) return;
    if (auto picture = Paths::image(key, "week6")) sprite.loadGraphic(picture);
}

}  // namespace

// Stores the character's name and where Escape leads. The cameras, groups and widgets are built in
// create(), so those members are still null until it has run.
CharacterEditorState::CharacterEditorState(const std::string& name, bool toPlayState)
    : TemplateCharacter(TEMPLATE_CHARACTER) {
    daAnim = name;
    goToPlayState = toPlayState;
}

CharacterEditorState::~CharacterEditorState() = default;

// --- the screen ---------------------------------------------------------------------------------

void CharacterEditorState::create() {
    // Three cameras are stacked: the world, which zooms and scrolls, then the fixed HUD, then the
    // menus. The upper two have a fully transparent background, or they would cover the world
    // beneath.
    camEditor = std::make_shared<FlxCamera>();
    camHUD = std::make_shared<FlxCamera>();
    camHUD->bgColor = 0x00000000;
    camMenu = std::make_shared<FlxCamera>();
    camMenu->bgColor = 0x00000000;
    // reset() drops the cameras of the previous screen, so it has to come before the other two are
    // added. The false on those keeps them from being default targets: a sprite given no camera is
    // drawn by camEditor alone.
    FlxG::cameras.reset(camEditor);
    FlxG::cameras.add(camHUD, false);
    FlxG::cameras.add(camMenu, false);
    FlxG::cameras.setDefaultDrawTarget(camEditor, true);

    // Groups are drawn in the order they are added, so the background group goes in before the
    // characters.
    bgLayer = std::make_shared<FlxTypedGroup<FlxSprite>>();
    add(bgLayer);
    charLayer = std::make_shared<FlxTypedGroup<Character>>();
    add(charLayer);

    // A white cross with a dark rim, so it reads on the light stage and the dark sky alike.
    cameraFollowPointer = std::make_shared<FlxSprite>();
    cameraFollowPointer->makeGraphic(11, 11, 0x00000000);
    if (auto bits = cameraFollowPointer->pixels()) {
        // The dark bars are 3 pixels thick and 11 long, the white ones 1 thick and 9 long and
        // centred on them. For example, white column 5 lies within dark columns 4 to 6, which
        // leaves a rim of one pixel all round.
        bits->fillRect(FlxRect(4, 0, 3, 11), 0xFF202020);
        bits->fillRect(FlxRect(0, 4, 11, 3), 0xFF202020);
        bits->fillRect(FlxRect(5, 1, 1, 9), 0xFFFFFFFF);
        bits->fillRect(FlxRect(1, 5, 9, 1), 0xFFFFFFFF);
    }
    cameraFollowPointer->antialiasing = false;
    cameraFollowPointer->setGraphicSize(40, 40);
    // Brings width and height up to the scaled 40 by 40, which updatePointerPos() halves to centre
    // the cross on its point.
    cameraFollowPointer->updateHitbox();
    cameraFollowPointer->color = FlxColor::WHITE;
    add(cameraFollowPointer);

    // The label starts empty because reloadBGs() sets it to suit the background shown. The button
    // is added to the screen further down, after the two tab boxes, so it is drawn over them.
    changeBGbutton = std::make_shared<FlxButton>(FlxG::width - 360, 25, "", [this] {
        onPixelBG = !onPixelBG;
        reloadBGs();
    });
    changeBGbutton->cameras = {camMenu};

    // Names beginning with "bf" load as the player's side, others as the opponent: "spooky" passes
    // true, "bf-car" false. The second argument is false because the offset list's text group does
    // not exist yet; genBoyOffsets() is called below once it does. The character has to be loaded
    // before the health icon, which reads char_.
    loadChar(!StringTools::startsWith(daAnim, "bf"), false);

    healthBarBG = std::make_shared<FlxSprite>(30, FlxG::height - 75);
    healthBarBG->loadGraphic(Paths::image("healthBar"));
    healthBarBG->scrollFactor = FlxPoint(0, 0);
    add(healthBarBG);
    healthBarBG->cameras = {camHUD};
    healthBarFill_ = std::make_shared<FlxSprite>(healthBarBG->x + 4, healthBarBG->y + 4);
    // The fill sits 4 pixels inside the frame on each side, hence 8 less each way: a 600 by 20
    // frame gets a 592 by 12 fill. The lower limit of 1 keeps the graphic's size valid when the
    // frame is tiny. It is made white so that a tint shows as the exact colour.
    healthBarFill_->makeGraphic(std::max(1, int(healthBarBG->width) - 8), std::max(1, int(healthBarBG->height) - 8),
                                FlxColor::WHITE);
    healthBarFill_->scrollFactor = FlxPoint(0, 0);
    add(healthBarFill_);
    healthBarFill_->cameras = {camHUD};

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

    // An object with no picture that the world camera follows. The I, J, K and L keys move this
    // object rather than the camera itself.
    camFollow = std::make_shared<FlxObject>(0, 0, 2, 2);
    camFollow->screenCenter();
    add(camFollow);

    std::vector<std::string> pieces;
    {
        std::string help = HELP_TEXT;
        size_t start = 0;
        // Cuts the text at each line feed and keeps empty pieces. The piece after the last line
        // feed is stored before the loop ends, so the list has one entry more than the text has
        // line feeds.
        for (;;) {
            const size_t nl = help.find('\n', start);
            pieces.push_back(help.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    const size_t n = pieces.size();
    const double helpLeft = FlxG::width - 320;
    // Rows are stacked 16 pixels apart, measured from the bottom of the screen, and the last,
    // empty piece is left out. With 16 pieces the first row is at height - 271 and the last one
    // drawn, index 14, is at height - 47.
    for (size_t i = 0; i + 1 < n; ++i) {
        auto line = std::make_shared<FlxText>(helpLeft, FlxG::height - 15 - 16.0 * double(n - i), 300, pieces[i], 12);
        line->setFormat("", 12, FlxColor::WHITE, FlxTextAlign::RIGHT, FlxTextBorderStyle::OUTLINE_FAST,
                        FlxColor::BLACK);
        line->setBorderSize(1);
        line->scrollFactor = FlxPoint(0, 0);
        line->cameras = {camHUD};
        add(line);
    }

    // Where the editor says what went wrong with a file: below the health bar, beside the icon.
    notice_ = MenuNotice::forEditor("CharacterEditorState");
    // Clear of the help lines in the lower right corner.
    notice_->rightMargin = FlxG::width - helpLeft;
    notice_->cameras = {camHUD};
    add(notice_);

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
    // Lines up the right edges of the two boxes: 275 - 250 and 375 - 350 both leave 25 pixels to
    // the screen's edge. The vertical position uses the upper box's height, so that box has to be
    // resized first.
    UI_characterbox->x = UI_box->x - 100;
    UI_characterbox->y = UI_box->y + UI_box->height;
    UI_characterbox->scrollFactor = FlxPoint(0, 0);
    // The upper box is added after the lower one, so where they overlap the Settings box is drawn
    // on top.
    add(UI_characterbox);
    add(UI_box);
    add(changeBGbutton);

    // The page builders run after both tab boxes exist and are on the screen.
    addSettingsUI();
    addCharacterUI();
    addAnimationsUI();
    UI_characterbox->setSelectedTabId("Character");

    if (FlxG::mouse) FlxG::mouse->setVisible(true);
    reloadCharacterOptions();
    MusicBeatState::create();
}

void CharacterEditorState::destroy() {
    // The dialog helper was constructed with a pointer to this state, so it is told to leave
    // before the base class tears the state down.
    _file.leave();
    MusicBeatState::destroy();
}

void CharacterEditorState::reloadBGs() {
    // The layer is emptied first, since each call builds a whole new set of sprites and the old
    // ones would otherwise remain among them.
    emptyLayer(*bgLayer);
    // A player character moves the scenery 670 to the left. With OFFSET_X at 300, stageback starts
    // at x = -300 for an opponent and at -970 for a player. With no character loaded the
    // opponent's layout is used.
    double dx = char_ && char_->isPlayer ? 670 : 0;
    if (!onPixelBG) {
        auto back = std::make_shared<BGSprite>(std::string("stageback"), OFFSET_X - 600 - dx, -300, 0.9, 0.9);
        bgLayer->add(back);
        auto front = std::make_shared<BGSprite>(std::string("stagefront"), OFFSET_X - 650 - dx, 500, 0.9, 0.9);
        // The enlarged width is cut to a whole number of pixels, and the hitbox is refreshed
        // afterwards because scaling alone does not change it.
        front->setGraphicSize(std::trunc(front->width * 1.1));
        front->updateHitbox();
        bgLayer->add(front);
        if (changeBGbutton) changeBGbutton->setText("Pixel BG");
        return;
    }
    double dy = 0;
    // The pixel scenery needs a further shift for a player: dx becomes 870 and dy 220. With
    // OFFSET_X at 300, rx is then -770, against 100 for an opponent.
    if (char_ && char_->isPlayer) {
        dx += 200;
        dy = 220;
    }
    const double rx = OFFSET_X - 200 - dx;
    // The sky takes half of the sideways shift: its x is -435 for a player and 0 for an opponent.
    auto sky = std::make_shared<BGSprite>(std::string("weeb/weebSky"), OFFSET_X - dx / 2 - 300, -dy, 0.1, 0.1);
    auto school = std::make_shared<BGSprite>(std::string("weeb/weebSchool"), rx, 6 - dy, 0.6, 0.9);
    auto street = std::make_shared<BGSprite>(std::string("weeb/weebStreet"), rx, -dy, 0.95, 0.95);
    auto trees = std::make_shared<FlxSprite>(rx - 380, -800 - dy);
    std::shared_ptr<FlxAtlasFrames> treeFrames = Paths::getPackerAtlas("weeb/weebTrees");
    // The atlas is looked up again in week6 when the current library gives none, or one without
    // frames.
    if (!treeFrames || treeFrames->numFrames() == 0) treeFrames = Paths::getPackerAtlas("weeb/weebTrees", "week6");
    trees->setFrames(treeFrames);
    // The fallback pictures have to be in place before the sizes are worked out, because the
    // common width below is taken from the sky's own.
    fromPixelWeek(*sky, "weeb/weebSky");
    fromPixelWeek(*school, "weeb/weebSchool");
    fromPixelWeek(*street, "weeb/weebStreet");
    std::vector<int> frames;
    // Frames 0 to 18 inclusive make 19 frames, so at 12 frames a second one loop lasts about 1.6
    // seconds.
    for (int i = 0; i <= 18; ++i) frames.push_back(i);
    trees->animation->add("treeLoop", frames, 12);
    trees->animation->play("treeLoop");
    trees->scrollFactor = FlxPoint(0.85, 0.85);
    // The order of this list is the drawing order, from the sky at the back to the trees in front.
    // The casts give the entries one common type, which the braced list needs.
    for (const std::shared_ptr<FlxSprite>& s :
         {std::static_pointer_cast<FlxSprite>(sky), std::static_pointer_cast<FlxSprite>(school),
          std::static_pointer_cast<FlxSprite>(street), trees}) {
        s->antialiasing = false;
        bgLayer->add(s);
    }
    // Taken once, before anything is resized, so that sky, school and street end up equally wide.
    // A sky 300 wide gives 1800 for those three and 2520 for the trees.
    const double w = std::trunc(sky->width * 6);
    sky->setGraphicSize(w);
    school->setGraphicSize(w);
    street->setGraphicSize(w);
    trees->setGraphicSize(std::trunc(w * 1.4));
    // Done after all the resizing, so that each hitbox matches its final scale. A group can hold
    // empty slots, hence the null test.
    for (const std::shared_ptr<FlxSprite>& s : bgLayer->members)
        if (s) s->updateHitbox();
    // The label names the background that the next click brings, not the one on screen.
    if (changeBGbutton) changeBGbutton->setText("Regular BG");
}

void CharacterEditorState::updatePointerPos() {
    // Does nothing until both the character and the cross exist.
    if (!char_ || !cameraFollowPointer) return;
    FlxPoint p = char_->getMidpoint();
    const double cx = at(char_->cameraPosition, 0), cy = at(char_->cameraPosition, 1);
    // The two sides mirror each other, so a positive camera x moves the point left for a player
    // and right for an opponent. With the midpoint at (400, 300) and a camera position of {20,
    // 10}, an opponent's point is (570, 210) and a player's (280, 210).
    double x = char_->isPlayer ? p.x - 100 - cx : p.x + 150 + cx;
    double y = p.y - 100 + cy;
    // Sprites are placed by their top left corner, so half the cross's size is taken off to put
    // its centre on the point.
    cameraFollowPointer->setPosition(x - cameraFollowPointer->width / 2, y - cameraFollowPointer->height / 2);
}

void CharacterEditorState::updatePresence() {
    // Without a health icon an empty string stands in for the icon's name.
    DiscordClient::changePresence("Character Editor", "Character: " + daAnim,
                                  leHealthIcon ? leHealthIcon->getCharacter() : std::string());
}

std::string CharacterEditorState::ClipboardAdd(const std::string& prefix) {
    std::string out = prefix;
    std::string lower = prefix;
    // The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
    // which a plain char outside ASCII can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // One trailing "v" or "V" is dropped before the clipboard text is appended: prefix "abcV" with
    // "x", a line feed and "y" on the clipboard gives "abcxy". An empty prefix fails the test, so
    // pop_back() is not reached on an empty string.
    if (StringTools::endsWith(lower, "v")) out.pop_back();
    std::string clip = Clipboard::getText();
    clip.erase(std::remove(clip.begin(), clip.end(), '\n'), clip.end());
    return out + clip;
}

void CharacterEditorState::update(double elapsed) {
    MusicBeatState::camBeat = FlxG::camera;

    // The index is checked each frame because the list can be empty, in which case the title is
    // blank. An animation whose frames are missing keeps its name in the title, with the error
    // mark added.
    if (char_ && curAnim >= 0 && size_t(curAnim) < char_->animationsArray.size()) {
        const std::string& name = char_->animationsArray[size_t(curAnim)].anim;
        textAnim->setText(hasFrames(*char_, name) ? name : name + " (ERROR!)");
    } else {
        textAnim->setText("");
    }

    // While a text field has the keyboard, the shortcuts below are skipped, so typing an "r" does
    // not reset the zoom. The base update still runs, which keeps the widgets alive.
    if (EditorKeys::typingIn()) {
        MusicBeatState::update(elapsed);
        return;
    }

    // An open character list also turns the shortcuts off, but the ghost's placement and the base
    // update at the end still happen.
    if (!(charDropDown && charDropDown->dropPanel && charDropDown->dropPanel->visible)) {
        if (justPressed(FlxKey::ESCAPE)) {
            if (goToPlayState) {
                MusicBeatState::switchState(std::make_shared<PlayState>());
            } else {
                MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
                FlxG::sound->playMusic(Paths::music("freakyMenu"));
            }
            if (FlxG::mouse) FlxG::mouse->setVisible(false);
            // Leaves at once, so no further key is handled in the frame that asked for the switch.
            return;
        }

        FlxCamera& cam = *FlxG::camera;
        if (justPressed(FlxKey::R)) cam.zoom = 1;
        // The step is proportional to the present zoom, so zooming feels even at any scale: at
        // 1/60 of a second, zoom 1 grows by about 0.017 and zoom 2 by about 0.033. Both directions
        // are clamped, to 3 and to 0.1.
        if (pressed(FlxKey::E) && cam.zoom < 3) cam.zoom = std::min(3.0, cam.zoom + elapsed * cam.zoom);
        if (pressed(FlxKey::Q) && cam.zoom > 0.1) cam.zoom = std::max(0.1, cam.zoom - elapsed * cam.zoom);

        if (pressed(FlxKey::I) || pressed(FlxKey::J) || pressed(FlxKey::K) || pressed(FlxKey::L)) {
            // Scaled by the elapsed time, so the speed is 500 units a second whatever the frame
            // rate.
            double step = 500 * elapsed;
            if (pressed(FlxKey::SHIFT)) step *= 4;
            if (pressed(FlxKey::I)) camFollow->y -= step;
            else if (pressed(FlxKey::K)) camFollow->y += step;
            if (pressed(FlxKey::J)) camFollow->x -= step;
            else if (pressed(FlxKey::L)) camFollow->x += step;
        }

        std::vector<CharacterAnimation>& list = char_->animationsArray;
        if (!list.empty()) {
            if (justPressed(FlxKey::W)) --curAnim;
            if (justPressed(FlxKey::S)) ++curAnim;
            // Wraps round at both ends: with five entries, W on index 0 goes to 4 and S on index 4
            // goes to 0. It also brings the index back into range if the list has become shorter.
            if (curAnim < 0) curAnim = int(list.size()) - 1;
            if (curAnim >= int(list.size())) curAnim = 0;
            if (justPressed(FlxKey::W) || justPressed(FlxKey::S) || justPressed(FlxKey::SPACE)) {
                // Forced, so Space restarts an animation that is already playing.
                char_->playAnim(list[size_t(curAnim)].anim, true);
                genBoyOffsets();
            }

            // Taken after the index has been wrapped, so T and the arrow keys act on the animation
            // selected in this same frame.
            CharacterAnimation& entry = list[size_t(curAnim)];
            if (justPressed(FlxKey::T)) {
                // An offset is kept in three places: the record, the preview character and the
                // ghost. They are changed together, here and for the arrow keys, so that they
                // agree.
                entry.offsets = std::vector<double>{0, 0};
                char_->addOffset(entry.anim, 0, 0);
                ghostChar->addOffset(entry.anim, 0, 0);
                genBoyOffsets();
            }

            // The order matters, as axis and sign are derived from the index: the first two keys
            // change x, the last two y, and even indices add while odd ones subtract. LEFT adds
            // because a sprite's offset is subtracted from its position when drawn. Shift with
            // LEFT turns {5, 0} into {15, 0}.
            const int arrows[] = {FlxKey::LEFT, FlxKey::RIGHT, FlxKey::UP, FlxKey::DOWN};
            for (int i = 0; i < 4; ++i) {
                if (!justPressed(arrows[i])) continue;
                // An entry without offsets gets them here, as T would give them.
                if (!entry.offsets) entry.offsets = std::vector<double>{0, 0};
                std::vector<double>& o = *entry.offsets;
                const double amount = pressed(FlxKey::SHIFT) ? 10 : 1;
                const size_t axis = i < 2 ? 0 : 1;
                const double sign = (i % 2 == 0) ? 1 : -1;
                put(o, axis, at(o, axis) + sign * amount);
                // A record with fewer than two numbers is filled up with zeros, since both are
                // read just below: LEFT on {5} gives {6, 0}.
                if (o.size() < 2) o.resize(2, 0);
                char_->addOffset(entry.anim, o[0], o[1]);
                ghostChar->addOffset(entry.anim, o[0], o[1]);
                // Played again without force, so an animation that is still running does not start
                // over with each nudge.
                char_->playAnim(entry.anim, false);
                FlxAnimation* mine = char_->animation->curAnim();
                FlxAnimation* ghosts = ghostChar->animation->curAnim();
                // The ghost is replayed only when it shows the same animation. If it shows another
                // one, that pose stays put for comparison.
                if (mine && ghosts && mine->name == ghosts->name) ghostChar->playAnim(mine->name, false);
                genBoyOffsets();
            }
        }
    }

    // Keeps the ghost on the character's spot, so the two differ by their animations' offsets and
    // not by their placement.
    ghostChar->setPosition(char_->x, char_->y);
    MusicBeatState::update(elapsed);
}

// --- by name ------------------------------------------------------------------------------------

REFLECT_CLASS(CharacterEditorState, "editors.CharacterEditorState", MusicBeatState)
    .factory([](std::vector<Dynamic>& a) {
        // Missing arguments fall back to the same defaults as the constructor's: "spooky", and a
        // return to the song.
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
    .property("_file", &CharacterEditorState::fileReference, nullptr)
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
                  // The search gives a pointer that may be null, so it is wrapped by hand: a match
                  // is converted to a dynamic value, and no match becomes an empty one.
                  CharacterAnimation* found = self.findAnimationByName(textOr(a, 0));
                  return found ? DynamicConvert<CharacterAnimation>::toDynamic(*found) : Dynamic();
              })
    .method(REFLECTED(CharacterEditorState::resetHealthBarColor))
    .method(REFLECTED(CharacterEditorState::addSettingsUI))
    .method(REFLECTED(CharacterEditorState::addCharacterUI))
    .method(REFLECTED(CharacterEditorState::addAnimationsUI))
    .method(REFLECTED(CharacterEditorState::saveCharacter))
    .method(REFLECTED(CharacterEditorState::onSaveComplete))
    .method(REFLECTED(CharacterEditorState::onSaveCancel))
    .method(REFLECTED(CharacterEditorState::onSaveError));
