#include "editors/WaveformSprite.h"

#include <algorithm>
#include <cmath>

#include "flixel/system/FlxCamera.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"

WaveformSprite::WaveformSprite(double x, double y) : FlxSprite(x, y) { makeGraphic(1, 1, CLEAR); }

void WaveformSprite::remake(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, MAX_ROWS);
    // Pictures of another width cannot be reused.
    if (width != width_) strips_.clear();
    width_ = width;
    height_ = height;
    rows_.assign(size_t(height), Run{});
    strips_.resize(size_t((height + STRIP - 1) / STRIP));
    for (Strip& strip : strips_) {
        strip.runs = 0;
        strip.stale = !strip.pictureBlank;
    }
    this->width = width;
    this->height = height;
}

void WaveformSprite::fillRow(int row, double x, double width, uint32_t argb) {
    if (row < 0 || row >= height_) return;
    const int x0 = std::max(0, int(std::floor(x)));
    const int x1 = std::min(width_, int(std::floor(x + width)));
    Run& run = rows_[size_t(row)];
    Strip& strip = strips_[size_t(row / STRIP)];
    const bool had = run.right > run.left, has = x1 > x0;
    if (had) --strip.runs;
    run = has ? Run{x0, x1, argb} : Run{};
    if (has) ++strip.runs;
    if (had || has) strip.stale = true;
}

uint32_t WaveformSprite::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const Run& run = rows_[size_t(y)];
    return x >= run.left && x < run.right ? run.argb : CLEAR;
}

int WaveformSprite::paintedRows() const {
    int n = 0;
    for (const Strip& strip : strips_) n += strip.runs;
    return n;
}

std::pair<int, int> WaveformSprite::visibleStrips(const FlxCamera& camera) const {
    if (strips_.empty() || scale.y <= 0) return {0, -1};
    const double top = getScreenPosition(&camera).y - offset.y;
    const double stripHeight = STRIP * scale.y;
    const double viewTop = camera.viewOffsetY(), viewBottom = viewTop + camera.viewHeight();
    const int last = int(strips_.size()) - 1;
    const double first = std::floor((viewTop - top) / stripHeight), end = std::floor((viewBottom - top) / stripHeight);
    if (!(end >= 0) || !(first <= last)) return {0, -1};
    return {int(std::max(0.0, first)), int(std::min<double>(last, end))};
}

void WaveformSprite::paint(Strip& strip, int index) {
    strip.stale = false;
    if (strip.runs == 0 && strip.pictureBlank) return;
    if (!strip.graphic) {
        strip.graphic =
            FlxGraphic::fromBitmapData(std::make_shared<BitmapData>(width_, STRIP, true, CLEAR), true, "", false);
        strip.frames = strip.graphic->imageFrame();
    }
    BitmapData& bitmap = *strip.graphic->bitmap();
    uint32_t* pixels = bitmap.data();
    std::fill_n(pixels, size_t(width_) * STRIP, CLEAR);
    const int from = index * STRIP, to = std::min(height_, from + STRIP);
    for (int row = from; row < to; ++row) {
        const Run& run = rows_[size_t(row)];
        if (run.right > run.left)
            std::fill(pixels + size_t(row - from) * size_t(width_) + size_t(run.left),
                      pixels + size_t(row - from) * size_t(width_) + size_t(run.right), run.argb);
    }
    bitmap.markDirty();
    strip.pictureBlank = strip.runs == 0;
}

void WaveformSprite::prepareFor(const FlxCamera& camera) {
    const auto [first, last] = visibleStrips(camera);
    for (int k = first; k <= last; ++k) {
        Strip& strip = strips_[size_t(k)];
        if (strip.stale) paint(strip, k);
        if (strip.graphic && !strip.pictureBlank) strip.graphic->bitmap()->texture();
    }
}

void WaveformSprite::draw() {
    if (height_ <= 0 || double(alpha) <= 0) return;
    for (const auto& camera : getCameras()) {
        if (!camera || !camera->visible || !camera->exists) continue;
        drawOn(*camera);
    }
}

void WaveformSprite::drawOn(FlxCamera& camera) {
    prepareFor(camera);
    const auto [first, last] = visibleStrips(camera);
    const std::shared_ptr<FlxFrame> keptFrame = frame_;
    const double top = y;
    for (int k = first; k <= last; ++k) {
        const Strip& strip = strips_[size_t(k)];
        if (!strip.graphic || strip.pictureBlank) continue;
        frame_ = strip.frames->frames.front();
        y = top + double(k) * STRIP;
        FlxSprite::drawOn(camera);
    }
    y = top;
    frame_ = keptFrame;
}

void WaveformSprite::destroy() {
    strips_.clear();
    rows_.clear();
    width_ = height_ = 0;
    FlxSprite::destroy();
}
