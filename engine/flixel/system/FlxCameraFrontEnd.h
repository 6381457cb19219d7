#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/FlxColor.h"
#include "flixel/util/FlxAxes.h"

class FlxCamera;

// FlxG::cameras: the list of cameras in drawing order and the default draw targets.
class FlxCameraFrontEnd {
public:
    std::vector<std::shared_ptr<FlxCamera>> list;
    // Cameras that objects without cameras of their own draw on.
    std::vector<std::shared_ptr<FlxCamera>> defaults;

    // Removes every camera and adds newCamera (a fresh full-size one when null) as the only
    // camera and default draw target; FlxG::camera becomes it.
    void reset(std::shared_ptr<FlxCamera> newCamera = nullptr);
    std::shared_ptr<FlxCamera> add(std::shared_ptr<FlxCamera> camera, bool defaultDrawTarget = true);
    void remove(const std::shared_ptr<FlxCamera>& camera, bool destroy = true);
    void setDefaultDrawTarget(const std::shared_ptr<FlxCamera>& camera, bool value);

    FlxColor bgColor() const;
    void setBgColor(FlxColor color);

    void flash(FlxColor color = 0xFFFFFFFF, double duration = 1, std::function<void()> onComplete = nullptr,
               bool force = false);
    void fade(FlxColor color = 0xFF000000, double duration = 1, bool fadeIn = false,
              std::function<void()> onComplete = nullptr, bool force = false);
    void shake(double intensity = 0.05, double duration = 0.5, std::function<void()> onComplete = nullptr,
               bool force = true, FlxAxes axes = FlxAxes::XY);

    // Frame loop use.
    void update(double elapsed);
    void resize();

private:
    std::vector<std::shared_ptr<FlxCamera>> snapshot_;
};
