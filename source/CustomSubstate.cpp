#include "CustomSubstate.h"

#include "PlayState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"

namespace {

void toScripts(HookName hook, std::initializer_list<Dynamic> args) {
    if (PlayState::instance) PlayState::instance->callOnLuas(hook, args);
}

}  // namespace

CustomSubstate::CustomSubstate(const std::string& overlayName) {
    name = overlayName;
    // Drawn on the camera that is on top now, whatever the song adds later.
    if (!FlxG::cameras.list.empty()) cameras = {FlxG::cameras.list.back()};
}

const Dynamic& CustomSubstate::nameArg() {
    if (arg_.isNull() || argFor_ != name) {
        argFor_ = name;
        arg_ = Dynamic(name);
    }
    return arg_;
}

void CustomSubstate::destroy() {
    toScripts("onCustomSubstateDestroy", {nameArg()});
    // Going down with its song, the overlay is nobody's to close any more; kept, it would hold the
    // song's camera into the next one.
    if (!PlayState::instance && instance.get() == this) instance = nullptr;
    MusicBeatSubstate::destroy();
}

void CustomSubstate::update(double elapsed) {
    toScripts("onCustomSubstateUpdate", {nameArg(), Dynamic(elapsed)});
    MusicBeatSubstate::update(elapsed);
    toScripts("onCustomSubstateUpdatePost", {nameArg(), Dynamic(elapsed)});
}

void CustomSubstate::create() {
    instance = std::static_pointer_cast<CustomSubstate>(shared_from_this());
    toScripts("onCustomSubstateCreate", {nameArg()});
    MusicBeatSubstate::create();
    toScripts("onCustomSubstateCreatePost", {nameArg()});
}

REFLECT_CLASS(CustomSubstate, "CustomSubstate", MusicBeatSubstate)
    .factory([](std::vector<Dynamic>& a) { return std::make_shared<CustomSubstate>(textOr(a, 0)); })
    .staticField(REFLECTED(CustomSubstate::name))
    .staticField(REFLECTED(CustomSubstate::instance), MAY_BE_NULL)
    .method(REFLECTED(CustomSubstate::destroy))
    .method(REFLECTED(CustomSubstate::update))
    .method(REFLECTED(CustomSubstate::create));
