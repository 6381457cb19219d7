#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Memory for many objects of one size made in a burst (the notes of a chart): slots carved from
// large blocks, reused through a free list, and every block handed back once no slot is in use.
// For one thread only. A request of another size than the first goes to the general allocator.
class SlotPool {
public:
    explicit SlotPool(size_t slotsPerBlock = 1024);
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    void* take(size_t bytes);
    void give(void* slot, size_t bytes);

    // Slots in use, and the blocks held for them.
    size_t used() const { return used_; }
    size_t blocks() const { return blocks_.size(); }

private:
    struct FreeSlot {
        FreeSlot* next;
    };

    void release();

    size_t slotsPerBlock_;
    size_t slotSize_ = 0;
    size_t used_ = 0;
    std::vector<void*> blocks_;
    FreeSlot* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// An allocator over one pool, for std::allocate_shared (which rebinds it to the type that holds
// the object and its counts together).
template <class T> class SlotAllocator {
public:
    using value_type = T;

    explicit SlotAllocator(SlotPool& pool) : pool_(&pool) {}
    template <class U> SlotAllocator(const SlotAllocator<U>& other) : pool_(other.pool()) {}

    T* allocate(size_t n) { return static_cast<T*>(pool_->take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { pool_->give(p, n * sizeof(T)); }

    SlotPool* pool() const { return pool_; }
    template <class U> bool operator==(const SlotAllocator<U>& other) const { return pool_ == other.pool(); }

private:
    SlotPool* pool_;
};
