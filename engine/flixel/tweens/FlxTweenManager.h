#pragma once

#include "flixel/FlxBasic.h"

#include <memory>
#include <string>
#include <vector>

class FlxTween;

// Runs tweens once per frame. All tweens advance first (onStart and onUpdate run then); the runs
// that ended in this frame complete afterwards, in the order the tweens advanced.
class FlxTweenManager : public FlxBasic {
public:
    FlxTweenManager();
    ~FlxTweenManager() override;
    FlxTweenManager(const FlxTweenManager&) = delete;
    FlxTweenManager& operator=(const FlxTweenManager&) = delete;

    void update(double elapsed) override;
    // clear(), then as FlxBasic.
    void destroy() override;
    void add(const std::shared_ptr<FlxTween>& tween);
    void remove(const std::shared_ptr<FlxTween>& tween);
    // Cancels every tween; no callback of theirs runs afterwards.
    void clear();
    // Cancels the tweens moving `object` (only those touching one of `fields` when given).
    void cancelTweensOf(const void* object, const std::vector<std::string>& fields = {});
    // Takes every tween that does not loop to its end at once, with its onComplete.
    void completeAll();
    // Puts the global tween and timer managers into the engine's plugin list (tweens first), so
    // that they run after the state every frame, and clears both at every state switch. Done by
    // the first tween or timer started on them; harmless to repeat.
    static void installGlobalManagers();

    // Running tweens in start order (slots may be empty while an update is under way).
    const std::vector<std::shared_ptr<FlxTween>>& tweens() const { return tweens_; }

private:
    struct Ended {
        std::shared_ptr<FlxTween> tween;
        unsigned run;
    };

    void compact();
    // Marks a walk of the list (nesting allowed); the list is compacted when the outermost one
    // ends, also when a callback throws out of it.
    struct Walk {
        FlxTweenManager& m;
        explicit Walk(FlxTweenManager& manager) : m(manager) { ++m.walking_; }
        ~Walk() {
            --m.walking_;
            m.compact();
        }
    };

    std::vector<std::shared_ptr<FlxTween>> tweens_;
    // Kept between frames so that a frame allocates nothing.
    std::vector<Ended> ended_;
    // While tweens advance, removals empty their slot and the list is compacted afterwards.
    int walking_ = 0;
    bool holes_ = false;
};
