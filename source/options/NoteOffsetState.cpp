/*
 * Runs a calibration screen with two modes, switched by Accept: placing the rating and combo
 * numbers, and setting the note delay. create() builds the scene and its widgets, then update()
 * sends input to the handler of the current mode. Combo changes go into ClientPrefs and then
 * through repositionCombo(), which derives the positions and texts from the stored offsets. Delay
 * changes go through barPercent and updateNoteDelay(), which stores the rounded value. Meanwhile
 * the music time drives the song position, and beatHit() moves the dancers, the camera zoom and
 * the beat text.
 */
#include "options/NoteOffsetState.h"

#include "Alphabet.h"
#include "BGSprite.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "CustomFadeTransition.h"
#include "Paths.h"
#include "options/OptionsState.h"

#include "core/ClassBuilder.h"
#include "flixel/input/FlxMouseView.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

std::string upper(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF.
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// The four offsets, whatever length the store was handed.
std::vector<int>& comboOffset() {
    // Only a short list is extended, with zeros; longer ones keep their extra entries. The result
    // refers to the store itself, so writing through it changes the preference directly.
    if (ClientPrefs::comboOffset.size() < 4) ClientPrefs::comboOffset.resize(4, 0);
    return ClientPrefs::comboOffset;
}

// Edges count as inside. The box's plain x and y are used without scroll, so the point must be
// given in the same space.
bool inside(const FlxPoint& point, const FlxSprite& box) {
    const double dx = point.x - box.x;
    const double dy = point.y - box.y;
    return dx >= 0 && dx <= box.width && dy >= 0 && dy <= box.height;
}
}  // namespace

NoteOffsetState::NoteOffsetState() {}

