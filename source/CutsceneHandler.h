#pragma once

#include "flixel/FlxBasic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FlxSprite;
class FlxState;

// An in-engine cutscene on the gameplay state's stage: callbacks at times from the cutscene's
// start, an end time with its finish callbacks, and the sprites it disposes of at the end. Its
// clock runs only while the gameplay state is the current screen.
class CutsceneHandler : public FlxBasic {
public:
    struct TimedEvent {
        double time = 0;
        std::function<void()> callback;
    };

    // Makes a runner and adds it to the gameplay state (`PlayState.instance`), which updates
    // it from then on.
    static std::shared_ptr<CutsceneHandler> create();
    CutsceneHandler();
    ~CutsceneHandler() override;

    // Still to fire, by time; equal times in the order they were scheduled.
    std::vector<TimedEvent> timedEvents;
    std::function<void()> finishCallback;
    std::function<void()> finishCallback2;
    std::function<void()> onStart;
    double endTime = 0;
    std::vector<std::shared_ptr<FlxSprite>> objects;
    // A music track the start event plays; empty for none.
    std::string music;
    double cutsceneTime = 0;
    bool firstFrame = false;

    void push(const std::shared_ptr<FlxSprite>& sprite);
    void timer(double time, std::function<void()> callback);
    static int sortByTime(const TimedEvent& a, const TimedEvent& b);
    void update(double elapsed) override;
    void destroy() override;

private:
    void startEvent();
    void end();
    void fireDueEvents();

    std::weak_ptr<FlxState> host_;
};
