#pragma once

#include <cstddef>

// What the Lua states of one song (or of one test play) may hold together, whatever the number of
// scripts among which they spread it: starting a script again and again gains a script no more
// room. The song owns it; every state it serves keeps it too, so it outlives the last of them.
class LuaMemoryBudget {
public:
    static constexpr size_t CAP = size_t(256) << 20;

    explicit LuaMemoryBudget(size_t cap = CAP) : cap_(cap) {}

    // Whether a block may grow from `from` to `to` bytes without the states passing the cap.
    bool allows(size_t from, size_t to) const { return to <= from || used_ - from + to <= cap_; }
    void resized(size_t from, size_t to) { used_ = used_ - from + to; }
    size_t used() const { return used_; }

private:
    size_t cap_;
    size_t used_ = 0;
};
