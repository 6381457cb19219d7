/*
 * Turns SDL key events into per-code key states, notifies key listeners and exposes the result to
 * reflection. onEvent routes each key event to handleKeyDown or handleKeyUp, which map it to a
 * FlxKey code, change the trackers and then dispatch to the listener list. Two tracker arrays run
 * side by side: keys_ takes presses only while enabled and answers the ordinary queries, while
 * asPressed_ takes every non-repeat press. update() must run once per frame to advance both
 * arrays, and the queries read whatever state it and the events have left.
 */
#include "input/FlxKeyboard.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "input/FlxInputContext.h"
#include "sys/Clock.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

// The caller supplies the id, which remove() later matches. Appending keeps registration order.
FlxListenerHandle FlxKeyListenerList::add(Listener listener, uint64_t id) {
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
    return FlxListenerHandle{id};
}

bool FlxKeyListenerList::remove(FlxListenerHandle handle) {
    for (auto& e : entries_) {
        // An entry marked earlier in a running dispatch no longer matches, so removing the same
        // handle twice answers false the second time.
        if (e->id == handle.id && !e->removed) {
            e->removed = true;
            needsCompaction_ = true;
            // Erasing inside a dispatch would shift the entries the loop is indexing, so the erase
            // then waits until the outermost dispatch ends.
            if (dispatching_ == 0) compact();
            return true;
        }
    }
    return false;
}

void FlxKeyListenerList::dispatch(const FlxKeyEvent& event) {
    // A counter rather than a flag, because a listener may trigger another dispatch on this list;
    // only the outermost pass may compact.
    ++dispatching_;
    // Listeners added during the pass sit past `count` and first hear the next event. Each entry
    // is held while it runs, as the listener may remove itself or grow the list.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        std::shared_ptr<Entry> entry = entries_[i];
        // Checked at call time, so a listener removed by an earlier one in this same pass is
        // skipped.
        if (!entry->removed) entry->listener(event);
    }
    --dispatching_;
    if (dispatching_ == 0 && needsCompaction_) compact();
}

void FlxKeyListenerList::clear() {
    // Marking first means a clear() made from inside a listener also silences the entries that
    // pass has not reached yet.
    for (auto& e : entries_) e->removed = true;
    needsCompaction_ = true;
    if (dispatching_ == 0) compact();
}

// Drops removed entries; only ever called outside a dispatch.
void FlxKeyListenerList::compact() {
    // erase_if keeps the survivors in their order, which is the order they are called in.
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
    needsCompaction_ = false;
}

// Counts only live entries, since marked ones can remain in the vector while a dispatch runs.
size_t FlxKeyListenerList::size() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const std::shared_ptr<Entry>& e) { return !e->removed; }));
}

FlxKeyboard::FlxKeyboard() = default;

bool FlxKeyboard::isDefaultPrevented(int keyCode) const {
    return std::find(preventDefaultKeys.begin(), preventDefaultKeys.end(), keyCode) != preventDefaultKeys.end();
}

namespace {

// SDL stamps each event with its millisecond tick count when it enters the queue.
double eventAgeMs(const SDL_Event& event) {
    if (Clock::isManual() || event.key.timestamp == 0) return 0;
    // Unsigned subtraction stays right across a wrap of the tick counter. With ticks at 5016 and a
    // stamp of 5000 the age is 16; a stamp ahead of the clock wraps to a huge number and becomes 0
    // below.
    const Uint32 age = SDL_GetTicks() - event.key.timestamp;
    return age <= FlxKeyboard::MAX_EVENT_AGE_MS ? double(age) : 0;
}

}  // namespace

void FlxKeyboard::onEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN)
        handleKeyDown(event.key.keysym.sym, event.key.keysym.scancode, event.key.repeat != 0, eventAgeMs(event));
    else if (event.type == SDL_KEYUP) handleKeyUp(event.key.keysym.sym, event.key.keysym.scancode, eventAgeMs(event));
}

