#include "sys/Alert.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

Alert::Handler& handler() {
    static Alert::Handler h;
    return h;
}

// While an alert is up the game waits for it, and the box may run in a process of its own (the
// video driver forks one): that process must not outlive the game, and the request to end the
// game (SIGTERM, or Ctrl-C) must end it rather than wait in the game's queue of events for a box
// nobody may be able to close.
std::atomic<int> showing{0};
pid_t gamePid = 0;

void beforeFork() { gamePid = getpid(); }

void inForkedChild() {
    if (showing.load() == 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The game may have ended between the fork and the line above.
    if (getppid() != gamePid) _exit(1);
}

class Showing {
public:
    Showing() {
        static const bool registered = pthread_atfork(beforeFork, nullptr, inForkedChild) == 0;
        (void)registered;
        struct sigaction ending {};
        ending.sa_handler = SIG_DFL;
        sigemptyset(&ending.sa_mask);
        sigaction(SIGTERM, &ending, &term_);
        sigaction(SIGINT, &ending, &interrupt_);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGTERM);
        sigaddset(&unblock, SIGINT);
        pthread_sigmask(SIG_UNBLOCK, &unblock, &mask_);
        ++showing;
    }
    ~Showing() {
        --showing;
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
        sigaction(SIGTERM, &term_, nullptr);
        sigaction(SIGINT, &interrupt_, nullptr);
    }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;

private:
    struct sigaction term_ {};
    struct sigaction interrupt_ {};
    sigset_t mask_{};
};

bool headless() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

void Alert::show(const std::string& message, const std::string& title, bool logged) {
    if (handler()) {
        Showing up;
        handler()(message, title);
        return;
    }
    if (!logged) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
    }
    if (headless()) return;
    Showing up;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

void Alert::setHandler(Handler h) { handler() = std::move(h); }
