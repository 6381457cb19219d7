#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>

#include "core/Dynamic.h"
#include "core/MemoryBudget.h"

// What the values of script code take of the budget its song's scripts share. The lists, records
// and maps the code makes are charged while they live (their storage, and the long texts in them),
// released when the last hold on one goes; a value about to be made that the budget has no room
// for is refused before it is made. Everything here acts for the code running now (see Scope):
// outside script code it checks and charges nothing, so the game's own values are never counted.
class ScriptMemory {
public:
    // Where a value would pass the budget. The code's run ends with it.
    class Exhausted : public std::runtime_error {
    public:
        Exhausted() : std::runtime_error("not enough memory") {}
    };

    explicit ScriptMemory(std::shared_ptr<MemoryBudget> budget);
    ~ScriptMemory();
    ScriptMemory(const ScriptMemory&) = delete;
    ScriptMemory& operator=(const ScriptMemory&) = delete;

    const std::shared_ptr<MemoryBudget>& budget() const { return budget_; }

    // Held while code drawing on `memory` runs (null: none); nests.
    class Scope {
    public:
        explicit Scope(ScriptMemory* memory);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ScriptMemory* previous_;
    };

    // Throws Exhausted when `bytes` more do not fit in the budget. Nothing is charged: for a value
    // that lives only as long as the step making it, or before the step that charges it.
    static void need(size_t bytes);

    // New containers, charged while they live. Throws Exhausted when one does not fit.
    static Dynamic array(DynArray items);
    static Dynamic object();
    static Dynamic map(DynMap::KeyKind kind);

    // The container grew (shrank, for a negative count) by `bytes`. A container the code did not
    // make (one from the game) is charged to the running code's memory until that memory ends.
    static void grow(const Dynamic& container, ptrdiff_t bytes);
    // Grows the list's storage for `count` entries ahead of time, charged, doubling as a list does.
    static void reserve(const Dynamic& list, size_t count);
    // Charged to the running code's memory itself until it ends (the values of its global names).
    static void hold(ptrdiff_t bytes);

    // The heap bytes an entry holds beyond its slot: a long text's characters.
    static size_t extra(const Dynamic& value);
    // What a list of these entries takes.
    static size_t footprint(std::span<const Dynamic> items);
    // What one more entry of a record or map takes beyond its value's extra (key and index).
    static size_t entry(std::string_view key);
    static size_t entry(const Dynamic& key);

private:
    void charge(size_t& into, ptrdiff_t bytes);
    // What the budget has left.
    size_t room() const;

    std::shared_ptr<MemoryBudget> budget_;
    size_t held_ = 0;
};
