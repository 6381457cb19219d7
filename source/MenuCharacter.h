#pragma once

#include "flixel/FlxSprite.h"

#include <optional>
#include <string>

// One of a week's three characters in the story menu, drawn from its menu-character file
// images/menucharacters/<name>.json.
class MenuCharacter : public FlxSprite {
public:
    static inline std::string DEFAULT_CHARACTER = "bf";

    // No name at all until the first change.
    std::optional<std::string> character;
    bool hasConfirmAnimation = false;

    explicit MenuCharacter(double x, const std::optional<std::string>& character = std::string("bf"));

    // No name means "bf"; the current name changes nothing; the empty name hides the sprite.
    void changeCharacter(const std::optional<std::string>& character = std::string("bf"));
};
