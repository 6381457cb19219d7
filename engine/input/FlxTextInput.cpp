/*
 * Passes SDL text events to the one focused receiver and switches SDL's text input on or off as
 * that focus changes.
 */
#include "input/FlxTextInput.h"

#include <SDL.h>

#include <cstring>

FlxTextInput& FlxTextInput::instance() {
    static auto* input = new FlxTextInput();
    return *input;
}

void FlxTextInput::focus(FlxTextReceiver* receiver) {
    focused_ = receiver;
    // With no video started there is no text input to switch, but the focus is still recorded.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (receiver != nullptr) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void FlxTextInput::blur(FlxTextReceiver* receiver) {
    if (receiver == nullptr || receiver != focused_) return;
    focus(nullptr);
}

void FlxTextInput::onEvent(const SDL_Event& event) {
    if (event.type != SDL_TEXTINPUT || focused_ == nullptr) return;
    const char* text = event.text.text;
    const size_t length = strnlen(text, sizeof event.text.text);
    if (length > 0) focused_->onTextInput(std::string_view(text, length));
}
