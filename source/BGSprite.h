#pragma once

#include "flixel/FlxSprite.h"

#include <optional>
#include <string>
#include <vector>

// A stage prop: a still image (drawn, never updated), or a sheet with idle animations of which
// the first is replayed on the beat.
class BGSprite : public FlxSprite {
public:
    // Without an animation list the image key names a still picture.
    BGSprite(const std::optional<std::string>& image, double x = 0, double y = 0, double scrollX = 1,
             double scrollY = 1, const std::optional<std::vector<std::string>>& animArray = std::nullopt,
             bool loop = false);

    void dance(bool forceplay = false);

    // The animation dance replays (the first of the list); null for a still image.
    std::optional<std::string> idleAnim;
};
