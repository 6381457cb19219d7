#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/Dynamic.h"

// A map that lives in an object (a map member such as the gameplay state's `variables`) reached
// by name without copying it: `set`, `remove` and path writes land in the object. Scripts see
// it as an object of class "MapView" with `get`, `set`, `exists`, `remove` and `keys`.
class MapView {
public:
    virtual ~MapView() = default;

    virtual DynMap::KeyKind keyKind() const = 0;
    virtual size_t size() const = 0;
    virtual bool exists(const Dynamic& key) const = 0;
    // Null when absent.
    virtual Dynamic get(const Dynamic& key) const = 0;
    // Throws DynamicError when the map cannot be written.
    virtual void set(const Dynamic& key, const Dynamic& value) = 0;
    virtual bool remove(const Dynamic& key) = 0;
    virtual std::vector<Dynamic> keys() const = 0;
    virtual const void* target() const = 0;

    // The entries copied into a plain map (nested lists and maps copied too).
    Dynamic toMap() const;

    static Dynamic wrap(std::shared_ptr<MapView> view);
    static MapView* of(const Dynamic& value);
};
