/*
 * Plain numbers for a colour change; the defaults leave a pixel untouched.
 */
#pragma once

// Per-channel colour change: out = in * multiplier + offset (offsets in 0..255 units).
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    // Nothing is clamped here; transformPixel does that: 200 * 1.5 + 10 = 310 becomes 255.
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    bool hasOffsets() const { return redOffset != 0 || greenOffset != 0 || blueOffset != 0 || alphaOffset != 0; }
    bool isIdentity() const {
        return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
               !hasOffsets();
    }
};
