#include "sys/Alert.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

Alert::Handler& handler() {
    static Alert::Handler h;
    return h;
}

bool headless() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

void Alert::show(const std::string& message, const std::string& title) {
    if (handler()) {
        handler()(message, title);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    if (headless()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

void Alert::setHandler(Handler h) { handler() = std::move(h); }
