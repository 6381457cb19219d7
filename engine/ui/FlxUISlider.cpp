/*
 * Ties a draggable handle to a number held by another object. Outside a drag, update() reads the
 * bound field into value_ each frame; during a drag the pointer sets value_, which is written
 * back, handed to the callback and then broadcast. target() supplies the bound object for both
 * directions, or null once a weakly held instance has died, and the slider then works from its own
 * value_. placeHandle() turns value_ into a position and a label at the end of each update.
 */
#include "ui/FlxUISlider.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxMath.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "flixel/input/FlxMouseView.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "input/FlxMouse.h"
#include "ui/FlxUI.h"

FlxUISlider::FlxUISlider(const Dynamic& object, const std::string& varString, double x, double y, double minValue,
                         double maxValue, int width, int height, int thickness, FlxColor color, FlxColor handleColor)
    : FlxUIGroup(x, y), varString(varString), minValue(std::min(minValue, maxValue)),
      maxValue(std::max(minValue, maxValue)), barWidth_(std::max(1, width)), height_(std::max(1, height)) {
    // cls_ is set only for an instance and later tells target() which of the two forms was bound.
    if (object.isInstance()) {
        instance_ = object.asInstance().ptr;
        cls_ = object.asInstance().cls;
    } else {
        record_ = object;
    }
    const int t = std::max(1, thickness);
    // Centres the bar on the handle's height: height 15 and thickness 3 put it at y 6. The
    // thickness is also the handle's width.
    body = std::make_shared<FlxSprite>(0, std::floor((height_ - t) / 2.0));
    body->makeGraphic(barWidth_, t, color);
    handle = std::make_shared<FlxSprite>(0, 0);
    handle->makeGraphic(t, height_, handleColor);
    const double below = height_ + 2;
    // A centred label 100 wide starting at -50 has its middle on the bar's left end; the maximum
    // does the same at the right end. this-> picks the ordered member over the parameter of the
    // same name, which may be swapped.
    minLabel = std::make_shared<FlxText>(-50, below, 100, Std::formatNumber15(this->minValue), 8);
    minLabel->setAlignment(FlxTextAlign::CENTER);
    maxLabel = std::make_shared<FlxText>(barWidth_ - 50, below, 100, Std::formatNumber15(this->maxValue), 8);
    maxLabel->setAlignment(FlxTextAlign::CENTER);
    valueLabel = std::make_shared<FlxText>(0, below, barWidth_, "", 8);
    valueLabel->setAlignment(FlxTextAlign::CENTER);
    nameLabel = std::make_shared<FlxText>(0, -14, barWidth_, varString, 8);
    nameLabel->setAlignment(FlxTextAlign::CENTER);
    for (auto* text : {&minLabel, &maxLabel, &valueLabel, &nameLabel}) (*text)->setColor(0xFF000000);
    add(body);
    add(handle);
    add(minLabel);
    add(maxLabel);
    add(valueLabel);
    add(nameLabel);
    // Read before the first placement, so the handle starts at the bound value. If the field gives
    // no finite number, value_ stays 0.
    value_ = readField();
    placeHandle();
}

Dynamic FlxUISlider::target() const {
    if (cls_ == nullptr) return record_;
    auto alive = instance_.lock();
    return alive ? Dynamic(InstanceRef{alive, cls_}) : Dynamic();
}

// A dead object, or a field that is not a finite number, yields the last known value, so the
// handle stays where it was.
double FlxUISlider::readField() const {
    Dynamic object = target();
    if (object.isNull()) return value_;
    Dynamic v = Reflect::getProperty(object, varString);
    return v.isNumber() && std::isfinite(v.toFloat()) ? v.toFloat() : value_;
}

double FlxUISlider::relativePos() const {
    const double range = maxValue - minValue;
    // In 0..10 a value of 2.5 gives 0.25. The field may hold a value beyond the bounds: 12 gives
    // 1, though the label still reads 12. Equal bounds give 0 and avoid a division by zero.
    return range > 0 ? std::clamp((value_ - minValue) / range, 0.0, 1.0) : 0.0;
}

