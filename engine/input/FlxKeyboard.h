#pragma once

#include "sys/EventLoop.h"

#include "input/FlxInputState.h"
#include "input/FlxKey.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

union SDL_Event;

// What a stage key listener receives. `repeat` is set for the platform's auto-repeat key-downs
// of a held key; listeners that want one call per press test the keyboard's justPressed.
// `ageMs` is how long before its delivery the platform took the key in: events wait in the queue
// until the next frame polls it, and a listener that times the press (a hit judged against the
// music) subtracts it. Under the manual clock of tests the frame loop's time is the only time, so
// it is 0 there.
struct FlxKeyEvent {
    int keyCode = FlxKey::NONE;
    bool repeat = false;
    double ageMs = 0;
};

// Identifies one registered listener, for removal. A default handle names no listener.
struct FlxListenerHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const FlxListenerHandle&) const = default;
};

// Listeners called in registration order. Listeners may add or remove listeners while they
// are called: a removed one is not called again, an added one first hears the next event.
class FlxKeyListenerList {
public:
    using Listener = std::function<void(const FlxKeyEvent&)>;

    FlxListenerHandle add(Listener listener, uint64_t id);
    bool remove(FlxListenerHandle handle);
    void dispatch(const FlxKeyEvent& event);
    void clear();
    size_t size() const;

private:
    void compact();

    struct Entry {
        uint64_t id;
        Listener listener;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    int dispatching_ = 0;
    bool needsCompaction_ = false;
};

class FlxKeyboard;

// One key state of the keyboard read by key name (keys.justPressed.SPACE), for access by name.
struct FlxKeyList {
    const FlxKeyboard* keyboard = nullptr;
    FlxInputState state = FlxInputState::PRESSED;
    bool check(int keyCode) const;
};

// The keyboard: key states by FlxKey code, fed by SDL key events between frames and settled
// once per frame by update(), and the stage's key-down and key-up listeners.
class FlxKeyboard : public EventListener {
public:
    using Listener = FlxKeyListenerList::Listener;

    FlxKeyboard();

    // When false no new press is recorded and every state query answers false; releases are
    // still recorded so that no key sticks down. Listeners hear events either way.
    bool enabled = true;

    // Keys whose default action the platform should not perform. Nothing on this platform acts
    // on a key by default, so the list is only kept for those who set or read it.
    std::vector<int> preventDefaultKeys;
    bool isDefaultPrevented(int keyCode) const;

    void onEvent(const SDL_Event& event) override;
    // Once per frame, before the state update.
    void update();
    // Every key up, without events, for the state queries; the keys as pressed stay as they are.
    void reset();

    bool checkStatus(int keyCode, FlxInputState state) const;
    // The key as it was pressed, whatever `enabled` was then or is now and whatever reset():
    // for the game's own readers that a script's switch must not deafen (the way out of a song).
    bool checkAsPressed(int keyCode, FlxInputState state) const;
    bool pressed(int keyCode) const { return checkStatus(keyCode, FlxInputState::PRESSED); }
    bool justPressed(int keyCode) const { return checkStatus(keyCode, FlxInputState::JUST_PRESSED); }
    bool justReleased(int keyCode) const { return checkStatus(keyCode, FlxInputState::JUST_RELEASED); }
    bool released(int keyCode) const { return checkStatus(keyCode, FlxInputState::RELEASED); }

    // By exact (upper-case) key name, "ANY" and "NONE" included; nothing for a text that names no key.
    std::optional<bool> checkByName(std::string_view name, FlxInputState state) const;
    bool pressed(std::string_view name) const { return checkByName(name, FlxInputState::PRESSED).value_or(false); }
    bool justPressed(std::string_view name) const {
        return checkByName(name, FlxInputState::JUST_PRESSED).value_or(false);
    }
    bool justReleased(std::string_view name) const {
        return checkByName(name, FlxInputState::JUST_RELEASED).value_or(false);
    }

    bool anyPressed(std::span<const int> keyCodes) const { return anyCheck(keyCodes, FlxInputState::PRESSED); }
    bool anyJustPressed(std::span<const int> keyCodes) const { return anyCheck(keyCodes, FlxInputState::JUST_PRESSED); }
    bool anyJustReleased(std::span<const int> keyCodes) const {
        return anyCheck(keyCodes, FlxInputState::JUST_RELEASED);
    }
    bool anyPressed(std::initializer_list<int> keyCodes) const {
        return anyPressed(std::span(keyCodes.begin(), keyCodes.size()));
    }
    bool anyJustPressed(std::initializer_list<int> keyCodes) const {
        return anyJustPressed(std::span(keyCodes.begin(), keyCodes.size()));
    }
    bool anyJustReleased(std::initializer_list<int> keyCodes) const {
        return anyJustReleased(std::span(keyCodes.begin(), keyCodes.size()));
    }
    bool anyCheck(std::span<const int> keyCodes, FlxInputState state) const;

    // The lowest key code in that state, or NONE.
    int firstPressed() const { return firstWith(FlxInputState::PRESSED); }
    int firstJustPressed() const { return firstWith(FlxInputState::JUST_PRESSED); }
    int firstJustReleased() const { return firstWith(FlxInputState::JUST_RELEASED); }

    // The stage's "keyDown" and "keyUp" listeners, called from onEvent in event order, after
    // the key's state has taken the event in.
    FlxListenerHandle addKeyDownListener(Listener listener);
    FlxListenerHandle addKeyUpListener(Listener listener);
    bool removeKeyDownListener(FlxListenerHandle handle);
    bool removeKeyUpListener(FlxListenerHandle handle);

    void handleKeyDown(int32_t sdlKeycode, int sdlScancode, bool repeat, double ageMs = 0);
    void handleKeyUp(int32_t sdlKeycode, int sdlScancode, double ageMs = 0);

    // Events older than this are taken as just in (a stalled frame, or a clock that wrapped).
    static constexpr double MAX_EVENT_AGE_MS = 1000;

private:
    static constexpr int SCANCODE_LIMIT = 512;

    bool anyKeyWith(FlxInputState state) const;
    int firstWith(FlxInputState state) const;

    std::array<FlxInputTracker, FlxKey::CODE_LIMIT> keys_{};
    // The same keys with every press recorded; reset() leaves them.
    std::array<FlxInputTracker, FlxKey::CODE_LIMIT> asPressed_{};
    // Several physical keys share one code (both shift keys): a code is up when the last of them is.
    std::array<uint8_t, FlxKey::CODE_LIMIT> downCount_{};
    std::array<bool, SCANCODE_LIMIT> scancodeDown_{};
    FlxKeyListenerList keyDown_;
    FlxKeyListenerList keyUp_;
    uint64_t nextListenerId_ = 1;
};
