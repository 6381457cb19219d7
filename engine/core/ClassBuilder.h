#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ClassInfo.h"
#include "core/DynamicConvert.h"
#include "core/FlxColor.h"
#include "core/ListView.h"
#include "core/MapView.h"

namespace reflect_detail {

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};

// Maps whose keys a script can name: text, whole numbers and enumerations.
template <class T> struct IsKeyedMap : std::false_type {};
template <class K, class V> struct IsKeyedMap<std::map<K, V>> {
    static constexpr bool value = std::is_same_v<K, std::string> || std::is_integral_v<K> || std::is_enum_v<K>;
};
template <class K, class V> struct IsKeyedMap<std::unordered_map<K, V>> : IsKeyedMap<std::map<K, V>> {};

template <class T> struct IsCallback : std::false_type {};
template <class R, class... A> struct IsCallback<std::function<R(A...)>> : std::true_type {
    static constexpr int arity = sizeof...(A);
};

template <class T> struct IsSharedPtr : std::false_type {};
template <class E> struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};

struct MayBeNull {};
struct MovedByGame {};
struct Least {
    double least;
    bool taken;
};

// A static's marks, given with its registration.
inline void mark(StaticInfo&, MayBeNull) {}
inline void mark(StaticInfo& s, MovedByGame) { s.movedByGame = true; }
inline void mark(StaticInfo& s, Least l) {
    s.least = l.least;
    s.leastTaken = l.taken;
}
template <class... Marks> constexpr bool hasMayBeNull() { return (std::is_same_v<Marks, MayBeNull> || ...); }

// What a member of type M holds to scripts (see ValueKind).
template <class M> constexpr ValueKind valueKindOf() {
    using D = std::remove_cvref_t<M>;
    if constexpr (std::is_same_v<D, bool>) return ValueKind::Boolean;
    // A colour is an Int by name (its DynamicConvert), as is an enumeration without names.
    else if constexpr (std::is_integral_v<D> || std::is_same_v<D, FlxColor>) return ValueKind::Integer;
    else if constexpr (std::is_floating_point_v<D>) return ValueKind::Number;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::optional<std::string>>)
        return ValueKind::Text;
    else if constexpr (IsVector<D>::value || std::is_same_v<D, std::shared_ptr<DynArray>>) return ValueKind::List;
    else if constexpr (IsKeyedMap<D>::value) return ValueKind::Map;
    else if constexpr (std::is_same_v<D, Dynamic> || std::is_void_v<D>) return ValueKind::Unknown;
    else if constexpr (IsCallback<D>::value) return ValueKind::Function;
    else if constexpr (IsSharedPtr<D>::value || std::is_pointer_v<D>) return ValueKind::Object;
    else if constexpr (HasDynamicConvert<D>) return ValueKind::Unknown;
    else if constexpr (std::is_class_v<D>) return ValueKind::Object;
    else return ValueKind::Unknown;
}

template <class M> Dynamic valueToDynamic(const std::shared_ptr<void>& owner, M& value);
template <class M> void assignFromDynamic(M& target, const Dynamic& value);

inline std::string valuePhrase(const Dynamic& value) {
    if (value.isNull()) return "null";
    if (value.isInstance() && value.asInstance().cls) return "a " + value.asInstance().cls->name();
    return "a " + std::string(kindName(value.kind()));
}

// A member held by shared pointer keeps its object against a value that converts to none, unless
// it was registered as one the game itself empties (its readers then expect no object).
template <class M> void assignKeepingObject(M& target, const Dynamic& value, const std::string& name, bool mayBeNull) {
    if constexpr (IsSharedPtr<std::remove_cv_t<M>>::value && !std::is_const_v<M>) {
        M next = DynamicConvert<M>::fromDynamic(value);
        if (!next && target && !mayBeNull)
            throw EmptyingRefused(name + " holds an object the game relies on; " + valuePhrase(value) +
                                  " cannot replace it");
        target = std::move(next);
    } else {
        (void)name;
        (void)mayBeNull;
        assignFromDynamic(target, value);
    }
}

