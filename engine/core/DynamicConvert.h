/*
 * Turns C++ values into Dynamic and back, with the converter chosen at compile time from the
 * static type. Containers, maps and callbacks recurse: they convert each element, key, argument or
 * result through the converter of its own type, so nested types work once their innermost type has
 * one. Class objects held by shared pointer are not copied; they travel as an InstanceRef made by
 * dynamicRef and come back through dynamicPtr, which checks the class before casting. For lists,
 * maps, objects and callbacks a value of the wrong kind yields an empty or null result, so a
 * caller cannot tell it from a truly empty one.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/ClassInfo.h"
#include "core/Dynamic.h"
#include "core/EnumInfo.h"
#include "core/ListView.h"
#include "core/MapView.h"
#include "core/Object.h"

// Conversion between C++ values and Dynamic, used by the reflection bindings. Specialise
// DynamicConvert<T> (static toDynamic / fromDynamic) for a type of your own; class types
// without a specialisation are reflected objects, reached by reference.
template <class T, class Enable = void> struct DynamicConvert;

// Both directions must exist and give the right types; a type with only toDynamic does not satisfy
// this.
template <class T>
concept HasDynamicConvert = requires(const T& v, const Dynamic& d) {
    { DynamicConvert<T>::toDynamic(v) } -> std::convertible_to<Dynamic>;
    { DynamicConvert<T>::fromDynamic(d) } -> std::convertible_to<T>;
};

// A reference to an object of a reflected class; `owner` keeps the memory alive (the object
// itself, or the object that holds it as a member).
template <class T> Dynamic dynamicRef(std::shared_ptr<void> owner, T* object) {
    if (!object) return {};
    // A T derived from Object may be a base of what the pointer really addresses, so the class is
    // asked of the object itself. Without this, a derived object passed through a base pointer
    // would be known by name only as its base.
    if constexpr (std::is_polymorphic_v<T> && std::is_base_of_v<Object, T>) {
        auto [cls, raw] = ClassInfo::ofObject(static_cast<Object*>(const_cast<std::remove_const_t<T>*>(object)));
        // The aliasing constructor shares the owner's count but stores `raw`, the address that
        // goes with `cls`. Class and address must stay paired, since dynamicPtr casts the stored
        // void pointer according to `cls`.
        if (cls) return Dynamic(InstanceRef{std::shared_ptr<void>(owner, raw), cls});
    }
    // Reached for other types, and for an Object whose lookup gave no class; the static type T
    // then decides the class.
    return Dynamic(InstanceRef{std::shared_ptr<void>(owner, const_cast<std::remove_const_t<T>*>(object)),
                               ClassInfo::of<std::remove_const_t<T>>()});
}

// The object is its own owner here, so the Dynamic keeps it alive as long as any other shared
// pointer would.
template <class T> Dynamic dynamicOf(const std::shared_ptr<T>& object) {
    return dynamicRef<T>(std::const_pointer_cast<std::remove_const_t<T>>(object), object.get());
}

// An object known by its raw pointer (a screen's `instance`): owned while something owns it (the
// engine's state stack), else a plain reference to it, as for a screen made outside the stack.
template <class T> Dynamic dynamicOfInstance(T* object) {
    if (!object) return {};
    // The lock gives null when no shared pointer owns the object; the cast is needed because
    // weak_from_this may be typed on a base of T.
    if (auto owned = std::dynamic_pointer_cast<T>(object->weak_from_this().lock())) return dynamicOf(owned);
    // With a null owner the reference still holds the address but counts nothing, so it must not
    // be used after the object is destroyed.
    return dynamicRef<T>(nullptr, object);
}

// The object a Dynamic refers to, when it is a T or of a class derived from T; else null.
template <class T> T* dynamicPtr(const Dynamic& value) {
    if (!value.isInstance()) return nullptr;
    const InstanceRef& ref = value.asInstance();
    const ClassInfo* want = ClassInfo::of<T>();
    // An exact class match needs no pointer adjustment, so the stored address is cast directly.
    if (ref.cls == want) return static_cast<T*>(ref.ptr.get());
    if (!ref.cls) return nullptr;
    // A base part may lie at another address than the whole object, so the pointer has to go
    // through upcastTo before the void cast. An unrelated class must come out as a null pointer
    // for the caller to see null.
    InstanceRef up = ref.cls->upcastTo(ref, want);
    return static_cast<T*>(up.ptr.get());
}

// The result shares ownership with the Dynamic's reference but points at the T part, so it can
// outlive the Dynamic. For a member object it keeps the holder alive.
template <class T> std::shared_ptr<T> dynamicShared(const Dynamic& value) {
    T* p = dynamicPtr<T>(value);
    return p ? std::shared_ptr<T>(value.asInstance().ptr, p) : nullptr;
}

template <> struct DynamicConvert<Dynamic> {
    static Dynamic toDynamic(const Dynamic& v) { return v; }
    static Dynamic fromDynamic(const Dynamic& d) { return d; }
};

template <> struct DynamicConvert<bool> {
    static Dynamic toDynamic(bool v) { return Dynamic(v); }
    static bool fromDynamic(const Dynamic& d) { return d.toBool(); }
};

// bool is left out because it is an integral type too, and would otherwise match here as well as
// lose its true/false nature.
template <class T> struct DynamicConvert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Dynamic toDynamic(T v) {
        // Up to 32 bits the bit pattern goes through int32_t, so a uint32_t of 0xFF000000 becomes
        // -16777216, and the cast in fromDynamic restores it. Wider types use an int when the
        // value fits and a double otherwise, which is exact only up to 2^53 in magnitude.
        if constexpr (sizeof(T) <= 4) return Dynamic(static_cast<int>(static_cast<int32_t>(v)));
        else if (v >= static_cast<T>(INT32_MIN) && v <= static_cast<T>(INT32_MAX)) return Dynamic(static_cast<int>(v));
        else return Dynamic(static_cast<double>(v));
    }
    static T fromDynamic(const Dynamic& d) {
        if constexpr (sizeof(T) <= 4) return static_cast<T>(d.toInt());
        else if (d.isFloat()) return static_cast<T>(d.asFloat());
        else return static_cast<T>(d.toInt());
    }
};

template <class T> struct DynamicConvert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Dynamic toDynamic(T v) { return Dynamic(static_cast<double>(v)); }
    static T fromDynamic(const Dynamic& d) { return static_cast<T>(d.toFloat()); }
};

template <> struct DynamicConvert<std::string> {
    static Dynamic toDynamic(const std::string& v) { return Dynamic(v); }
    static std::string fromDynamic(const Dynamic& d) { return d.isString() ? d.asString() : d.toString(); }
};

// A text field that may be null.
template <> struct DynamicConvert<std::optional<std::string>> {
    static Dynamic toDynamic(const std::optional<std::string>& v) { return v ? Dynamic(*v) : Dynamic(); }
    static std::optional<std::string> fromDynamic(const Dynamic& d) {
        // Null is caught before toString, otherwise an absent text would come back as a present
        // one.
        if (d.isNull()) return std::nullopt;
        return d.toString();
    }
};

template <class E> struct DynamicConvert<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Dynamic toDynamic(E v) {
        const EnumInfo* info = EnumInfo::of<E>();
        // Only a named enum has constructors to look up; an unnamed one travels as its underlying
        // number. For a named enum, a value that matches no registered enumerator becomes null.
        if (info->registered()) return info->fromCpp(static_cast<int64_t>(v));
        return DynamicConvert<std::underlying_type_t<E>>::toDynamic(static_cast<std::underlying_type_t<E>>(v));
    }
    static E fromDynamic(const Dynamic& d) {
        if (d.isEnumValue()) {
            const EnumValueData& e = d.asEnumValue();
            // The index is the position in registration order, not the C++ value: an enumerator
            // equal to 10 registered second has index 1 and converts back to 10. The pointer
            // comparison suffices because each C++ type has a single EnumInfo.
            if (e.enumInfo == EnumInfo::of<E>())
                return static_cast<E>(e.enumInfo->constructors()[static_cast<size_t>(e.index)].cppValue);
            // A value of some other enum gives the zero value of E, whether or not E has an
            // enumerator for it.
            return E{};
        }
        return static_cast<E>(d.toInt());
    }
};

template <> struct DynamicConvert<std::shared_ptr<DynArray>> {
    static Dynamic toDynamic(const std::shared_ptr<DynArray>& v) { return Dynamic(v); }
    // No element is converted: the array's pointer is handed over, unlike the std::vector
    // converter, which builds a new list.
    static std::shared_ptr<DynArray> fromDynamic(const Dynamic& d) { return d.isArray() ? d.arrayPtr() : nullptr; }
};

template <> struct DynamicConvert<std::shared_ptr<DynObject>> {
    static Dynamic toDynamic(const std::shared_ptr<DynObject>& v) { return Dynamic(v); }
    static std::shared_ptr<DynObject> fromDynamic(const Dynamic& d) { return d.isObject() ? d.objectPtr() : nullptr; }
};

template <> struct DynamicConvert<std::shared_ptr<DynMap>> {
    static Dynamic toDynamic(const std::shared_ptr<DynMap>& v) { return Dynamic(v); }
    static std::shared_ptr<DynMap> fromDynamic(const Dynamic& d) { return d.isMap() ? d.mapPtr() : nullptr; }
};

// Lists are copied element by element (a list seen in place too); a value that is not a list gives
// an empty list. Members of these types are reached in place instead (see ClassBuilder.h).
template <class T> struct DynamicConvert<std::vector<T>> {
    static Dynamic toDynamic(const std::vector<T>& v) {
        DynArray out;
        out.reserve(v.size());
        for (const T& e : v) out.push_back(DynamicConvert<T>::toDynamic(e));
        return Dynamic::array(std::move(out));
    }
    static std::vector<T> fromDynamic(const Dynamic& d) {
        std::vector<T> out;
        // A list seen in place is read through its view, element by element, before the plain
        // array case is tried.
        if (const ListView* view = ListView::of(d)) {
            out.reserve(view->size());
            for (size_t i = 0; i < view->size(); ++i) out.push_back(DynamicConvert<T>::fromDynamic(view->get(i)));
            return out;
        }
        if (!d.isArray()) return out;
        out.reserve(d.asArray().size());
        for (const Dynamic& e : d.asArray()) out.push_back(DynamicConvert<T>::fromDynamic(e));
        return out;
    }
};

// Shared by ordered and unordered maps. Reading accepts a dynamic map, a map seen in place, or an
// object whose field names serve as keys; keys that become equal after conversion overwrite one
// another, the last one read winning.
template <class M> struct DynamicMapConvert {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    // The kind is fixed by the key type, so even an empty map carries the right one.
    static constexpr DynMap::KeyKind keyKind() {
        if constexpr (std::is_same_v<K, std::string>) return DynMap::KeyKind::String;
        else if constexpr (std::is_enum_v<K>) return DynMap::KeyKind::Enum;
        else return DynMap::KeyKind::Int;
    }
    static Dynamic toDynamic(const M& m) {
        Dynamic out = Dynamic::map(keyKind());
        for (const auto& [k, v] : m) out.asMap().set(DynamicConvert<K>::toDynamic(k), DynamicConvert<V>::toDynamic(v));
        return out;
    }
    static M fromDynamic(const Dynamic& d) {
        M out;
        if (d.isMap()) {
            for (const auto& [k, v] : d.asMap().entries())
                out[DynamicConvert<K>::fromDynamic(k)] = DynamicConvert<V>::fromDynamic(v);
        } else if (const MapView* view = MapView::of(d)) {
            for (const Dynamic& k : view->keys())
                out[DynamicConvert<K>::fromDynamic(k)] = DynamicConvert<V>::fromDynamic(view->get(k));
        } else if (d.isObject()) {
            // Field names are text, so each is wrapped in a Dynamic to pass through the key's own
            // converter.
            for (const auto& [k, v] : d.asObject().entries())
                out[DynamicConvert<K>::fromDynamic(Dynamic(k))] = DynamicConvert<V>::fromDynamic(v);
        }
        return out;
    }
};

template <class K, class V> struct DynamicConvert<std::map<K, V>> : DynamicMapConvert<std::map<K, V>> {};
template <class K, class V>
struct DynamicConvert<std::unordered_map<K, V>> : DynamicMapConvert<std::unordered_map<K, V>> {};

// Objects held by shared pointer: a value of another class (or not an object) gives null.
template <class T>
struct DynamicConvert<std::shared_ptr<T>,
                      std::enable_if_t<std::is_class_v<T> && !std::is_same_v<T, DynArray> &&
                                       !std::is_same_v<T, DynObject> && !std::is_same_v<T, DynMap>>> {
    static Dynamic toDynamic(const std::shared_ptr<T>& v) { return dynamicOf(v); }
    static std::shared_ptr<T> fromDynamic(const Dynamic& d) { return dynamicShared<T>(d); }
};

// Callbacks: a Dynamic function is wrapped, a C++ function becomes a function value.
template <class R, class... A> struct DynamicConvert<std::function<R(A...)>> {
    static Dynamic toDynamic(const std::function<R(A...)>& f) {
        // An empty std::function would throw when called, so it becomes null; fromDynamic maps
        // null back to an empty one.
        if (!f) return {};
        return Dynamic::function(static_cast<int>(sizeof...(A)),
                                 [f](std::vector<Dynamic>& args) -> Dynamic { return call(f, args); });
    }
    // Calls `f` with the arguments converted (missing ones are null).
    static Dynamic call(const std::function<R(A...)>& f, std::vector<Dynamic>& args) {
        // Pads so that invoke may index args[I] for each parameter: for R(int, bool) called with
        // [5], the list becomes [5, null]. Surplus arguments stay in the list and are ignored.
        args.resize(std::max(args.size(), sizeof...(A)));
        return invoke(f, args, std::index_sequence_for<A...>{});
    }
    static std::function<R(A...)> fromDynamic(const Dynamic& d) {
        if (!d.isFunction()) return {};
        // Captures the Dynamic by value, so the wrapper keeps its own handle on the function after
        // the caller's Dynamic is gone.
        return [d](A... a) -> R {
            std::vector<Dynamic> args{DynamicConvert<std::decay_t<A>>::toDynamic(a)...};
            Dynamic r = d.call(std::move(args));
            // With a void R the result is dropped; otherwise it is converted to R after the call.
            if constexpr (!std::is_void_v<R>) return DynamicConvert<std::decay_t<R>>::fromDynamic(r);
        };
    }

private:
    // The index pack runs beside the type pack: R(int, bool) expands to args[0] read as int and
    // args[1] as bool. Types are decayed so that a const std::string& parameter uses the
    // std::string converter; the temporary lives until `f` returns.
    template <size_t... I>
    static Dynamic invoke(const std::function<R(A...)>& f, std::vector<Dynamic>& args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            f(DynamicConvert<std::decay_t<A>>::fromDynamic(args[I])...);
            return {};
        } else {
            return DynamicConvert<std::decay_t<R>>::toDynamic(
                f(DynamicConvert<std::decay_t<A>>::fromDynamic(args[I])...));
        }
    }
};
