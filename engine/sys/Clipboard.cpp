#include "sys/Clipboard.h"

#include <SDL.h>

#include "core/Log.h"

std::string Clipboard::getText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return "";
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return "";
    std::string out(text);
    SDL_free(text);
    return out;
}

bool Clipboard::setText(std::string_view text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        trace("Clipboard: no video system; the text was not copied");
        return false;
    }
    // SDL takes a C string: the text ends at its first NUL, as any pasted text would.
    std::string copy(text.substr(0, text.find('\0')));
    if (SDL_SetClipboardText(copy.c_str()) != 0) {
        trace(std::string("Clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}
