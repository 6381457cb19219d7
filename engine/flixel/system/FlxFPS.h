#pragma once

#include <string>
#include <vector>

#include <memory>

#include "core/FlxColor.h"
#include "flixel/FlxBasic.h"

class FlxText;

// The frame-rate counter shown over the game: counts the frames drawn in the last second.
class FlxFPS : public FlxBasic {
public:
    FlxFPS(double x = 10, double y = 3, FlxColor textColor = 0xFFFFFFFF);
    ~FlxFPS() override;

    double x;
    double y;
    FlxColor textColor;
    // Frames drawn during the last second (at most the draw frame rate).
    int currentFPS = 0;
    // "FPS: <currentFPS>"
    const std::string& text() const { return text_; }

    // Called once per drawn frame with the tick count in milliseconds.
    void countFrame(double nowMs);
    // Drawn by the game above every camera, in game pixels.
    void draw() override;
    void destroy() override;

private:
    std::string text_;
    std::shared_ptr<FlxText> label_;
    std::vector<double> times_;
    size_t head_ = 0;
    int counted_ = 0;
};
