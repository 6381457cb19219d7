#include "AttachedText.h"

#include "core/ClassBuilder.h"

REFLECT_CLASS(AttachedText, "AttachedText", Alphabet)
	.factory([](std::vector<Dynamic>& a) {
		auto at = [&](size_t i) { return i < a.size() ? a[i] : Dynamic(); };
		return std::make_shared<AttachedText>(at(0).isNull() ? std::string() : at(0).toString(), at(1).toFloat(),
		                                      at(2).toFloat(), at(3).toBool(), at(4).isNull() ? 1.0 : at(4).toFloat());
	})
	.field("offsetX", &AttachedText::offsetX)
	.field("offsetY", &AttachedText::offsetY)
	.propertyFn(
		"sprTracker", [](AttachedText& t) { return dynamicOf(t.sprTracker.lock()); },
		[](AttachedText& t, const Dynamic& v) { t.sprTracker = dynamicShared<FlxSprite>(v); })
	.field("copyVisible", &AttachedText::copyVisible)
	.field("copyAlpha", &AttachedText::copyAlpha)
	.method("update", &AttachedText::update);

AttachedText::AttachedText(const std::string& newText, double newOffsetX, double newOffsetY, bool isBold, double scale)
	: Alphabet(0, 0, newText, isBold)
{
	set_scaleX(scale);
	set_scaleY(scale);
	isMenuItem = false;
	offsetX = newOffsetX;
	offsetY = newOffsetY;
}

void AttachedText::update(double elapsed)
{
	if (const std::shared_ptr<FlxSprite> tracker = sprTracker.lock()) {
		setPosition(tracker->x + offsetX, tracker->y + offsetY);
		if (copyVisible)
			visible = tracker->visible;
		if (copyAlpha)
			alpha = tracker->alpha;
	}
	Alphabet::update(elapsed);
}
