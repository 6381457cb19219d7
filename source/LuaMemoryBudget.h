#pragma once

#include "core/MemoryBudget.h"

// The budget a song (or a test play) owns: its Lua states draw on it, and so do the values the
// inline code of its scripts makes.
class LuaMemoryBudget : public MemoryBudget {
public:
    using MemoryBudget::MemoryBudget;
};
