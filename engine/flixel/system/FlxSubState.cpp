/*
 * Puts a colour fill and open/close callbacks on a state that lies over another. Closing is a
 * request to the parent, which detaches the sub-state on its next update.
 */
#include "flixel/system/FlxSubState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxCamera.h"

FlxSubState::FlxSubState(FlxColor bg) : bgColor_(bg) {}

void FlxSubState::close() {
    // A sub-state that is merely requested, or already detached, is not the parent's current one,
    // so its call does nothing.
    if (parentState_ != nullptr && parentState_->subState.get() == this) parentState_->closeSubState();
}

void FlxSubState::draw() {
    if (bgColor_.alpha() > 0) {
        for (const auto& camera : getCameras())
            if (camera && camera->visible && camera->exists) camera->fill(bgColor_);
    }
    FlxState::draw();
}

void FlxSubState::destroy() {
    parentState_ = nullptr;
    openCallback = nullptr;
    closeCallback = nullptr;
    FlxState::destroy();
}

REFLECT_CLASS(FlxSubState, "flixel.FlxSubState", FlxState)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxSubState>(colorOr(a, 0, FlxColor::TRANSPARENT));
    })
    .field(REFLECTED(FlxSubState::openCallback))
    .field(REFLECTED(FlxSubState::closeCallback))
    .method(REFLECTED(FlxSubState::close));
