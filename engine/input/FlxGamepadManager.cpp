/*
 * Keeps the list of connected pads in step with SDL's controller events and answers questions over
 * all of them. Device events open or close a pad, while button and axis events are routed by
 * instance id to the pad that owns them. The list owns the pads by place, and a second list of
 * plain pointers, rebuilt after each connect or disconnect, is what the queries and the frame
 * update walk. The last part registers the manager for reflection.
 */
#include "input/FlxGamepadManager.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "input/FlxInputContext.h"

#include <SDL.h>

#include <cmath>

FlxGamepadManager::FlxGamepadManager() = default;

FlxGamepadManager::~FlxGamepadManager() {
    // SDL may already be shut down when the game object goes; its handles are gone with it then.
    const bool sdlAlive = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    // Retired pads need no pass here: disconnect closed their controllers and setConnected(false)
    // cleared the pointers.
    for (auto& pad : gamepads_)
        if (pad && pad->controller() && sdlAlive) SDL_GameControllerClose(pad->controller());
}

void FlxGamepadManager::onEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) {
                SDL_Log("Gamepad %d could not be opened: %s", event.cdevice.which, SDL_GetError());
                break;
            }
            // The added event carries a device index, which can shift as devices come and go. The
            // later removal, button and axis events carry the instance id, so pads are stored
            // under that.
            const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            FlxGamepad* existing = findByInstance(instance);
            if (existing != nullptr) {
                // A second notice for a pad already held: SDL counts opens, so give this one back.
                SDL_GameControllerClose(controller);
                break;
            }
            connect(instance, controller);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            // Unlike in the added event, which is already an instance id here.
            disconnect(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Events for an instance not held, such as one that failed to open, find no pad and
            // are dropped.
            if (FlxGamepad* pad = findByInstance(event.cbutton.which)) {
                if (pad->handleButton(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN)) noteInput(pad);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (FlxGamepad* pad = findByInstance(event.caxis.which)) {
                if (pad->handleAxis(event.caxis.axis, event.caxis.value)) noteInput(pad);
            }
            break;
        default:
            break;
    }
}

// firstActive_ is filled only while empty. After that pad disconnects it stays null until the next
// input from some pad, even if lastActive_ is still set.
void FlxGamepadManager::noteInput(FlxGamepad* pad) {
    if (firstActive_ == nullptr) firstActive_ = pad;
    lastActive_ = pad;
}

void FlxGamepadManager::update() {
    // Actions cache their answers by frame number, so it must move on with the pads or an answer
    // from the previous frame could be reused.
    FlxInputContext::advanceFrame();
    for (FlxGamepad* pad : active_) pad->update();
}

void FlxGamepadManager::reset() {
    for (FlxGamepad* pad : active_) pad->reset();
}

// The id is the index in gamepads_. Negative ids must be turned away before indexing, and a place
// freed in the middle of the list holds a null pointer.
FlxGamepad* FlxGamepadManager::getByID(int id) const {
    if (id < 0 || id >= static_cast<int>(gamepads_.size())) return nullptr;
    return gamepads_[id].get();
}

std::vector<int> FlxGamepadManager::getActiveGamepadIDs() const {
    std::vector<int> ids;
    ids.reserve(active_.size());
    for (FlxGamepad* pad : active_) ids.push_back(pad->id());
    return ids;
}

// One matching pad is enough. With no pad connected the answer is false for every input id, NONE
// included.
bool FlxGamepadManager::anyCheck(int inputID, FlxInputState state) const {
    for (FlxGamepad* pad : active_)
        if (pad->checkStatus(inputID, state)) return true;
    return false;
}

bool FlxGamepadManager::anyButton(FlxInputState state) const {
    for (FlxGamepad* pad : active_)
        if (pad->anyButton(state)) return true;
    return false;
}

bool FlxGamepadManager::anyInput() const {
    for (FlxGamepad* pad : active_)
        if (pad->anyInput()) return true;
    return false;
}

void FlxGamepadManager::setDeadZone(float deadZone) {
    // NaN or infinity leaves the previous dead zone in force, here and on the pads.
    if (!std::isfinite(deadZone)) return;
    deadZone_ = deadZone;
    for (FlxGamepad* pad : active_) pad->setDeadZone(deadZone);
}

