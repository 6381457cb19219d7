#pragma once

#include <memory>
#include <string>

#include "core/Dynamic.h"
#include "core/FlxColor.h"
#include "core/FlxPoint.h"
#include "flixel/FlxSprite.h"

class ClassInfo;
struct MemberInfo;

enum class FlxBarFillDirection {
    LEFT_TO_RIGHT,
    RIGHT_TO_LEFT,
    TOP_TO_BOTTOM,
    BOTTOM_TO_TOP,
    HORIZONTAL_INSIDE_OUT,
    HORIZONTAL_OUTSIDE_IN,
    VERTICAL_INSIDE_OUT,
    VERTICAL_OUTSIDE_IN,
};

// A progress bar: an empty picture with a filled picture over the part that `value` covers of
// min..max. With a parent, `value` is read from the parent's field by name every update.
class FlxBar : public FlxSprite {
public:
    FlxBar(double x = 0, double y = 0, FlxBarFillDirection direction = FlxBarFillDirection::LEFT_TO_RIGHT,
           int width = 100, int height = 10, const Dynamic& parentRef = Dynamic(), const std::string& variable = "",
           double min = 0, double max = 100, bool showBorder = false);
    ~FlxBar() override;

    int barWidth = 100;
    int barHeight = 10;
    // The fill moves in this many steps over the bar's length.
    int numDivisions = 100;

    double min() const { return min_; }
    double max() const { return max_; }
    double range() const { return max_ - min_; }
    // A max not above min makes a range of 1 from min, so the fraction stays defined.
    void setRange(double min, double max);

    double value() const { return value_; }
    // Kept inside min..max; a non-finite value counts as min.
    void setValue(double value);
    // value as 0..100 of the range.
    double percent() const;
    void setPercent(double percent);

    FlxBarFillDirection fillDirection() const { return fillDirection_; }
    void setFillDirection(FlxBarFillDirection direction);

    // The parent's field `variable` becomes the value every update. With track, the bar keeps
    // (offsetX, offsetY) from the parent's position. The parent is held weakly: a bar is usually
    // a member of the object it watches.
    void setParent(const Dynamic& parentRef, const std::string& variable, bool track = false, double offsetX = 0,
                   double offsetY = 0);
    Dynamic parent() const;
    const std::string& parentVariable() const { return parentVariable_; }
    bool fixedPosition = true;
    FlxPoint positionOffset;

    // New solid pictures for both parts (a 1-pixel border of borderColor when showBorder).
    FlxBar& createFilledBar(FlxColor empty, FlxColor fill, bool showBorder = false, FlxColor border = FlxColor::WHITE);
    FlxBar& createColoredEmptyBar(FlxColor empty, bool showBorder = false, FlxColor border = FlxColor::WHITE);
    FlxBar& createColoredFilledBar(FlxColor fill, bool showBorder = false, FlxColor border = FlxColor::WHITE);
    // Recomputes the filled rectangle from the value (after changing the pictures or divisions).
    void updateBar();

    // The part of the bar the filled picture covers, in bar pixels.
    const FlxRect& filledRect() const { return filledRect_; }

    void update(double elapsed) override;
    void destroy() override;

protected:
    void drawOn(FlxCamera& camera) override;

private:
    void readParent();
    std::shared_ptr<FlxFrame> solidFrame(FlxColor color, bool showBorder, FlxColor border);

    double min_ = 0, max_ = 100;
    double value_ = 0;
    FlxBarFillDirection fillDirection_ = FlxBarFillDirection::LEFT_TO_RIGHT;
    std::shared_ptr<FlxFrame> emptyFrame_;
    std::shared_ptr<FlxFrame> filledFrame_;
    // The bar is drawn as up to three pieces, each one picture over its own rectangle, so that a
    // translucent bar never shows one picture through the other.
    struct Piece {
        bool filled = false;
        FlxRect rect;
    };
    Piece pieces_[3];
    int pieceCount_ = 0;
    FlxRect filledRect_;

    std::weak_ptr<void> parent_;
    const ClassInfo* parentClass_ = nullptr;
    std::string parentVariable_;
    bool missingTraced_ = false;
};
