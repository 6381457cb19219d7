/*
 * Keeps one number, value_, in step with an editable field and two buttons. Numbers from code,
 * from a button or from the keyboard pass through settle(), which limits and rounds them before
 * they are stored. Buttons go through step() and typing through onFieldEdited(); both compare the
 * value before and after and call changed() only when it differs, while setValue() by itself stays
 * silent. update() watches the field's focus and rewrites its text once editing ends.
 */
#include "ui/FlxUINumericStepper.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxMath.h"
#include "core/Std.h"
#include "flixel/FlxSprite.h"
#include "ui/FlxUI.h"
#include "ui/FlxUIAssets.h"
#include "ui/FlxUISpriteButton.h"

namespace {

constexpr double FIELD_WIDTH = 40;

std::shared_ptr<FlxUIButton> signButton(const std::string& image) {
    auto mark = std::make_shared<FlxSprite>();
    mark->loadGraphic(FlxUIAssets::graphic(image));
    return std::make_shared<FlxUISpriteButton>(0, 0, mark);
}

}  // namespace

FlxUINumericStepper::FlxUINumericStepper(double x, double y, double stepSize, double defaultValue, double min,
                                         double max, int decimals, int stack, std::shared_ptr<FlxUIInputText> textField,
                                         std::shared_ptr<FlxUIButton> buttonPlus,
                                         std::shared_ptr<FlxUIButton> buttonMinus, bool isPercent)
    : FlxUIGroup(x, y), stepSize(stepSize), min(std::min(min, max)), max(std::max(min, max)),
      decimals(std::clamp(decimals, 0, 15)), isPercent(isPercent), text_field(std::move(textField)),
      button_plus(std::move(buttonPlus)), button_minus(std::move(buttonMinus)) {
    // A field or button passed in is taken over: its position, its handler and, for a button, its
    // size are overwritten below.
    if (!text_field) text_field = std::make_shared<FlxUIInputText>(0, 0, FIELD_WIDTH, "", 8);
    // The field reports through the stepper, which turns its text into the value.
    text_field->broadcastToFlxUI = false;
    text_field->onChange = [this]() { onFieldEdited(); };
    // The buttons are squares as high as the field, but at least 10: a field 13.4 high gives 13,
    // one 6 high gives 10.
    const double side = std::max(10.0, std::round(text_field->height));
    if (!button_plus) button_plus = signButton(FlxUIAssets::IMG_PLUS);
    if (!button_minus) button_minus = signButton(FlxUIAssets::IMG_MINUS);
    for (auto* b : {&button_plus, &button_minus}) {
        (*b)->broadcastToFlxUI = false;
        (*b)->resize(side, side);
    }
    text_field->x = 0;
    text_field->y = 0;
    // A field 40 wide puts the plus at x 42; the minus goes below it when vertical, otherwise to
    // its right at 42 + side. Any stack value but STACK_VERTICAL gives the row.
    if (stack == STACK_VERTICAL) {
        button_plus->x = text_field->width + 2;
        button_plus->y = 0;
        button_minus->x = text_field->width + 2;
        button_minus->y = side;
    } else {
        button_plus->x = text_field->width + 2;
        button_plus->y = 0;
        button_minus->x = button_plus->x + side;
        button_minus->y = 0;
    }
    // A weak link: the buttons are members, so a strong one would keep the stepper alive.
    FlxUINumericStepper* self = this;
    // stepSize is read at the press, so a later change to it takes effect without rewiring the
    // buttons.
    button_plus->onUp = [self]() { self->step(self->stepSize); };
    button_minus->onUp = [self]() { self->step(-self->stepSize); };
    add(text_field);
    add(button_plus);
    add(button_minus);
    // value_ is still 0 here, so a default that is not finite starts from 0, then goes through the
    // bounds. Storing it directly raises no event.
    value_ = settle(defaultValue);
    text_field->setText(shown());
}

// A number that is not finite falls back to the current value. Clamping comes before rounding:
// with bounds 0..10 and one decimal, 12.34 gives 10 and 3.14159 gives 3.1. std::clamp needs min <=
// max, an order the constructor sets up.
double FlxUINumericStepper::settle(double v) const {
    if (!std::isfinite(v)) v = value_;
    v = std::clamp(v, min, max);
    return FlxMath::roundDecimal(v, decimals);
}

std::string FlxUINumericStepper::shown() const {
    // The decimals apply to the percentage here: 0.25 is multiplied to 25 and shown as "25%".
    // onFieldEdited() divides by 100 to come back.
    if (isPercent) return Std::formatNumber15(FlxMath::roundDecimal(value_ * 100, decimals)) + "%";
    return Std::formatNumber15(value_);
}

