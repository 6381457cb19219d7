/*
 * Shows an achievement's picture, or a locked one, at reduced size and moves it along with another
 * sprite. The lock state is read only when the image is reloaded, so an icon already on screen
 * changes after an unlock only through another reload.
 */
#include "AttachedAchievement.h"

#include "Achievements.h"
#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

AttachedAchievement::AttachedAchievement(double x, double y, const std::string& name) : FlxSprite(x, y) {
    changeAchievement(name);
    antialiasing = ClientPrefs::globalAntialiasing;
}

void AttachedAchievement::changeAchievement(const std::string& name) {
    tag = name;
    reloadAchievementImage();
}

void AttachedAchievement::reloadAchievementImage() {
    const auto graphic = Paths::image(Achievements::isAchievementUnlocked(tag) ? "achievements/" + tag
                                                                               : "achievements/lockedachievement");
    // Without a graphic the previous picture stays. The hit box update comes last because it uses
    // both picture and scale: a picture 150 wide ends up 105 wide.
    if (graphic) loadGraphic(graphic);
    scale.set(0.7, 0.7);
    updateHitbox();
}

void AttachedAchievement::update(double elapsed) {
    // A tracker at (280, 100) puts the icon at (150, 125). Once the tracker is gone, the icon
    // keeps its last position.
    if (const auto tracker = sprTracker.lock()) setPosition(tracker->x - 130, tracker->y + 25);
    FlxSprite::update(elapsed);
}

REFLECT_CLASS(AttachedAchievement, "AttachedAchievement", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<AttachedAchievement>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2));
    })
    .propertyFn(
        "sprTracker", [](AttachedAchievement& s) { return dynamicOf(s.sprTracker.lock()); },
        [](AttachedAchievement& s, const Dynamic& v) { s.sprTracker = dynamicShared<FlxSprite>(v); })
    .field(REFLECTED(AttachedAchievement::tag))
    .method(REFLECTED(AttachedAchievement::changeAchievement))
    .method(REFLECTED(AttachedAchievement::reloadAchievementImage));
