#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "core/MemoryBudget.h"

class ScriptLedger;

// What script code, and the host working for it, takes of the budget its song's scripts share.
// While a Scope is held, every block the program's heap gives this thread is charged to the
// running code's memory, whoever asks for it (a list, a text, a map's entries, a value converted
// from Lua, a host function's result, the objects it makes), and given back when the block is
// freed, on whatever thread and however late. A block that would pass the budget is refused before
// it is made. Outside a Scope nothing is checked or charged, so the game's own values are never
// counted. The heap's entry points are the program's operators new and delete (ProgramHeap.cpp).
// A memory is made, held by a Scope, charged (Held::take) and destroyed on one thread, the game
// thread, which alone moves its budget's count; only the giving back may happen anywhere.
class ScriptMemory {
public:
    // Where a block would pass the budget. The code's run ends with it.
    class Exhausted : public std::bad_alloc {
    public:
        const char* what() const noexcept override { return "not enough memory"; }
    };

    explicit ScriptMemory(std::shared_ptr<MemoryBudget> budget);
    ~ScriptMemory();
    ScriptMemory(const ScriptMemory&) = delete;
    ScriptMemory& operator=(const ScriptMemory&) = delete;

    const std::shared_ptr<MemoryBudget>& budget() const;

    // Held while code drawing on `memory` runs (null: none, for the game's own work in the middle
    // of it); nests.
    // (Inline: every hook enters one.)
    class Scope {
    public:
        explicit Scope(ScriptMemory* memory) : previous_(current_) { current_ = memory ? memory->ledger_ : nullptr; }
        ~Scope() { current_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ScriptLedger* previous_;
    };

    // Throws Exhausted when `bytes` more do not fit in the running code's budget: for what is about
    // to be read or made outside the heap, refused before the work starts.
    static void need(size_t bytes);
    // Whether `bytes` more fit (always, outside script code).
    static bool fits(size_t bytes);

    // A charge for memory the heap does not give (a picture's pixels, held by its texture), taken
    // from the running code's budget and given back when the holder goes. Empty outside a Scope.
    class Held {
    public:
        Held() = default;
        // Throws Exhausted when the bytes do not fit.
        static Held take(size_t bytes);
        ~Held();
        Held(Held&& other) noexcept;
        Held& operator=(Held&& other) noexcept;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        size_t bytes() const { return bytes_; }

    private:
        ScriptLedger* ledger_ = nullptr;
        size_t bytes_ = 0;
    };

    // The program's heap (the operators new and delete call these). `align` is at least 16;
    // `array` is the form of new, checked at delete in sanitizer builds. allocate gives null when
    // the C library has no memory; it throws Exhausted past the budget. Defined beside the
    // operators (ProgramHeap.cpp), into which they inline.
    static void* allocate(size_t bytes, size_t align, bool array = false);
    static void release(void* block, size_t align, bool array = false) noexcept;

private:
    // The ledger of the code running on this thread (the game thread); null outside script code.
    static constinit thread_local ScriptLedger* current_;
    ScriptLedger* ledger_;
};
