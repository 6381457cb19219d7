/*
 * Charges bytes to the ledger current on this thread and ties their return to a Held's lifetime.
 * Held::take checks the budget, then charges, then records the ledger, so a non-empty Held owes
 * exactly one giveBack.
 */
#include "core/ScriptMemory.h"

#include <utility>

#include "core/ScriptLedger.h"

constinit thread_local ScriptLedger* ScriptMemory::current_ = nullptr;

ScriptMemory::ScriptMemory(std::shared_ptr<MemoryBudget> budget)
    : ledger_(new ScriptLedger(budget ? std::move(budget) : std::make_shared<MemoryBudget>())) {}

// Closed, not deleted: charges still outstanding keep the ledger alive until the last is given
// back.
ScriptMemory::~ScriptMemory() { ledger_->close(); }

const std::shared_ptr<MemoryBudget>& ScriptMemory::budget() const { return ledger_->sharedBudget(); }

void ScriptMemory::need(size_t bytes) {
    if (!fits(bytes)) throw Exhausted();
}

bool ScriptMemory::fits(size_t bytes) { return !current_ || current_->budget().allows(0, bytes); }

ScriptMemory::Held ScriptMemory::Held::take(size_t bytes) {
    Held held;
    ScriptLedger* ledger = current_;
    if (!ledger || bytes == 0) return held;
    need(bytes);
    ledger->charge(bytes);
    held.ledger_ = ledger;
    held.bytes_ = bytes;
    return held;
}

ScriptMemory::Held::~Held() {
    if (ledger_) ledger_->giveBack(bytes_);
}

ScriptMemory::Held::Held(Held&& other) noexcept
    : ledger_(std::exchange(other.ledger_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ScriptMemory::Held& ScriptMemory::Held::operator=(Held&& other) noexcept {
    // Without this test, a self-move would give back the bytes and leave the Held empty.
    if (this != &other) {
        if (ledger_) ledger_->giveBack(bytes_);
        ledger_ = std::exchange(other.ledger_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}
