#pragma once

#include <atomic>
#include <cstddef>

// What the scripts of one song may hold together, their Lua states and the values their inline
// code makes alike, whatever the number of scripts among which they spread it: starting a script
// again and again gains a script no more room. Whoever runs the scripts owns it; everything it
// serves keeps it too, so it outlives the last of them. Its count is the game thread's, where every
// charge is made: a block freed on another thread is given back with `givenBack`, which waits
// apart until the game thread next moves the count, so that no other thread ever writes it.
class MemoryBudget {
public:
    static constexpr size_t CAP = size_t(256) << 20;

    explicit MemoryBudget(size_t cap = CAP) : cap_(cap) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Whether a block may grow from `from` to `to` bytes without the holders passing the cap.
    bool allows(size_t from, size_t to) const { return to <= from || used() - from + to <= cap_; }
    void resized(size_t from, size_t to) {
        if (away_.load(std::memory_order_relaxed) != 0) used_ -= away_.exchange(0, std::memory_order_relaxed);
        used_ = used_ - from + to;
    }
    // What is held, counting what other threads gave back since the count last moved.
    size_t used() const { return used_ - away_.load(std::memory_order_relaxed); }
    size_t cap() const { return cap_; }

    // Any thread: bytes charged on the game thread and freed here.
    void givenBack(size_t bytes) noexcept { away_.fetch_add(bytes, std::memory_order_relaxed); }

private:
    size_t cap_;
    size_t used_ = 0;
    std::atomic<size_t> away_{0};
};
