#pragma once

#include <cstddef>

// What the scripts of one song may hold together, their Lua states and the values their inline
// code makes alike, whatever the number of scripts among which they spread it: starting a script
// again and again gains a script no more room. Whoever runs the scripts owns it; everything it
// serves keeps it too, so it outlives the last of them. Game thread only.
class MemoryBudget {
public:
    static constexpr size_t CAP = size_t(256) << 20;

    explicit MemoryBudget(size_t cap = CAP) : cap_(cap) {}

    // Whether a block may grow from `from` to `to` bytes without the holders passing the cap.
    bool allows(size_t from, size_t to) const { return to <= from || used_ - from + to <= cap_; }
    void resized(size_t from, size_t to) { used_ = used_ - from + to; }
    size_t used() const { return used_; }
    size_t cap() const { return cap_; }

private:
    size_t cap_;
    size_t used_ = 0;
};
