#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <utility>

#include "core/MemoryBudget.h"

// What a script's charges hang on (core/ScriptMemory). It lives while its ScriptMemory does and
// while any block or Held charged to it does: a value the game keeps past its song gives its bytes
// back when it goes, on whatever thread. Charges are made on the thread that owns it (the game
// thread), and what is given back there is counted plainly: the heap's path for a script's blocks
// takes no atomic step of its own. Only what other threads give back goes through atomics, into
// the budget and into `elsewhere_`.
class ScriptLedger {
public:
    explicit ScriptLedger(std::shared_ptr<MemoryBudget> budget) : budget_(std::move(budget)) {}
    ScriptLedger(const ScriptLedger&) = delete;
    ScriptLedger& operator=(const ScriptLedger&) = delete;

    MemoryBudget& budget() const { return *budget_; }
    const std::shared_ptr<MemoryBudget>& sharedBudget() const { return budget_; }

    // The owner thread, before its ScriptMemory goes.
    void charge(size_t bytes) {
        budget_->resized(0, bytes);
        ++holds_;
    }

    // Any thread. Last: it may end the ledger.
    void giveBack(size_t bytes) noexcept {
        if (std::this_thread::get_id() != owner_) {
            budget_->givenBack(bytes);
            dropElsewhere();
            return;
        }
        budget_->resized(bytes, 0);
        if (open_) --holds_;
        else dropElsewhere();
    }

    // The owner thread, as its ScriptMemory goes: from here every hold left is counted in
    // `elsewhere_`, and the last one given back, here or on another thread, ends the ledger.
    void close() noexcept {
        open_ = false;
        const size_t left = holds_ - OPEN;
        if (elsewhere_.fetch_add(left, std::memory_order_acq_rel) + left == 0) delete this;
    }

private:
    ~ScriptLedger() = default;

    // `elsewhere_` starts this far above any number of holds, so that what other threads give
    // back while the ledger is open never brings it to zero.
    static constexpr size_t OPEN = size_t(1) << 62;

    void dropElsewhere() noexcept {
        if (elsewhere_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    std::shared_ptr<MemoryBudget> budget_;
    const std::thread::id owner_ = std::this_thread::get_id();
    // The owner's: the blocks and Helds charged while open, less those given back on this thread.
    size_t holds_ = 0;
    bool open_ = true;
    // OPEN less the holds given back on other threads; once closed, the holds left.
    std::atomic<size_t> elsewhere_{OPEN};
};
