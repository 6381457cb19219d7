#pragma once

#include "ColorSwap.h"

#include "flixel/FlxSprite.h"

#include <memory>
#include <optional>
#include <string>

// The burst over a receptor when a note is hit well. Kept in a pool by its screen: re-armed
// with setupNoteSplash for each hit, it kills itself when its animation ends. Each colour has
// two variants; a re-arm picks one and a slightly random speed. Columns outside 0-3 play the
// burst of |column| mod 4, so a splash always has an animation that ends.
class NoteSplash : public FlxSprite {
public:
    explicit NoteSplash(double x = 0, double y = 0, int column = 0);

    std::shared_ptr<ColorSwap> colorSwap;
    std::optional<std::string> idleAnim;
    std::optional<std::string> textureLoaded;

    void loadAnims(const std::string& texture);
    // hue, saturation and brightness in ColorSwap's units. A null texture takes the chart's
    // splash skin (or "noteSplashes").
    void setupNoteSplash(double x, double y, int column = 0, const std::optional<std::string>& texture = std::nullopt,
                         double hue = 0, double saturation = 0, double brightness = 0);
    void update(double elapsed) override;

    static std::string defaultSkin();
};
