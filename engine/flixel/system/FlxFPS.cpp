/*
 * Frame ticks go in through countFrame, which keeps the counter string current; draw copies that
 * string into a label made on first use.
 */
#include "flixel/system/FlxFPS.h"

#include "flixel/text/FlxText.h"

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
        // The count can grow by at most one per frame, so counted_ + 1 bounds the walk. Without
        // it, unwritten 0.0 slots would pass as recent while nowMs is below 1000: a first frame at
        // 16 would count 1024.
        if (i >= size_t(counted_ + 1) || times_[idx] <= nowMs - 1000.0) break;
        ++count;
    }
    counted_ = count;
    if (count != currentFPS) {
        currentFPS = count;
        text_ = "FPS: " + std::to_string(currentFPS);
    }
}

void FlxFPS::draw() {
    if (!label_) {
        label_ = std::make_shared<FlxText>(x, y, 0, text_, 12);
        label_->scrollFactor.set(0, 0);
    }
    if (label_->text() != text_) label_->setText(text_);
    label_->x = x;
    label_->y = y;
    label_->setColor(textColor);
    label_->draw();
}

void FlxFPS::destroy() {
    if (label_) label_->destroy();
    label_.reset();
    FlxBasic::destroy();
}
