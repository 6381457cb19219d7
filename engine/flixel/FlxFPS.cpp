#include "flixel/FlxFPS.h"

FlxFPS::FlxFPS(double px, double py, FlxColor color) : x(px), y(py), textColor(color), text_("FPS: 0") {
    times_.assign(1024, 0.0);
}

FlxFPS::~FlxFPS() = default;

void FlxFPS::countFrame(double nowMs) {
    // A ring of frame times: the count is the number of entries younger than a second.
    times_[head_] = nowMs;
    head_ = (head_ + 1) % times_.size();
    int count = 0;
    for (size_t i = 0; i < times_.size(); ++i) {
        size_t idx = (head_ + times_.size() - 1 - i) % times_.size();
        if (i >= size_t(counted_ + 1) || times_[idx] <= nowMs - 1000.0) break;
        ++count;
    }
    counted_ = count;
    if (count != currentFPS) {
        currentFPS = count;
        text_ = "FPS: " + std::to_string(currentFPS);
    }
}

void FlxFPS::draw() {}
