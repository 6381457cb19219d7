/*
 * Draws a progress bar as one sprite whose empty and filled pictures are clipped into pieces along
 * its length. Value, range, direction and picture changes made through the setters end in
 * updateBar(), which turns the value into cached rectangles; drawOn() only replays them. A parent
 * object can supply the value by field name, and it is polled on every update() rather than
 * notifying the bar. The end of the code registers the enum and the class so that scripts can
 * build and drive bars by name.
 */
#include "flixel/ui/FlxBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/EnumInfo.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"

FlxBar::FlxBar(double px, double py, FlxBarFillDirection direction, int w, int h, const Dynamic& parentRef,
               const std::string& variable, double minValue, double maxValue, bool showBorder)
    : FlxSprite(px, py) {
    // Sizes are at least one pixel, since the pictures are allocated from them and updateBar()
    // divides the length into steps.
    barWidth = std::max(1, w);
    barHeight = std::max(1, h);
    fillDirection_ = direction;
    setRange(minValue, maxValue);
    // Written without setValue() because createFilledBar() below recomputes the pieces anyway. The
    // parent comes last, so its number is clamped against the final range.
    value_ = min_;
    createFilledBar(0xFF005100, 0xFF00F400, showBorder);
    if (!parentRef.isNull()) setParent(parentRef, variable);
}

FlxBar::~FlxBar() = default;

// Keeps max above min, because percent() and updateBar() divide by range() and std::clamp needs
// ordered bounds. A non-finite min becomes 0, and an inverted or empty range becomes one unit
// long: (50, 10) gives 50 to 51.
void FlxBar::setRange(double minValue, double maxValue) {
    if (!std::isfinite(minValue)) minValue = 0;
    if (!std::isfinite(maxValue) || maxValue <= minValue) maxValue = minValue + 1;
    min_ = minValue;
    max_ = maxValue;
    // Clamps the current value to the new bounds and refreshes the pieces: a value of 80 under a
    // new range of 0 to 50 becomes 50.
    setValue(value_);
}

void FlxBar::setValue(double v) {
    value_ = std::isfinite(v) ? std::clamp(v, min_, max_) : min_;
    updateBar();
}

double FlxBar::percent() const { return (value_ - min_) / range() * 100.0; }

// Inverse of percent(), measured from min: with a range of 20 to 70, 50 percent gives 45.
// Percentages outside 0 to 100 end at the nearest bound through setValue().
void FlxBar::setPercent(double p) { setValue(min_ + range() * p / 100.0); }

void FlxBar::setFillDirection(FlxBarFillDirection direction) {
    fillDirection_ = direction;
    updateBar();
}

void FlxBar::setParent(const Dynamic& parentRef, const std::string& variable, bool track, double offsetX,
                       double offsetY) {
    // The parent is held weakly, so the bar does not keep it alive; its class is stored beside it
    // because both are needed to rebuild a reference for reflection. Anything that is not an
    // instance leaves the bar without a parent.
    parent_.reset();
    parentClass_ = nullptr;
    if (parentRef.isInstance()) {
        parent_ = parentRef.asInstance().ptr;
        parentClass_ = parentRef.asInstance().cls;
    }
    parentVariable_ = variable;
    // Lets a new parent or variable report a missing number once more.
    missingTraced_ = false;
    fixedPosition = !track;
    positionOffset.set(offsetX, offsetY);
    // Read at once, so value and position are right before the first update().
    readParent();
}

Dynamic FlxBar::parent() const {
    auto strong = parent_.lock();
    if (!strong || parentClass_ == nullptr) return {};
    return Dynamic(InstanceRef{std::move(strong), parentClass_});
}

