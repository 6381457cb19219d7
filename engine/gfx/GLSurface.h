#pragma once

// The surface the current GL context draws into (the window's own buffer), as the windowing
// system has it. SDL can report a window size the window never got: a full-screen request that
// no window manager carried out reports the display's size while the window keeps its own.
class GLSurface {
public:
    // Pixels of the current draw surface; false (and nothing written) when there is no current
    // context or the platform cannot tell.
    static bool size(int& width, int& height);
};
