/*
 * Copies a camera's placement, zoom and scroll into the plain FlxPointerCamera values that
 * FlxMouse maps with, then builds picking on top of that mapping. Both position methods go through
 * of(), and overlaps() takes its point from getWorldPosition() and walks groups recursively. The
 * reflection table at the end exposes the same calls on the mouse itself, returning points as
 * newly made shared objects.
 */
#include "flixel/input/FlxMouseView.h"

#include <memory>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/FlxObject.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"

FlxPointerCamera FlxMouseView::of(const FlxCamera* camera) {
    if (camera == nullptr) camera = FlxG::camera.get();
    FlxPointerCamera pc;
    // With neither a camera passed in nor a current one, the mapping runs on a default-constructed
    // FlxPointerCamera.
    if (camera == nullptr) return pc;
    pc.x = float(camera->x);
    pc.y = float(camera->y);
    pc.width = float(camera->width);
    pc.height = float(camera->height);
    pc.zoom = float(camera->effectiveZoom());
    // These cameras magnify their own width x height about its centre whatever zoom they were
    // made with, so the pointer's mapping starts from 1.
    pc.initialZoom = 1.0f;
    pc.scrollX = float(camera->scroll.x);
    pc.scrollY = float(camera->scroll.y);
    return pc;
}

FlxPoint FlxMouseView::getScreenPosition(const FlxMouse& mouse, const FlxCamera* camera) {
    FlxPointerPosition p = mouse.getScreenPosition(of(camera));
    return {p.x, p.y};
}

FlxPoint FlxMouseView::getWorldPosition(const FlxMouse& mouse, const FlxCamera* camera) {
    FlxPointerPosition p = mouse.getWorldPosition(of(camera));
    return {p.x, p.y};
}

bool FlxMouseView::overlaps(const FlxMouse& mouse, FlxBasic& objectOrGroup, const FlxCamera* camera) {
    // Resolved before the walk, so every nested call and the final overlapsPoint test use the same
    // camera.
    if (camera == nullptr) camera = FlxG::camera.get();
    if (objectOrGroup.isGroup()) {
        bool hit = false;
        // forEachBasic cannot be stopped early, so once hit is set the remaining members are only
        // skipped. A member that is itself a group takes this branch again in the nested call.
        objectOrGroup.forEachBasic([&](FlxBasic& member) {
            if (!hit && member.exists) hit = overlaps(mouse, member, camera);
        });
        return hit;
    }
    auto* object = dynamic_cast<FlxObject*>(&objectOrGroup);
    if (object == nullptr) return false;
    return object->overlapsPoint(getWorldPosition(mouse, camera), true, camera);
}

// By name these belong to the mouse (FlxG.mouse.overlaps(...)).
REFLECT_CLASS(FlxMouse, "flixel.input.mouse.FlxMouse")
    .methodFn("overlaps", -1,
              [](FlxMouse& m, std::vector<Dynamic>& a) {
                  FlxBasic* target = dynamicPtr<FlxBasic>(argAt(a, 0));
                  // The null test comes first because overlaps takes a reference; a first argument
                  // that is no FlxBasic answers false.
                  return Dynamic(target != nullptr &&
                                 FlxMouseView::overlaps(m, *target, dynamicPtr<FlxCamera>(argAt(a, 1))));
              })
    .methodFn("getScreenPosition", -1,
              [](FlxMouse& m, std::vector<Dynamic>& a) {
                  return dynamicOf(std::make_shared<FlxPoint>(
                      FlxMouseView::getScreenPosition(m, dynamicPtr<FlxCamera>(argAt(a, 0)))));
              })
    .methodFn("getWorldPosition", -1, [](FlxMouse& m, std::vector<Dynamic>& a) {
        return dynamicOf(
            std::make_shared<FlxPoint>(FlxMouseView::getWorldPosition(m, dynamicPtr<FlxCamera>(argAt(a, 0)))));
    });
