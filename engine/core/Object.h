#pragma once

#include <memory>

// Base of engine objects that are reached by name (scripts, tweens, settings rows).
// Deriving is optional: the reflection registry also handles classes that do not derive
// from it; deriving only lets a Dynamic find the most-derived registered class of an object
// held through a base pointer.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
};
