#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "flixel/FlxSprite.h"

class FlxCamera;
class FlxFramesCollection;
class FlxGraphic;

// The chart editor's waveform picture: a clear canvas on which each pixel row holds at most one
// coloured run. It is as tall as the shown section at any zoom (many times the largest picture
// a graphics card takes at the deepest one), so it is kept as runs and turned into pictures
// strip by strip, only where a camera looks: a redraw costs what is seen, not the whole section.
class WaveformSprite : public FlxSprite {
public:
    // Rows in one picture strip.
    static constexpr int STRIP = 1024;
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
    int paintedRows() const;

    // Paints and uploads the strips `camera` sees that changed since they were last shown.
    void prepareFor(const FlxCamera& camera);

    void draw() override;
    void destroy() override;

protected:
    void drawOn(FlxCamera& camera) override;

private:
    struct Run {
        int left = 0;
        int right = 0;
        uint32_t argb = 0;
    };
    struct Strip {
        std::shared_ptr<FlxGraphic> graphic;
        std::shared_ptr<FlxFramesCollection> frames;
        // Runs drawn in it now, and whether its picture is behind them.
        int runs = 0;
        bool pictureBlank = true;
        bool stale = false;
    };

    // The strips a camera sees, first and last (last < first when none).
    std::pair<int, int> visibleStrips(const FlxCamera& camera) const;
    void paint(Strip& strip, int index);

    std::vector<Run> rows_;
    std::vector<Strip> strips_;
    int width_ = 0;
    int height_ = 0;
};
