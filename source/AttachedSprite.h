#pragma once

#include "flixel/FlxSprite.h"

#include <memory>
#include <optional>
#include <string>

// A picture or animated sprite that follows another sprite (its tracker) every frame, with a
// fixed offset and some of its angle, transparency and visibility.
class AttachedSprite : public FlxSprite {
public:
    // With anim: the sheet file (from library) with one animation "idle" cut by that prefix;
    // else with file: the still image file; else no graphic.
    explicit AttachedSprite(const std::optional<std::string>& file = std::nullopt,
                            const std::optional<std::string>& anim = std::nullopt,
                            const std::optional<std::string>& library = std::nullopt, bool loop = false);

    // Followed, not owned.
    std::weak_ptr<FlxSprite> sprTracker;
    double xAdd = 0;
    double yAdd = 0;
    double angleAdd = 0;
    double alphaMult = 1;
    bool copyAngle = true;
    bool copyAlpha = true;
    bool copyVisible = false;

    void update(double elapsed) override;
};
