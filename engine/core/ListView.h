#pragma once

#include <cstddef>
#include <memory>

#include "core/Dynamic.h"

// A list that lives in an object (a vector member, a group's members) reached by name without
// copying it: reads and writes of its entries land in the object. Scripts see it as an object
// of class "ListView" with `length` and the list methods; `Reflect::index` and
// `Reflect::setIndex` reach its entries.
class ListView {
public:
    virtual ~ListView() = default;

    virtual size_t size() const = 0;
    // Entry at a position below size().
    virtual Dynamic get(size_t position) const = 0;
    // Writes the entry at a position below size(), or appends one at size(). Throws
    // DynamicError when the list cannot take the value or cannot be written.
    virtual void set(size_t position, const Dynamic& value) = 0;
    // Removes the entry at a position below size(); false when the list cannot shrink.
    virtual bool erase(size_t position) = 0;
    // The list itself, so that two views of one list are the same value.
    virtual const void* target() const = 0;

    // The entries copied into a plain array (nested lists and maps copied too).
    Dynamic toArray() const;

    // A value holding the view.
    static Dynamic wrap(std::shared_ptr<ListView> view);
    // The view a value holds, or null.
    static ListView* of(const Dynamic& value);
};
