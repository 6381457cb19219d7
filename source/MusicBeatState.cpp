#include "MusicBeatState.h"

#include "Controls.h"
#include "CustomFadeTransition.h"
#include "PlayerSettings.h"
#include "PlayerValues.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"

#include <algorithm>

MusicBeatState::MusicBeatState() = default;

namespace {
// Player 1's action set as scripts reach it; null before the input layer is set up.
Dynamic controlsByName(const MusicBeatState&) {
    if (!PlayerSettings::player1 || !PlayerSettings::player1->controls) return Dynamic();
    return dynamicOf(PlayerSettings::player1->controls);
}
}  // namespace

Controls& MusicBeatState::get_controls() const { return *PlayerSettings::player1->controls; }

void MusicBeatState::create() {
    camBeat = FlxG::camera;
    const bool skip = FlxTransitionableState::skipNextTransOut;
    FlxUIState::create();
    if (!skip) openSubState(std::make_shared<CustomFadeTransition>(0.7, true));
    FlxTransitionableState::skipNextTransOut = false;
}

void MusicBeatState::update(double elapsed) {
    tickClock(true);
    // While a song's scripts run the window may be theirs; the player's record keeps the player's.
    if (!PlayerValues::keeping() && FlxG::save.isBound() && FlxG::save.data.isObject())
        FlxG::save.data.asObject().set("fullscreen", FlxG::fullscreen());
    FlxUIState::update(elapsed);
}

void MusicBeatState::switchState(std::shared_ptr<FlxState> nextState) {
    MusicBeatState* current = getState();
    // Asked before the wipe: a refused change leaves no wipe over the screen that stays.
    if (!nextState || (current && !current->allowsSwitch(nextState.get()))) return;
    if (FlxTransitionableState::skipNextTransIn || !current) {
        FlxTransitionableState::skipNextTransIn = false;
        FlxG::switchState(std::move(nextState));
        return;
    }
    if (nextState.get() == current) {
        // A wipe that ends in no restart would cover a screen that no longer updates.
        if (!current->restartFactory()) {
            trace("MusicBeatState.resetState: this screen cannot be made anew; it stays as it is");
            return;
        }
        current->openSubState(std::make_shared<CustomFadeTransition>(0.6, false));
        CustomFadeTransition::finishCallback = [] { FlxG::resetState(); };
        return;
    }
    current->openSubState(std::make_shared<CustomFadeTransition>(0.6, false));
    CustomFadeTransition::finishCallback = [nextState] { FlxG::switchState(nextState); };
}

void MusicBeatState::resetState() { switchState(FlxG::state()); }

MusicBeatState* MusicBeatState::getState() { return dynamic_cast<MusicBeatState*>(FlxG::state().get()); }

REFLECT_CLASS(MusicBeatState, "MusicBeatState", FlxUIState)
    .constructor<>()
    .field(REFLECTED(MusicBeatState::curSection))
    .field(REFLECTED(MusicBeatState::stepsToDo))
    .field(REFLECTED(MusicBeatState::curStep))
    .field(REFLECTED(MusicBeatState::curBeat))
    .field(REFLECTED(MusicBeatState::curDecStep))
    .field(REFLECTED(MusicBeatState::curDecBeat))
    .propertyFn(
        "controls", [](MusicBeatState& self) { return controlsByName(self); }, nullptr)
    .method(REFLECTED(MusicBeatState::create))
    .method(REFLECTED(MusicBeatState::update))
    .method(REFLECTED(MusicBeatState::stepHit))
    .method(REFLECTED(MusicBeatState::beatHit))
    .method(REFLECTED(MusicBeatState::sectionHit))
    .method(REFLECTED(MusicBeatState::updateBeat))
    .method(REFLECTED(MusicBeatState::updateCurStep))
    .method(REFLECTED(MusicBeatState::updateSection))
    .method(REFLECTED(MusicBeatState::rollbackSection))
    .method(REFLECTED(MusicBeatState::getBeatsOnSection))
    .methodFn("get_controls", 0, [](MusicBeatState& self, std::vector<Dynamic>&) { return controlsByName(self); })
    .staticField(REFLECTED(MusicBeatState::camBeat))
    .staticMethodFn("getState", 0,
                    [](std::vector<Dynamic>&) {
                        return MusicBeatState::getState() ? dynamicOf(FlxG::state()) : Dynamic();
                    })
    .staticMethod(REFLECTED(MusicBeatState::resetState))
    .staticMethodFn("switchState", 1, [](std::vector<Dynamic>& args) {
        if (auto next = dynamicShared<FlxState>(argAt(args, 0))) MusicBeatState::switchState(next);
        else trace("MusicBeatState.switchState: no screen to switch to");
        return Dynamic();
    });
