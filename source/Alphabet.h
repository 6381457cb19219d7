#pragma once

#include "AlphaCharacter.h"

#include "core/DynamicConvert.h"
#include "core/FlxPoint.h"
#include "flixel/group/FlxSpriteGroup.h"

#include <memory>
#include <string>
#include <vector>

// How each row of a text stands on the text's x.
enum class Alignment {
    LEFT = 0,
    CENTERED = 1,
    RIGHT = 2,
};

// Writes by name take only values of this enumeration; anything else reads as LEFT, so the
// field always holds one of the three.
template <> struct DynamicConvert<Alignment> {
    static Dynamic toDynamic(Alignment value) {
        return EnumInfo::of<Alignment>()->fromCpp(static_cast<int64_t>(value));
    }
    static Alignment fromDynamic(const Dynamic& value);
};

// A line or block of text in the sprite font: one AlphaCharacter per drawable character, laid
// out in rows, aligned on the text's x, scalable, and optionally easing toward a menu slot.
class Alphabet : public FlxSpriteGroup {
public:
    // Row height of the layout at scale 1.
    static double Y_PER_ROW;

    Alphabet(double x, double y, const std::string& text = "", bool bold = true);
    ~Alphabet() override;

    std::string text;
    bool bold = false;
    // The glyph sprites in text order (each also a member of the group).
    std::vector<std::shared_ptr<AlphaCharacter>> letters;
    bool isMenuItem = false;
    // The menu slot: the entry's distance from the selected entry.
    int targetY = 0;
    bool changeX = true;
    bool changeY = true;
    Alignment alignment = Alignment::LEFT;
    double scaleX = 1;
    double scaleY = 1;
    int rows = 0;
    FlxPoint distancePerItem{20, 120};
    FlxPoint startPosition;

    // Rebuilds the letters ("\n" written as backslash and n breaks the row too); returns the
    // text as stored.
    virtual std::string set_text(const std::string& value);
    void clearLetters();
    void createLetters(const std::string& newText);
    void updateAlignment();
    Alignment set_alignment(Alignment value);
    // "center"/"centered" and "right" (any case, surrounding blanks ignored); else LEFT.
    void setAlignmentFromString(const std::string& value);
    double set_scaleX(double value);
    double set_scaleY(double value);
    // Puts a menu item on its slot at once.
    void snapToPosition();

    void update(double elapsed) override;
    void destroy() override;

private:
    // Where the text stood when its letters were laid out: `spawnPos` is measured from there.
    FlxPoint layoutOrigin;

    double slotX() const;
    double slotY() const;
};
