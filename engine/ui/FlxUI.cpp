/*
 * Passes widget events on to the screen and decides which widgets may react to the pointer. The
 * focus is a pair: focus_ names the holder and focusHeld_ tells whether it is still alive, so the
 * two are changed together. pointerBlockedFor() reads the focus through focusedWidget(), which
 * drops a dead holder first. The registration at the end offers event and forceFocus to dynamic
 * callers.
 */
#include "ui/FlxUI.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/FlxObject.h"
#include "flixel/input/FlxMouseView.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "ui/FlxUIState.h"

const FlxBasic* FlxUI::focus_ = nullptr;
std::weak_ptr<const Object> FlxUI::focusHeld_;

FlxUI::FlxUI(const Dynamic& data, FlxBasic* parent) : FlxUIGroup(0, 0), data(data), parent(parent) {}

void FlxUI::event(const std::string& name, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params) {
    FlxUIState::dispatchEvent(name, sender, data, params);
}

void FlxUI::forceFocus(bool on, const FlxBasic* widget) {
    if (on) {
        focus_ = widget;
        // A weak reference, so the focus does not keep the widget alive. Turning it on with a null
        // widget clears the focus.
        focusHeld_ = widget ? widget->weak_from_this() : std::weak_ptr<const Object>();
    } else if (focus_ == widget) {
        focus_ = nullptr;
        focusHeld_.reset();
    }
}

// A widget no owner holds (freed, or never held by one) cannot be asked whether it is destroyed.
const FlxBasic* FlxUI::focusedWidget() {
    // The raw pointer may dangle once the weak one has expired, so it is dropped without being
    // dereferenced.
    if (focus_ && focusHeld_.expired()) {
        focus_ = nullptr;
        focusHeld_.reset();
    }
    return focus_;
}

namespace {

// Searches nested groups depth first. The root itself is not compared; once the target is found,
// remaining members are passed over.
bool contains(FlxBasic& root, const FlxBasic* target) {
    bool found = false;
    root.forEachBasic([&](FlxBasic& member) {
        if (found) return;
        if (&member == target) found = true;
        else if (member.isGroup()) found = contains(member, target);
    });
    return found;
}

}  // namespace

bool FlxUI::pointerBlockedFor(const FlxBasic* widget) {
    const FlxBasic* focus = focusedWidget();
    if (focus == nullptr || widget == focus) return false;
    // A destroyed holder that something still owns gives up the focus here, or it would go on
    // blocking the other widgets.
    if (focus->destroyed()) {
        forceFocus(false, focus);
        return false;
    }
    return !contains(const_cast<FlxBasic&>(*focus), widget);
}

bool FlxUI::pointerOver(const FlxObject& object) {
    if (FlxG::mouse == nullptr) return false;
    std::shared_ptr<FlxCamera> camera = object.getCamera();
    const FlxPoint pointer = FlxMouseView::getScreenPosition(*FlxG::mouse, camera.get());
    const FlxPoint at = object.getScreenPosition(camera.get());
    // The left and top edges count, the right and bottom do not: at x 10 with width 80, 10 is
    // inside and 90 outside, so adjoining boxes do not both claim a pixel.
    return pointer.x >= at.x && pointer.x < at.x + object.width && pointer.y >= at.y &&
           pointer.y < at.y + object.height;
}

REFLECT_CLASS(FlxUI, "flixel.addons.ui.FlxUI", FlxUIGroup)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxUI>(argAt(a, 0), dynamicPtr<FlxBasic>(argAt(a, 1)));
    })
    .field(REFLECTED(FlxUI::data))
    .staticMethodFn("event", 4,
                    [](std::vector<Dynamic>& a) {
                        std::vector<Dynamic> params;
                        // Anything but an array leaves the list empty.
                        if (argAt(a, 3).isArray()) params = argAt(a, 3).asArray();
                        FlxUI::event(textOr(a, 0), argAt(a, 1), argAt(a, 2), params);
                        return Dynamic();
                    })
    .staticMethodFn("forceFocus", 2, [](std::vector<Dynamic>& a) {
        FlxUI::forceFocus(boolOr(a, 0, false), dynamicPtr<FlxBasic>(argAt(a, 1)));
        return Dynamic();
    });