void FlxKeyboard::handleKeyDown(int32_t sdlKeycode, int sdlScancode, bool repeat, double ageMs) {
    const int code = FlxKey::fromSdl(sdlKeycode, sdlScancode);
    // Stops keys without a code here: NONE is -1 and would index before the arrays. Listeners
    // don't hear such keys either.
    if (code < 0) return;
    if (!repeat) {
        const bool known = sdlScancode > 0 && sdlScancode < SCANCODE_LIMIT;
        // The flag per physical key lets each one count once, even if a second non-repeat key-down
        // arrives without a key-up between. Scancodes outside the table are left uncounted.
        if (known && !scancodeDown_[sdlScancode]) {
            scancodeDown_[sdlScancode] = true;
            ++downCount_[code];
        }
        asPressed_[code].press();
        if (enabled) keys_[code].press();
    }
    keyDown_.dispatch(FlxKeyEvent{code, repeat, ageMs});
}

void FlxKeyboard::handleKeyUp(int32_t sdlKeycode, int sdlScancode, double ageMs) {
    const int code = FlxKey::fromSdl(sdlKeycode, sdlScancode);
    if (code < 0) return;
    const bool known = sdlScancode > 0 && sdlScancode < SCANCODE_LIMIT;
    if (known && scancodeDown_[sdlScancode]) {
        scancodeDown_[sdlScancode] = false;
        // The guard keeps the unsigned 8-bit count from wrapping from 0 to 255.
        if (downCount_[code] > 0) --downCount_[code];
    }
    // With both shift keys held, code 16 has a count of 2: letting go of one leaves 1 and the code
    // stays down, letting go of the other gives 0 and releases it. An uncounted scancode releases
    // at once. `enabled` is not consulted, so a key held while input is switched off still comes
    // up.
    if (!known || downCount_[code] == 0) {
        keys_[code].release();
        asPressed_[code].release();
    }
    keyUp_.dispatch(FlxKeyEvent{code, false, ageMs});
}

void FlxKeyboard::update() {
    FlxInputContext::advanceFrame();
    // Both arrays advance whether or not `enabled` is set, so they stay on the same frame.
    for (FlxInputTracker& k : keys_) k.update();
    for (FlxInputTracker& k : asPressed_) k.update();
}

// The keys still held are held: their releases are counted as ever, so none sticks down.
void FlxKeyboard::reset() {
    for (FlxInputTracker& k : keys_) k.reset();
}

bool FlxKeyboard::anyKeyWith(FlxInputState state) const {
    return std::any_of(keys_.begin(), keys_.end(), [state](const FlxInputTracker& k) { return k.hasState(state); });
}

bool FlxKeyboard::checkStatus(int keyCode, FlxInputState state) const {
    // While disabled, even RELEASED and the NONE query answer false.
    if (!enabled) return false;
    // ANY and NONE are negative, so they must be handled before the range check. ANY asks whether
    // some key is in the state, NONE whether no key is.
    if (keyCode == FlxKey::ANY) return anyKeyWith(state);
    if (keyCode == FlxKey::NONE) return !anyKeyWith(state);
    if (keyCode < 0 || keyCode >= FlxKey::CODE_LIMIT) return false;
    return keys_[keyCode].hasState(state);
}

bool FlxKeyboard::checkAsPressed(int keyCode, FlxInputState state) const {
    return keyCode >= 0 && keyCode < FlxKey::CODE_LIMIT && asPressed_[keyCode].hasState(state);
}

std::optional<bool> FlxKeyboard::checkByName(std::string_view name, FlxInputState state) const {
    std::optional<int> code = FlxKey::lookup(name);
    // An unknown name gives nullopt, while a known key that is not in the state gives false;
    // callers can tell the two apart.
    if (!code) return std::nullopt;
    return checkStatus(*code, state);
}

// An empty list answers false. ANY and NONE work as elements, because each code goes through
// checkStatus.
bool FlxKeyboard::anyCheck(std::span<const int> keyCodes, FlxInputState state) const {
    for (int code : keyCodes)
        if (checkStatus(code, state)) return true;
    return false;
}