void FlxBar::readParent() {
    auto strong = parent_.lock();
    // Once the parent is gone, the bar keeps its last value and position.
    if (!strong || parentClass_ == nullptr) return;
    Dynamic owner(InstanceRef{std::move(strong), parentClass_});
    // Comes before the variable check, so a bar with no variable name can still follow its parent.
    // A parent that is not a FlxObject leaves the position alone.
    if (!fixedPosition) {
        if (const FlxObject* o = dynamicPtr<FlxObject>(owner))
            setPosition(o->x + positionOffset.x, o->y + positionOffset.y);
    }
    if (parentVariable_.empty()) return;
    Dynamic v = Reflect::getProperty(owner, parentVariable_);
    if (!v.isNumber()) {
        // This runs every frame, so the flag limits the message to one per setParent() call.
        if (!missingTraced_) {
            trace("FlxBar: " + parentClass_->name() + " has no number \"" + parentVariable_ +
                  "\"; the bar shows its minimum");
            missingTraced_ = true;
        }
        if (value_ != min_) setValue(min_);
        return;
    }
    double d = v.toFloat();
    if (d != value_) setValue(d);
}

std::shared_ptr<FlxFrame> FlxBar::solidFrame(FlxColor color, bool showBorder, FlxColor border) {
    auto bitmap = std::make_shared<BitmapData>(barWidth, barHeight, true, showBorder ? border : color);
    // The bitmap starts filled with the border colour and the inside is painted over it, leaving a
    // one-pixel frame: a 100 by 10 bar gets a 98 by 8 interior.
    if (showBorder) bitmap->fillRect(FlxRect(1, 1, barWidth - 2, barHeight - 2), color);
    auto graphic = FlxGraphic::fromBitmapData(bitmap, true, "", false);
    return graphic->imageFrame()->getByIndex(0);
}

FlxBar& FlxBar::createFilledBar(FlxColor empty, FlxColor fill, bool showBorder, FlxColor border) {
    createColoredEmptyBar(empty, showBorder, border);
    return createColoredFilledBar(fill, showBorder, border);
}

FlxBar& FlxBar::createColoredEmptyBar(FlxColor empty, bool showBorder, FlxColor border) {
    emptyFrame_ = solidFrame(empty, showBorder, border);
    // The empty picture is the sprite's own frame, so size, pixels and hit box come from it. New
    // colours on a bar of the same size keep its hit box, origin and offset as they were.
    auto frames = emptyFrame_->parent->imageFrame();
    if (frames_ && frameWidth == barWidth && frameHeight == barHeight) {
        frames_ = frames;
        frame_ = emptyFrame_;
        graphic = emptyFrame_->parent;
    } else {
        setFrames(frames);
    }
    // The pieces depend on barWidth and barHeight, which may have changed since they were last
    // computed.
    updateBar();
    return *this;
}

FlxBar& FlxBar::createColoredFilledBar(FlxColor fill, bool showBorder, FlxColor border) {
    filledFrame_ = solidFrame(fill, showBorder, border);
    updateBar();
    return *this;
}

