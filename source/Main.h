#pragma once

#include "flixel/FlxFPS.h"

#include <memory>

// The program's set-up. Only the frame-rate counter is here so far: created once at start-up,
// null until then; the settings and option pages only show or hide it.
class Main
{
public:
	static inline std::shared_ptr<FlxFPS> fpsVar;
};
