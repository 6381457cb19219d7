#pragma once

#include <functional>
#include <memory>

#include "MusicBeatSubstate.h"

class FlxCamera;
class FlxSprite;
class FlxTween;

// The gradient wipe between screens: incoming, a black curtain slides down off the view;
// outgoing, it slides down until the view is covered, then finishCallback performs the switch.
class CustomFadeTransition : public MusicBeatSubstate {
public:
    static inline std::function<void()> finishCallback;
    // Draws the next wipe constructed on this camera; every construction consumes it.
    static inline std::shared_ptr<FlxCamera> nextCamera;

    CustomFadeTransition(double duration, bool isTransIn);
    ~CustomFadeTransition() override;

    std::shared_ptr<FlxTween> leTween;
    bool isTransIn = false;
    std::shared_ptr<FlxSprite> transBlack;
    std::shared_ptr<FlxSprite> transGradient;

    void update(double elapsed) override;
    void destroy() override;
    // An outgoing wipe that has covered the view: its change should have landed by now, whatever
    // a script made of finishCallback or leTween.
    bool covered() const { return *covered_; }

private:
    void glue();
    // Shared with the tween, which may outlive a wipe replaced before it opened.
    std::shared_ptr<bool> covered_ = std::make_shared<bool>(false);
};
