// The program's operators new and delete, so that what script code and the host make for it is
// charged where it is made (core/ScriptMemory). Built into each executable rather than into the
// engine's archives: the executable's definitions are the ones every library of the process binds
// to, the sanitizers' runtime and the shared game included, so that no block is made by one heap
// and freed by another. The heap's own path is here, beside the operators, so that it inlines into
// them: outside script code a block costs the C library's malloc and free and a few instructions.
#include "core/ProgramHeap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>

#include "core/ScriptLedger.h"
#include "core/ScriptMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define PROGRAM_HEAP_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROGRAM_HEAP_CHECKED 1
#endif
#endif

#ifdef PROGRAM_HEAP_CHECKED
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdio>

// The sanitizers' allocator interface (GCC ships no header for it): whether `p` is a block the
// allocator gave and has not taken back.
extern "C" int __sanitizer_get_ownership(const volatile void* p);

// A closed script's ledger is named only by the heads of the blocks still charged to it, which are
// kept poisoned: the leak checker is told to read poisoned words, or it reports every such ledger
// as lost while its blocks live.
extern "C" const char* __lsan_default_options() { return "use_poisoned=1"; }
#endif

namespace {

constexpr size_t PLAIN = alignof(std::max_align_t);

// Before every block: whose it is, and what it took with this head, with the form of new that
// made it in the top bit.
struct alignas(16) Head {
    ScriptLedger* ledger;
    size_t taken;
};
static_assert(sizeof(Head) == 16);
constexpr size_t ARRAY = size_t(1) << 63;
constexpr size_t LARGEST = SIZE_MAX >> 2;

// Small blocks may pass the budget by a little: the code that runs after a refusal (the error's
// text, a line for the log, a destructor's bookkeeping) needs a few, and a refusal there would
// throw from where nothing may throw. Past that margin even they are refused.
constexpr size_t SMALL_BLOCK = 1024;
constexpr size_t MARGIN = size_t(4) << 20;

bool refused(const MemoryBudget& budget, size_t bytes) {
    if (budget.allows(0, bytes)) [[likely]]
        return false;
    // Unwinding, destructors run: a throw there would end the program.
    if (std::uncaught_exceptions() > 0) return false;
    return bytes > SMALL_BLOCK || budget.used() + bytes > budget.cap() + MARGIN;
}

size_t leadFor(size_t align) { return align < sizeof(Head) ? sizeof(Head) : align; }

#ifdef PROGRAM_HEAP_CHECKED
// Under AddressSanitizer the sanitizer sees the C library's blocks, each with our head in front:
// the head is kept unreadable, so that a write just before a block is still reported, and the form
// of new is checked at delete, as the sanitizer's own operators would.
void hidden(void* head, size_t bytes) { ASAN_POISON_MEMORY_REGION(head, bytes); }

// A block the C library does not hold as given (freed already, or never the heap's): freed again
// as it is, so that the sanitizer reports it with its stacks before the head is trusted.
void heldAsGiven(void* base, size_t lead) {
    if (!__sanitizer_get_ownership(base)) {
        std::free(base);
        std::abort();
    }
    ASAN_UNPOISON_MEMORY_REGION(base, lead);
}

[[noreturn]] void mismatched(void* block, bool madeArray) {
    std::fprintf(stderr, "==ERROR: ProgramHeap: alloc-dealloc-mismatch (%s vs %s) on %p\n",
                 madeArray ? "operator new []" : "operator new", madeArray ? "operator delete" : "operator delete []",
                 block);
    __sanitizer_print_stack_trace();
    __asan_describe_address(block);
    std::abort();
}
#else
void hidden(void*, size_t) {}
void heldAsGiven(void*, size_t) {}
#endif

Head* headOf(void* block) { return static_cast<Head*>(block) - 1; }

void* headed(void* base, size_t lead, ScriptLedger* ledger, size_t total, bool array) {
    char* block = static_cast<char*>(base) + lead;
    *headOf(block) = Head{ledger, total | (array ? ARRAY : 0)};
    hidden(base, lead);
    return block;
}

// Script code's blocks, and blocks of a wider alignment: off the path of the game's own.
[[gnu::noinline]] void* madeAside(ScriptLedger* ledger, size_t bytes, size_t align, bool array) {
    const size_t lead = leadFor(align);
    if (bytes > LARGEST - 2 * lead) return nullptr;
    size_t total = bytes + lead;
    if (ledger && refused(ledger->budget(), total)) throw ScriptMemory::Exhausted();
    void* base = nullptr;
    if (lead == sizeof(Head)) {
        base = std::malloc(total);
    } else {
        total = (total + lead - 1) / lead * lead;
        base = std::aligned_alloc(lead, total);
    }
    if (!base) return nullptr;
    if (ledger) ledger->charge(total);
    return headed(base, lead, ledger, total, array);
}

[[gnu::noinline]] void freedAside(void* base, ScriptLedger* ledger, size_t taken) noexcept {
    std::free(base);
    ledger->giveBack(taken & ~ARRAY);
}

}  // namespace

