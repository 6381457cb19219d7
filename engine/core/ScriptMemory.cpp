#include "core/ScriptMemory.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The memory of the code running on this thread (the game thread); null outside script code.
thread_local ScriptMemory* t_current = nullptr;

// The deleter of a container the code made: the container's charge goes back with it.
struct Charge {
    std::shared_ptr<MemoryBudget> budget;
    size_t bytes = 0;
    template <class Container> void operator()(Container* container) const noexcept {
        budget->resized(bytes, 0);
        delete container;
    }
};

// The container itself and the count that shares it.
constexpr size_t CONTAINER_BYTES = 64;
// Texts up to this length live inside their value.
constexpr size_t SHORT_TEXT = 15;

Charge* chargeOf(const Dynamic& container) {
    switch (container.kind()) {
        case Dynamic::Kind::Array:
            return std::get_deleter<Charge>(container.arrayPtr());
        case Dynamic::Kind::Object:
            return std::get_deleter<Charge>(container.objectPtr());
        case Dynamic::Kind::Map:
            return std::get_deleter<Charge>(container.mapPtr());
        default:
            return nullptr;
    }
}

template <class Container> Dynamic charged(std::shared_ptr<MemoryBudget> budget, Container* made, size_t bytes) {
    std::shared_ptr<Container> held(made, Charge{budget});
    budget->resized(0, bytes);
    std::get_deleter<Charge>(held)->bytes = bytes;
    return Dynamic(std::move(held));
}

}  // namespace

ScriptMemory::ScriptMemory(std::shared_ptr<MemoryBudget> budget)
    : budget_(budget ? std::move(budget) : std::make_shared<MemoryBudget>()) {}

ScriptMemory::~ScriptMemory() { budget_->resized(held_, 0); }

ScriptMemory::Scope::Scope(ScriptMemory* memory) : previous_(t_current) { t_current = memory; }

ScriptMemory::Scope::~Scope() { t_current = previous_; }

void ScriptMemory::need(size_t bytes) {
    if (t_current && !t_current->budget_->allows(0, bytes)) throw Exhausted();
}

Dynamic ScriptMemory::array(DynArray items) {
    if (!t_current) return Dynamic::array(std::move(items));
    const size_t bytes = CONTAINER_BYTES + footprint(items) + (items.capacity() - items.size()) * sizeof(Dynamic);
    need(bytes);
    return charged(t_current->budget_, new DynArray(std::move(items)), bytes);
}

Dynamic ScriptMemory::object() {
    if (!t_current) return Dynamic::object();
    need(CONTAINER_BYTES);
    return charged(t_current->budget_, new DynObject(), CONTAINER_BYTES);
}

Dynamic ScriptMemory::map(DynMap::KeyKind kind) {
    if (!t_current) return Dynamic::map(kind);
    need(CONTAINER_BYTES);
    return charged(t_current->budget_, new DynMap(kind), CONTAINER_BYTES);
}

void ScriptMemory::charge(size_t& into, ptrdiff_t bytes) {
    if (bytes > 0) {
        need(size_t(bytes));
        budget_->resized(0, size_t(bytes));
        into += size_t(bytes);
    } else {
        const size_t less = std::min(into, size_t(-bytes));
        budget_->resized(less, 0);
        into -= less;
    }
}

void ScriptMemory::grow(const Dynamic& container, ptrdiff_t bytes) {
    if (!t_current || bytes == 0) return;
    Charge* charge = chargeOf(container);
    // One made under another budget (kept by the game past its song) is the game's now.
    if (charge && charge->budget == t_current->budget_) t_current->charge(charge->bytes, bytes);
    else t_current->charge(t_current->held_, bytes);
}

void ScriptMemory::reserve(const Dynamic& list, size_t count) {
    DynArray& items = list.asArray();
    const size_t capacity = items.capacity();
    if (count <= capacity) return;
    size_t target = std::max(count, capacity * 2);
    // Doubling is what keeps appends cheap, but not at the price of refusing one that fits: short
    // of room, the list takes what is left at once, and the append after that is refused.
    if (t_current && !t_current->budget_->allows(0, (target - capacity) * sizeof(Dynamic)))
        target = std::max(count, capacity + t_current->room() / sizeof(Dynamic));
    if (count > items.max_size()) throw Exhausted();
    grow(list, ptrdiff_t((target - capacity) * sizeof(Dynamic)));
    items.reserve(target);
}

size_t ScriptMemory::room() const {
    const size_t used = budget_->used();
    return used < budget_->cap() ? budget_->cap() - used : 0;
}

void ScriptMemory::hold(ptrdiff_t bytes) {
    if (t_current && bytes != 0) t_current->charge(t_current->held_, bytes);
}

size_t ScriptMemory::extra(const Dynamic& value) {
    if (!value.isString()) return 0;
    const std::string& text = value.asString();
    return text.size() > SHORT_TEXT ? text.capacity() + 1 : 0;
}

size_t ScriptMemory::footprint(std::span<const Dynamic> items) {
    size_t bytes = items.size() * sizeof(Dynamic);
    for (const Dynamic& item : items) bytes += extra(item);
    return bytes;
}

size_t ScriptMemory::entry(std::string_view key) {
    // The entry, and its key again in the index; a long key twice over.
    const size_t keyText = key.size() > SHORT_TEXT ? key.size() + 1 : 0;
    return 2 * sizeof(Dynamic) + sizeof(std::string) + 48 + 2 * keyText;
}

size_t ScriptMemory::entry(const Dynamic& key) {
    return entry(key.isString() ? std::string_view(key.asString()) : std::string_view());
}
