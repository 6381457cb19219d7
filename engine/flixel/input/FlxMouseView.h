#pragma once

#include "core/FlxPoint.h"
#include "input/FlxMouse.h"

class FlxBasic;
class FlxCamera;

// The mouse as seen through a camera: its position in the camera's view and world, and whether
// it lies over an object or a member of a group. The mouse itself sits below the camera classes,
// so these live here; by name they are methods of FlxG.mouse.
class FlxMouseView {
public:
    // camera null: FlxG::camera.
    static FlxPointerCamera of(const FlxCamera* camera);
    static FlxPoint getScreenPosition(const FlxMouse& mouse, const FlxCamera* camera = nullptr);
    static FlxPoint getWorldPosition(const FlxMouse& mouse, const FlxCamera* camera = nullptr);
    // The pointer over the hit box of object (on camera's screen, scroll factors applied), or
    // over any existing member of a group, groups inside groups included.
    static bool overlaps(const FlxMouse& mouse, FlxBasic& objectOrGroup, const FlxCamera* camera = nullptr);
};
