// The program's operators new and delete, so that what script code and the host make for it is
// charged where it is made (core/ScriptMemory). Built into each executable rather than into the
// engine's archives: the executable's definitions are the ones every library of the process binds
// to, the sanitizers' runtime and the shared game included, so that no block is made by one heap
// and freed by another.
#include "core/ProgramHeap.h"

#include <cstddef>
#include <new>

#include "core/ScriptMemory.h"

namespace {

constexpr size_t PLAIN = alignof(std::max_align_t);

void* made(size_t bytes, size_t align) {
    if (bytes == 0) bytes = 1;
    if (programHeapAsked) programHeapAsked(bytes);
    while (true) {
        if (void* block = ScriptMemory::allocate(bytes, align)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* madeOrNull(size_t bytes, size_t align) noexcept {
    try {
        return made(bytes, align);
    } catch (...) {
        return nullptr;
    }
}

size_t alignOf(std::align_val_t align) { return size_t(align) < PLAIN ? PLAIN : size_t(align); }

}  // namespace

void* operator new(size_t bytes) { return made(bytes, PLAIN); }
void* operator new[](size_t bytes) { return made(bytes, PLAIN); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return madeOrNull(bytes, PLAIN); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return madeOrNull(bytes, PLAIN); }
void* operator new(size_t bytes, std::align_val_t align) { return made(bytes, alignOf(align)); }
void* operator new[](size_t bytes, std::align_val_t align) { return made(bytes, alignOf(align)); }
void* operator new(size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
    return madeOrNull(bytes, alignOf(align));
}
void* operator new[](size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
    return madeOrNull(bytes, alignOf(align));
}

void operator delete(void* block) noexcept { ScriptMemory::release(block, PLAIN); }
void operator delete[](void* block) noexcept { ScriptMemory::release(block, PLAIN); }
void operator delete(void* block, size_t) noexcept { ScriptMemory::release(block, PLAIN); }
void operator delete[](void* block, size_t) noexcept { ScriptMemory::release(block, PLAIN); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ScriptMemory::release(block, PLAIN); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ScriptMemory::release(block, PLAIN); }
void operator delete(void* block, std::align_val_t align) noexcept { ScriptMemory::release(block, alignOf(align)); }
void operator delete[](void* block, std::align_val_t align) noexcept { ScriptMemory::release(block, alignOf(align)); }
void operator delete(void* block, size_t, std::align_val_t align) noexcept {
    ScriptMemory::release(block, alignOf(align));
}
void operator delete[](void* block, size_t, std::align_val_t align) noexcept {
    ScriptMemory::release(block, alignOf(align));
}
void operator delete(void* block, std::align_val_t align, const std::nothrow_t&) noexcept {
    ScriptMemory::release(block, alignOf(align));
}
void operator delete[](void* block, std::align_val_t align, const std::nothrow_t&) noexcept {
    ScriptMemory::release(block, alignOf(align));
}
