#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/Dynamic.h"

// An enumeration reached by name. A constructor without arguments is one shared value; a
// constructor with arguments makes a new value on each call.
class EnumInfo {
public:
    struct Constructor {
        std::string name;
        int arity = 0;
        int64_t cppValue = 0;
        std::shared_ptr<const EnumValueData> shared;
    };

    const std::string& name() const { return name_; }
    const std::vector<Constructor>& constructors() const { return ctors_; }
    const Constructor* find(std::string_view ctorName) const;
    int indexOf(std::string_view ctorName) const;

    // The value of an argument-less constructor, or a function of `arity` arguments making
    // values; an unknown name throws a DynamicError naming the enum and the name.
    Dynamic constructorValue(std::string_view ctorName) const;
    // Throws DynamicError for an unknown name or a wrong argument count (naming both counts).
    Dynamic create(std::string_view ctorName, const std::vector<Dynamic>& args) const;
    Dynamic createByIndex(int index, const std::vector<Dynamic>& args) const;
    // The value whose C++ enumerator is `cppValue` (bound C++ enums); null when none.
    Dynamic fromCpp(int64_t cppValue) const;

    static const EnumInfo* byName(std::string_view name);
    template <class E> static EnumInfo* of() { return entry(std::type_index(typeid(E))); }
    static EnumInfo* entry(std::type_index type);
    static EnumInfo* create(std::string name);

    // Registration.
    void setName(std::string name);
    EnumInfo& constructor(std::string name, int arity = 0, int64_t cppValue = 0);
    bool registered() const { return !name_.empty(); }

private:
    EnumInfo() = default;
    std::string name_;
    std::vector<Constructor> ctors_;
};

// Registers a C++ enum under a dotted name, one line per enumerator:
//   REFLECT_ENUM(Control, "Control").value("UI_UP", Control::UI_UP).value(...);
template <class E> class EnumBuilder {
public:
    explicit EnumBuilder(std::string name) : info_(EnumInfo::of<E>()) { info_->setName(std::move(name)); }
    EnumBuilder& value(std::string ctorName, E value) {
        info_->constructor(std::move(ctorName), 0, static_cast<int64_t>(value));
        return *this;
    }

private:
    EnumInfo* info_;
};

#define REFLECT_ENUM_CAT2(a, b) a##b
#define REFLECT_ENUM_CAT(a, b) REFLECT_ENUM_CAT2(a, b)
#define REFLECT_ENUM(E, NAME)                                                                                          \
    [[maybe_unused]] static const ::EnumBuilder<E> REFLECT_ENUM_CAT(reflectEnum_, __LINE__) = ::EnumBuilder<E>(NAME)
