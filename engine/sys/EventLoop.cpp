/*
 * Hands platform events to registered listeners and paces the frames. pollEvents() drains the SDL
 * queue through dispatch(), which gives a listener the translated window event first, if there is
 * one, and then the raw event; tasks posted to the game thread run afterwards. The listener list
 * may change while dispatch() walks it, even from a nested dispatch: removals leave null entries,
 * which the outermost dispatch sweeps out.
 */
#include "sys/EventLoop.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "sys/Clock.h"
#include "sys/GameThread.h"

namespace {

int dispatching = 0;
bool needsCompaction = false;

std::optional<WindowEvent> windowEventOf(const SDL_Event& e) {
    if (e.type == SDL_QUIT) return WindowEvent::Quit;
    if (e.type != SDL_WINDOWEVENT) return std::nullopt;
    switch (e.window.event) {
        // SDL can send both for one resize, so a listener may hear Resized twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            return WindowEvent::Resized;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowEvent::FocusGained;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowEvent::FocusLost;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<EventListener*>& EventLoop::listeners() {
    // Allocated once and not freed, so listeners destroyed at program exit can still remove
    // themselves.
    static auto* list = new std::vector<EventListener*>();
    return *list;
}

void EventLoop::addListener(EventListener* listener) {
    if (listener == nullptr) return;
    auto& list = listeners();
    if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void EventLoop::removeListener(EventListener* listener) {
    auto& list = listeners();
    auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end()) return;
    if (dispatching > 0) {
        // Cleared in place so that the walk under way keeps its indices.
        *it = nullptr;
        needsCompaction = true;
    } else {
        list.erase(it);
    }
}

void EventLoop::dispatch(const SDL_Event& event) {
    auto& list = listeners();
    const std::optional<WindowEvent> windowEvent = windowEventOf(event);
    ++dispatching;
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        if (EventListener* l = list[i]) {
            if (windowEvent) l->onWindowEvent(*windowEvent);
        }
        // Read again, because onWindowEvent may have removed this listener and nulled its slot.
        if (EventListener* l = list[i]) l->onEvent(event);
    }
    --dispatching;
    if (dispatching == 0 && needsCompaction) {
        std::erase(list, nullptr);
        needsCompaction = false;
    }
}

void EventLoop::pollEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) dispatch(e);
    }
    // Answers from other threads come after the input events queued before them.
    GameThread::runPending();
}

void EventLoop::waitUntil(double deadline) {
    if (Clock::isManual()) {
        // advance() ignores a negative step, so a deadline already past leaves the clock alone.
        Clock::advance(deadline - Clock::seconds());
        return;
    }
    // With 10.5 ms left, it sleeps 9 ms and spins for the rest.
    const double wait = deadline - Clock::seconds();
    // The system's sleep overshoots by up to a millisecond or so; the remainder is spun.
    if (wait > 0.002) SDL_Delay(Uint32((wait - 0.001) * 1000));
    while (Clock::seconds() < deadline) {}
}

void EventLoop::enableGamepads() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}
