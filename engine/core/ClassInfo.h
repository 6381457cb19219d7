#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Dynamic.h"

class Object;

enum class MemberKind : uint8_t { Field, Property, Method };

// What a field or property holds, known from its C++ type when it is registered: how a script's
// value will be read into it, and what the scripting reference says it is. Unknown for members
// that hold any value or are computed from one.
enum class ValueKind : uint8_t { Unknown, Boolean, Integer, Number, Text, List, Map, Object, Function };

// A write the registry refuses: the member keeps its value, and the text names it and says why.
// What asked for the write is told and goes on; nothing was changed.
class WriteRefused : public DynamicError {
public:
    using DynamicError::DynamicError;
};

// A write that would leave a member without the object it holds (null, or a value of another
// class): the game relies on that object, so the member keeps it.
class EmptyingRefused : public WriteRefused {
public:
    using WriteRefused::WriteRefused;
};

// One reflected instance member. `self` is always an object of the declaring class.
struct MemberInfo {
    std::string name;
    MemberKind kind = MemberKind::Field;
    ValueKind holds = ValueKind::Unknown;
    int arity = -1;
    // A method's defaults for its last parameters: a call that leaves one out or passes null
    // gets the default.
    std::vector<Dynamic> defaults;
    // Field value, property getter, or the method bound to self.
    std::function<Dynamic(const InstanceRef& self)> get;
    // Plain write: stores the converted value (the backing field of a property). Empty: the
    // member cannot be written plainly (methods, read-only properties).
    std::function<void(const InstanceRef& self, const Dynamic& value)> plainSet;
    // Property write: runs the setter and gives its result. Empty: same as the plain write.
    std::function<Dynamic(const InstanceRef& self, const Dynamic& value)> propertySet;
};

// One reflected class-level member.
struct StaticInfo {
    std::string name;
    MemberKind kind = MemberKind::Field;
    ValueKind holds = ValueKind::Unknown;
    int arity = -1;
    std::vector<Dynamic> defaults;
    // State the game moves on by itself (a clock, a cache, the song being played, the running
    // screen): what a song's scripts write into it is not undone after their song.
    bool movedByGame = false;
    // The least number a number may hold (`least` itself taken when `leastTaken`). A static that
    // names one is held to it: a write below it, or of NaN or an infinity, is refused.
    double least = -std::numeric_limits<double>::infinity();
    bool leastTaken = true;
    std::function<Dynamic()> get;
    std::function<void(const Dynamic& value)> plainSet;
    std::function<Dynamic(const Dynamic& value)> propertySet;
};

// A class reached by name. Entries are created on first mention by C++ type, so a child may
// register before its parent; `registered()` tells whether a REFLECT_CLASS filled it in.
class ClassInfo {
public:
    const std::string& name() const { return name_; }
    bool registered() const { return registered_; }
    const ClassInfo* parent() const { return parent_ && parent_->registered_ ? parent_ : nullptr; }
    // The parent named at registration, registered or not (a parent whose file was left out of
    // the link has an entry but no name).
    const ClassInfo* declaredParent() const { return parent_; }
    // The C++ type's own name, for reports about classes that were never registered.
    const char* typeName() const { return type_.name(); }
    bool isSubclassOf(const ClassInfo* other) const;

    // Own members only, in declaration order.
    const std::vector<MemberInfo>& members() const { return members_; }
    const std::vector<StaticInfo>& statics() const { return statics_; }
    const MemberInfo* ownMember(std::string_view name) const;
    const StaticInfo* ownStatic(std::string_view name) const;

    // Finds a member along the parent chain; on success `self` is turned into a reference to
    // the declaring class's part of the object.
    const MemberInfo* findMember(std::string_view name, InstanceRef& self) const;
    // Statics are not inherited by name lookup (the platform's rule).
    const StaticInfo* findStatic(std::string_view name) const { return ownStatic(name); }

    // Field and property names in declaration order, then the parent's.
    std::vector<std::string> instanceFields() const;
    // Fields, properties and methods, then the parent's.
    std::vector<std::string> instanceMembers() const;
    std::vector<std::string> staticNames() const;

    // Creation by name; null when the class has no registered constructor.
    bool canCreate() const { return static_cast<bool>(factory_); }
    Dynamic create(std::vector<Dynamic>& args) const;

    // Reference to this class's part of an object of a class derived from it, or an empty ref.
    InstanceRef upcastTo(const InstanceRef& ref, const ClassInfo* target) const;

    static const ClassInfo* byName(std::string_view name);
    static std::vector<const ClassInfo*> all();

    template <class T> static ClassInfo* of() { return entry(std::type_index(typeid(T))); }
    // Most-derived registered class of an object held through the base `Object`, with the
    // matching pointer; null class when nothing registered matches.
    static std::pair<ClassInfo*, void*> ofObject(Object* object);
    // The registered class of exactly the object's dynamic type; null when that very type was
    // not registered (an ancestor's registration does not count).
    static const ClassInfo* exactOf(const Object* object);

    // Registration (used by ClassBuilder).
    static ClassInfo* entry(std::type_index type);
    void setName(std::string name);
    void setParent(ClassInfo* parent, void* (*toParent)(void*));
    void setObjectCast(void* (*fromObject)(Object*)) { fromObject_ = fromObject; }
    void addMember(MemberInfo member);
    void addStatic(StaticInfo member);
    void setFactory(std::function<Dynamic(std::vector<Dynamic>&)> factory) { factory_ = std::move(factory); }

private:
    explicit ClassInfo(std::type_index type) : type_(type) {}
    int depth() const;

    std::type_index type_;
    std::string name_;
    bool registered_ = false;
    ClassInfo* parent_ = nullptr;
    void* (*toParent_)(void*) = nullptr;
    void* (*fromObject_)(Object*) = nullptr;
    std::vector<MemberInfo> members_;
    std::unordered_map<std::string, size_t> memberIndex_;
    std::vector<StaticInfo> statics_;
    std::unordered_map<std::string, size_t> staticIndex_;
    std::function<Dynamic(std::vector<Dynamic>&)> factory_;
};
