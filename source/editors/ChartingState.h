#pragma once

// The chart editor. (The screen itself is still being built; until then this holds the grid
// size that notes made for the editor are sized to.)
class ChartingState {
public:
    static constexpr int GRID_SIZE = 40;
};
