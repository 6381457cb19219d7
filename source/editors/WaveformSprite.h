#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "flixel/FlxSprite.h"

class FlxCamera;

// The chart editor's waveform picture: a clear canvas on which each pixel row holds at most one
// coloured run. It is as tall as the shown section at any zoom (many times the largest picture
// a graphics card takes at the deepest one), so no picture is made of it: each frame the rows a
// camera sees are drawn as one batch of solid quads, and a redraw of the section costs only the
// rows it sets.
class WaveformSprite : public FlxSprite {
public:
    // Rows kept at most; a section of absurd length from a chart draws its first rows only.
    static constexpr int MAX_ROWS = 1 << 20;
    // What an unpainted pixel holds.
    static constexpr uint32_t CLEAR = 0x00FFFFFF;

    explicit WaveformSprite(double x = 0, double y = 0);

    // Makes the canvas `width` x `height` pixels and clears it.
    void remake(int width, int height);
    // Fills the part of row `row` from x to x + width (cut to whole pixels as a rectangle fill
    // cuts them, and to the canvas) with `argb`; what the row held before goes.
    void fillRow(int row, double x, double width, uint32_t argb);

    int canvasWidth() const { return width_; }
    int canvasHeight() const { return height_; }
    // The canvas pixel at (x, y); 0 outside the canvas.
    uint32_t pixelAt(int x, int y) const;
    // Rows holding a run.
    int paintedRows() const { return painted_; }

    void draw() override;

protected:
    void drawOn(FlxCamera& camera) override;

private:
    struct Run {
        int left = 0;
        int right = 0;
        uint32_t argb = 0;
    };
    // The rows a camera sees, first and end (end <= first when none).
    std::pair<int, int> visibleRows(const FlxCamera& camera) const;

    std::vector<Run> rows_;
    int width_ = 0;
    int height_ = 0;
    int painted_ = 0;
};
