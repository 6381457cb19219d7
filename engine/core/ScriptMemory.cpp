#include "core/ScriptMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

// What a budget's charges hang on. It lives while its ScriptMemory does and while any block or
// Held charged to it does: a value the game keeps past its song gives its bytes back when it goes.
struct ScriptLedger {
    std::shared_ptr<MemoryBudget> budget;
    // The ScriptMemory's own hold, and one for each block and Held charged here.
    std::atomic<size_t> holds{1};
    // The budget is the game thread's, where every charge is made; what another thread gives back
    // (a value handed to it, freed there) waits here for the game thread's next charge.
    std::thread::id owner = std::this_thread::get_id();
    std::atomic<size_t> away{0};

    void collect() {
        if (away.load(std::memory_order_relaxed) != 0) budget->resized(away.exchange(0), 0);
    }
    void charge(size_t bytes) {
        budget->resized(0, bytes);
        holds.fetch_add(1, std::memory_order_relaxed);
    }
    // Last: it may end the ledger.
    static void settle(ScriptLedger* ledger, size_t bytes) noexcept {
        if (std::this_thread::get_id() == ledger->owner) ledger->budget->resized(bytes, 0);
        else ledger->away.fetch_add(bytes, std::memory_order_relaxed);
        ledger->drop();
    }
    void drop() noexcept {
        if (holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        collect();
        delete this;
    }
};

namespace {

// Before every block: whose it is and what it took with this head.
struct alignas(16) Head {
    ScriptLedger* ledger;
    size_t bytes;
};
static_assert(sizeof(Head) == 16);

// Small blocks may pass the budget by a little: the code that runs after a refusal (the error's
// text, a line for the log, a destructor's bookkeeping) needs a few, and a refusal there would
// throw from where nothing may throw. Past that margin even they are refused.
constexpr size_t SMALL_BLOCK = 1024;
constexpr size_t MARGIN = size_t(4) << 20;

bool refused(const MemoryBudget& budget, size_t bytes) {
    if (budget.allows(0, bytes)) return false;
    // Unwinding, destructors run: a throw there would end the program.
    if (std::uncaught_exceptions() > 0) return false;
    return bytes > SMALL_BLOCK || budget.used() + bytes > budget.cap() + MARGIN;
}

}  // namespace

constinit thread_local ScriptLedger* ScriptMemory::current_ = nullptr;

ScriptMemory::ScriptMemory(std::shared_ptr<MemoryBudget> budget)
    : ledger_(new ScriptLedger{budget ? std::move(budget) : std::make_shared<MemoryBudget>()}) {}

ScriptMemory::~ScriptMemory() { ledger_->drop(); }

const std::shared_ptr<MemoryBudget>& ScriptMemory::budget() const { return ledger_->budget; }

void ScriptMemory::need(size_t bytes) {
    if (!fits(bytes)) throw Exhausted();
}

bool ScriptMemory::fits(size_t bytes) {
    if (!current_) return true;
    current_->collect();
    return current_->budget->allows(0, bytes);
}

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
    if (ledger_) ScriptLedger::settle(ledger_, bytes_);
}

ScriptMemory::Held::Held(Held&& other) noexcept
    : ledger_(std::exchange(other.ledger_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ScriptMemory::Held& ScriptMemory::Held::operator=(Held&& other) noexcept {
    if (this != &other) {
        if (ledger_) ScriptLedger::settle(ledger_, bytes_);
        ledger_ = std::exchange(other.ledger_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void* ScriptMemory::allocate(size_t bytes, size_t align) {
    const size_t lead = align < sizeof(Head) ? sizeof(Head) : align;
    if (bytes > SIZE_MAX - 2 * lead) return nullptr;
    size_t total = bytes + lead;
    ScriptLedger* ledger = current_;
    if (ledger) {
        ledger->collect();
        if (refused(*ledger->budget, total)) throw Exhausted();
    }
    void* base = nullptr;
    if (lead == sizeof(Head)) {
        base = std::malloc(total);
    } else {
        total = (total + lead - 1) / lead * lead;
        base = std::aligned_alloc(lead, total);
    }
    if (!base) return nullptr;
    char* block = static_cast<char*>(base) + lead;
    Head* head = reinterpret_cast<Head*>(block) - 1;
    head->ledger = ledger;
    head->bytes = total;
    if (ledger) ledger->charge(total);
    return block;
}

void ScriptMemory::release(void* block, size_t align) noexcept {
    if (!block) return;
    const size_t lead = align < sizeof(Head) ? sizeof(Head) : align;
    const Head* head = static_cast<const Head*>(block) - 1;
    ScriptLedger* ledger = head->ledger;
    const size_t bytes = head->bytes;
    std::free(static_cast<char*>(block) - lead);
    if (ledger) ScriptLedger::settle(ledger, bytes);
}
