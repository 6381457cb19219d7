/*
 * Manages the game's cameras through two vectors and the main camera pointer in FlxG. Its methods
 * keep defaults a subset of list, in the same order, and keep each camera's ID equal to its index
 * in list. reset() starts over with one camera, add() and remove() change the set, and update()
 * advances the active ones. The effect calls pass the same arguments on to every camera in the
 * list.
 */
#include "flixel/system/FlxCameraFrontEnd.h"

#include "core/DynamicArgs.h"

#include <algorithm>
#include <vector>

#include "core/ClassBuilder.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"

// Replaces all cameras with one, which becomes both the main camera and a default draw target.
// newCamera may already be in the list; it is then spared from being destroyed.
void FlxCameraFrontEnd::reset(std::shared_ptr<FlxCamera> newCamera) {
    // The old cameras are moved aside first, so both vectors are already empty while they are
    // being destroyed.
    auto old = std::move(list);
    list.clear();
    defaults.clear();
    for (auto& cam : old)
        if (cam && cam != newCamera) cam->destroy();
    if (!newCamera) newCamera = std::make_shared<FlxCamera>(0, 0, FlxG::width, FlxG::height);
    FlxG::camera = add(newCamera, true);
    newCamera->ID = 0;
}

std::shared_ptr<FlxCamera> FlxCameraFrontEnd::add(std::shared_ptr<FlxCamera> camera, bool defaultDrawTarget) {
    if (!camera) return camera;
    // Adding a camera twice changes nothing, not even whether it is a default draw target;
    // setDefaultDrawTarget() is the way to switch that.
    if (std::find(list.begin(), list.end(), camera) != list.end()) return camera;
    list.push_back(camera);
    camera->ID = int(list.size()) - 1;
    if (defaultDrawTarget) defaults.push_back(camera);
    if (!FlxG::camera) FlxG::camera = camera;
    return camera;
}

void FlxCameraFrontEnd::remove(const std::shared_ptr<FlxCamera>& camera, bool destroy) {
    auto it = std::find(list.begin(), list.end(), camera);
    // A camera that is not in the list is left alone, even when destroy is true.
    if (it == list.end()) return;
    list.erase(it);
    std::erase(defaults, camera);
    // Cameras behind the removed one have moved down a place, so IDs are numbered again.
    for (size_t i = 0; i < list.size(); ++i) list[i]->ID = int(i);
    if (FlxG::camera == camera) FlxG::camera = list.empty() ? nullptr : list.front();
    if (destroy) camera->destroy();
}

// Turns default drawing on or off for a camera already in the list; others are ignored, as is a
// call that changes nothing.
void FlxCameraFrontEnd::setDefaultDrawTarget(const std::shared_ptr<FlxCamera>& camera, bool value) {
    if (!camera || std::find(list.begin(), list.end(), camera) == list.end()) return;
    auto it = std::find(defaults.begin(), defaults.end(), camera);
    if (value && it == defaults.end()) {
        // Keep the defaults in the order of the camera list.
        std::vector<std::shared_ptr<FlxCamera>> ordered;
        // With cameras 0, 1, 2 and defaults 0 and 2, turning on camera 1 gives 0, 1, 2, where
        // appending would give 0, 2, 1.
        for (auto& c : list)
            if (c == camera || std::find(defaults.begin(), defaults.end(), c) != defaults.end()) ordered.push_back(c);
        defaults = std::move(ordered);
    } else if (!value && it != defaults.end()) {
        defaults.erase(it);
    }
}

// Reads the main camera only, although setBgColor() writes to all of them, so the two can differ
// once a camera has been given its own colour.
FlxColor FlxCameraFrontEnd::bgColor() const { return FlxG::camera ? FlxG::camera->bgColor : FlxColor(FlxColor::BLACK); }

void FlxCameraFrontEnd::setBgColor(FlxColor color) {
    for (auto& c : list) c->bgColor = color;
}

void FlxCameraFrontEnd::flash(FlxColor color, double duration, std::function<void()> onComplete, bool force) {
    // Each camera gets its own copy of onComplete, so with three cameras it can be called three
    // times. fade() and shake() work the same way.
    for (auto& c : list) c->flash(color, duration, onComplete, force);
}

