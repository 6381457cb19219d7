/*
 * Holds one process-wide exit request, its code and the listeners to call; nothing here ends the
 * process, which is left to whoever checks exitRequested().
 */
#include "sys/Application.h"

namespace {

struct AppState {
    bool exitRequested = false;
    int exitCode = 0;
    std::vector<Application::ExitListener> listeners;
};

AppState& state() {
    static AppState s;
    return s;
}

}  // namespace

void Application::requestExit(int code) {
    state().exitRequested = true;
    state().exitCode = code;
}

bool Application::exitRequested() { return state().exitRequested; }
int Application::exitCode() { return state().exitCode; }

void Application::dispatchExit() {
    // Listeners may add listeners; walk a snapshot.
    auto listeners = std::move(state().listeners);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; a listener added
    // during the walk stays for a later dispatchExit().
    state().listeners.clear();
    for (auto& l : listeners)
        if (l) l(state().exitCode);
}

void Application::addExitListener(ExitListener listener) { state().listeners.push_back(std::move(listener)); }

void Application::reset() {
    state().exitRequested = false;
    state().exitCode = 0;
    state().listeners.clear();
}
