#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/Dynamic.h"

// Access to members by name, the one mechanism behind scripts, tweens, settings rows and saves.
// Objects are reflected instances, records (anonymous objects, which gain a field on write),
// classes (their statics) and maps (entries by key in paths).
namespace Reflect {

// Plain read: a field's value, a property through its getter, a method as a bound function
// value, a record's entry, a class's static, the `length` of a text or an array. Vector and map
// members read as views of the object's own container (ListView, MapView). Unknown names read
// as null.
Dynamic field(const Dynamic& object, std::string_view name);
// Reads are the same under both access kinds.
inline Dynamic getProperty(const Dynamic& object, std::string_view name) { return field(object, name); }

// Plain write: stores the value converted to the member's type, skipping setters. A name the
// object's classes do not declare (a method's name included) throws DynamicError
// "Invalid field:" + name; writing into null does nothing; an unknown static is ignored.
void setField(const Dynamic& object, std::string_view name, const Dynamic& value);
// Property write: runs the setter where the member has one; gives the setter's result, else
// the value written.
Dynamic setProperty(const Dynamic& object, std::string_view name, const Dynamic& value);

bool hasField(const Dynamic& object, std::string_view name);
// Instance fields and properties in declaration order, then the parent class's; record keys.
std::vector<std::string> fields(const Dynamic& object);
bool deleteField(const Dynamic& object, std::string_view name);

Dynamic callMethod(const Dynamic& function, std::vector<Dynamic> args = {});
Dynamic callMethod(const Dynamic& object, std::string_view name, std::vector<Dynamic> args = {});

// Statics with a found flag (unknown names: false, nothing stored). A number a static with a least
// cannot hold (NaN, an infinity, one below its least) is refused with a WriteRefused naming it.
bool readStatic(const ClassInfo* cls, std::string_view name, Dynamic& out);
bool writeStatic(const ClassInfo* cls, std::string_view name, const Dynamic& value, bool property = true);
// Told of each write by name into a static the game moves on (StaticInfo::movedByGame), after it
// is made, with the value the static held before; null for none.
using MovedStaticWatcher = void (*)(const ClassInfo* cls, const StaticInfo& s, const Dynamic& before);
void watchMovedStatics(MovedStaticWatcher watcher);

// Element access: lists (arrays and lists seen in place) by position, maps by key. Out of range
// reads null; a write at the length appends, one further out throws DynamicError, a negative
// position writes nothing. Indexing null throws DynamicError.
Dynamic index(const Dynamic& container, int position);
void setIndex(const Dynamic& container, int position, const Dynamic& value);
// Lists are arrays and the vectors and groups that objects expose in place (ListView).
bool isList(const Dynamic& value);
// The number of entries of a list; 0 for other values.
size_t length(const Dynamic& list);
// The value with containers seen in place (ListView, MapView) copied into plain arrays and
// maps, for values that must outlive the object or leave the game (saves, JSON, script tables).
Dynamic plainValue(const Dynamic& value);
// A copy of its own: lists, records and maps (those seen in place too) copied all the way down,
// so that no later change through the original reaches it. Objects, functions and classes are
// the same references. A value of more than COPY_DEPTH nested containers is not copied at all:
// CopyTooDeep, and the original is as it was (a copy cut short would lose what lies deeper).
constexpr int COPY_DEPTH = 256;
class CopyTooDeep : public DynamicError {
public:
    using DynamicError::DynamicError;
};
Dynamic copied(const Dynamic& value);
// The copy of a record whose every entry that copies is copied; an entry too deep to copy is left
// out of the copy and its key given to `leftOut`. A value that is no record copies as copied does.
Dynamic copiedLeavingOut(const Dynamic& record, const std::function<void(const std::string& key)>& leftOut);
// A map entry by the key's text (string maps), number (int maps) or constructor name (enum
// maps); null when absent or not a map.
Dynamic mapEntry(const Dynamic& map, std::string_view keyText);

// A path piece: `name[2][0]` is the name and its indices. An index is read from its text less
// the closing bracket: leading spaces and a sign allowed, digits up to the first other
// character, no digits gives 0.
struct PathPiece {
    std::string name;
    std::vector<int> indices;
};
PathPiece parsePiece(std::string_view piece);

// How a walk reads one piece of a path from the value reached so far.
using StepReader = Dynamic (*)(const Dynamic& from, const std::string& piece);
// The one walk of a path: from `start`, each piece read by `step` on the value reached so far.
// Its users differ only in the step (the script host's among them).
Dynamic walk(Dynamic start, std::span<const std::string> pieces, StepReader step);

// Walks a dotted path with indexed pieces ("boyfriend.scale.x", "notes[2].x"), each piece read as
// a member by name, or by key from a map, then by its indices. A missing step reads as null and
// the walk goes on from null; indexing null throws.
Dynamic getPath(const Dynamic& root, std::string_view path);
// Walks all but the last piece, then writes it (a property write unless `property` is false).
// Gives the value stored (the setter's result for a property).
Dynamic setPath(const Dynamic& root, std::string_view path, const Dynamic& value, bool property = true);

}  // namespace Reflect