void NoteOffsetState::create() {
    camGame = std::make_shared<FlxCamera>();
    camHUD = std::make_shared<FlxCamera>();
    camOther = std::make_shared<FlxCamera>();
    // The two upper cameras get a transparent background; an opaque one would cover the cameras
    // beneath.
    for (const auto& overlay : {camHUD, camOther}) {
        FlxColor clear = overlay->bgColor;
        clear.setAlpha(0);
        overlay->bgColor = clear;
    }
    // Order matters: reset() starts a new list with camGame, and the HUD and the fade camera are
    // then stacked above it. The false keeps them from being default draw targets, so sprites
    // without cameras of their own land on camGame.
    FlxG::cameras.reset(camGame);
    FlxG::cameras.add(camHUD, false);
    FlxG::cameras.add(camOther, false);
    FlxG::cameras.setDefaultDrawTarget(camGame, true);
    CustomFadeTransition::nextCamera = camOther;
    FlxG::camera->scroll.set(120, 130);

    persistentUpdate = true;
    FlxG::sound->pause();

    // A size of 1 skips the scaling. Otherwise the width is scaled and floored, and updateHitbox()
    // makes the hitbox follow the new size.
    auto stage = [&](const char* image, double x, double y, double scroll, double size, bool flip = false) {
        auto sprite = std::make_shared<BGSprite>(std::string(image), x, y, scroll, scroll);
        if (size != 1) {
            sprite->setGraphicSize(std::floor(sprite->width * size));
            sprite->updateHitbox();
        }
        sprite->flipX = flip;
        add(sprite);
    };
    stage("stageback", -600, -200, 0.9, 1);
    stage("stagefront", -650, 600, 0.9, 1.1);
    if (!ClientPrefs::lowQuality) {
        stage("stage_light", -125, -100, 0.9, 1.1);
        stage("stage_light", 1225, -100, 0.9, 1.1, true);
        stage("stagecurtains", -500, -300, 1.3, 0.9);
    }

    gf = std::make_shared<Character>(400, 130, "gf");
    // The character's own position offset is added to the stage position, for both dancers.
    gf->x += gf->positionArray[0];
    gf->y += gf->positionArray[1];
    gf->scrollFactor.set(0.95, 0.95);
    boyfriend = std::make_shared<Character>(770, 100, "bf", true);
    boyfriend->x += boyfriend->positionArray[0];
    boyfriend->y += boyfriend->positionArray[1];
    add(gf);
    add(boyfriend);

    // This text is never added to the state and so never drawn. It serves as an anchor:
    // repositionCombo() reads its x, which at a width of 1280 is 448.
    coolText = std::make_shared<FlxText>(0, 0, 0, "", 32);
    coolText->screenCenter();
    coolText->x = FlxG::width * 0.35;

    const std::vector<std::shared_ptr<FlxCamera>> hud = {camHUD};
    rating = std::make_shared<FlxSprite>();
    rating->loadGraphic(Paths::image("sick"));
    rating->cameras = hud;
    rating->setGraphicSize(std::floor(rating->width * 0.7));
    rating->updateHitbox();
    rating->antialiasing = ClientPrefs::globalAntialiasing;
    add(rating);

    comboNums = std::make_shared<FlxSpriteGroup>();
    comboNums->cameras = hud;
    add(comboNums);
    int digits[3];
    for (int& digit : digits) digit = FlxG::random.int_(0, 9);
    // The digits are random samples placed 43 pixels apart, at 0, 43 and 86 inside the group.
    // Dragging and offsets then move the group as a whole.
    for (int i = 0; i < 3; ++i) {
        auto number = std::make_shared<FlxSprite>(43 * i, 0);
        number->loadGraphic(Paths::image("num" + std::to_string(digits[i])));
        number->cameras = hud;
        number->setGraphicSize(std::floor(number->width * 0.5));
        number->updateHitbox();
        number->antialiasing = ClientPrefs::globalAntialiasing;
        comboNums->add(number);
    }

    dumbTexts = std::make_shared<FlxTypedGroup<FlxText>>();
    dumbTexts->cameras = hud;
    add(dumbTexts);
    // The texts must exist before repositionCombo(), since it ends by filling them; it also needs
    // the rating, the numbers and coolText.
    createTexts();
    repositionCombo();

    beatText = std::make_shared<Alphabet>(0, 0, "Beat Hit!", true);
    beatText->set_scaleX(0.6);
    beatText->set_scaleY(0.6);
    beatText->x += 260;
    beatText->alpha = 0;
    beatText->acceleration.y = 250;
    beatText->visible = false;
    add(beatText);

    timeTxt = std::make_shared<FlxText>(0, 600, FlxG::width, "", 32);
    timeTxt->setFormat(Paths::font("vcr.ttf"), 32, 0xFFFFFFFF, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
                       0xFF000000);
    timeTxt->scrollFactor.set(0, 0);
    timeTxt->setBorderSize(2);
    timeTxt->visible = false;
    timeTxt->cameras = hud;

    // The stored delay must be loaded first, because updateNoteDelay() writes barPercent back to
    // the preference and would otherwise replace it with the initial 0. It also needs timeTxt to
    // exist already.
    barPercent = ClientPrefs::noteOffset;
    updateNoteDelay();

    timeBarBG = std::make_shared<FlxSprite>(0, timeTxt->y + 8);
    timeBarBG->loadGraphic(Paths::image("timeBar"));
    timeBarBG->setGraphicSize(std::floor(timeBarBG->width * 1.2));
    timeBarBG->updateHitbox();
    timeBarBG->cameras = hud;
    timeBarBG->screenCenter(FlxAxes::X);
    timeBarBG->visible = false;

    // The bar finds its value by the name "barPercent" on this object, so the field must stay
    // registered in the reflection table below. shared_from_this() needs an owning shared pointer,
    // so this cannot move to the constructor. The bar is 8 pixels smaller than its frame both
    // ways, leaving a 4 pixel border.
    timeBar = std::make_shared<FlxBar>(0, timeBarBG->y + 4, FlxBarFillDirection::LEFT_TO_RIGHT,
                                       static_cast<int>(timeBarBG->width - 8), static_cast<int>(timeBarBG->height - 8),
                                       dynamicOf(std::static_pointer_cast<NoteOffsetState>(shared_from_this())),
                                       "barPercent", delayMin, delayMax);
    timeBar->scrollFactor.set(0, 0);
    timeBar->screenCenter(FlxAxes::X);
    timeBar->createFilledBar(0xFF000000, 0xFFFFFFFF);
    // Over the default range of 500 ms, 800 divisions make steps of 0.625 ms, finer than the 1 ms
    // of a single tap.
    timeBar->numDivisions = 800;
    timeBar->visible = false;
    timeBar->cameras = hud;

    // The order of adding is the drawing order: frame, bar, then the text on top.
    add(timeBarBG);
    add(timeBar);
    add(timeTxt);

    auto blackBox = std::make_shared<FlxSprite>();
    blackBox->makeGraphic(FlxG::width, 40, 0xFF000000);
    blackBox->scrollFactor.set(0, 0);
    blackBox->alpha = 0.6;
    blackBox->cameras = hud;
    add(blackBox);

    changeModeText = std::make_shared<FlxText>(0, 4, FlxG::width, "", 32);
    changeModeText->setFormat(Paths::font("vcr.ttf"), 32, 0xFFFFFFFF, FlxTextAlign::CENTER);
    changeModeText->scrollFactor.set(0, 0);
    changeModeText->cameras = hud;
    add(changeModeText);
    // Called once all widgets it touches exist; it sets their visibility from the starting mode.
    updateMode();

    // At 128 beats per minute a beat lasts 468.75 ms, so four beats take 1.875 s and the
    // one-second tweens of beatHit() end before the next bump.
    Conductor::changeBPM(128);
    FlxG::sound->playMusic(Paths::music("offsetSong"), 1, true);

    MusicBeatState::create();
}

