#include "AttachedSprite.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "flixel/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

namespace {


std::optional<std::string> optionalText(const Dynamic& value)
{
	if (value.isNull())
		return std::nullopt;
	return value.toString();
}

} // namespace

REFLECT_CLASS(AttachedSprite, "AttachedSprite", FlxSprite)
	.factory([](std::vector<Dynamic>& a) {
		auto at = [&](size_t i) { return i < a.size() ? a[i] : Dynamic(); };
		return std::make_shared<AttachedSprite>(optionalText(at(0)), optionalText(at(1)), optionalText(at(2)),
		                                        at(3).toBool());
	})
	.propertyFn(
		"sprTracker", [](AttachedSprite& s) { return dynamicOf(s.sprTracker.lock()); },
		[](AttachedSprite& s, const Dynamic& v) { s.sprTracker = dynamicShared<FlxSprite>(v); })
	.field("xAdd", &AttachedSprite::xAdd)
	.field("yAdd", &AttachedSprite::yAdd)
	.field("angleAdd", &AttachedSprite::angleAdd)
	.field("alphaMult", &AttachedSprite::alphaMult)
	.field("copyAngle", &AttachedSprite::copyAngle)
	.field("copyAlpha", &AttachedSprite::copyAlpha)
	.field("copyVisible", &AttachedSprite::copyVisible)
	.method("update", &AttachedSprite::update);

AttachedSprite::AttachedSprite(const std::optional<std::string>& file, const std::optional<std::string>& anim,
                               const std::optional<std::string>& library, bool loop)
	: FlxSprite(0, 0)
{
	if (anim) {
		setFrames(Paths::getSparrowAtlas(file.value_or(""), library.value_or("")));
		animation->addByPrefix("idle", *anim, 24, loop);
		animation->play("idle");
	} else if (file) {
		// The library is not passed for a still image.
		if (auto picture = Paths::image(*file))
			loadGraphic(picture);
	}
	antialiasing = ClientPrefs::globalAntialiasing;
	scrollFactor.set(0, 0);
}

void AttachedSprite::update(double elapsed)
{
	FlxSprite::update(elapsed);
	const std::shared_ptr<FlxSprite> tracker = sprTracker.lock();
	if (!tracker)
		return;
	setPosition(tracker->x + xAdd, tracker->y + yAdd);
	scrollFactor.set(tracker->scrollFactor.x, tracker->scrollFactor.y);
	if (copyAngle)
		angle = tracker->angle + angleAdd;
	if (copyAlpha)
		alpha = tracker->alpha * alphaMult;
	if (copyVisible)
		visible = tracker->visible;
}
