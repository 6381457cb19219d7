/*
 * Builds a tick box from a box sprite, a mark sprite and a text label held in one group. Each
 * update looks for a press and a release that both land on the box or the written label, and such
 * a click flips the state before the callback and the screen event run. The state lives in
 * checked_, and the mark's visibility is derived from it again at each draw.
 */
#include "ui/FlxUICheckBox.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/input/FlxMouseView.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "input/FlxMouse.h"
#include "ui/FlxUI.h"
#include "ui/FlxUIAssets.h"

namespace {

// The label takes the pointer over its written text only: the empty rest of its field may
// reach over the box beside it, and a click there belongs to that box.
bool pointerOverText(const FlxUIText& label) {
    if (!FlxUI::pointerOver(label)) return false;
    std::shared_ptr<FlxCamera> camera = label.getCamera();
    const FlxPoint pointer = FlxMouseView::getScreenPosition(*FlxG::mouse, camera.get());
    const FlxPoint at = label.getScreenPosition(camera.get());
    // Both points are in the label's camera space. A label at 120 with 40 pixels of text takes the
    // pointer up to, but not including, 164; the 4 pixels are slack past the last letter.
    return pointer.x < at.x + label.textWidth() + 4;
}

}  // namespace

FlxUICheckBox::FlxUICheckBox(double x, double y, const std::string& boxImage, const std::string& checkImage,
                             const std::string& label, int labelWidth, std::vector<Dynamic> params,
                             std::function<void()> callback)
    : FlxUIGroup(x, y), params(std::move(params)), callback(std::move(callback)) {
    // The parts are laid out relative to (0, 0) before add(), which shifts them by the group's
    // position.
    box = std::make_shared<FlxSprite>();
    box->loadGraphic(FlxUIAssets::graphic(boxImage.empty() ? FlxUIAssets::IMG_CHECK_BOX : boxImage));
    mark = std::make_shared<FlxSprite>();
    mark->loadGraphic(FlxUIAssets::graphic(checkImage.empty() ? FlxUIAssets::IMG_CHECK_MARK : checkImage));
    // Floored to whole pixels; a mark larger than the box gets a negative offset and still sits
    // centred.
    mark->x = std::floor((box->width - mark->width) / 2);
    mark->y = std::floor((box->height - mark->height) / 2);
    button_label = std::make_shared<FlxUIText>(box->width + 2, 0, labelWidth, label, 8);
    button_label->setColor(0xFF000000);
    button_label->y = std::floor((box->height - button_label->height) / 2);
    // A label taller than the box, for example one that wraps, starts level with the box's top
    // instead of rising above it.
    if (button_label->y < 0) button_label->y = 0;
    add(box);
    add(mark);
    add(button_label);
    mark->visible = false;
}

// Runs neither the callback nor the event; update() does that for clicks alone.
void FlxUICheckBox::setChecked(bool value) {
    checked_ = value;
    if (mark) mark->visible = visible && value;
}

void FlxUICheckBox::update(double elapsed) {
    FlxUIGroup::update(elapsed);
    // A press begun before the box was hidden, stopped or covered is forgotten, so a later release
    // cannot finish it.
    if (FlxG::mouse == nullptr || !visible || !active || FlxUI::pointerBlockedFor(this)) {
        pressedHere_ = false;
        return;
    }
    const bool over = FlxUI::pointerOver(*box) || pointerOverText(*button_label);
    // Remembers where the press began: a press started elsewhere and dragged onto the box does not
    // count.
    if (over && FlxG::mouse->justPressed()) pressedHere_ = true;
    if (!FlxG::mouse->justReleased()) {
        // The button is up without a release in this frame, so the release was missed and the old
        // press is dropped.
        if (!FlxG::mouse->pressed()) pressedHere_ = false;
        return;
    }
    const bool clicked = over && pressedHere_;
    pressedHere_ = false;
    if (!clicked) return;
    // Held: the callback or the screen may let go of the box.
    auto self = std::static_pointer_cast<FlxUICheckBox>(shared_from_this());
    setChecked(!checked_);
    if (callback) {
        // Called through a copy, because the callback may replace or clear `callback`, as
        // destroy() does, while it is running.
        auto fn = callback;
        fn();
    }
    // checked_ is read after the callback, so a callback that sets the box back is reflected in
    // the event's data.
    if (broadcastToFlxUI) FlxUI::event(CLICK_EVENT, dynamicOf(self), Dynamic(checked_), params);
}

void FlxUICheckBox::draw() {
    // The group passes its visibility to every member; the mark shows only when ticked.
    syncMembers();
    // Has to follow syncMembers(), which would otherwise show the mark on an unticked box.
    if (mark) mark->visible = visible && checked_;
    FlxUIGroup::draw();
}

void FlxUICheckBox::destroy() {
    // Dropping the callback also releases what it captured, which may include the owner of this
    // box.
    callback = nullptr;
    FlxUIGroup::destroy();
}

REFLECT_CLASS(FlxUICheckBox, "flixel.addons.ui.FlxUICheckBox", FlxUIGroup)
    .factory([](std::vector<Dynamic>& a) {
        std::vector<Dynamic> params;
        if (argAt(a, 6).isArray()) params = argAt(a, 6).asArray();
        Dynamic fn = argAt(a, 7);
        std::function<void()> callback;
        if (fn.isFunction()) callback = [fn]() { fn.call(); };
        // A picture argument that is not a string becomes empty and so selects the kit's own
        // picture.
        return std::make_shared<FlxUICheckBox>(
            numberOr(a, 0, 0), numberOr(a, 1, 0), argAt(a, 2).isString() ? argAt(a, 2).asString() : "",
            argAt(a, 3).isString() ? argAt(a, 3).asString() : "", textOr(a, 4), intOr(a, 5, 100), params, callback);
    })
    .field(REFLECTED(FlxUICheckBox::box))
    .field(REFLECTED(FlxUICheckBox::mark))
    .field(REFLECTED(FlxUICheckBox::button_label))
    .field(REFLECTED(FlxUICheckBox::params))
    .field(REFLECTED(FlxUICheckBox::callback))
    .property("checked", &FlxUICheckBox::checked, &FlxUICheckBox::setChecked)
    .property("text", &FlxUICheckBox::text, &FlxUICheckBox::setText)
    .methodFn("getLabel", 0, [](FlxUICheckBox& self, std::vector<Dynamic>&) { return dynamicOf(self.getLabel()); });
