/*
 * Looks up classes and enums by name, creates values from them and takes those values apart. Most
 * functions pass straight on to ClassInfo or EnumInfo and add an answer for null or for a value of
 * another kind. Both isOfType tests build on getClass and getEnum.
 */
#include "core/Type.h"

namespace Type {

const ClassInfo* resolveClass(std::string_view name) { return ClassInfo::byName(name); }

const EnumInfo* resolveEnum(std::string_view name) { return EnumInfo::byName(name); }

// A null class or one that cannot be created gives null rather than an exception, unlike the enum
// functions below, which throw for a null enum.
Dynamic createInstance(const ClassInfo* cls, std::vector<Dynamic> args) {
    if (!cls || !cls->canCreate()) return {};
    return cls->create(args);
}

// An instance of an unregistered class reports no class, so isOfType is false for it as well.
const ClassInfo* getClass(const Dynamic& value) {
    if (!value.isInstance()) return nullptr;
    const ClassInfo* cls = value.asInstance().cls;
    return cls && cls->registered() ? cls : nullptr;
}

std::string getClassName(const ClassInfo* cls) { return cls ? cls->name() : std::string(); }

const ClassInfo* getSuperClass(const ClassInfo* cls) { return cls ? cls->parent() : nullptr; }

Dynamic createEnum(const EnumInfo* e, std::string_view ctorName, const std::vector<Dynamic>& args) {
    if (!e) throw DynamicError("Unknown enum");
    return e->create(ctorName, args);
}

Dynamic createEnumIndex(const EnumInfo* e, int index, const std::vector<Dynamic>& args) {
    if (!e) throw DynamicError("Unknown enum");
    return e->createByIndex(index, args);
}

const EnumInfo* getEnum(const Dynamic& value) { return value.isEnumValue() ? value.asEnumValue().enumInfo : nullptr; }

std::string enumConstructor(const Dynamic& value) {
    if (!value.isEnumValue()) return {};
    const EnumValueData& e = value.asEnumValue();
    return e.enumInfo->constructors()[static_cast<size_t>(e.index)].name;
}

int enumIndex(const Dynamic& value) { return value.isEnumValue() ? value.asEnumValue().index : -1; }

// Returns a copy of the argument list, so adding or removing entries does not touch the enum
// value.
std::vector<Dynamic> enumParameters(const Dynamic& value) {
    return value.isEnumValue() ? value.asEnumValue().args : std::vector<Dynamic>{};
}

bool isOfType(const Dynamic& value, const ClassInfo* cls) {
    const ClassInfo* own = getClass(value);
    return own && cls && own->isSubclassOf(cls);
}

// The null test matters: getEnum gives null for other kinds of value, which would otherwise equal
// a null e.
bool isOfType(const Dynamic& value, const EnumInfo* e) { return e && getEnum(value) == e; }

}  // namespace Type
