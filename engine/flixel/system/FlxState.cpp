/*
 * Runs a screen and the one sub-state that may lie over it. Opening and closing only record a
 * request; tryUpdate() applies it through resetSubState(), after this state's own update and
 * before the sub-state's. A sub-state is a state too, so update, draw and destroy recurse down the
 * chain.
 */
#include "flixel/system/FlxState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxSubState.h"

FlxState::FlxState() = default;

FlxState::~FlxState() = default;

FlxStateFactory FlxState::restartFactory() const {
    if (factory) return factory;
    const ClassInfo* cls = ClassInfo::exactOf(this);
    if (!cls || !cls->canCreate()) return nullptr;
    // Captures the class, not this state, so the factory still works after the state is gone.
    return [cls]() -> std::shared_ptr<FlxState> {
        std::vector<Dynamic> none;
        return dynamicShared<FlxState>(cls->create(none));
    };
}

void FlxState::openSubState(std::shared_ptr<FlxSubState> sub) {
    requestSubStateReset_ = true;
    requestedSubState_ = std::move(sub);
}

void FlxState::closeSubState() {
    // A close after an open in the same frame wins: nothing opens.
    requestSubStateReset_ = true;
    requestedSubState_.reset();
}

void FlxState::resetSubState() {
    requestSubStateReset_ = false;
    if (subState) {
        // Detached before its callback runs, so the callback finds no sub-state open and may
        // request another. A direct call with nothing pending simply closes the open one.
        auto old = subState;
        subState.reset();
        if (old->closeCallback) {
            auto cb = old->closeCallback;
            cb();
        }
        old->parentState_ = nullptr;
        if (destroySubStates) old->destroy();
    }
    // The close callback may have asked for another sub-state; the request made last holds.
    if (requestSubStateReset_) {
        requestSubStateReset_ = false;
    }
    subState = std::move(requestedSubState_);
    requestedSubState_.reset();
    if (subState) {
        subState->parentState_ = this;
        // Requests made from create() or openCallback set the flag again and wait for the next
        // tryUpdate().
        subState->createOnce();
        if (subState->openCallback) {
            auto cb = subState->openCallback;
            cb();
        }
    }
}

void FlxState::createOnce() {
    if (created_) return;
    // Set first, so a nested call from create() returns at once. destroy() leaves it set.
    created_ = true;
    create();
}

FlxColor FlxState::bgColor() const { return FlxG::cameras.bgColor(); }

void FlxState::setBgColor(FlxColor color) { FlxG::cameras.setBgColor(color); }

void FlxState::tryUpdate(double elapsed) {
    if (persistentUpdate || !subState) update(elapsed);
    // A sub-state requested during the update above opens here and gets its first update in this
    // same call.
    if (requestSubStateReset_) resetSubState();
    if (subState) {
        auto sub = subState;  // may close itself during its update
        sub->tryUpdate(elapsed);
    }
}

void FlxState::draw() {
    if (persistentDraw || !subState) FlxGroup::draw();
    if (subState) {
        auto sub = subState;
        sub->draw();
    }
}

void FlxState::destroy() {
    // Teardown runs no closeCallback and does not consult destroySubStates.
    if (subState) {
        auto sub = std::move(subState);
        subState.reset();
        sub->parentState_ = nullptr;
        sub->destroy();
    }
    requestedSubState_.reset();
    requestSubStateReset_ = false;
    // Ask restartFactory() before this point, or a supplied factory is lost.
    factory = nullptr;
    FlxGroup::destroy();
}

REFLECT_CLASS(FlxState, "flixel.FlxState", FlxGroupBase)
    .constructor<>()
    .field(REFLECTED(FlxState::persistentUpdate))
    .field(REFLECTED(FlxState::persistentDraw))
    .field(REFLECTED(FlxState::destroySubStates))
    .field(REFLECTED(FlxState::subState))
    .propertyFn(
        "bgColor", [](FlxState& s) { return DynamicConvert<FlxColor>::toDynamic(s.bgColor()); },
        [](FlxState& s, const Dynamic& v) { s.setBgColor(DynamicConvert<FlxColor>::fromDynamic(v)); })
    .method(REFLECTED(FlxState::create))
    .methodFn("openSubState", 1,
              [](FlxState& s, std::vector<Dynamic>& a) {
                  s.openSubState(dynamicShared<FlxSubState>(argAt(a, 0)));
                  return Dynamic();
              })
    .method(REFLECTED(FlxState::closeSubState))
    .method(REFLECTED(FlxState::resetSubState))
    .method(REFLECTED(FlxState::onFocus))
    .method(REFLECTED(FlxState::onFocusLost))
    .method(REFLECTED(FlxState::onResize));
