#pragma once

// Trigger states of a key, button or action input. The numbers are the ones bindings carry
// (held 1, just pressed 2, just released -1).
enum class FlxInputState : int {
    JUST_RELEASED = -1,
    RELEASED = 0,
    PRESSED = 1,
    JUST_PRESSED = 2,
};

// The per-frame state of one key or button. Device events move `current` at once, so a
// listener running between frames already sees the key as just pressed; the frame update
// settles a just-pressed or just-released state that has lasted one whole frame. A release that
// comes before any frame saw the press (a quick tap) waits for the next frame, so that a tap is
// just pressed for one frame and just released in the next, as a slower press would be.
struct FlxInputTracker {
    FlxInputState current = FlxInputState::RELEASED;
    FlxInputState last = FlxInputState::RELEASED;
    bool releasePending = false;

    void press() {
        // Down again before the tap's release was seen: the key is simply held.
        releasePending = false;
        if (!pressed()) current = FlxInputState::JUST_PRESSED;
    }
    void release() {
        if (current == FlxInputState::JUST_PRESSED && last != FlxInputState::JUST_PRESSED) {
            releasePending = true;
            return;
        }
        if (pressed()) current = FlxInputState::JUST_RELEASED;
    }
    void update() {
        if (releasePending && last == FlxInputState::JUST_PRESSED) {
            releasePending = false;
            current = FlxInputState::JUST_RELEASED;
        } else if (last == FlxInputState::JUST_RELEASED && current == FlxInputState::JUST_RELEASED)
            current = FlxInputState::RELEASED;
        else if (last == FlxInputState::JUST_PRESSED && current == FlxInputState::JUST_PRESSED)
            current = FlxInputState::PRESSED;
        last = current;
    }
    void reset() {
        current = last = FlxInputState::RELEASED;
        releasePending = false;
    }

    bool pressed() const { return current == FlxInputState::PRESSED || current == FlxInputState::JUST_PRESSED; }
    bool released() const { return !pressed(); }
    bool justPressed() const { return current == FlxInputState::JUST_PRESSED; }
    bool justReleased() const { return current == FlxInputState::JUST_RELEASED; }

    // PRESSED and RELEASED include their "just" forms, as a held binding is held on its first frame too.
    bool hasState(FlxInputState state) const {
        switch (state) {
            case FlxInputState::PRESSED:
                return pressed();
            case FlxInputState::RELEASED:
                return released();
            case FlxInputState::JUST_PRESSED:
                return justPressed();
            case FlxInputState::JUST_RELEASED:
                return justReleased();
        }
        return false;
    }
};