// Measured through camHUD, where the rating and numbers are drawn; the game camera is scrolled and
// zooms on beats, so its coordinates would not match.
FlxPoint NoteOffsetState::mouseOnHUD() const { return FlxMouseView::getScreenPosition(*FlxG::mouse, camHUD.get()); }

// Applies keys first, then the mouse, then Reset, all to the same stored list. Offsets 0 and 1
// belong to the rating, 2 and 3 to the numbers.
void NoteOffsetState::comboInput() {
    const double addNum = FlxG::keys && FlxG::keys->pressed(FlxKey::SHIFT) ? 10 : 1;
    std::vector<int>& offset = comboOffset();
    if (FlxG::keys) {
        struct Move {
            int key;
            size_t index;
            double sign;
        };
        // A positive vertical offset means higher on screen, since repositionCombo() subtracts it;
        // that is why UP and W add.
        static const Move MOVES[] = {
            {FlxKey::LEFT, 0, -1}, {FlxKey::RIGHT, 0, 1}, {FlxKey::UP, 1, 1}, {FlxKey::DOWN, 1, -1},
            {FlxKey::A, 2, -1},    {FlxKey::D, 2, 1},     {FlxKey::W, 3, 1},  {FlxKey::S, 3, -1},
        };
        bool moved = false;
        // The keys are tested independently, so several pressed in one frame all count, and the
        // sprites are placed once afterwards.
        for (const Move& move : MOVES) {
            if (!FlxG::keys->justPressed(move.key)) continue;
            offset[move.index] = static_cast<int>(offset[move.index] + move.sign * addNum);
            moved = true;
        }
        if (moved) repositionCombo();
    }

    if (FlxG::mouse && FlxG::mouse->justPressed()) {
        // Clearing first means a press on empty space starts no drag. The numbers are tested
        // before the rating, so they win where the two overlap.
        holdingObjectType.reset();
        startMousePos = mouseOnHUD();
        if (inside(startMousePos, *comboNums)) {
            holdingObjectType = true;
            startComboOffset.set(offset[2], offset[3]);
        } else if (inside(startMousePos, *rating)) {
            holdingObjectType = false;
            startComboOffset.set(offset[0], offset[1]);
        }
    }
    if (FlxG::mouse && FlxG::mouse->justReleased()) holdingObjectType.reset();

    // The optional is tested for presence here, not for its value: a stored false is still a drag,
    // that of the rating.
    if (holdingObjectType && FlxG::mouse && FlxG::mouse->justMoved()) {
        const FlxPoint mouse = mouseOnHUD();
        const size_t k = *holdingObjectType ? 2 : 0;
        // The offset is computed from the values at the start of the drag, so rounding does not
        // build up between moves. The vertical sign is flipped: with a start offset of 10,
        // dragging from y 300 to 280 gives -(280 - 300 - 10) = 30.
        offset[k] = roundHalfUp(mouse.x - startMousePos.x + startComboOffset.x);
        offset[k + 1] = -roundHalfUp(mouse.y - startMousePos.y - startComboOffset.y);
        repositionCombo();
    }

    if (controls().RESET()) {
        for (int& value : offset) value = 0;
        repositionCombo();
    }
}

