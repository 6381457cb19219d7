#pragma once

#include "ColorSwap.h"

#include "flixel/FlxSprite.h"

#include <memory>
#include <optional>
#include <string>

// The fixed arrow a note column ends in: "static", "pressed" and "confirm", from the arrow
// skin's atlas or, on pixel stages, a 4 x 5 pixel sheet. "pressed" and "confirm" carry the
// player's colour shift for the column; it can fall back to "static" by itself after resetAnim
// seconds.
class StrumNote : public FlxSprite {
public:
    StrumNote(double x, double y, int column, int player);

    std::shared_ptr<ColorSwap> colorSwap;
    // Seconds until "static" comes back; 0 for none pending.
    double resetAnim = 0;
    int noteData = 0;
    double direction = 90;
    bool downScroll = false;
    bool sustainReduce = true;
    int player = 0;
    // Assign through set_texture.
    std::optional<std::string> texture;

    std::optional<std::string> set_texture(const std::optional<std::string>& value);
    void reloadNote();
    void playAnim(const std::string& name, bool force = false);
    void postAddedToGroup();
    void update(double elapsed) override;

private:
    // Row of the animation tables: |noteData| mod 4.
    int column() const;
};
