#pragma once

#include "flixel/FlxSprite.h"

#include <memory>
#include <string>

// The icon of one row of the achievements menu: the achievement's picture once unlocked, the
// locked picture before, kept beside the row's text.
class AttachedAchievement : public FlxSprite {
public:
    AttachedAchievement(double x = 0, double y = 0, const std::string& name = "");

    // Followed, not owned.
    std::weak_ptr<FlxSprite> sprTracker;
    std::string tag;

    void changeAchievement(const std::string& name);
    void reloadAchievementImage();
    void update(double elapsed) override;
};
