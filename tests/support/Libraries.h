#pragma once

#include "sys/Assets.h"

#include <string>

// The built-in asset libraries as the program loads them at start: the registry afresh, then
// every default library. Header-only, so the benchmarks load them the same way.
inline void loadDefaultLibraries() {
    Assets::reset();
    Assets::init();
    for (const std::string& name : Assets::defaultLibraryNames()) Assets::loadLibrary(name);
}