// A vector member seen in place; `ReadOnly` for a const member.
template <class V, bool ReadOnly> class VectorView final : public ListView {
public:
    using E = typename V::value_type;
    VectorView(std::shared_ptr<void> owner, V* list) : owner_(std::move(owner)), list_(list) {}

    size_t size() const override { return list_->size(); }
    Dynamic get(size_t position) const override {
        if constexpr (std::is_same_v<E, bool>) return Dynamic(static_cast<bool>((*list_)[position]));
        else return valueToDynamic(owner_, (*list_)[position]);
    }
    void set(size_t position, const Dynamic& value) override {
        if constexpr (ReadOnly) {
            (void)position;
            (void)value;
            throw DynamicError("The list cannot be written");
        } else if (position >= list_->size()) {
            if constexpr (std::is_default_constructible_v<E>) {
                E entry{};
                if constexpr (std::is_same_v<E, bool>) entry = value.toBool();
                else assignFromDynamic(entry, value);
                list_->push_back(std::move(entry));
            } else {
                throw DynamicError("The list cannot grow");
            }
        } else if constexpr (std::is_same_v<E, bool>) {
            (*list_)[position] = value.toBool();
        } else {
            assignFromDynamic((*list_)[position], value);
        }
    }
    bool erase(size_t position) override {
        if constexpr (ReadOnly) return false;
        else {
            list_->erase(list_->begin() + static_cast<std::ptrdiff_t>(position));
            return true;
        }
    }
    const void* target() const override { return list_; }

private:
    std::shared_ptr<void> owner_;
    V* list_;
};

template <class M, bool ReadOnly> class StdMapView final : public MapView {
public:
    using K = typename M::key_type;
    StdMapView(std::shared_ptr<void> owner, M* map) : owner_(std::move(owner)), map_(map) {}

    DynMap::KeyKind keyKind() const override {
        if constexpr (std::is_same_v<K, std::string>) return DynMap::KeyKind::String;
        else if constexpr (std::is_enum_v<K>) return DynMap::KeyKind::Enum;
        else return DynMap::KeyKind::Int;
    }
    size_t size() const override { return map_->size(); }
    bool exists(const Dynamic& key) const override { return map_->count(keyOf(key)) != 0; }
    Dynamic get(const Dynamic& key) const override {
        auto it = map_->find(keyOf(key));
        return it == map_->end() ? Dynamic() : valueToDynamic(owner_, it->second);
    }
    void set(const Dynamic& key, const Dynamic& value) override {
        if constexpr (ReadOnly) {
            (void)key;
            (void)value;
            throw DynamicError("The map cannot be written");
        } else if constexpr (std::is_default_constructible_v<typename M::mapped_type>) {
            assignFromDynamic((*map_)[keyOf(key)], value);
        } else {
            throw DynamicError("The map cannot take new entries");
        }
    }
    bool remove(const Dynamic& key) override {
        if constexpr (ReadOnly) return false;
        else return map_->erase(keyOf(key)) != 0;
    }
    std::vector<Dynamic> keys() const override {
        std::vector<Dynamic> out;
        out.reserve(map_->size());
        for (const auto& entry : *map_) out.push_back(DynamicConvert<K>::toDynamic(entry.first));
        return out;
    }
    const void* target() const override { return map_; }

private:
    static K keyOf(const Dynamic& key) { return DynamicConvert<K>::fromDynamic(key); }
    std::shared_ptr<void> owner_;
    M* map_;
};

// Vector and map members are reached in place, so that writes through them land in the object
// and reading one entry does not copy the container.
template <class M> Dynamic valueToDynamic(const std::shared_ptr<void>& owner, M& value) {
    using D = std::remove_cv_t<M>;
    if constexpr (IsVector<D>::value)
        return ListView::wrap(std::make_shared<VectorView<D, std::is_const_v<M>>>(owner, const_cast<D*>(&value)));
    else if constexpr (IsKeyedMap<D>::value)
        return MapView::wrap(std::make_shared<StdMapView<D, std::is_const_v<M>>>(owner, const_cast<D*>(&value)));
    else if constexpr (HasDynamicConvert<D>) return DynamicConvert<D>::toDynamic(value);
    else {
        static_assert(std::is_class_v<D>, "no Dynamic conversion for this member type");
        return dynamicRef<D>(owner, const_cast<D*>(&value));
    }
}