// The text is rewritten even if the value stays the same, which replaces a half-typed entry. The
// field's setText() raises nothing, so this does not loop back into onFieldEdited().
void FlxUINumericStepper::setValue(double v) {
    value_ = settle(v);
    if (text_field) text_field->setText(shown());
}

void FlxUINumericStepper::setMin(double v) {
    // A bound cannot cross the other: with max 10, asking for a minimum of 20 gives 10. The value
    // is then settled again, as it may now lie outside.
    min = std::min(v, max);
    setValue(value_);
}

void FlxUINumericStepper::setMax(double v) {
    max = std::max(v, min);
    setValue(value_);
}

void FlxUINumericStepper::step(double amount) {
    const double before = value_;
    setValue(value_ + amount);
    // Compared after settling, so pressing plus at the maximum raises no event.
    if (value_ != before) changed();
}

void FlxUINumericStepper::changed() {
    if (!broadcastToFlxUI) return;
    // shared_from_this() needs a stepper already owned by a shared_ptr, so this must not be
    // reached from the constructor.
    auto self = std::static_pointer_cast<FlxUINumericStepper>(shared_from_this());
    FlxUI::event(CHANGE_EVENT, dynamicOf(self), Dynamic(value_), params);
}

void FlxUINumericStepper::onFieldEdited() {
    double typed = Std::parseFloat(text_field->text());
    // Text that gives no number, as while the field is being retyped, leaves the last value in
    // place.
    if (std::isnan(typed)) return;
    if (isPercent) typed /= 100;
    const double before = value_;
    // The text stays as typed (a "1." on the way to "1.5" is not rewritten); the value follows.
    value_ = settle(typed);
    if (value_ != before) changed();
}

void FlxUINumericStepper::update(double elapsed) {
    FlxUIGroup::update(elapsed);
    if (!text_field) return;
    // The flag carries the focus over from earlier frames, so the text is rewritten once on
    // leaving. With a maximum of 10, a typed 50 stays visible while editing and turns into 10
    // here.
    if (text_field->hasFocus()) fieldHadFocus_ = true;
    else if (fieldHadFocus_) {
        // Leaving the field shows the value as kept.
        fieldHadFocus_ = false;
        text_field->setText(shown());
    }
}

void FlxUINumericStepper::destroy() {
    // These handlers hold a raw pointer to the stepper, and the field and buttons may be shared
    // with other owners, so the links are cut before the group goes.
    if (button_plus) button_plus->onUp = nullptr;
    if (button_minus) button_minus->onUp = nullptr;
    if (text_field) text_field->onChange = nullptr;
    FlxUIGroup::destroy();
}

// Writes to min and max go through their setters, so the value is settled again and the field
// refreshed.
REFLECT_CLASS(FlxUINumericStepper, "flixel.addons.ui.FlxUINumericStepper", FlxUIGroup)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxUINumericStepper>(
            numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 1), numberOr(a, 3, 0), numberOr(a, 4, -999),
            numberOr(a, 5, 999), intOr(a, 6, 0), intOr(a, 7, FlxUINumericStepper::STACK_HORIZONTAL),
            dynamicShared<FlxUIInputText>(argAt(a, 8)), dynamicShared<FlxUIButton>(argAt(a, 9)),
            dynamicShared<FlxUIButton>(argAt(a, 10)), boolOr(a, 11, false));
    })
    .field(REFLECTED(FlxUINumericStepper::stepSize))
    .propertyFn(
        "min", [](FlxUINumericStepper& s) { return Dynamic(s.min); },
        [](FlxUINumericStepper& s, const Dynamic& v) { s.setMin(v.toFloat()); })
    .propertyFn(
        "max", [](FlxUINumericStepper& s) { return Dynamic(s.max); },
        [](FlxUINumericStepper& s, const Dynamic& v) { s.setMax(v.toFloat()); })
    .field(REFLECTED(FlxUINumericStepper::decimals))
    .field(REFLECTED(FlxUINumericStepper::isPercent))
    .field(REFLECTED(FlxUINumericStepper::params))
    .field(REFLECTED(FlxUINumericStepper::text_field))
    .field(REFLECTED(FlxUINumericStepper::button_plus))
    .field(REFLECTED(FlxUINumericStepper::button_minus))
    .property("value", &FlxUINumericStepper::value, &FlxUINumericStepper::setValue);
