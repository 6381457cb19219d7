/*
 * Keeps a text at a fixed offset from its tracker sprite, copying the tracker's values before the
 * base class updates, so that Alphabet::update already works with this frame's position.
 */
#include "AttachedText.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

REFLECT_CLASS(AttachedText, "AttachedText", Alphabet)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<AttachedText>(textOr(a, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), boolOr(a, 3, false),
                                              numberOr(a, 4, 1.0));
    })
    .field(REFLECTED(AttachedText::offsetX))
    .field(REFLECTED(AttachedText::offsetY))
    .propertyFn(
        "sprTracker", [](AttachedText& t) { return dynamicOf(t.sprTracker.lock()); },
        [](AttachedText& t, const Dynamic& v) { t.sprTracker = dynamicShared<FlxSprite>(v); })
    .field(REFLECTED(AttachedText::copyVisible))
    .field(REFLECTED(AttachedText::copyAlpha))
    .method(REFLECTED(AttachedText::update));

AttachedText::AttachedText(const std::string& newText, double newOffsetX, double newOffsetY, bool isBold, double scale)
    : Alphabet(0, 0, newText, isBold) {
    set_scaleX(scale);
    set_scaleY(scale);
    isMenuItem = false;
    offsetX = newOffsetX;
    offsetY = newOffsetY;
}

void AttachedText::update(double elapsed) {
    // The locked pointer keeps the tracker alive while it is read. Without a tracker the text
    // keeps its place but is still updated below.
    if (const std::shared_ptr<FlxSprite> tracker = sprTracker.lock()) {
        setPosition(tracker->x + offsetX, tracker->y + offsetY);
        if (copyVisible) visible = tracker->visible;
        // Taken over unscaled and replacing the text's own alpha, so fading the text separately
        // needs copyAlpha off.
        if (copyAlpha) alpha = tracker->alpha;
    }
    Alphabet::update(elapsed);
}