// A tap moves the delay by 1 ms at once; holding a direction for over half a second changes it
// continuously.
void NoteOffsetState::delayInput(double elapsed) {
    Controls& c = controls();
    auto clamp = [this](double v) { return std::max<double>(delayMin, std::min<double>(v, delayMax)); };
    if (c.UI_LEFT_P()) {
        // A tap starts from the stored whole number, which drops any fraction left by holding:
        // from 100.6, stored as 101, a tap to the left gives 100.
        barPercent = clamp(ClientPrefs::noteOffset - 1);
        updateNoteDelay();
    } else if (c.UI_RIGHT_P()) {
        barPercent = clamp(ClientPrefs::noteOffset + 1);
        updateNoteDelay();
    }

    double mult = 1;
    if (c.UI_LEFT() || c.UI_RIGHT()) {
        holdTime += elapsed;
        // With both directions held, left wins.
        if (c.UI_LEFT()) mult = -1;
    }
    if (c.UI_LEFT_R() || c.UI_RIGHT_R()) holdTime = 0;

    if (holdTime > 0.5) {
        // Scrolls at 100 ms per second, about 1.67 ms a frame at 60 frames per second. barPercent
        // is a double so that these fractions add up across frames.
        barPercent = clamp(barPercent + elapsed * 100 * mult);
        updateNoteDelay();
    }

    if (c.RESET()) {
        // The hold timer is cleared too, so a direction still held must wait out the half second
        // again before the value moves.
        holdTime = 0;
        barPercent = 0;
        updateNoteDelay();
    }
}

void NoteOffsetState::update(double elapsed) {
    // The mode is picked before Accept is read, so a press that switches modes reaches the new
    // handler from the next frame on.
    if (onComboMenu) comboInput();
    else delayInput(elapsed);

    Controls& c = controls();
    if (c.ACCEPT()) {
        onComboMenu = !onComboMenu;
        updateMode();
    }

    if (c.BACK()) {
        // The running tweens are stopped before the switch, and the fade is pointed at the topmost
        // camera again so that it covers the HUD.
        if (zoomTween) zoomTween->cancel();
        if (beatTween) beatTween->cancel();
        persistentUpdate = false;
        CustomFadeTransition::nextCamera = camOther;
        MusicBeatState::switchState(std::make_shared<OptionsState>());
        FlxG::sound->playMusic(Paths::music("freakyMenu"), 1, true);
        if (FlxG::mouse) FlxG::mouse->setVisible(false);
    }

    // The position is set before the base update, so whatever reads it there sees this frame's
    // music time.
    if (FlxG::sound->music) Conductor::songPosition = FlxG::sound->music->time();
    MusicBeatState::update(elapsed);
}

