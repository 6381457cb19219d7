/*
 * Derives everything about a timing grade from its name and adds hits to the gameplay state by
 * field name. The constructor builds the counter name that increase() later looks up through
 * reflection, so a grade and the state's field are tied only by spelling.
 */
#include "Rating.h"

#include "PlayState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Type.h"

#include <cstdint>

REFLECT_CLASS(Rating, "Rating")
    .factory([](std::vector<Dynamic>& args) {
        const Dynamic name = argAt(args, 0);
        // A null name becomes the text "null", which makes the counter "nulls".
        return std::make_shared<Rating>(name.isNull() ? std::string("null") : name.toString());
    })
    .field(REFLECTED(Rating::name))
    .field(REFLECTED(Rating::image))
    .field(REFLECTED(Rating::counter))
    .propertyFn(
        "hitWindow", [](Rating& r) { return r.hitWindow ? Dynamic(*r.hitWindow) : Dynamic(); },
        [](Rating& r, const Dynamic& v) {
            // Null empties the optional, which differs from a window of 0.
            if (v.isNull()) r.hitWindow.reset();
            else r.hitWindow = v.toInt();
        })
    .field(REFLECTED(Rating::ratingMod))
    .field(REFLECTED(Rating::score))
    .field(REFLECTED(Rating::noteSplash))
    .methodFn("increase", 1, [](Rating& r, std::vector<Dynamic>& args) {
        const Dynamic amount = argAt(args, 0);
        // Only null falls back to 1; an explicit 0 adds nothing.
        r.increase(amount.isNull() ? 1 : amount.toInt());
        return Dynamic();
    });

Rating::Rating(const std::string& gradeName) {
    name = gradeName;
    image = gradeName;
    counter = gradeName + "s";

    // For "good" this reads the static "goodWindow".
    Dynamic window;
    if (const ClassInfo* prefs = Type::resolveClass("ClientPrefs"))
        Reflect::readStatic(prefs, gradeName + "Window", window);
    hitWindow = window.isNull() ? 0 : window.toInt();
}

void Rating::increase(int amount) {
    if (!PlayState::instance) return;
    const Dynamic state = dynamicRef<PlayState>(nullptr, PlayState::instance);
    if (!Reflect::hasField(state, counter)) {
        trace("Rating.increase: the gameplay state has no counter \"" + counter + "\"");
        return;
    }
    // Adding in 64 bits avoids signed overflow; the cast then wraps, so 2147483647 + 1 is stored
    // as -2147483648.
    Reflect::setField(state, counter,
                      Dynamic(static_cast<int>(static_cast<int64_t>(Reflect::field(state, counter).toInt()) + amount)));
}
