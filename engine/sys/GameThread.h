#pragma once

#include <functional>

// Work handed to the game thread by other threads (a file dialog's answer, say). It runs between
// frames, when the event loop drains the platform's queue, so whatever it touches is in the same
// state as for any input event.
class GameThread {
public:
    // Safe from any thread; the task runs at the next drain, in the order posted.
    static void post(std::function<void()> task);
    // Runs every task posted so far (tasks posted while they run wait for the next drain).
    static void runPending();
    // Forgets tasks not yet run (tests between games).
    static void clear();
};
