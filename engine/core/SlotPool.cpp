#include "core/SlotPool.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Slots not in use stay unreadable, so a use after free is still caught in a pooled object.
#define SLOT_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SLOT_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SLOT_POOL_POISON(p, n) ((void)(p), (void)(n))
#define SLOT_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t SLOT_ALIGN = alignof(std::max_align_t);

size_t rounded(size_t bytes) { return (std::max(bytes, sizeof(void*)) + SLOT_ALIGN - 1) / SLOT_ALIGN * SLOT_ALIGN; }

}  // namespace

SlotPool::SlotPool(size_t slotsPerBlock) : slotsPerBlock_(std::max<size_t>(slotsPerBlock, 1)) {}

SlotPool::~SlotPool() { release(); }

void* SlotPool::take(size_t bytes) {
    const size_t size = rounded(bytes);
    // The first request sets the size for good: a block of another size must never be mistaken
    // for a slot when it is given back.
    if (slotSize_ == 0) slotSize_ = size;
    if (size != slotSize_) return ::operator new(bytes);
    ++used_;
    if (free_) {
        FreeSlot* slot = free_;
        SLOT_POOL_UNPOISON(slot, slotSize_);
        free_ = slot->next;
        return slot;
    }
    if (next_ == end_) {
        const size_t blockSize = slotSize_ * slotsPerBlock_;
        auto* block = static_cast<char*>(::operator new(blockSize));
        SLOT_POOL_POISON(block, blockSize);
        blocks_.push_back(block);
        next_ = block;
        end_ = block + blockSize;
    }
    void* slot = next_;
    next_ += slotSize_;
    SLOT_POOL_UNPOISON(slot, slotSize_);
    return slot;
}

void SlotPool::give(void* slot, size_t bytes) {
    if (!slot) return;
    if (rounded(bytes) != slotSize_) {
        ::operator delete(slot);
        return;
    }
    auto* freed = static_cast<FreeSlot*>(slot);
    freed->next = free_;
    free_ = freed;
    SLOT_POOL_POISON(slot, slotSize_);
    // The burst is over: the blocks go back instead of waiting, whole, for the next one.
    if (--used_ == 0) release();
}

void SlotPool::release() {
    for (void* block : blocks_) {
        SLOT_POOL_UNPOISON(block, slotSize_ * slotsPerBlock_);
        ::operator delete(block);
    }
    blocks_.clear();
    free_ = nullptr;
    next_ = end_ = nullptr;
}
