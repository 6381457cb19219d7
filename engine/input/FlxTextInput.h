#pragma once

#include <string_view>

#include "sys/EventLoop.h"

// Something that takes typed text: an input field while it has the keyboard focus.
class FlxTextReceiver {
public:
    virtual ~FlxTextReceiver() = default;
    // One piece of typed text in UTF-8, with the keyboard layout and any input method applied
    // (a shifted key gives its capital, a dead key and a letter give the accented letter).
    virtual void onTextInput(std::string_view text) = 0;
};

// Routes the platform's text input to the one receiver that has the focus. Text input is on
// only while a receiver holds the focus, so that no input-method window shows over the game
// otherwise. A receiver takes the focus away from itself (blur) before it goes.
class FlxTextInput : public EventListener {
public:
    static FlxTextInput& instance();

    // The receiver hears typed text from now on; it replaces the one before.
    void focus(FlxTextReceiver* receiver);
    // Ends the focus of `receiver`; a receiver that has no focus changes nothing.
    void blur(FlxTextReceiver* receiver);
    FlxTextReceiver* focused() const { return focused_; }

    void onEvent(const SDL_Event& event) override;

private:
    FlxTextInput() = default;
    FlxTextReceiver* focused_ = nullptr;
};
