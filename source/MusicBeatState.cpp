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
#include "flixel/system/FlxGame.h"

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

bool MusicBeatState::switchState(std::shared_ptr<FlxState> nextState) {
    if (!nextState || !FlxG::game) return false;
    MusicBeatState* current = getState();
    const bool restart = nextState == FlxG::state();
    if (FlxTransitionableState::skipNextTransIn || !current) {
        if (!(restart ? FlxG::game->requestReset() : FlxG::game->requestSwitch(std::move(nextState)))) return false;
        FlxTransitionableState::skipNextTransIn = false;
        return true;
    }
    // A wipe that ends in no restart would cover a screen that no longer updates.
    if (restart && !current->restartFactory()) {
        trace("MusicBeatState.resetState: this screen cannot be made anew; it stays as it is");
        return false;
    }
    // Asked before the wipe: a refused change leaves no wipe over the screen that stays, and one
    // taken lands as the wipe ends, asked no more.
    if (!FlxG::game->admitSwitch(nextState.get())) return false;
    current->openSubState(std::make_shared<CustomFadeTransition>(0.6, false));
    if (restart) {
        // The screen is not kept alive by the wipe's end: a restart of a screen gone is no change.
        CustomFadeTransition::finishCallback = [of = std::weak_ptr<FlxState>(nextState)] {
            if (FlxG::game) FlxG::game->landReset(of.lock().get());
        };
    } else {
        CustomFadeTransition::finishCallback = [nextState] {
            if (FlxG::game) FlxG::game->landSwitch(nextState);
        };
    }
    return true;
}

bool MusicBeatState::resetState() { return switchState(FlxG::state()); }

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
    .staticMethodFn("resetState", 0,
                    [](std::vector<Dynamic>&) {
                        MusicBeatState::resetState();
                        return Dynamic();
                    })
    .staticMethodFn("switchState", 1, [](std::vector<Dynamic>& args) {
        if (auto next = dynamicShared<FlxState>(argAt(args, 0))) MusicBeatState::switchState(next);
        else trace("MusicBeatState.switchState: no screen to switch to");
        return Dynamic();
    });
