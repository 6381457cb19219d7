#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class ClassInfo;
class EnumInfo;
class Dynamic;

// An error raised by dynamic operations (unknown field writes, bad enum constructors, indexing
// into null). Script hosts and events catch it and report the message.
class DynamicError : public std::runtime_error {
public:
    explicit DynamicError(const std::string& message) : std::runtime_error(message) {}
};

using DynArray = std::vector<Dynamic>;

// An anonymous record: string keys in insertion order (JSON objects, save data, chart records).
class DynObject {
public:
    bool has(std::string_view key) const;
    // Null when absent.
    const Dynamic& get(std::string_view key) const;
    Dynamic* find(std::string_view key);
    const Dynamic* find(std::string_view key) const;
    // Replaces the value in place when the key exists, else appends it.
    void set(std::string_view key, Dynamic value);
    // Replaces the contents with `from`'s entries, moved out in order as set() would take them (a
    // key given twice keeps its first place and its last value), into storage of the final size.
    void assign(std::span<std::pair<std::string, Dynamic>> from);
    bool remove(std::string_view key);
    void clear();
    size_t size() const;
    bool empty() const;
    const std::vector<std::pair<std::string, Dynamic>>& entries() const { return entries_; }
    std::vector<std::string> keys() const;

private:
    friend class Dynamic;
    void reindex();
    // Appends a key known to be absent.
    void append(std::string key, Dynamic value);
    std::vector<std::pair<std::string, Dynamic>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

// A typed map (the platform's string, int, object and enum maps). Keys keep insertion order.
class DynMap {
public:
    enum class KeyKind : uint8_t { String, Int, Object, Enum };
    explicit DynMap(KeyKind kind = KeyKind::String);

    KeyKind keyKind() const { return kind_; }
    bool exists(const Dynamic& key) const;
    // Null when absent.
    const Dynamic& get(const Dynamic& key) const;
    void set(const Dynamic& key, Dynamic value);
    bool remove(const Dynamic& key);
    void clear();
    size_t size() const;
    const std::vector<std::pair<Dynamic, Dynamic>>& entries() const { return entries_; }

    // The key as this map stores it: text for string maps, an Int for int maps.
    Dynamic normaliseKey(const Dynamic& key) const;

private:
    friend class Dynamic;
    std::string indexKey(const Dynamic& key) const;
    void reindex();
    KeyKind kind_;
    std::vector<std::pair<Dynamic, Dynamic>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

// A callable value. Arity -1 takes any number of arguments.
struct DynFunction {
    int arity = -1;
    std::function<Dynamic(std::vector<Dynamic>&)> fn;
};

// A reference to a reflected object. `ptr` points at an object of exactly `cls`'s C++ type; it
// may alias an owner (a point member of a sprite keeps the sprite alive).
struct InstanceRef {
    std::shared_ptr<void> ptr;
    const ClassInfo* cls = nullptr;
};

struct EnumValueData {
    const EnumInfo* enumInfo = nullptr;
    int index = 0;
    std::vector<Dynamic> args;
};

class Dynamic {
public:
    enum class Kind : uint8_t {
        Null,
        Bool,
        Int,
        Float,
        String,
        Array,
        Object,
        Map,
        Instance,
        Function,
        Class,
        Enum,
        EnumValue
    };

    Dynamic() = default;
    Dynamic(const Dynamic&) = default;
    Dynamic(Dynamic&&) noexcept = default;
    Dynamic& operator=(const Dynamic&) = default;
    Dynamic& operator=(Dynamic&&) noexcept = default;
    [[gnu::always_inline]] ~Dynamic() {
        if (v_.index() >= FIRST_CONTAINER && v_.index() <= LAST_CONTAINER) releaseContainer();
    }
    Dynamic(std::nullptr_t) {}
    Dynamic(bool b) : v_(b) {}
    Dynamic(int i) : v_(static_cast<int32_t>(i)) {}
    Dynamic(double d) : v_(d) {}
    Dynamic(const char* s) : v_(std::string(s)) {}
    Dynamic(std::string s) : v_(std::move(s)) {}
    Dynamic(std::string_view s) : v_(std::string(s)) {}
    Dynamic(std::shared_ptr<DynArray> a);
    Dynamic(std::shared_ptr<DynObject> o);
    Dynamic(std::shared_ptr<DynMap> m);
    Dynamic(std::shared_ptr<DynFunction> f);
    Dynamic(InstanceRef r);
    Dynamic(const ClassInfo* cls);
    Dynamic(const EnumInfo* e);
    Dynamic(std::shared_ptr<const EnumValueData> e);
    // Other arithmetic types must say what they mean (toward Int or Float).
    template <class T> Dynamic(T) = delete;

