#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/ClassInfo.h"
#include "core/Dynamic.h"
#include "core/EnumInfo.h"

// Classes and enumerations by name, and type tests.
namespace Type {

// The class registered under a dotted name ("flixel.FlxSprite", "PlayState"), or null.
const ClassInfo* resolveClass(std::string_view name);
const EnumInfo* resolveEnum(std::string_view name);

// A new instance through the class's registered constructor; null when it has none.
Dynamic createInstance(const ClassInfo* cls, std::vector<Dynamic> args = {});

// The class of an instance (null for other values) and its dotted name ("" for none).
const ClassInfo* getClass(const Dynamic& value);
std::string getClassName(const ClassInfo* cls);
const ClassInfo* getSuperClass(const ClassInfo* cls);

// Enum values: made from a constructor name (errors name the enum and the constructor, or
// the expected and given argument counts), and taken apart.
Dynamic createEnum(const EnumInfo* e, std::string_view ctorName, const std::vector<Dynamic>& args = {});
Dynamic createEnumIndex(const EnumInfo* e, int index, const std::vector<Dynamic>& args = {});
const EnumInfo* getEnum(const Dynamic& value);
std::string enumConstructor(const Dynamic& value);
int enumIndex(const Dynamic& value);
std::vector<Dynamic> enumParameters(const Dynamic& value);

// Whether the value is an instance of the class or of a class derived from it.
bool isOfType(const Dynamic& value, const ClassInfo* cls);
bool isOfType(const Dynamic& value, const EnumInfo* e);

}  // namespace Type