template <class M> void assignFromDynamic(M& target, const Dynamic& value) {
    if constexpr (std::is_const_v<M>) {
        (void)target;
        (void)value;
    } else if constexpr (HasDynamicConvert<M>) {
        target = DynamicConvert<M>::fromDynamic(value);
    } else if constexpr (std::is_copy_assignable_v<M>) {
        // A member held by value takes a copy of an object of its class; other values are ignored,
        // since the member cannot hold null.
        if (M* src = dynamicPtr<M>(value)) target = *src;
    }
}

// Result of a bound call: references and pointers to reflected objects stay references.
template <class R> Dynamic resultToDynamic(const std::shared_ptr<void>& owner, R&& result) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (HasDynamicConvert<D>) return DynamicConvert<D>::toDynamic(result);
        else {
            if (!result) return {};
            if constexpr (std::is_base_of_v<Object, P>) {
                if (auto strong = static_cast<const Object*>(result)->weak_from_this().lock())
                    return dynamicRef<P>(std::const_pointer_cast<Object>(strong), const_cast<P*>(result));
            }
            return dynamicRef<P>(owner, const_cast<P*>(result));
        }
    } else if constexpr (HasDynamicConvert<D>) {
        return DynamicConvert<D>::toDynamic(result);
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        return resultToDynamic<std::remove_reference_t<R>*>(owner, &result);
    } else {
        return dynamicOf(std::make_shared<D>(std::forward<R>(result)));
    }
}

// Holds a converted argument for the length of a call so that reference parameters can bind.
template <class A> struct ArgHolder {
    using D = std::remove_cvref_t<A>;
    static constexpr bool byObject = !HasDynamicConvert<D> && std::is_class_v<D>;
    static constexpr bool byPointer = std::is_pointer_v<D> && !HasDynamicConvert<D>;

    explicit ArgHolder(const Dynamic& d) {
        if constexpr (byPointer) value = dynamicPtr<std::remove_cv_t<std::remove_pointer_t<D>>>(d);
        else if constexpr (byObject) {
            value = dynamicPtr<D>(d);
            if (!value) throw DynamicError("Null Object Reference");
        } else value = DynamicConvert<D>::fromDynamic(d);
    }
    decltype(auto) get() {
        if constexpr (byObject) return static_cast<A>(*value);
        else if constexpr (std::is_rvalue_reference_v<A>) return std::move(value);
        else return static_cast<D&>(value);
    }
    std::conditional_t<byObject, D*, D> value{};
};

template <class F> struct FnTraits;
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr int arity = sizeof...(A);
};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class... A> struct FnTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr int arity = sizeof...(A);
};
template <class R, class... A> struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

template <class Tuple> struct HolderTuple;
template <class... A> struct HolderTuple<std::tuple<A...>> { using type = std::tuple<ArgHolder<A>...>; };

// Calls `invoke(args...)` with the Dynamic arguments converted to the parameter types.
template <class Args, class Invoke, size_t... I>
decltype(auto) callConverted(std::vector<Dynamic>& args, Invoke&& invoke, std::index_sequence<I...>) {
    if (args.size() < sizeof...(I)) args.resize(sizeof...(I));
    typename HolderTuple<Args>::type holders{ArgHolder<std::tuple_element_t<I, Args>>(args[I])...};
    return invoke(std::get<I>(holders).get()...);
}

template <class F, class T>
Dynamic callMember(F fn, const std::shared_ptr<void>& owner, T& self, std::vector<Dynamic>& args) {
    using Tr = FnTraits<F>;
    using C = typename Tr::Class;
    using R = typename Tr::Result;
    auto invoke = [&](auto&&... a) -> decltype(auto) {
        return (static_cast<C&>(self).*fn)(std::forward<decltype(a)>(a)...);
    };
    if constexpr (std::is_void_v<R>) {
        callConverted<typename Tr::Args>(args, invoke, std::make_index_sequence<Tr::arity>{});
        return {};
    } else {
        return resultToDynamic<R>(
            owner, callConverted<typename Tr::Args>(args, invoke, std::make_index_sequence<Tr::arity>{}));
    }
}