void NoteOffsetState::beatHit() {
    MusicBeatState::beatHit();
    // A beat reported twice is handled once here, though the base class still sees both calls.
    if (curBeat == lastBeatHit) return;

    if (curBeat % 2 == 0) {
        boyfriend->dance();
        gf->dance();
    }

    // True on beats 2, 6, 10 and so on; these are even, so the dancers move on them as well.
    if (curBeat % 4 == 2) {
        FlxG::camera->zoom = 1.15;
        // The previous tween is cancelled first; otherwise two could drive the same zoom.
        if (zoomTween) zoomTween->cancel();
        // The accessors hold the camera weakly: the tween does not keep it alive, and once it is
        // gone they read 1 and write nothing.
        std::weak_ptr<FlxCamera> camera = FlxG::camera;
        TweenOptions zoomOptions;
        zoomOptions.ease = FlxEase::circOut;
        zoomOptions.onComplete = [this](FlxTween&) { zoomTween.reset(); };
        zoomTween = FlxTween::tween(FlxG::camera.get(),
                                    {TweenField{"zoom",
                                                [camera] {
                                                    auto cam = camera.lock();
                                                    return cam ? cam->zoom : 1.0;
                                                },
                                                [camera](double v) {
                                                    if (auto cam = camera.lock()) cam->zoom = v;
                                                },
                                                1}},
                                    1, zoomOptions);

        beatText->alpha = 1;
        beatText->y = 320;
        // With the downward acceleration of 250 set in create(), the text rises for 0.6 s, by 45
        // pixels, and then starts to fall while it fades.
        beatText->velocity.y = -150;
        if (beatTween) beatTween->cancel();
        TweenOptions fadeOptions;
        fadeOptions.ease = FlxEase::sineIn;
        fadeOptions.onComplete = [this](FlxTween&) { beatTween.reset(); };
        beatTween = FlxTween::tween(beatText.get(), {TweenField::alphaOf(beatText, 0)}, 1, fadeOptions);
    }
    lastBeatHit = curBeat;
}

void NoteOffsetState::destroy() {
    // The completion callbacks capture a raw this, so the tweens are cancelled before the state is
    // torn down.
    if (zoomTween) zoomTween->cancel();
    if (beatTween) beatTween->cancel();
    zoomTween.reset();
    beatTween.reset();
    MusicBeatState::destroy();
}

void NoteOffsetState::createTexts() {
    for (int i = 0; i < 4; ++i) {
        // The extra 24 pixels separate the two label and value pairs: the lines stand at y 48, 78,
        // 132 and 162.
        auto text = std::make_shared<FlxText>(10, 48 + (i * 30) + (i >= 2 ? 24 : 0), 0, "", 24);
        text->setFormat(Paths::font("vcr.ttf"), 24, 0xFFFFFFFF, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE,
                        0xFF000000);
        text->scrollFactor.set(0, 0);
        text->setBorderSize(2);
        dumbTexts->add(text);
        text->cameras = {camHUD};
    }
}

void NoteOffsetState::reloadTexts() {
    const std::vector<int>& offset = comboOffset();
    auto pair = [](int a, int b) { return "[" + std::to_string(a) + ", " + std::to_string(b) + "]"; };
    const std::string lines[4] = {"Rating Offset:", pair(offset[0], offset[1]),
                                  "Numbers Offset:", pair(offset[2], offset[3])};
    // The loop stops at the shorter of the two lists and skips null members, so a changed group
    // does not cause an out-of-range access.
    for (size_t i = 0; i < dumbTexts->members.size() && i < 4; ++i)
        if (dumbTexts->members[i]) dumbTexts->members[i]->setText(lines[i]);
}

// Positions are rebuilt from the screen centre and the anchor each time, not moved from where they
// were, so repeated calls do not drift. At a width of 1280 and zero offsets, the rating's x is 408
// and the numbers' is 358.
void NoteOffsetState::repositionCombo() {
    const std::vector<int>& offset = comboOffset();
    rating->screenCenter();
    rating->x = coolText->x - 40 + offset[0];
    rating->y -= 60 + offset[1];

    comboNums->screenCenter();
    comboNums->x = coolText->x - 90 + offset[2];
    comboNums->y += 80 - offset[3];
    reloadTexts();
}

