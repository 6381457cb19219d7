#include "HookName.h"

#include <array>
#include <cstdint>

namespace {

// Twice the slots, so an open-addressed lookup ends after a probe or two.
constexpr size_t TABLE_SIZE = 2 * HOOK_NAME_SLOTS;
static_assert((TABLE_SIZE & (TABLE_SIZE - 1)) == 0, "the table's size is a power of two");

// Hook names are short and many share their start ("onUpdate", "onUpdatePost"): the first and
// last eight bytes and the length tell them apart without a loop over the letters.
constexpr size_t hashOf(std::string_view name) {
    const size_t length = name.size();
    uint64_t h = length;
    if (length >= 8) {
        h ^= HookName::word(name.data()) * 0x9E3779B97F4A7C15ull;
        h ^= HookName::word(name.data() + length - 8) * 0xC2B2AE3D27D4EB4Full;
    } else {
        for (size_t i = 0; i < length; ++i) h = (h << 8 | uint8_t(name[i])) * 0x9E3779B97F4A7C15ull;
    }
    return size_t(h >> 40) & (TABLE_SIZE - 1);
}

struct Table {
    // The numbered names: the built-in ones view their own constants, the others keptNames().
    std::array<std::string_view, HOOK_NAME_SLOTS> names{};
    int used = 0;
    // A name's number by its hash, open-addressed; -1 where nothing is.
    std::array<int8_t, TABLE_SIZE> bySlot{};

    constexpr Table() {
        bySlot.fill(-1);
        for (std::string_view name : BUILT_IN_HOOKS) add(name);
    }
    // The name is new and a number is free.
    constexpr int add(std::string_view name) {
        size_t at = hashOf(name);
        while (bySlot[at] >= 0) at = (at + 1) & (TABLE_SIZE - 1);
        names[size_t(used)] = name;
        bySlot[at] = int8_t(used);
        return used++;
    }
};

// Made before the program starts, with the built-in names numbered as HookName numbers them when
// the game is built.
constinit Table table;

// The texts of the names numbered while the game runs, which `table` views. Apart from it: not
// every standard library can make texts before the program starts.
std::array<std::string, HOOK_NAME_SLOTS>& keptNames() {
    static std::array<std::string, HOOK_NAME_SLOTS> kept;
    return kept;
}

constexpr bool numberedInOrder() {
    const Table t;
    for (int i = 0; i < BUILT_IN_HOOK_COUNT; ++i)
        if (t.names[size_t(i)] != BUILT_IN_HOOKS[i]) return false;
    return true;
}
static_assert(numberedInOrder());

}  // namespace

int HookName::slotOf(std::string_view name) {
    for (size_t at = hashOf(name);; at = (at + 1) & (TABLE_SIZE - 1)) {
        const int slot = table.bySlot[at];
        if (slot < 0) break;
        if (same(table.names[size_t(slot)], name)) return slot;
    }
    if (table.used == HOOK_NAME_SLOTS) return UNNUMBERED;
    std::string& kept = keptNames()[size_t(table.used)];
    kept = name;
    return table.add(kept);
}