template <class F> Dynamic callFree(F fn, std::vector<Dynamic>& args) {
    using Tr = FnTraits<F>;
    using R = typename Tr::Result;
    auto invoke = [&](auto&&... a) -> decltype(auto) { return fn(std::forward<decltype(a)>(a)...); };
    if constexpr (std::is_void_v<R>) {
        callConverted<typename Tr::Args>(args, invoke, std::make_index_sequence<Tr::arity>{});
        return {};
    } else {
        return resultToDynamic<R>(
            nullptr, callConverted<typename Tr::Args>(args, invoke, std::make_index_sequence<Tr::arity>{}));
    }
}

template <class D> Dynamic defaultValue(const D& value) {
    if constexpr (std::is_constructible_v<Dynamic, const D&>) return Dynamic(value);
    else return DynamicConvert<std::decay_t<D>>::toDynamic(value);
}

// Puts the defaults of the last parameters in place of arguments left out or null.
inline void fillDefaults(std::vector<Dynamic>& args, int arity, const std::vector<Dynamic>& defaults) {
    if (defaults.empty()) return;
    const size_t first = static_cast<size_t>(arity) - defaults.size();
    if (args.size() < static_cast<size_t>(arity)) args.resize(static_cast<size_t>(arity));
    for (size_t i = first; i < static_cast<size_t>(arity); ++i)
        if (args[i].isNull()) args[i] = defaults[i - first];
}

template <class T> T& selfOf(const InstanceRef& ref) { return *static_cast<T*>(ref.ptr.get()); }

// "FlxSprite::alpha" -> "alpha".
constexpr const char* unqualifiedName(const char* qualified) {
    const char* name = qualified;
    for (const char* p = qualified; *p; ++p)
        if (*p == ':') name = p + 1;
    return name;
}

}  // namespace reflect_detail

// Registers an object member the game itself leaves empty at times, so that a script may too:
//   .field(REFLECTED(PlayState::songSpeedTween), MAY_BE_NULL)
inline constexpr reflect_detail::MayBeNull MAY_BE_NULL{};

// Marks a writable static as state the game moves on by itself (see StaticInfo::movedByGame):
//   .staticField(REFLECTED(PlayState::curStage), MOVED_BY_GAME)
inline constexpr reflect_detail::MovedByGame MOVED_BY_GAME{};

// Holds a static's number to `least` or more (AT_LEAST), or to more than `least` (ABOVE); NaN and
// the infinities are refused either way:
//   .staticField(REFLECTED(FlxG::width), AT_LEAST(1))
constexpr reflect_detail::Least AT_LEAST(double least) { return {least, true}; }
constexpr reflect_detail::Least ABOVE(double least) { return {least, false}; }

// The name and the member pointer of a member reached by its own C++ name, written once:
//   .field(REFLECTED(FlxSprite::alpha))        is  .field("alpha", &FlxSprite::alpha)
//   .method(REFLECTED(FlxSprite::makeGraphic)) is  .method("makeGraphic", &FlxSprite::makeGraphic)
// It serves every builder call that takes a name and then a member (field, property getter, method,
// staticField, staticMethod). Write the name out where the reflected name differs from the C++
// one, and for overloads, which need a cast.
#define REFLECTED(QUALIFIED) ::reflect_detail::unqualifiedName(#QUALIFIED), &QUALIFIED

