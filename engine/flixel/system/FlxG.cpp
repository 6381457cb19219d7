/*
 * Holds the framework's global state and forwards requests to the running FlxGame. State and reset
 * calls do nothing while game is null, and the fullscreen calls go to the current window instead.
 * A switch is only recorded here; FlxGame carries it out at the start of a later update. The
 * plugin list is walked by FlxGame after the state, in both update and draw. The reflection table
 * at the end exposes these members by name.
 */
#include "flixel/system/FlxG.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxGame.h"
#include "input/FlxGamepadManager.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "sys/Clock.h"
#include "sys/Window.h"

int FlxG::width = 1280;
int FlxG::height = 720;
double FlxG::elapsed = 0;
double FlxG::timeScale = 1;
double FlxG::maxElapsed = 0.1;
int FlxG::updateFramerate = 60;
int FlxG::drawFramerate = 60;
bool FlxG::autoPause = true;
// Set by the FlxGame constructor to the game area plus 10 pixels on every side: 1280 x 720 gives
// -10, -10, 1300, 740.
FlxRect FlxG::worldBounds;

FlxGame* FlxG::game = nullptr;
FlxCameraFrontEnd FlxG::cameras;
std::shared_ptr<FlxCamera> FlxG::camera;
FlxGraphicCache& FlxG::bitmap = FlxGraphicCache::instance();
FlxRandom FlxG::random;
FlxPluginFrontEnd FlxG::plugins;
FlxGameSignals FlxG::signals;

// Borrowed pointers: FlxGame owns the four services, sets these in its constructor and nulls them
// in its destructor.
FlxKeyboard* FlxG::keys = nullptr;
FlxMouse* FlxG::mouse = nullptr;
FlxGamepadManager* FlxG::gamepads = nullptr;
FlxSoundFrontEnd* FlxG::sound = nullptr;

// A null or already listed plugin is not added, yet the argument is still returned.
std::shared_ptr<FlxBasic> FlxPluginFrontEnd::add(std::shared_ptr<FlxBasic> plugin) {
    if (plugin && std::find(list.begin(), list.end(), plugin) == list.end()) list.push_back(plugin);
    return plugin;
}

void FlxPluginFrontEnd::remove(const std::shared_ptr<FlxBasic>& plugin) {
    auto it = std::find(list.begin(), list.end(), plugin);
    // Erasing here would shift later entries under a running walk: with A, B, C, removing A during
    // its own update would make the loop skip B.
    if (it != list.end()) *it = nullptr;  // closed after the walk in progress, if any
}

void FlxPluginFrontEnd::update(double elapsed) {
    for (size_t i = 0; i < list.size(); ++i) {
        // The copy keeps a plugin alive if it removes itself while updating, and indexing stays
        // valid if it adds another and the vector reallocates.
        auto p = list[i];
        if (p && p->exists && p->active) p->update(elapsed);
    }
    // Slots emptied during draw stay null until this point in the next update, so code walking the
    // list must test for null.
    std::erase(list, nullptr);
}

void FlxPluginFrontEnd::draw() {
    for (size_t i = 0; i < list.size(); ++i) {
        auto p = list[i];
        if (p && p->exists && p->visible) p->draw();
    }
}

std::shared_ptr<FlxState> FlxG::state() { return game != nullptr ? game->state() : nullptr; }

void FlxG::switchState(std::shared_ptr<FlxState> next) {
    if (game == nullptr || !next) return;
    // The state being left can refuse the request; the bool that tells so is dropped here.
    game->requestSwitch(std::move(next));
}

void FlxG::switchState(FlxStateFactory factory) {
    if (game == nullptr || !factory) return;
    game->requestSwitch(std::move(factory));
}

void FlxG::resetState() {
    if (game == nullptr) return;
    game->requestReset();
}

void FlxG::resetGame() {
    if (game == nullptr) return;
    game->requestGameReset();
}

bool FlxG::fullscreen() {
    Window* w = Window::current();
    return w != nullptr && w->isFullscreen();
}

void FlxG::setFullscreen(bool value) {
    if (Window* w = Window::current()) w->setFullscreen(value);
}

int64_t FlxG::getTicks() { return Clock::ticks(); }

REFLECT_CLASS(FlxG, "flixel.FlxG")
    .staticField(REFLECTED(FlxG::width), AT_LEAST(1))
    .staticField(REFLECTED(FlxG::height), AT_LEAST(1))
    .staticField(REFLECTED(FlxG::elapsed), AT_LEAST(0), MOVED_BY_GAME)
    .staticField(REFLECTED(FlxG::timeScale), ABOVE(0))
    .staticField(REFLECTED(FlxG::maxElapsed), ABOVE(0))
    .staticField(REFLECTED(FlxG::updateFramerate), AT_LEAST(1))
    .staticField(REFLECTED(FlxG::drawFramerate), AT_LEAST(1))
    .staticField(REFLECTED(FlxG::autoPause))
    .staticField(REFLECTED(FlxG::worldBounds))
    .staticProperty(REFLECTED(FlxG::state), nullptr, MOVED_BY_GAME)
    .staticProperty(
        "cameras", +[] { return &FlxG::cameras; }, nullptr, MOVED_BY_GAME)
    .staticField(REFLECTED(FlxG::camera))
    .staticProperty(
        "random", +[] { return &FlxG::random; }, nullptr, MOVED_BY_GAME)
    .staticProperty(
        "bitmap", +[] { return &FlxG::bitmap; }, nullptr, MOVED_BY_GAME)
    .staticProperty(
        "save", +[] { return &FlxG::save; }, nullptr, MOVED_BY_GAME)
    .staticProperty(
        "keys", +[] { return FlxG::keys; }, nullptr)
    .staticProperty(
        "mouse", +[] { return FlxG::mouse; }, nullptr)
    .staticProperty(
        "gamepads", +[] { return FlxG::gamepads; }, nullptr)
    .staticProperty(
        "sound", +[] { return FlxG::sound; }, nullptr)
    .staticProperty(REFLECTED(FlxG::fullscreen), &FlxG::setFullscreen)
    .staticMethodFn("switchState", 1,
                    [](std::vector<Dynamic>& a) {
                        if (!a.empty()) FlxG::switchState(dynamicShared<FlxState>(a[0]));
                        return Dynamic();
                    })
    .staticMethod(REFLECTED(FlxG::resetState))
    .staticMethod(REFLECTED(FlxG::resetGame));