void NoteOffsetState::updateNoteDelay() {
    // The preference is a whole number, while barPercent keeps its fraction for smooth scrolling.
    ClientPrefs::noteOffset = roundHalfUp(barPercent);
    timeTxt->setText("Current offset: " + std::to_string(static_cast<int>(std::floor(barPercent))) + " ms");
}

// Derives all visibility from onComboMenu, so it must be called after each change of that flag.
// The cursor is shown in combo mode, where dragging works.
void NoteOffsetState::updateMode() {
    rating->visible = onComboMenu;
    comboNums->visible = onComboMenu;
    dumbTexts->visible = onComboMenu;

    timeBarBG->visible = !onComboMenu;
    timeBar->visible = !onComboMenu;
    timeTxt->visible = !onComboMenu;
    beatText->visible = !onComboMenu;

    changeModeText->setText(upper(onComboMenu ? "< Combo Offset (Press Accept to Switch) >"
                                              : "< Note/Beat Delay (Press Accept to Switch) >"));
    if (FlxG::mouse) FlxG::mouse->setVisible(onComboMenu);
}

REFLECT_CLASS(NoteOffsetState, "options.NoteOffsetState", MusicBeatState)
    .constructor<>()
    .field(REFLECTED(NoteOffsetState::boyfriend))
    .field(REFLECTED(NoteOffsetState::gf))
    .field(REFLECTED(NoteOffsetState::camHUD))
    .field(REFLECTED(NoteOffsetState::camGame))
    .field(REFLECTED(NoteOffsetState::camOther))
    .field(REFLECTED(NoteOffsetState::coolText))
    .field(REFLECTED(NoteOffsetState::rating))
    .field(REFLECTED(NoteOffsetState::comboNums))
    .field(REFLECTED(NoteOffsetState::dumbTexts))
    .field(REFLECTED(NoteOffsetState::barPercent))
    .field(REFLECTED(NoteOffsetState::delayMin))
    .field(REFLECTED(NoteOffsetState::delayMax))
    .field(REFLECTED(NoteOffsetState::timeBarBG))
    .field(REFLECTED(NoteOffsetState::timeBar))
    .field(REFLECTED(NoteOffsetState::timeTxt))
    .field(REFLECTED(NoteOffsetState::beatText))
    .field(REFLECTED(NoteOffsetState::beatTween))
    .field(REFLECTED(NoteOffsetState::changeModeText))
    .field(REFLECTED(NoteOffsetState::holdTime))
    .field(REFLECTED(NoteOffsetState::onComboMenu))
    .field(REFLECTED(NoteOffsetState::startMousePos))
    .field(REFLECTED(NoteOffsetState::startComboOffset))
    .field(REFLECTED(NoteOffsetState::zoomTween))
    .field(REFLECTED(NoteOffsetState::lastBeatHit))
    .propertyFn(
        "holdingObjectType",
        [](NoteOffsetState& s) { return s.holdingObjectType ? Dynamic(*s.holdingObjectType) : Dynamic(); },
        [](NoteOffsetState& s, const Dynamic& v) {
            // Anything but a boolean ends the drag. The getter mirrors this by returning an empty
            // Dynamic when nothing is held, which keeps "no drag" distinct from false.
            if (v.isBool()) s.holdingObjectType = v.asBool();
            else s.holdingObjectType.reset();
        })
    .method(REFLECTED(NoteOffsetState::createTexts))
    .method(REFLECTED(NoteOffsetState::reloadTexts))
    .method(REFLECTED(NoteOffsetState::repositionCombo))
    .method(REFLECTED(NoteOffsetState::updateMode))
    .method(REFLECTED(NoteOffsetState::updateNoteDelay))
    .method(REFLECTED(NoteOffsetState::beatHit));
