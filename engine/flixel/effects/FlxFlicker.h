#pragma once

#include "core/Object.h"

#include <functional>
#include <memory>

class FlxBasic;
class FlxTimer;

// Blinks an object by toggling its `visible` every `interval` seconds for `duration` seconds,
// then leaves it at `endVisibility`. One flicker per object at a time.
class FlxFlicker : public Object {
public:
    using Callback = std::function<void(FlxFlicker&)>;

    // duration 0 (or less) flickers until stopped. With forceRestart false a flicker already
    // running on the object goes on untouched and is returned. A non-positive interval toggles
    // once per frame.
    static std::shared_ptr<FlxFlicker> flicker(const std::shared_ptr<FlxBasic>& object, double duration = 1,
                                               double interval = 0.04, bool endVisibility = true,
                                               bool forceRestart = true, Callback completionCallback = nullptr,
                                               Callback progressCallback = nullptr);
    static bool isFlickering(const FlxBasic* object);
    // Ends the object's flicker early, leaving it visible, without the completion callback.
    static void stopFlickering(const FlxBasic* object);
    // Drops every flicker without touching the objects (the engine does this at state switches,
    // when their timers are cancelled).
    static void clearAll();

    std::shared_ptr<FlxBasic> object;
    bool endVisibility = true;
    double duration = 0;
    double interval = 0;
    Callback completionCallback;
    Callback progressCallback;
    std::shared_ptr<FlxTimer> timer;

    // As stopFlickering for this flicker's object.
    void stop();

private:
    void start();
    void onTick(FlxTimer& timer);
    void release();
};