void* ScriptMemory::allocate(size_t bytes, size_t align, bool array) {
    ScriptLedger* ledger = current_;
    if (ledger || align > sizeof(Head) || bytes > LARGEST) [[unlikely]]
        return madeAside(ledger, bytes, align, array);
    const size_t total = bytes + sizeof(Head);
    void* base = std::malloc(total);
    if (!base) [[unlikely]]
        return nullptr;
    return headed(base, sizeof(Head), nullptr, total, array);
}

void ScriptMemory::release(void* block, size_t align, bool array) noexcept {
    if (!block) return;
    const size_t lead = leadFor(align);
    char* base = static_cast<char*>(block) - lead;
    heldAsGiven(base, lead);
    const Head head = *headOf(block);
#ifdef PROGRAM_HEAP_CHECKED
    if (((head.taken & ARRAY) != 0) != array) mismatched(block, (head.taken & ARRAY) != 0);
#else
    (void)array;
#endif
    if (head.ledger) [[unlikely]]
        freedAside(base, head.ledger, head.taken);
    else std::free(base);
}

namespace {

// The C library had no memory: the new handler's turn, as the standard's operators give it.
[[gnu::noinline]] void* madeAfterHandlers(size_t bytes, size_t align, bool array) {
    while (true) {
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
        if (void* block = ScriptMemory::allocate(bytes, align, array)) return block;
    }
}

void* made(size_t bytes, size_t align, bool array) {
    if (bytes == 0) [[unlikely]]
        bytes = 1;
    if (programHeapAsked) [[unlikely]]
        programHeapAsked(bytes);
    if (void* block = ScriptMemory::allocate(bytes, align, array)) [[likely]]
        return block;
    return madeAfterHandlers(bytes, align, array);
}

void* madeOrNull(size_t bytes, size_t align, bool array) noexcept {
    try {
        return made(bytes, align, array);
    } catch (...) {
        return nullptr;
    }
}

size_t alignOf(std::align_val_t align) { return size_t(align) < PLAIN ? PLAIN : size_t(align); }

constexpr bool ONE = false;
constexpr bool MANY = true;

}  // namespace

void* operator new(size_t bytes) { return made(bytes, PLAIN, ONE); }
void* operator new[](size_t bytes) { return made(bytes, PLAIN, MANY); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return madeOrNull(bytes, PLAIN, ONE); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return madeOrNull(bytes, PLAIN, MANY); }
void* operator new(size_t bytes, std::align_val_t align) { return made(bytes, alignOf(align), ONE); }
void* operator new[](size_t bytes, std::align_val_t align) { return made(bytes, alignOf(align), MANY); }
void* operator new(size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
    return madeOrNull(bytes, alignOf(align), ONE);
}
void* operator new[](size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
    return madeOrNull(bytes, alignOf(align), MANY);
}

void operator delete(void* block) noexcept { ScriptMemory::release(block, PLAIN, ONE); }
void operator delete[](void* block) noexcept { ScriptMemory::release(block, PLAIN, MANY); }
void operator delete(void* block, size_t) noexcept { ScriptMemory::release(block, PLAIN, ONE); }
void operator delete[](void* block, size_t) noexcept { ScriptMemory::release(block, PLAIN, MANY); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ScriptMemory::release(block, PLAIN, ONE); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ScriptMemory::release(block, PLAIN, MANY); }
void operator delete(void* block, std::align_val_t align) noexcept {
    ScriptMemory::release(block, alignOf(align), ONE);
}
void operator delete[](void* block, std::align_val_t align) noexcept {
    ScriptMemory::release(block, alignOf(align), MANY);
}
void operator delete(void* block, size_t, std::align_val_t align) noexcept {
    ScriptMemory::release(block, alignOf(align), ONE);
}
void operator delete[](void* block, size_t, std::align_val_t align) noexcept {
    ScriptMemory::release(block, alignOf(align), MANY);
}
void operator delete(void* block, std::align_val_t align, const std::nothrow_t&) noexcept {
    ScriptMemory::release(block, alignOf(align), ONE);
}
void operator delete[](void* block, std::align_val_t align, const std::nothrow_t&) noexcept {
    ScriptMemory::release(block, alignOf(align), MANY);
}