// Registers a class's members by name. Use through REFLECT_CLASS in the class's own .cpp:
//   REFLECT_CLASS(FlxSprite, "flixel.FlxSprite", FlxObject)
//       .field(REFLECTED(FlxSprite::alpha))
//       .property("x", &FlxSprite::getX, &FlxSprite::setX)
//       .method(REFLECTED(FlxSprite::makeGraphic));
template <class T, class Parent = void> class ClassBuilder {
public:
    explicit ClassBuilder(std::string name) : info_(ClassInfo::of<T>()) {
        info_->setName(std::move(name));
        if constexpr (!std::is_void_v<Parent>) {
            static_assert(std::is_base_of_v<Parent, T>, "parent must be a base class");
            info_->setParent(ClassInfo::of<Parent>(),
                             [](void* p) -> void* { return static_cast<Parent*>(static_cast<T*>(p)); });
        }
        if constexpr (std::is_polymorphic_v<T> && std::is_base_of_v<Object, T>)
            info_->setObjectCast([](Object* o) -> void* { return dynamic_cast<T*>(o); });
    }

    // A data member; writes convert the value to the member's type. An object member keeps its
    // object against null unless registered with MAY_BE_NULL.
    template <class C, class M> ClassBuilder& field(std::string name, M C::*member) {
        return field(std::move(name), member, false);
    }
    template <class C, class M> ClassBuilder& field(std::string name, M C::*member, reflect_detail::MayBeNull) {
        return field(std::move(name), member, true);
    }
    template <class C, class M> ClassBuilder& field(std::string name, M C::*member, bool mayBeNull) {
        static_assert(std::is_base_of_v<C, T>);
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberKind::Field;
        m.holds = reflect_detail::valueKindOf<M>();
        if constexpr (reflect_detail::IsCallback<std::remove_cv_t<M>>::value) {
            // A callback read by name is the callback as it was when read, so that code can wrap
            // it and call the old one from its wrapper. The value holds its object weakly: stored
            // back into the object it makes no cycle. It is not called once its object is gone or
            // has let go of its callbacks (a destroyed button's), since the callback may point
            // into what is gone then.
            m.get = [member](const InstanceRef& self) -> Dynamic {
                using F = std::remove_cv_t<M>;
                const F& held = static_cast<C&>(reflect_detail::selfOf<T>(self)).*member;
                if (!held) return {};
                // An object no count owns (a static's part) lives as long as the program.
                const bool owned = self.ptr.use_count() > 0;
                std::weak_ptr<void> object = owned ? std::weak_ptr<void>(self.ptr) : std::weak_ptr<void>();
                InstanceRef unowned = owned ? InstanceRef{} : self;
                return Dynamic::function(
                    reflect_detail::IsCallback<F>::arity,
                    [object, unowned, cls = self.cls, member, callback = held](std::vector<Dynamic>& args) -> Dynamic {
                        std::shared_ptr<void> alive = unowned.ptr ? unowned.ptr : object.lock();
                        if (!alive) return {};
                        if (!(static_cast<C&>(reflect_detail::selfOf<T>(InstanceRef{alive, cls})).*member)) return {};
                        return DynamicConvert<F>::call(callback, args);
                    });
            };
        } else {
            m.get = [member](const InstanceRef& self) {
                return reflect_detail::valueToDynamic(self.ptr,
                                                      static_cast<C&>(reflect_detail::selfOf<T>(self)).*member);
            };
        }
        if constexpr (!std::is_const_v<M>)
            m.plainSet = [member, name = m.name, mayBeNull](const InstanceRef& self, const Dynamic& v) {
                reflect_detail::assignKeepingObject(static_cast<C&>(reflect_detail::selfOf<T>(self)).*member, v, name,
                                                    mayBeNull);
            };
        info_->addMember(std::move(m));
        return *this;
    }

    // A property: the getter is a member function or a backing data member (then plain writes
    // store into it and skip the setter); the setter is a member function (its result, when it
    // has one, is the write's result) or nullptr for a read-only property.
    template <class G, class S> ClassBuilder& property(std::string name, G getter, S setter) {
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberKind::Property;
        if constexpr (std::is_member_object_pointer_v<G>) {
            m.holds = reflect_detail::valueKindOf<std::remove_reference_t<decltype(std::declval<T&>().*getter)>>();
            m.get = [getter](const InstanceRef& self) {
                return reflect_detail::valueToDynamic(self.ptr, reflect_detail::selfOf<T>(self).*getter);
            };
            m.plainSet = [getter](const InstanceRef& self, const Dynamic& v) {
                reflect_detail::assignFromDynamic(reflect_detail::selfOf<T>(self).*getter, v);
            };
        } else if constexpr (std::is_member_function_pointer_v<G>) {
            m.holds = reflect_detail::valueKindOf<typename reflect_detail::FnTraits<G>::Result>();
            m.get = [getter](const InstanceRef& self) {
                std::vector<Dynamic> none;
                return reflect_detail::callMember(getter, self.ptr, reflect_detail::selfOf<T>(self), none);
            };
        }
        if constexpr (std::is_member_function_pointer_v<S>) {
            m.propertySet = [setter](const InstanceRef& self, const Dynamic& v) {
                std::vector<Dynamic> args{v};
                Dynamic r = reflect_detail::callMember(setter, self.ptr, reflect_detail::selfOf<T>(self), args);
                using R = typename reflect_detail::FnTraits<S>::Result;
                if constexpr (std::is_void_v<R>) return v;
                else return r;
            };
            // Without a backing field a plain write has nowhere to go but the setter.
            if (!m.plainSet)
                m.plainSet = [set = m.propertySet](const InstanceRef& self, const Dynamic& v) { set(self, v); };
        }
        info_->addMember(std::move(m));
        return *this;
    }

    // A property from callables: get(T&) -> Dynamic, set(T&, const Dynamic&) -> Dynamic or void.
    template <class G, class S> ClassBuilder& propertyFn(std::string name, G getter, S setter) {
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberKind::Property;
        m.holds = reflect_detail::valueKindOf<std::invoke_result_t<G, T&>>();
        m.get = [getter](const InstanceRef& self) { return Dynamic(getter(reflect_detail::selfOf<T>(self))); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            m.propertySet = [setter](const InstanceRef& self, const Dynamic& v) -> Dynamic {
                if constexpr (std::is_void_v<decltype(setter(reflect_detail::selfOf<T>(self), v))>) {
                    setter(reflect_detail::selfOf<T>(self), v);
                    return v;
                } else {
                    return Dynamic(setter(reflect_detail::selfOf<T>(self), v));
                }
            };
            m.plainSet = [set = m.propertySet](const InstanceRef& self, const Dynamic& v) { set(self, v); };
        }
        info_->addMember(std::move(m));
        return *this;
    }

    // A read-only member computed from the object and the owner that keeps it alive:
    // fn(const std::shared_ptr<void>& owner, T&) -> Dynamic. For parts of an object that are
    // reached by reference without a member of their own type (list elements, optional records).
    template <class F> ClassBuilder& reader(std::string name, F fn) {
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberKind::Property;
        m.get = [fn](const InstanceRef& self) { return Dynamic(fn(self.ptr, reflect_detail::selfOf<T>(self))); };
        info_->addMember(std::move(m));
        return *this;
    }

    // A member function; reading it gives a function value bound to the object. A function with
    // default arguments names them after it, for its last parameters, as the declaration has them
    // (C++ keeps defaults out of the function's type, so they must be written here too):
    //   .method(REFLECTED(GameOverSubstate::coolStartDeath), 1.0)
    template <class F, class... D> ClassBuilder& method(std::string name, F fn, const D&... defaults) {
        static_assert(std::is_member_function_pointer_v<F>);
        static_assert(sizeof...(D) <= reflect_detail::FnTraits<F>::arity, "more defaults than parameters");
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberKind::Method;
        m.arity = reflect_detail::FnTraits<F>::arity;
        m.defaults = {reflect_detail::defaultValue(defaults)...};
        m.get = [fn, arity = m.arity, defs = m.defaults](const InstanceRef& self) {
            return Dynamic::function(arity, [fn, self, arity, defs](std::vector<Dynamic>& args) {
                reflect_detail::fillDefaults(args, arity, defs);
                return reflect_detail::callMember(fn, self.ptr, reflect_detail::selfOf<T>(self), args);
            });
        };
        info_->addMember(std::move(m));
        return *this;
    }

    // A method written against Dynamic arguments: fn(T&, std::vector<Dynamic>&) -> Dynamic.
    template <class F> ClassBuilder& methodFn(std::string name, int arity, F fn) {
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberKind::Method;
        m.arity = arity;
        m.get = [fn, arity](const InstanceRef& self) {
            return Dynamic::function(arity, [fn, self](std::vector<Dynamic>& args) {
                return Dynamic(fn(reflect_detail::selfOf<T>(self), args));
            });
        };
        info_->addMember(std::move(m));
        return *this;
    }

    // Marks (MAY_BE_NULL, MOVED_BY_GAME, AT_LEAST, ABOVE) follow the variable.
    template <class M, class... Marks> ClassBuilder& staticField(std::string name, M* variable, Marks... marks) {
        StaticInfo s;
        s.name = std::move(name);
        s.kind = MemberKind::Field;
        s.holds = reflect_detail::valueKindOf<M>();
        s.get = [variable]() { return reflect_detail::valueToDynamic(nullptr, *variable); };
        if constexpr (!std::is_const_v<M>)
            s.plainSet = [variable, name = s.name](const Dynamic& v) {
                reflect_detail::assignKeepingObject(*variable, v, name, reflect_detail::hasMayBeNull<Marks...>());
            };
        (reflect_detail::mark(s, marks), ...);
        info_->addStatic(std::move(s));
        return *this;
    }

    // getter() -> R and setter(A) -> R or void, free or static functions (nullptr for none); marks
    // (MOVED_BY_GAME, AT_LEAST, ABOVE) follow them.
    template <class G, class S, class... Marks>
    ClassBuilder& staticProperty(std::string name, G getter, S setter, Marks... marks) {
        StaticInfo s;
        s.name = std::move(name);
        s.kind = MemberKind::Property;
        if constexpr (!std::is_same_v<G, std::nullptr_t>) {
            s.holds = reflect_detail::valueKindOf<typename reflect_detail::FnTraits<std::decay_t<G>>::Result>();
            s.get = [getter]() {
                std::vector<Dynamic> none;
                return reflect_detail::callFree(getter, none);
            };
        }
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            s.propertySet = [setter](const Dynamic& v) {
                std::vector<Dynamic> args{v};
                Dynamic r = reflect_detail::callFree(setter, args);
                if constexpr (std::is_void_v<typename reflect_detail::FnTraits<S>::Result>) return v;
                else return r;
            };
            s.plainSet = [set = s.propertySet](const Dynamic& v) { set(v); };
        }
        (reflect_detail::mark(s, marks), ...);
        info_->addStatic(std::move(s));
        return *this;
    }

    // Defaults as for method.
    template <class F, class... D> ClassBuilder& staticMethod(std::string name, F fn, const D&... defaults) {
        static_assert(sizeof...(D) <= reflect_detail::FnTraits<F>::arity, "more defaults than parameters");
        StaticInfo s;
        s.name = std::move(name);
        s.kind = MemberKind::Method;
        s.arity = reflect_detail::FnTraits<F>::arity;
        s.defaults = {reflect_detail::defaultValue(defaults)...};
        s.get = [fn, arity = s.arity, defs = s.defaults]() {
            return Dynamic::function(arity, [fn, arity, defs](std::vector<Dynamic>& args) {
                reflect_detail::fillDefaults(args, arity, defs);
                return reflect_detail::callFree(fn, args);
            });
        };
        info_->addStatic(std::move(s));
        return *this;
    }

    // fn(std::vector<Dynamic>&) -> Dynamic.
    template <class F> ClassBuilder& staticMethodFn(std::string name, int arity, F fn) {
        StaticInfo s;
        s.name = std::move(name);
        s.kind = MemberKind::Method;
        s.arity = arity;
        s.get = [fn, arity]() {
            return Dynamic::function(arity, [fn](std::vector<Dynamic>& args) { return Dynamic(fn(args)); });
        };
        info_->addStatic(std::move(s));
        return *this;
    }

    // Creation by name with these constructor parameter types (missing arguments are null).
    template <class... A> ClassBuilder& constructor() {
        info_->setFactory([](std::vector<Dynamic>& args) -> Dynamic {
            auto make = [](auto&&... a) { return std::make_shared<T>(std::forward<decltype(a)>(a)...); };
            return dynamicOf(
                reflect_detail::callConverted<std::tuple<A...>>(args, make, std::index_sequence_for<A...>{}));
        });
        return *this;
    }

    // Creation by name through fn(std::vector<Dynamic>&) -> std::shared_ptr<T> or Dynamic.
    template <class F> ClassBuilder& factory(F fn) {
        info_->setFactory([fn](std::vector<Dynamic>& args) -> Dynamic {
            auto made = fn(args);
            if constexpr (std::is_same_v<decltype(made), Dynamic>) return made;
            else return dynamicOf(made);
        });
        return *this;
    }

    ClassInfo* info() const { return info_; }

private:
    ClassInfo* info_;
};

#define REFLECT_CLASS_CAT2(a, b) a##b
#define REFLECT_CLASS_CAT(a, b) REFLECT_CLASS_CAT2(a, b)
#define REFLECT_CLASS(T, NAME, ...)                                                                                    \
    [[maybe_unused]] static const ::ClassBuilder<T __VA_OPT__(, ) __VA_ARGS__> REFLECT_CLASS_CAT(                      \
        reflectClass_, __LINE__) = ::ClassBuilder<T __VA_OPT__(, ) __VA_ARGS__>(NAME)