void FlxBar::updateBar() {
    const bool horizontal = fillDirection_ == FlxBarFillDirection::LEFT_TO_RIGHT ||
                            fillDirection_ == FlxBarFillDirection::RIGHT_TO_LEFT ||
                            fillDirection_ == FlxBarFillDirection::HORIZONTAL_INSIDE_OUT ||
                            fillDirection_ == FlxBarFillDirection::HORIZONTAL_OUTSIDE_IN;
    const double length = horizontal ? barWidth : barHeight;
    const double across = horizontal ? barHeight : barWidth;
    const int divisions = std::max(1, numDivisions);
    const double fraction = (value_ - min_) / range();
    // The fill moves in whole divisions and covers whole pixels.
    double filled = std::round(std::floor(fraction * divisions + 1e-9) * length / divisions);
    filled = std::clamp(filled, 0.0, length);

    // Spans along the bar's length: [start, end) filled or empty.
    struct Span {
        bool filled;
        double start, end;
    };
    Span spans[3];
    int n = 0;
    switch (fillDirection_) {
        case FlxBarFillDirection::LEFT_TO_RIGHT:
        case FlxBarFillDirection::TOP_TO_BOTTOM:
            spans[n++] = {true, 0, filled};
            spans[n++] = {false, filled, length};
            break;
        case FlxBarFillDirection::RIGHT_TO_LEFT:
        case FlxBarFillDirection::BOTTOM_TO_TOP:
            spans[n++] = {false, 0, length - filled};
            spans[n++] = {true, length - filled, length};
            break;
        case FlxBarFillDirection::HORIZONTAL_INSIDE_OUT:
        case FlxBarFillDirection::VERTICAL_INSIDE_OUT: {
            // Flooring keeps the edges on whole pixels, with the odd pixel going to the far side:
            // length 100 with 29 filled gives empty 0 to 35, filled 35 to 64, empty 64 to 100.
            double a = std::floor((length - filled) / 2);
            spans[n++] = {false, 0, a};
            spans[n++] = {true, a, a + filled};
            spans[n++] = {false, a + filled, length};
            break;
        }
        case FlxBarFillDirection::HORIZONTAL_OUTSIDE_IN:
        case FlxBarFillDirection::VERTICAL_OUTSIDE_IN: {
            double gap = length - filled;
            // Here the fill is what gets split: length 100 with 29 filled gives filled 0 to 14,
            // empty 14 to 85, filled 85 to 100.
            double a = std::floor(filled / 2);
            spans[n++] = {true, 0, a};
            spans[n++] = {false, a, a + gap};
            spans[n++] = {true, a + gap, length};
            break;
        }
    }
    pieceCount_ = 0;
    filledRect_ = FlxRect();
    bool firstFilled = true;
    for (int i = 0; i < n; ++i) {
        const Span& s = spans[i];
        // Zero-length spans are dropped, so a completely empty or full bar has a single piece.
        if (s.end <= s.start) continue;
        FlxRect r =
            horizontal ? FlxRect(s.start, 0, s.end - s.start, across) : FlxRect(0, s.start, across, s.end - s.start);
        pieces_[pieceCount_++] = Piece{s.filled, r};
        if (s.filled) {
            // The bounding box of the filled pieces; when filling from outside in, it also covers
            // the gap between them.
            filledRect_ = firstFilled ? r : filledRect_.unionWith(r);
            firstFilled = false;
        }
    }
}

void FlxBar::update(double elapsed) {
    readParent();
    FlxSprite::update(elapsed);
}

// Draws each piece through FlxSprite::drawOn() by temporarily swapping the sprite's frame and clip
// rectangle, then puts both back. A clip set by the caller is intersected with each piece, and
// pieces left with no area are skipped.
void FlxBar::drawOn(FlxCamera& camera) {
    std::shared_ptr<FlxFrame> shown = frame_;
    std::optional<FlxRect> ownClip = clipRect;
    for (int i = 0; i < pieceCount_; ++i) {
        const Piece& p = pieces_[i];
        const std::shared_ptr<FlxFrame>& picture = p.filled ? filledFrame_ : emptyFrame_;
        if (!picture) continue;
        frame_ = picture;
        clipRect = ownClip ? p.rect.intersection(*ownClip) : p.rect;
        if (clipRect->width > 0 && clipRect->height > 0) FlxSprite::drawOn(camera);
    }
    frame_ = std::move(shown);
    clipRect = ownClip;
}

void FlxBar::destroy() {
    emptyFrame_.reset();
    filledFrame_.reset();
    parent_.reset();
    parentClass_ = nullptr;
    // With no pieces left, drawOn() has nothing to draw after destruction.
    pieceCount_ = 0;
    FlxSprite::destroy();
}

REFLECT_ENUM(FlxBarFillDirection, "flixel.ui.FlxBarFillDirection")
    .value("LEFT_TO_RIGHT", FlxBarFillDirection::LEFT_TO_RIGHT)
    .value("RIGHT_TO_LEFT", FlxBarFillDirection::RIGHT_TO_LEFT)
    .value("TOP_TO_BOTTOM", FlxBarFillDirection::TOP_TO_BOTTOM)
    .value("BOTTOM_TO_TOP", FlxBarFillDirection::BOTTOM_TO_TOP)
    .value("HORIZONTAL_INSIDE_OUT", FlxBarFillDirection::HORIZONTAL_INSIDE_OUT)
    .value("HORIZONTAL_OUTSIDE_IN", FlxBarFillDirection::HORIZONTAL_OUTSIDE_IN)
    .value("VERTICAL_INSIDE_OUT", FlxBarFillDirection::VERTICAL_INSIDE_OUT)
    .value("VERTICAL_OUTSIDE_IN", FlxBarFillDirection::VERTICAL_OUTSIDE_IN);

