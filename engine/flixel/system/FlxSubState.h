#pragma once

#include <functional>

#include "core/FlxColor.h"
#include "flixel/system/FlxState.h"

// A state opened over another; the parent keeps it in its subState.
class FlxSubState : public FlxState {
public:
    explicit FlxSubState(FlxColor bgColor = FlxColor::TRANSPARENT);

    // Filled over every camera before the sub-state's members are drawn.
    FlxColor bgColor() const override { return bgColor_; }
    void setBgColor(FlxColor color) override { bgColor_ = color; }
    std::function<void()> openCallback;
    std::function<void()> closeCallback;

    // The state this one is open over (nullptr when closed).
    FlxState* parentState() const { return parentState_; }
    // Asks the parent to close this sub-state.
    virtual void close();

    void draw() override;
    void destroy() override;

private:
    friend class FlxState;
    FlxState* parentState_ = nullptr;
    FlxColor bgColor_ = FlxColor::TRANSPARENT;
};
