/*
 * Builds single SDL events by hand, so that input code can be driven without a window or a real
 * device. The builders only fill in and return a value; nothing enters SDL's queue, and the caller
 * passes the event on.
 */
#pragma once

#include <SDL.h>

// SDL events as the window would deliver them.
namespace input_events {

// Any type other than SDL_KEYDOWN is marked as released.
inline SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    return e;
}

inline SDL_Event keyDown(SDL_Keycode sym, SDL_Scancode scancode, bool repeat = false) {
    return key(SDL_KEYDOWN, sym, scancode, repeat);
}

inline SDL_Event keyUp(SDL_Keycode sym, SDL_Scancode scancode) { return key(SDL_KEYUP, sym, scancode); }

inline SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event mouseButton(bool down, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Flipping changes only the direction flag; y stays as given, and the receiver has to account for
// the sign.
inline SDL_Event mouseWheel(int y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// This is SDL's instance id, not the pad's place in a list.
inline SDL_Event padButton(SDL_JoystickID which, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The raw axis range, -32768 to 32767, with left and up negative on sticks.
inline SDL_Event padAxis(SDL_JoystickID which, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

}  // namespace input_events
