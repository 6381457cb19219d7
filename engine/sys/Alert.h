#pragma once

#include <functional>
#include <string>

// The last-resort message box. Headless runs (no real video driver) print the message instead
// of blocking on a window nobody can see. While a box (or a test's stand-in for it) is up, SIGTERM
// and SIGINT end the game at once, and a process forked to show it ends with the game.
class Alert {
public:
    // `logged`: the caller's log has the message already, so the headless print is left out.
    static void show(const std::string& message, const std::string& title, bool logged = false);

    // Replaces the box for tests; pass nullptr to restore it.
    using Handler = std::function<void(const std::string& message, const std::string& title)>;
    static void setHandler(Handler handler);
};