namespace {

FlxBarFillDirection directionAt(const std::vector<Dynamic>& a, size_t i) {
    return argAt(a, i).isNull() ? FlxBarFillDirection::LEFT_TO_RIGHT
                                : DynamicConvert<FlxBarFillDirection>::fromDynamic(a[i]);
}

// Lets the create methods return the bar itself, so that script calls can be chained. The
// reference shares ownership with the shared_ptr already holding the bar.
Dynamic selfRef(FlxBar& bar) { return dynamicRef<FlxBar>(bar.weak_from_this().lock(), &bar); }

}  // namespace

// Script arguments are optional: by default a bar is 100 by 10 with a range of 0 to 100 and no
// border. min and max have no setter here, so they change together through setRange(). Writing
// barWidth or barHeight does not rebuild the pictures; the create methods do.
REFLECT_CLASS(FlxBar, "flixel.ui.FlxBar", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxBar>(numberOr(a, 0, 0), numberOr(a, 1, 0), directionAt(a, 2), intOr(a, 3, 100),
                                        intOr(a, 4, 10), argAt(a, 5), textOr(a, 6), numberOr(a, 7, 0),
                                        numberOr(a, 8, 100), boolOr(a, 9, false));
    })
    .field(REFLECTED(FlxBar::barWidth))
    .field(REFLECTED(FlxBar::barHeight))
    .propertyFn(
        "numDivisions", [](FlxBar& b) { return Dynamic(b.numDivisions); },
        [](FlxBar& b, const Dynamic& v) {
            // The pieces are cached, so a new step count shows only after updateBar().
            b.numDivisions = std::max(1, v.toInt());
            b.updateBar();
        })
    .property(REFLECTED(FlxBar::value), &FlxBar::setValue)
    .property(REFLECTED(FlxBar::percent), &FlxBar::setPercent)
    .property(REFLECTED(FlxBar::min), nullptr)
    .property(REFLECTED(FlxBar::max), nullptr)
    .property(REFLECTED(FlxBar::range), nullptr)
    .property(REFLECTED(FlxBar::fillDirection), &FlxBar::setFillDirection)
    .property(REFLECTED(FlxBar::parent), nullptr)
    .property(REFLECTED(FlxBar::parentVariable), nullptr)
    .field(REFLECTED(FlxBar::fixedPosition))
    .field(REFLECTED(FlxBar::positionOffset))
    .method(REFLECTED(FlxBar::setRange))
    .method(REFLECTED(FlxBar::updateBar))
    .methodFn("setParent", -1,
              [](FlxBar& b, std::vector<Dynamic>& a) {
                  b.setParent(argAt(a, 0), textOr(a, 1), boolOr(a, 2, false), numberOr(a, 3, 0), numberOr(a, 4, 0));
                  return Dynamic();
              })
    .methodFn("createFilledBar", -1,
              [](FlxBar& b, std::vector<Dynamic>& a) {
                  // Colours left out here are black for empty and white for fill, not the ones the
                  // constructor uses.
                  b.createFilledBar(colorOr(a, 0, FlxColor::BLACK), colorOr(a, 1, FlxColor::WHITE), boolOr(a, 2, false),
                                    colorOr(a, 3, FlxColor::WHITE));
                  return selfRef(b);
              })
    .methodFn("createColoredEmptyBar", -1,
              [](FlxBar& b, std::vector<Dynamic>& a) {
                  b.createColoredEmptyBar(colorOr(a, 0, FlxColor::BLACK), boolOr(a, 1, false),
                                          colorOr(a, 2, FlxColor::WHITE));
                  return selfRef(b);
              })
    .methodFn("createColoredFilledBar", -1, [](FlxBar& b, std::vector<Dynamic>& a) {
        b.createColoredFilledBar(colorOr(a, 0, FlxColor::WHITE), boolOr(a, 1, false), colorOr(a, 2, FlxColor::WHITE));
        return selfRef(b);
    });
