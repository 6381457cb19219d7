#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ClassInfo.h"
#include "core/Dynamic.h"
#include "flixel/FlxSprite.h"
#include "flixel/text/FlxText.h"
#include "ui/FlxUIGroup.h"

// A bar with a handle bound to a number field of an object, reached by the field's name. Every
// frame the handle follows the field (whoever changed it); dragging the handle, or pressing on
// the bar, writes the field and raises "change_slider" with the new value.
class FlxUISlider : public FlxUIGroup {
public:
    static constexpr const char* CHANGE_EVENT = "change_slider";

    // `object` is a reflected instance or a record; an instance is held weakly, so a screen that
    // binds a slider to itself is not kept alive by it.
    FlxUISlider(const Dynamic& object, const std::string& varString, double x = 0, double y = 0, double minValue = 0,
                double maxValue = 10, int width = 100, int height = 15, int thickness = 3, FlxColor color = 0xFFFFFFFF,
                FlxColor handleColor = 0xFF000000);

    std::string varString;
    double minValue = 0;
    double maxValue = 10;
    // Digits after the point of the value shown and written.
    int decimals = 2;
    std::vector<Dynamic> params;
    // Called with the new value after each change made by the pointer.
    std::function<void(double)> callback;

    std::shared_ptr<FlxSprite> body;
    std::shared_ptr<FlxSprite> handle;
    std::shared_ptr<FlxText> nameLabel;
    std::shared_ptr<FlxText> valueLabel;
    std::shared_ptr<FlxText> minLabel;
    std::shared_ptr<FlxText> maxLabel;

    double value() const { return value_; }
    // Where the handle stands, 0 at the left end to 1 at the right.
    double relativePos() const;
    bool dragging() const { return dragging_; }

    void update(double elapsed) override;
    void destroy() override;

private:
    Dynamic target() const;
    double readField() const;
    void placeHandle();

    Dynamic record_;
    std::weak_ptr<void> instance_;
    const ClassInfo* cls_ = nullptr;
    double value_ = 0;
    int barWidth_ = 100;
    int height_ = 15;
    bool dragging_ = false;
};
