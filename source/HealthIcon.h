#pragma once

#include "flixel/FlxSprite.h"

#include <memory>
#include <string>
#include <vector>

// The character face beside the health bar and in the song lists: a sheet of two faces side by
// side (normal, losing), mirrored on the player's side; it can follow a text sprite.
class HealthIcon : public FlxSprite {
public:
    // Followed, not owned.
    std::weak_ptr<FlxSprite> sprTracker;
    bool isOldIcon = false;
    bool isPlayer = false;
    // The character whose icon is shown ("char" by name).
    std::string iconChar;
    // Draw offset kept through updateHitbox, so scaling the icon does not move it.
    std::vector<double> iconOffsets = {0, 0};
    // Why the last change of icon shows the face in its place ("" when the icon was found).
    std::string missingLine;
    // Off while a name is still being typed: each partial name would have its line, so it waits in
    // missingLine for the name the author stops at.
    bool tellsMissing = true;

    explicit HealthIcon(const std::string& character = "bf", bool isPlayer = false);

    void update(double elapsed) override;
    void updateHitbox() override;

    void swapOldIcon();
    void changeIcon(const std::string& character);
    std::string getCharacter() const { return iconChar; }
};