int FlxKeyboard::firstWith(FlxInputState state) const {
    if (!enabled) return FlxKey::NONE;
    // Ascending order makes the lowest code win: with SPACE (32) and A (65) both held, the answer
    // is 32.
    for (int code = 0; code < FlxKey::CODE_LIMIT; ++code)
        if (keys_[code].hasState(state)) return code;
    return FlxKey::NONE;
}

FlxListenerHandle FlxKeyboard::addKeyDownListener(Listener listener) {
    // Both lists draw ids from one counter starting at 1, so a key-down handle can't match a
    // key-up listener and id 0 stays free for the empty handle.
    return keyDown_.add(std::move(listener), nextListenerId_++);
}

FlxListenerHandle FlxKeyboard::addKeyUpListener(Listener listener) {
    return keyUp_.add(std::move(listener), nextListenerId_++);
}

bool FlxKeyboard::removeKeyDownListener(FlxListenerHandle handle) { return keyDown_.remove(handle); }
bool FlxKeyboard::removeKeyUpListener(FlxListenerHandle handle) { return keyUp_.remove(handle); }

bool FlxKeyList::check(int keyCode) const { return keyboard != nullptr && keyboard->checkStatus(keyCode, state); }

namespace {

// The list stores a plain pointer to the keyboard and no key states, so a kept list reads the
// current state at each check and must not outlive the keyboard.
Dynamic keyList(const FlxKeyboard& keyboard, FlxInputState state) {
    return dynamicOf(std::make_shared<FlxKeyList>(FlxKeyList{&keyboard, state}));
}
std::vector<int> keyCodes(const std::vector<Dynamic>& args) { return valueOr<std::vector<int>>(args, 0, {}); }

// Every key name is a field of the lists.
[[maybe_unused]] const bool keyListRegistered = [] {
    // Runs once during static initialisation. Each getter captures its own copy of the code, so
    // reading SPACE on a list ends in check(32).
    ClassBuilder<FlxKeyList> list("flixel.input.keyboard.FlxKeyList");
    for (const auto& [name, code] : FlxKey::fromStringMap())
        list.propertyFn(
            name, [code = code](FlxKeyList& l) { return Dynamic(l.check(code)); }, nullptr);
    return true;
}();

}  // namespace

REFLECT_CLASS(FlxKeyboard, "flixel.input.keyboard.FlxKeyboard")
    .field(REFLECTED(FlxKeyboard::enabled))
    .field(REFLECTED(FlxKeyboard::preventDefaultKeys))
    .propertyFn(
        "pressed", [](FlxKeyboard& k) { return keyList(k, FlxInputState::PRESSED); }, nullptr)
    .propertyFn(
        "justPressed", [](FlxKeyboard& k) { return keyList(k, FlxInputState::JUST_PRESSED); }, nullptr)
    .propertyFn(
        "justReleased", [](FlxKeyboard& k) { return keyList(k, FlxInputState::JUST_RELEASED); }, nullptr)
    .methodFn("checkStatus", 2,
              [](FlxKeyboard& k, std::vector<Dynamic>& a) {
                  // The size test comes first so that a call with too few arguments answers false
                  // instead of reading past the vector.
                  return Dynamic(a.size() >= 2 &&
                                 k.checkStatus(a[0].toInt(), static_cast<FlxInputState>(a[1].toInt())));
              })
    .methodFn("anyPressed", 1,
              [](FlxKeyboard& k, std::vector<Dynamic>& a) { return Dynamic(k.anyPressed(keyCodes(a))); })
    .methodFn("anyJustPressed", 1,
              [](FlxKeyboard& k, std::vector<Dynamic>& a) { return Dynamic(k.anyJustPressed(keyCodes(a))); })
    .methodFn("anyJustReleased", 1,
              [](FlxKeyboard& k, std::vector<Dynamic>& a) { return Dynamic(k.anyJustReleased(keyCodes(a))); })
    .method(REFLECTED(FlxKeyboard::firstPressed))
    .method(REFLECTED(FlxKeyboard::firstJustPressed))
    .method(REFLECTED(FlxKeyboard::firstJustReleased))
    .method(REFLECTED(FlxKeyboard::reset));
