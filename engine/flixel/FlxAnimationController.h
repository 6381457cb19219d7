#pragma once

class FlxSprite;

// Placeholder until the animation controller lands: it only keeps its sprite.
class FlxAnimationController {
public:
    explicit FlxAnimationController(FlxSprite* sprite) : sprite_(sprite) {}
    virtual ~FlxAnimationController() = default;

    void update(double elapsed) { (void)elapsed; }
    // Drops every animation (new frames were assigned).
    void destroyAnimations() {}
    void destroy() { sprite_ = nullptr; }

private:
    FlxSprite* sprite_;
};