    static Dynamic array(DynArray items = {});
    static Dynamic object();
    static Dynamic map(DynMap::KeyKind kind = DynMap::KeyKind::String);
    static Dynamic function(int arity, std::function<Dynamic(std::vector<Dynamic>&)> fn);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isFloat() const { return kind() == Kind::Float; }
    bool isNumber() const { return isInt() || isFloat(); }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isMap() const { return kind() == Kind::Map; }
    bool isInstance() const { return kind() == Kind::Instance; }
    bool isFunction() const { return kind() == Kind::Function; }
    bool isClass() const { return kind() == Kind::Class; }
    bool isEnum() const { return kind() == Kind::Enum; }
    bool isEnumValue() const { return kind() == Kind::EnumValue; }

    // Conversions by the program's dynamic rules: numbers to Int truncate toward zero (wrapping
    // into 32 bits, as colours need), text reads a leading number (0 when there is none),
    // Booleans give 1 and 0, anything else 0; Bool is "the Int is not 0".
    int32_t toInt() const;
    double toFloat() const;
    bool toBool() const;
    // The one text form of values (see Std::string).
    std::string toString() const;

    // Raw access; each throws DynamicError on the wrong kind.
    // (The number and Boolean ones are inline: hooks and host calls read them on every call.)
    bool asBool() const {
        if (!isBool()) wrongKind(kind(), "Bool");
        return *std::get_if<bool>(&v_);
    }
    int32_t asInt() const {
        if (!isInt()) wrongKind(kind(), "Int");
        return *std::get_if<int32_t>(&v_);
    }
    double asFloat() const {
        if (isInt()) return *std::get_if<int32_t>(&v_);
        if (!isFloat()) wrongKind(kind(), "Float");
        return *std::get_if<double>(&v_);
    }
    const std::string& asString() const;
    DynArray& asArray() const;
    DynObject& asObject() const;
    DynMap& asMap() const;
    const InstanceRef& asInstance() const;
    DynFunction& asFunction() const;
    const ClassInfo* asClass() const;
    const EnumInfo* asEnum() const;
    const EnumValueData& asEnumValue() const;

    const std::shared_ptr<DynArray>& arrayPtr() const;
    const std::shared_ptr<DynObject>& objectPtr() const;
    const std::shared_ptr<DynMap>& mapPtr() const;

    // Calls a function value; missing arguments are null. Throws on a non-function.
    Dynamic call(std::vector<Dynamic> args = {}) const;

    // Element and key access that tolerates every kind: out of range or wrong kind reads null.
    Dynamic at(int index) const;
    Dynamic operator[](std::string_view key) const;

    // Same value: numbers by value (1 == 1.0), text by content, containers and objects by identity.
    bool operator==(const Dynamic& other) const;
    bool operator!=(const Dynamic& other) const { return !(*this == other); }

    // Address of the referenced container or object, for identity (nullptr for plain values).
    const void* identity() const;

private:
    [[noreturn]] static void wrongKind(Kind have, std::string_view want);
    using Storage =
        std::variant<std::monostate, bool, int32_t, double, std::string, std::shared_ptr<DynArray>,
                     std::shared_ptr<DynObject>, std::shared_ptr<DynMap>, InstanceRef, std::shared_ptr<DynFunction>,
                     const ClassInfo*, const EnumInfo*, std::shared_ptr<const EnumValueData>>;
    Storage v_;

    // Lists, records and maps (their places in Storage).
    static constexpr size_t FIRST_CONTAINER = 5;
    static constexpr size_t LAST_CONTAINER = 7;
    // Releasing the last hold on a container releases what it holds inside it, one level of the
    // stack per level of nesting: code can nest lists deeper than the stack goes. The containers
    // inside one that is released are released one after another instead.
    void releaseContainer() noexcept;
};

// The containers' inline members that touch their entries stand here: a pair holding a Dynamic can
// only be instantiated once Dynamic is complete.
inline size_t DynObject::size() const { return entries_.size(); }
inline bool DynObject::empty() const { return entries_.empty(); }
inline DynMap::DynMap(KeyKind kind) : kind_(kind) {}
inline size_t DynMap::size() const { return entries_.size(); }

// The kind's name as error messages and traces show it ("Int", "Float", "String", ...).
std::string_view kindName(Dynamic::Kind kind);
