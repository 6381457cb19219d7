/*
 * Draws a picture that holds at most one horizontal run of colour per row, kept as a table and not
 * as a bitmap. remake sizes and empties the table, fillRow stores runs, and draw turns the rows
 * inside each camera's view into quads. painted_ counts the rows that are not empty and lets draw
 * leave early, so whatever changes rows_ has to keep it in step.
 */
#include "editors/WaveformSprite.h"

#include <algorithm>
#include <cmath>

#include "flixel/system/FlxCamera.h"
#include "gfx/DrawList.h"
#include "gfx/Renderer.h"

WaveformSprite::WaveformSprite(double x, double y) : FlxSprite(x, y) {}

void WaveformSprite::remake(int width, int height) {
    width_ = std::clamp(width, 1, 8192);
    height_ = std::clamp(height, 1, MAX_ROWS);
    rows_.assign(size_t(height_), Run{});
    painted_ = 0;
    this->width = width_;
    this->height = height_;
}

// Both edges are floored and then clipped: x 2.6 with width 3 fills pixels 2 to 4. A second call
// replaces the row's run, and one with no width empties it.
void WaveformSprite::fillRow(int row, double x, double width, uint32_t argb) {
    if (row < 0 || row >= height_) return;
    const int x0 = std::max(0, int(std::floor(x)));
    const int x1 = std::min(width_, int(std::floor(x + width)));
    Run& run = rows_[size_t(row)];
    // The old run is taken off the count before it is overwritten, so refilling a row does not
    // count it twice.
    if (run.right > run.left) --painted_;
    run = x1 > x0 ? Run{x0, x1, argb} : Run{};
    if (run.right > run.left) ++painted_;
}

uint32_t WaveformSprite::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const Run& run = rows_[size_t(y)];
    return x >= run.left && x < run.right ? run.argb : CLEAR;
}

// Gives a half-open range of rows. With top at 100, scale 2 and a view from 0 to 720, first is -50
// and is raised to 0, and end is 310.
std::pair<int, int> WaveformSprite::visibleRows(const FlxCamera& camera) const {
    if (height_ <= 0 || !(scale.y > 0)) return {0, 0};
    const double top = getScreenPosition(&camera).y - offset.y;
    const double viewTop = camera.viewOffsetY(), viewBottom = viewTop + camera.viewHeight();
    const double first = std::floor((viewTop - top) / scale.y), end = std::ceil((viewBottom - top) / scale.y);
    // Written as negations so that a NaN also ends here, before the casts to int.
    if (!(end > 0) || !(first < height_)) return {0, 0};
    return {int(std::max(0.0, first)), int(std::min<double>(height_, end))};
}

void WaveformSprite::draw() {
    if (painted_ == 0 || double(alpha) <= 0) return;
    for (const auto& camera : getCameras()) {
        if (!camera || !camera->visible || !camera->exists) continue;
        drawOn(*camera);
    }
}

void WaveformSprite::drawOn(FlxCamera& camera) {
    const auto [first, end] = visibleRows(camera);
    if (end <= first) return;
    const FlxPoint p = getScreenPosition(&camera);
    const double left = p.x - offset.x, top = p.y - offset.y;
    const double viewLeft = camera.viewOffsetX(), viewRight = viewLeft + camera.viewWidth();
    Texture& white = Renderer::instance().whiteTexture();
    DrawList& list = camera.drawList();
    for (int row = first; row < end; ++row) {
        const Run& run = rows_[size_t(row)];
        if (run.right <= run.left) continue;
        const double x0 = left + run.left * scale.x, x1 = left + run.right * scale.x;
        if (x1 <= viewLeft || x0 >= viewRight) continue;
        const double y0 = top + row * scale.y, y1 = y0 + scale.y;
        DrawVertex* v = list.addQuad(&white, false, blend, nullptr, true);
        // The run's own alpha is multiplied by the sprite's: 0x80 at a sprite alpha of 0.5 gives
        // about 0.25.
        setQuadColor(v, uint8_t(run.argb >> 16), uint8_t(run.argb >> 8), uint8_t(run.argb),
                     float((run.argb >> 24) / 255.0 * double(alpha)));
        const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = float(xs[i]);
            v[i].y = float(ys[i]);
            // The middle of the white texture, so the filter never reaches its edge.
            v[i].u = 0.5f;
            v[i].v = 0.5f;
        }
    }
}
