#pragma once

#include <functional>
#include <vector>

// Process-wide application events: the exit request and its listeners.
class Application {
public:
    using ExitListener = std::function<void(int code)>;

    // Asks the frame loop to end after the current frame with the given exit code.
    static void requestExit(int code = 0);
    static bool exitRequested();
    static int exitCode();
    // Runs every exit listener once (the frame loop calls this as it ends).
    static void dispatchExit();
    static void addExitListener(ExitListener listener);
    // Forgets the request and the listeners (between tests).
    static void reset();
};