// Only active_ is searched, so a retired pad is not found again by its old instance id.
FlxGamepad* FlxGamepadManager::findByInstance(int32_t instanceId) const {
    for (FlxGamepad* pad : active_)
        if (pad->instanceId() == instanceId) return pad;
    return nullptr;
}

// The lowest empty place is reused and becomes the pad's id: with pads at 0, 1 and 2, if 1 leaves,
// the next pad gets id 1. If the instance is already held, the controller passed in is not stored;
// onEvent checks for that case beforehand and closes its extra open.
FlxGamepad* FlxGamepadManager::connect(int32_t instanceId, SDL_GameController* controller) {
    if (FlxGamepad* existing = findByInstance(instanceId)) return existing;
    size_t slot = 0;
    while (slot < gamepads_.size() && gamepads_[slot]) ++slot;
    if (slot == gamepads_.size()) gamepads_.emplace_back();
    gamepads_[slot] = std::make_unique<FlxGamepad>(static_cast<int>(slot), instanceId, controller);
    gamepads_[slot]->setDeadZone(deadZone_);
    rebuildActive();
    return gamepads_[slot].get();
}

// The order matters: the controller is closed before setConnected(false) clears the pointer to it,
// and active_ is rebuilt last, once the place is empty.
void FlxGamepadManager::disconnect(int32_t instanceId) {
    FlxGamepad* pad = findByInstance(instanceId);
    if (pad == nullptr) return;
    if (firstActive_ == pad) firstActive_ = nullptr;
    if (lastActive_ == pad) lastActive_ = nullptr;
    if (pad->controller() != nullptr) SDL_GameControllerClose(pad->controller());
    pad->reset();
    pad->setConnected(false);
    // Moving the unique_ptr out empties the place without moving the pad itself. With pads at 0, 1
    // and 2, removing 1 leaves a gap and the length stays 3; removing 2 next drops both trailing
    // places and leaves length 1.
    const int slot = pad->id();
    // Kept, disconnected, so that a pointer someone still holds stays safe to read.
    retired_.push_back(std::move(gamepads_[slot]));
    // Trailing empty places are dropped, so the list is only as long as its last pad.
    while (!gamepads_.empty() && !gamepads_.back()) gamepads_.pop_back();
    rebuildActive();
}

// Must run after each change to gamepads_. Walking the places in order keeps active_ in id order,
// and its pointers survive growth of gamepads_ because only the unique_ptrs move.
void FlxGamepadManager::rebuildActive() {
    active_.clear();
    for (auto& pad : gamepads_)
        if (pad) active_.push_back(pad.get());
}

// Of the properties, deadZone alone is given a setter; the others pass null in that position.
REFLECT_CLASS(FlxGamepadManager, "flixel.input.gamepad.FlxGamepadManager")
    .property(REFLECTED(FlxGamepadManager::numActiveGamepads), nullptr)
    .property(REFLECTED(FlxGamepadManager::firstActive), nullptr)
    .property(REFLECTED(FlxGamepadManager::lastActive), nullptr)
    .property(REFLECTED(FlxGamepadManager::deadZone), &FlxGamepadManager::setDeadZone)
    .method(REFLECTED(FlxGamepadManager::getByID))
    .methodFn("getActiveGamepads", 0,
              [](FlxGamepadManager& m, std::vector<Dynamic>&) {
                  // The array is built afresh on each call, so adding or removing its elements
                  // does not alter active_.
                  DynArray out;
                  for (FlxGamepad* pad : m.getActiveGamepads()) out.push_back(dynamicRef<FlxGamepad>(nullptr, pad));
                  return Dynamic::array(std::move(out));
              })
    .method(REFLECTED(FlxGamepadManager::getActiveGamepadIDs))
    .method(REFLECTED(FlxGamepadManager::anyPressed))
    .method(REFLECTED(FlxGamepadManager::anyJustPressed))
    .method(REFLECTED(FlxGamepadManager::anyJustReleased))
    .methodFn("anyButton", -1,
              [](FlxGamepadManager& m, std::vector<Dynamic>& a) {
                  // The state travels as its number, for example 2 for just pressed or -1 for just
                  // released, with PRESSED as the fallback.
                  return Dynamic(
                      m.anyButton(static_cast<FlxInputState>(intOr(a, 0, static_cast<int>(FlxInputState::PRESSED)))));
              })
    .method(REFLECTED(FlxGamepadManager::anyInput))
    .method(REFLECTED(FlxGamepadManager::reset));
