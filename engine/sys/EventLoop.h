#pragma once

#include <vector>

union SDL_Event;

// The window's own events, in words the floors that never see SDL can take.
enum class WindowEvent { Quit, Resized, FocusGained, FocusLost };

// One receiver of what the event loop drains from the platform's queue. Input devices read the
// raw events; the game object only needs the window's events. Both come in queue order.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void onEvent(const SDL_Event& event) { (void)event; }
    virtual void onWindowEvent(WindowEvent event) { (void)event; }
};

// The application's event pump and frame pacing.
class EventLoop {
public:
    // Listeners hear every event in the order they were added. One added during a dispatch
    // first hears the next event; one removed is not called again.
    static void addListener(EventListener* listener);
    static void removeListener(EventListener* listener);

    // Drains the queue, handing each event to every listener, then runs the tasks other threads
    // posted to the game thread.
    static void pollEvents();
    static void dispatch(const SDL_Event& event);

    // Returns once the engine clock reads `deadline` seconds: sleeps the bulk, spins the last
    // moment for an even frame rate. A manual clock is moved to the deadline instead.
    static void waitUntil(double deadline);

    // Starts the platform's game-controller support, so that pads report themselves as events.
    static void enableGamepads();

private:
    static std::vector<EventListener*>& listeners();
};
