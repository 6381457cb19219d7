#pragma once

#include "core/FlxPoint.h"
#include "flixel/FlxSprite.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Alphabet;

// How one drawable character of the sprite font differs from the plain case: the animation it
// plays instead of its own name, and how far it is raised (y) in each look.
struct GlyphInfo {
    std::optional<std::string> anim;
    std::optional<std::array<double, 2>> offsets;
    std::optional<std::array<double, 2>> offsetsBold;
};

// One glyph sprite of the sprite font, standing in a text (Alphabet).
class AlphaCharacter : public FlxSprite {
public:
    // The drawable characters (lower-case, one character each). A key mapped to nothing draws
    // under its own name without a shift; characters that are not keys are not drawn by texts.
    static std::unordered_map<std::string, std::optional<GlyphInfo>> allLetters;

    // Whether the first character of c is an ASCII letter.
    static bool isTypeAlphabet(const std::string& c);

    // The parent's scale is read whenever the sheet is set; without a parent the scale is 1.
    AlphaCharacter(double x, double y, const std::string& character, bool bold, Alphabet* parent);

    std::string image;
    // The text the letter stands in (not owned).
    Alphabet* parent = nullptr;
    double alignOffset = 0;
    std::vector<double> letterOffset{0, 0};
    FlxPoint spawnPos;
    FlxPoint spawnScale;
    int row = 0;
    double rowWidth = 0;

    // Loads the named sheet; a playing animation carries over to it, restarted.
    std::string set_image(const std::string& name);
    // Puts a normal-look glyph's bottom on the common line 110 pixels below its y.
    void updateLetterOffset();

private:
    // Plays the named animation from the frames that start with that name; false when the
    // sheet has none.
    bool playGlyph(const std::string& animName);
    // The frame size follows the glyph now shown, so the hit box is that glyph's.
    void fitHitbox();
};