void FlxUISlider::placeHandle() {
    // The handle travels the bar's width less its own, so it stays within the bar: 100 and 3 at a
    // ratio of 0.5 give 48.5 from the bar's left end.
    handle->x = body->x + relativePos() * (barWidth_ - handle->width);
    handle->y = body->y + std::floor(body->height / 2) - std::floor(handle->height / 2);
    valueLabel->setText(Std::formatNumber15(FlxMath::roundDecimal(value_, decimals)));
}

void FlxUISlider::update(double elapsed) {
    FlxUIGroup::update(elapsed);
    // Not read during a drag, so another writer of the field cannot pull the handle from under the
    // pointer.
    if (!dragging_) value_ = readField();
    if (FlxG::mouse != nullptr && visible && active && !FlxUI::pointerBlockedFor(this)) {
        // The bar and the handle take the pointer over the slider's full height.
        std::shared_ptr<FlxCamera> camera = getCamera();
        const FlxPoint pointer = FlxMouseView::getScreenPosition(*FlxG::mouse, camera.get());
        const FlxPoint at(body->getScreenPosition(camera.get()).x, handle->getScreenPosition(camera.get()).y);
        const bool over =
            pointer.x >= at.x && pointer.x < at.x + barWidth_ && pointer.y >= at.y && pointer.y < at.y + handle->height;
        // A drag begins only with a press inside the area, then goes on wherever the pointer moves
        // until the button is released.
        if (FlxG::mouse->justPressed() && over) dragging_ = true;
        if (!FlxG::mouse->pressed()) dragging_ = false;
        if (dragging_) {
            // A pointer 37 pixels along a bar of 100 over 0..10 gives 3.7; beyond either end the
            // ratio stops at 0 or 1.
            const double ratio = std::clamp((pointer.x - at.x) / std::max(1, barWidth_), 0.0, 1.0);
            const double next = FlxMath::roundDecimal(minValue + ratio * (maxValue - minValue), decimals);
            // Compared after rounding, so a still pointer, or a move too small to change the last
            // digit, writes and raises nothing.
            if (next != value_) {
                value_ = next;
                Dynamic object = target();
                if (!object.isNull()) {
                    try {
                        Reflect::setProperty(object, varString, Dynamic(value_));
                    } catch (const std::exception& e) {
                        // A failed write is only logged: the callback and the event below still
                        // run, and the field is read again after the drag.
                        trace("Slider cannot write \"" + varString + "\": " + e.what());
                    }
                }
                // This strong reference keeps the slider alive if the callback drops its last
                // owner.
                auto self = std::static_pointer_cast<FlxUISlider>(shared_from_this());
                if (callback) {
                    // A copy is called, because the handler may replace the callback or call
                    // destroy(), which clears it.
                    auto fn = callback;
                    fn(value_);
                }
                if (broadcastToFlxUI) FlxUI::event(CHANGE_EVENT, dynamicOf(self), Dynamic(value_), params);
            }
        }
    } else {
        // Being hidden, inactive or covered ends the drag; it takes a new press to start another.
        dragging_ = false;
    }
    placeHandle();
}

void FlxUISlider::destroy() {
    callback = nullptr;
    FlxUIGroup::destroy();
}

REFLECT_CLASS(FlxUISlider, "flixel.addons.ui.FlxUISlider", FlxUIGroup)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxUISlider>(argAt(a, 0), textOr(a, 1), numberOr(a, 2, 0), numberOr(a, 3, 0),
                                             numberOr(a, 4, 0), numberOr(a, 5, 10), intOr(a, 6, 100), intOr(a, 7, 15),
                                             intOr(a, 8, 3), colorOr(a, 9, FlxColor(0xFFFFFFFF)),
                                             colorOr(a, 10, FlxColor(0xFF000000)));
    })
    .field(REFLECTED(FlxUISlider::varString))
    .field(REFLECTED(FlxUISlider::minValue))
    .field(REFLECTED(FlxUISlider::maxValue))
    .field(REFLECTED(FlxUISlider::decimals))
    .field(REFLECTED(FlxUISlider::params))
    .field(REFLECTED(FlxUISlider::nameLabel))
    .field(REFLECTED(FlxUISlider::valueLabel))
    .field(REFLECTED(FlxUISlider::handle))
    .field(REFLECTED(FlxUISlider::body))
    .property("value", &FlxUISlider::value, nullptr)
    .property("relativePos", &FlxUISlider::relativePos, nullptr);
