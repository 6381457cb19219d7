/*
 * Turns the mouse's state into a button's look and its click. On update() the button checks that
 * it may take the pointer, tests its hit box and sets status; showStatus() then carries status
 * over to the sprite frame and the label. The status is also the index into labelOffsets and
 * labelAlphas, so it must stay within 0 to 2.
 */
#include "ui/FlxButton.h"

#include "core/ClassBuilder.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "gfx/FlxTileFrames.h"
#include "input/FlxMouse.h"
#include "ui/FlxUI.h"

namespace {

constexpr int FRAME_W = 80;
constexpr int FRAME_H = 20;

// The default picture, drawn here rather than shipped: three 80 x 20 looks side by side, a
// light face with a darker rim, lighter when highlighted and darker when pressed.
std::shared_ptr<FlxGraphic> defaultGraphic() {
    const std::string key = "flixel.ui.FlxButton.default";
    // Buttons share one picture through the cache; it is drawn again only if missing or destroyed.
    if (auto cached = FlxG::bitmap.get(key); cached && !cached->isDestroyed()) return cached;
    auto bitmap = std::make_shared<BitmapData>(FRAME_W * 3, FRAME_H, true, 0xFF000000);
    const uint32_t rims[3] = {0xFF7A7A7A, 0xFF8E8E8E, 0xFF5A5A5A};
    const uint32_t faces[3] = {0xFFD8D8D8, 0xFFF2F2F2, 0xFFB4B4B4};
    for (int look = 0; look < 3; ++look) {
        const double x0 = look * FRAME_W;
        bitmap->fillRect(FlxRect(x0, 0, FRAME_W, FRAME_H), rims[look]);
        // The face leaves a rim of 2 pixels: look 1 starts at x 80 and its 76 x 16 face at x 82.
        bitmap->fillRect(FlxRect(x0 + 2, 2, FRAME_W - 4, FRAME_H - 4), faces[look]);
    }
    auto graphic = FlxGraphic::fromBitmapData(bitmap, false, key);
    graphic->persist = true;
    return graphic;
}

}  // namespace

REFLECT_CLASS(FlxButton, "flixel.ui.FlxButton", FlxSprite)
    .field(REFLECTED(FlxButton::label))
    .field(REFLECTED(FlxButton::status))
    .field(REFLECTED(FlxButton::onUp))
    .property(REFLECTED(FlxButton::text), &FlxButton::setText);

FlxButton::FlxButton(double x, double y, const std::string& text, std::function<void()> onClick)
    : FlxSprite(x, y), onUp(std::move(onClick)) {
    setFrames(FlxTileFrames::fromGraphic(defaultGraphic(), FlxPoint(FRAME_W, FRAME_H)));
    label = std::make_shared<FlxText>(x, y, FRAME_W, text, 8);
    label->setFormat("", 8, FlxColor(0xFF333333), FlxTextAlign::CENTER);
    // Inside the constructor this runs FlxButton's own version, not a subclass's override.
    showStatus();
}

FlxButton::~FlxButton() = default;

const std::string& FlxButton::text() const {
    // Gives the returned reference something lasting to refer to when there is no label.
    static const std::string none;
    return label ? label->text() : none;
}

void FlxButton::setText(const std::string& value) {
    if (label) label->setText(value);
}

bool FlxButton::takesPointer() const {
    return FlxG::mouse != nullptr && visible && active && !FlxUI::pointerBlockedFor(this);
}

bool FlxButton::leftButton(FlxInputState state) const {
    // Does not check the mouse for null; update() calls it only after takesPointer() has.
    return FlxG::mouse->checkStatus(FlxMouseButtonID::LEFT, state);
}

void FlxButton::onClicked() {
    if (!onUp) return;
    // The callback may destroy or move this button; it runs last.
    auto callback = onUp;
    // The local copy keeps the function alive if destroy() clears onUp during the call.
    callback();
}

void FlxButton::update(double elapsed) {
    FlxSprite::update(elapsed);
    if (takesPointer()) {
        const bool over = FlxUI::pointerOver(*this);
        if (over && leftButton(FlxInputState::JUST_PRESSED)) pressedHere_ = true;
        const bool released = leftButton(FlxInputState::JUST_RELEASED);
        // Both ends of the click must be on the button. State is settled before the callback, and
        // the return keeps the rest of update() from touching a button that it may have destroyed.
        if (released && over && pressedHere_) {
            pressedHere_ = false;
            status = HIGHLIGHT;
            showStatus();
            onClicked();
            return;
        }
        if (released || !leftButton(FlxInputState::PRESSED)) pressedHere_ = false;
        // Dragging off shows NORMAL but keeps pressedHere_, so coming back shows PRESSED again. A
        // press begun elsewhere and dragged on shows only HIGHLIGHT.
        status = over ? (pressedHere_ ? PRESSED : HIGHLIGHT) : NORMAL;
    } else if (status != NORMAL) {
        pressedHere_ = false;
        status = NORMAL;
    }
    showStatus();
    if (label) label->update(elapsed);
}

void FlxButton::showStatus() {
    auto& sheet = frames();
    // shownStatus_ starts at -1, so the first call sets a frame. A status beyond the sheet leaves
    // the frame as it was.
    if (sheet && status != shownStatus_ && status < sheet->numFrames()) {
        setFrame(sheet->getByIndex(status));
        shownStatus_ = status;
    }
    if (!label) return;
    label->x = x + labelOffsets[size_t(status)].x;
    label->y = y + labelOffsets[size_t(status)].y;
    // The two multiply: a button at alpha 0.5 in the normal look draws its label at 0.4.
    label->alpha = alpha * labelAlphas[size_t(status)];
    label->scrollFactor = scrollFactor;
    label->cameras = cameras;
    label->visible = visible;
}

void FlxButton::draw() {
    FlxSprite::draw();
    // Repeated here so that the label follows changes made to the button since update().
    showStatus();
    if (label && label->visible) label->draw();
}

void FlxButton::destroy() {
    onUp = nullptr;
    if (label) label->destroy();
    FlxSprite::destroy();
}
