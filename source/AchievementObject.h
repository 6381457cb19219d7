#pragma once

#include "flixel/group/FlxSpriteGroup.h"

#include <functional>
#include <memory>
#include <string>

class FlxCamera;
class FlxTween;

// The unlock notice in the top left corner: icon, name and description on a black panel; it
// fades in, holds, fades out, then calls onFinish. Making one saves the settings (and with them
// the achievements).
class AchievementObject : public FlxSpriteGroup {
public:
    explicit AchievementObject(const std::string& name, std::shared_ptr<FlxCamera> camera = nullptr);

    std::function<void()> onFinish;
    // The fade now running; null once the pop-up has faded out.
    std::shared_ptr<FlxTween> alphaTween;

    void destroy() override;

private:
    std::shared_ptr<FlxTween> fadeTo(double target, double delay, std::function<void()> then);
    // The tweens' callbacks must not reach a destroyed pop-up.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