void FlxCameraFrontEnd::fade(FlxColor color, double duration, bool fadeIn, std::function<void()> onComplete,
                             bool force) {
    for (auto& c : list) c->fade(color, duration, fadeIn, onComplete, force);
}

void FlxCameraFrontEnd::shake(double intensity, double duration, std::function<void()> onComplete, bool force,
                              FlxAxes axes) {
    // Cameras pick their random offsets separately, so they do not move in step.
    for (auto& c : list) c->shake(intensity, duration, onComplete, force, axes);
}

void FlxCameraFrontEnd::update(double elapsed) {
    // Effect callbacks may add or remove cameras; walk a snapshot.
    snapshot_.assign(list.begin(), list.end());
    // The snapshot's shared pointers keep a camera alive even if a callback removes it meanwhile.
    // The flags are tested at each camera's turn, so changes made by an earlier callback count,
    // while a camera added now waits for the next update.
    for (auto& c : snapshot_)
        if (c && c->exists && c->active) c->update(elapsed);
    // Emptied so that removed cameras are not kept alive until the next frame.
    snapshot_.clear();
}

void FlxCameraFrontEnd::resize() {}

namespace {}  // namespace

REFLECT_CLASS(FlxCameraFrontEnd, "flixel.system.frontEnds.CameraFrontEnd")
    .field(REFLECTED(FlxCameraFrontEnd::list))
    .field(REFLECTED(FlxCameraFrontEnd::defaults))
    .propertyFn(
        "bgColor", [](FlxCameraFrontEnd& f) { return DynamicConvert<FlxColor>::toDynamic(f.bgColor()); },
        [](FlxCameraFrontEnd& f, const Dynamic& v) { f.setBgColor(DynamicConvert<FlxColor>::fromDynamic(v)); })
    .methodFn("reset", -1,
              [](FlxCameraFrontEnd& f, std::vector<Dynamic>& a) {
                  // With no camera given, reset() makes one of the game's size.
                  f.reset(dynamicShared<FlxCamera>(argAt(a, 0)));
                  return Dynamic();
              })
    .methodFn("add", -1,
              [](FlxCameraFrontEnd& f, std::vector<Dynamic>& a) {
                  return dynamicOf(f.add(dynamicShared<FlxCamera>(argAt(a, 0)), boolOr(a, 1, true)));
              })
    .methodFn("remove", -1,
              [](FlxCameraFrontEnd& f, std::vector<Dynamic>& a) {
                  // Dynamic callers destroy the camera unless they pass false as the second
                  // argument.
                  f.remove(dynamicShared<FlxCamera>(argAt(a, 0)), boolOr(a, 1, true));
                  return Dynamic();
              })
    .methodFn("setDefaultDrawTarget", 2,
              [](FlxCameraFrontEnd& f, std::vector<Dynamic>& a) {
                  f.setDefaultDrawTarget(dynamicShared<FlxCamera>(argAt(a, 0)), argAt(a, 1).toBool());
                  return Dynamic();
              })
    .methodFn("flash", -1,
              [](FlxCameraFrontEnd& f, std::vector<Dynamic>& a) {
                  f.flash(colorOr(a, 0, FlxColor::WHITE), numberOr(a, 1, 1), callbackAt(a, 2), boolOr(a, 3, false));
                  return Dynamic();
              })
    .methodFn("fade", -1,
              [](FlxCameraFrontEnd& f, std::vector<Dynamic>& a) {
                  f.fade(colorOr(a, 0, FlxColor::BLACK), numberOr(a, 1, 1), boolOr(a, 2, false), callbackAt(a, 3),
                         boolOr(a, 4, false));
                  return Dynamic();
              })
    .methodFn("shake", -1, [](FlxCameraFrontEnd& f, std::vector<Dynamic>& a) {
        f.shake(numberOr(a, 0, 0.05), numberOr(a, 1, 0.5), callbackAt(a, 2), boolOr(a, 3, true),
                flxAxesFromDynamic(argAt(a, 4)));
        return Dynamic();
    });
