/*
 * Reads, writes, calls and copies values by name, position or dotted path, whatever kind of
 * Dynamic holds them. Member writes meet in writeMember, which passes those on a class to
 * writeStatic, where number limits and the watcher for moved statics apply. Paths are split at
 * dots, each piece is parsed into a name and indices, and the pieces are walked with field,
 * mapEntry and index; a path write reads up to its last piece and stores there. List and map views
 * are handled beside plain arrays and maps, and the copying functions turn them into plain
 * containers first.
 */
#include "core/Reflect.h"

#include <climits>
#include <cmath>
#include <unordered_map>

#include "core/EnumInfo.h"

namespace Reflect {

namespace {

[[noreturn]] void invalidField(std::string_view name) { throw DynamicError("Invalid field:" + std::string(name)); }

// Shared by setField and setProperty; `property` chooses whether a property's setter runs or the
// plain store is used. The result is what an assignment expression yields.
Dynamic writeMember(const Dynamic& object, std::string_view name, const Dynamic& value, bool property) {
    switch (object.kind()) {
        case Dynamic::Kind::Null:
            // A write to null is dropped without an error, so a path whose middle is missing ends
            // quietly here.
            return value;
        case Dynamic::Kind::Object:
            object.asObject().set(name, value);
            return value;
        case Dynamic::Kind::Class:
            // The returned bool is ignored: a static that is unknown or has no usable setter
            // raises nothing, while an instance's unknown member throws below.
            writeStatic(object.asClass(), name, value, property);
            return value;
        case Dynamic::Kind::Instance: {
            const InstanceRef& ref = object.asInstance();
            // findMember works on this copy, and the setters must get the same copy afterwards
            // rather than `ref`.
            InstanceRef self = ref;
            const MemberInfo* m = ref.cls ? ref.cls->findMember(name, self) : nullptr;
            if (!m || m->kind == MemberKind::Method) invalidField(name);
            // The setter's own result is returned, which may differ from the value that was
            // assigned.
            if (property && m->propertySet) return m->propertySet(self, value);
            if (!m->plainSet) invalidField(name);
            m->plainSet(self, value);
            return value;
        }
        default:
            invalidField(name);
    }
}

}  // namespace

Dynamic field(const Dynamic& object, std::string_view name) {
    switch (object.kind()) {
        case Dynamic::Kind::String:
            if (name == "length") return Dynamic(static_cast<int>(object.asString().size()));
            return {};
        case Dynamic::Kind::Array:
            if (name == "length") return Dynamic(static_cast<int>(object.asArray().size()));
            return {};
        case Dynamic::Kind::Object:
            return object.asObject().get(name);
        case Dynamic::Kind::Class: {
            Dynamic out;
            // When readStatic fails it leaves `out` alone, so an unknown static reads as null.
            readStatic(object.asClass(), name, out);
            return out;
        }
        case Dynamic::Kind::Enum: {
            const EnumInfo* e = object.asEnum();
            // The name is looked up first, so constructorValue is asked only for constructors the
            // enum has.
            return e->find(name) ? e->constructorValue(name) : Dynamic();
        }
        case Dynamic::Kind::Instance: {
            const InstanceRef& ref = object.asInstance();
            if (!ref.cls) return {};
            InstanceRef self = ref;
            const MemberInfo* m = ref.cls->findMember(name, self);
            // A member without a getter reads as null, just like a missing one.
            return m && m->get ? m->get(self) : Dynamic();
        }
        default:
            return {};
    }
}

void setField(const Dynamic& object, std::string_view name, const Dynamic& value) {
    writeMember(object, name, value, false);
}

Dynamic setProperty(const Dynamic& object, std::string_view name, const Dynamic& value) {
    return writeMember(object, name, value, true);
}

// Answers for fewer kinds than field does: a string or an array has a readable "length" but
// reports false here. For an instance, methods count as well, since finding the member is enough.
bool hasField(const Dynamic& object, std::string_view name) {
    switch (object.kind()) {
        case Dynamic::Kind::Object:
            return object.asObject().has(name);
        case Dynamic::Kind::Class:
            return object.asClass()->findStatic(name) != nullptr;
        case Dynamic::Kind::Instance: {
            const InstanceRef& ref = object.asInstance();
            InstanceRef self = ref;
            return ref.cls && ref.cls->findMember(name, self);
        }
        default:
            return false;
    }
}

std::vector<std::string> fields(const Dynamic& object) {
    switch (object.kind()) {
        case Dynamic::Kind::Object:
            return object.asObject().keys();
        case Dynamic::Kind::Class:
            return object.asClass()->staticNames();
        case Dynamic::Kind::Instance:
            return object.asInstance().cls ? object.asInstance().cls->instanceFields() : std::vector<std::string>{};
        default:
            return {};
    }
}

bool deleteField(const Dynamic& object, std::string_view name) {
    return object.isObject() && object.asObject().remove(name);
}

Dynamic callMethod(const Dynamic& function, std::vector<Dynamic> args) {
    if (!function.isFunction()) throw DynamicError("Cannot call " + std::string(kindName(function.kind())));
    return function.call(std::move(args));
}

Dynamic callMethod(const Dynamic& object, std::string_view name, std::vector<Dynamic> args) {
    // No receiver is passed to the call, so the function must already know its object; for an
    // instance, the getter was handed `self` when field read it.
    Dynamic fn = field(object, name);
    if (!fn.isFunction()) throw DynamicError("Invalid call to " + std::string(name));
    return fn.call(std::move(args));
}

// Returns false with `out` untouched, which lets a caller tell a missing static from one that
// holds null.
bool readStatic(const ClassInfo* cls, std::string_view name, Dynamic& out) {
    const StaticInfo* s = cls ? cls->findStatic(name) : nullptr;
    if (!s || !s->get) return false;
    out = s->get();
    return true;
}

namespace {

// Engine globals drive the frame loop, the clocks and the sizes: a number none of them can run
// with would stop the game for good, so it never reaches them.
void checkNumber(const ClassInfo& cls, const StaticInfo& s, const Dynamic& value) {
    // Only a static that names its least is held to it; the others convert as they always have.
    if ((s.holds != ValueKind::Number && s.holds != ValueKind::Integer) || !std::isfinite(s.least)) return;
    const double number = value.toFloat();
    // NaN and infinities fail whatever the limit is. With a least of 0 that is not taken, 0 is
    // refused and 0.01 passes; with leastTaken, 0 passes too.
    const bool fits = std::isfinite(number) && (s.leastTaken ? number >= s.least : number > s.least);
    if (fits) return;
    // Read only for the message; it stays null for a static that has no getter.
    Dynamic now;
    if (s.get) now = s.get();
    throw WriteRefused(cls.name() + "." + s.name + " cannot be " + Dynamic(number).toString() + "; it stays " +
                       now.toString());
}

}  // namespace

namespace {
// One watcher for the whole program: setting another replaces it, and null turns watching off.
MovedStaticWatcher movedStaticWatcher = nullptr;
}

void watchMovedStatics(MovedStaticWatcher watcher) { movedStaticWatcher = watcher; }

// The order matters: the number is checked and the old value copied before anything is stored, and
// the watcher hears of the write only once it is done. An exception from the checks therefore
// leaves the static as it was.
bool writeStatic(const ClassInfo* cls, std::string_view name, const Dynamic& value, bool property) {
    const StaticInfo* s = cls ? cls->findStatic(name) : nullptr;
    if (!s || s->kind == MemberKind::Method) return false;
    if (s->plainSet || s->propertySet) checkNumber(*cls, *s, value);
    if (!(property && s->propertySet) && !s->plainSet) return false;
    const MovedStaticWatcher watcher = s->movedByGame && s->get ? movedStaticWatcher : nullptr;
    // A copy and not the value itself, because a list or record could later be changed in place
    // and the old state would be lost.
    const Dynamic before = watcher ? copied(s->get()) : Dynamic();
    // The watcher keeps a copy of what is written, to give the value before it back when the
    // write still stands: a value too deep to copy would stand for good, so it is not written.
    if (watcher) {
        try {
            (void)copied(value);
        } catch (const CopyTooDeep&) {
            throw WriteRefused(cls->name() + "." + s->name + " cannot be a value of more than " +
                               std::to_string(COPY_DEPTH) + " nested lists and records; it stays as it was");
        }
    }
    // The guard above has made sure that plainSet exists whenever this falls through to it.
    if (property && s->propertySet) s->propertySet(value);
    else s->plainSet(value);
    if (watcher) watcher(cls, *s, before);
    return true;
}

Dynamic index(const Dynamic& container, int position) {
    if (container.isNull()) throw DynamicError("Null Object Reference");
    // For a map the position is a key and not a place in the order: 5 looks up the key 5, not the
    // sixth entry.
    if (container.isMap()) return container.asMap().get(Dynamic(position));
    // The view's get needs a position below size(), so negative and too large positions are
    // answered with null here.
    if (const ListView* list = ListView::of(container))
        return position >= 0 && static_cast<size_t>(position) < list->size() ? list->get(static_cast<size_t>(position))
                                                                             : Dynamic();
    if (const MapView* map = MapView::of(container)) return map->get(Dynamic(position));
    return container.at(position);
}

namespace {

// A write may append one entry; one further out would need a run of nulls, which a stray index
// from a script could make hundreds of megabytes long.
void checkGrowth(int position, size_t size) {
    // With 3 entries, 2 overwrites, 3 appends and 4 throws. The position must not be negative, as
    // the cast would turn it into a huge number; setIndex returns before that can happen.
    if (static_cast<size_t>(position) > size)
        throw DynamicError("Index " + std::to_string(position) + " is past the end of a list of " +
                           std::to_string(size) + " entries");
}

}  // namespace

void setIndex(const Dynamic& container, int position, const Dynamic& value) {
    if (container.isNull()) throw DynamicError("Null Object Reference");
    if (container.isMap()) {
        container.asMap().set(Dynamic(position), value);
        return;
    }
    // Both kinds of map are served before the test for negative positions, since -1 is an ordinary
    // key to them.
    if (MapView* map = MapView::of(container)) {
        map->set(Dynamic(position), value);
        return;
    }
    if (position < 0) return;
    if (ListView* list = ListView::of(container)) {
        checkGrowth(position, list->size());
        list->set(static_cast<size_t>(position), value);
        return;
    }
    // Other kinds of value take no indexed write and are passed over without an error.
    if (!container.isArray()) return;
    DynArray& a = container.asArray();
    checkGrowth(position, a.size());
    if (static_cast<size_t>(position) == a.size()) a.push_back(value);
    else a[static_cast<size_t>(position)] = value;
}

// Counts lists only: strings and maps give 0, although field answers "length" for a string.
size_t length(const Dynamic& list) {
    if (list.isArray()) return list.asArray().size();
    if (const ListView* view = ListView::of(list)) return view->size();
    return 0;
}

bool isList(const Dynamic& value) { return value.isArray() || ListView::of(value); }

// Works together with toArray and toMap, which call it on each entry, so views nested inside views
// come out plain too.
Dynamic plainValue(const Dynamic& value) {
    if (const ListView* list = ListView::of(value)) return list->toArray();
    if (const MapView* map = MapView::of(value)) return map->toMap();
    return value;
}

namespace {

// Each container is copied once: one reached again (shared, or holding itself) is the same copy
// again, so a value a script made cyclic or wide copies in the time of its own size.
using Copies = std::unordered_map<const void*, Dynamic>;

Dynamic copiedAt(const Dynamic& value, int depth, Copies& copies) {
    // Views become plain containers first, so the branches below need to know only arrays, objects
    // and maps.
    const Dynamic plain = plainValue(value);
    const void* identity = plain.isArray()    ? static_cast<const void*>(&plain.asArray())
                           : plain.isObject() ? static_cast<const void*>(&plain.asObject())
                           : plain.isMap()    ? static_cast<const void*>(&plain.asMap())
                                              : nullptr;
    // Whatever is not a container is returned as it is; an object instance inside a copied list is
    // therefore still the same instance.
    if (!identity) return plain;
    // The outermost container has depth 0, so COPY_DEPTH levels pass and the next one throws. The
    // test also bounds the recursion, which would otherwise go as deep as the value does.
    if (depth >= COPY_DEPTH)
        throw CopyTooDeep("a value of more than " + std::to_string(COPY_DEPTH) +
                          " nested lists and records cannot be copied");
    if (auto found = copies.find(identity); found != copies.end()) return found->second;
    if (plain.isArray()) {
        Dynamic out = Dynamic::array({});
        // Registered before it is filled: an item that leads back to this array then finds the
        // copy instead of recursing. The entry and `out` share one array, so items added below
        // show in both.
        copies.emplace(identity, out);
        DynArray& items = out.asArray();
        items.reserve(plain.asArray().size());
        for (const Dynamic& item : plain.asArray()) items.push_back(copiedAt(item, depth + 1, copies));
        return out;
    }
    if (plain.isObject()) {
        Dynamic out = Dynamic::object();
        // Registered while still empty, for the same reason as the array: a record that holds
        // itself gets its own copy as the field.
        copies.emplace(identity, out);
        for (const auto& [key, item] : plain.asObject().entries())
            out.asObject().set(key, copiedAt(item, depth + 1, copies));
        return out;
    }
    Dynamic out = Dynamic::map(plain.asMap().keyKind());
    copies.emplace(identity, out);
    // Keys are carried over as they are; only the values are copied in depth.
    for (const auto& [key, item] : plain.asMap().entries()) out.asMap().set(key, copiedAt(item, depth + 1, copies));
    return out;
}

}  // namespace

Dynamic copied(const Dynamic& value) {
    // Fresh for each call: sharing is kept within one copied value, not between two calls.
    Copies copies;
    return copiedAt(value, 0, copies);
}

Dynamic copiedLeavingOut(const Dynamic& record, const std::function<void(const std::string& key)>& leftOut) {
    // Only a record can lose single fields; for other values a CopyTooDeep goes on to the caller
    // and leftOut is not used.
    if (!record.isObject()) return copied(record);
    Dynamic out = Dynamic::object();
    for (const auto& [key, item] : record.asObject().entries()) {
        try {
            // Each field is copied on its own, so depth counts from the field's value, and a list
            // held by two fields becomes two lists. The copy is finished before set runs, so a
            // field that throws leaves nothing half made in `out`.
            out.asObject().set(key, copied(item));
        } catch (const CopyTooDeep&) {
            leftOut(key);
        }
    }
    return out;
}

Dynamic mapEntry(const Dynamic& map, std::string_view keyText) {
    // Views are tested first because isMap covers plain maps only.
    if (const MapView* view = MapView::of(map)) {
        switch (view->keyKind()) {
            case DynMap::KeyKind::String:
                return view->get(Dynamic(keyText));
            case DynMap::KeyKind::Int:
                // The text is turned into a number first, so "12" finds the key 12.
                return view->get(Dynamic(Dynamic(keyText).toInt()));
            default:
                // These keys cannot be built from text, so they are searched in order; the first
                // whose text form or enum constructor name matches wins.
                for (const Dynamic& k : view->keys())
                    if (k.toString() == keyText ||
                        (k.isEnumValue() &&
                         k.asEnumValue().enumInfo->constructors()[static_cast<size_t>(k.asEnumValue().index)].name ==
                             keyText))
                        return view->get(k);
                return {};
        }
    }
    if (!map.isMap()) return {};
    const DynMap& m = map.asMap();
    switch (m.keyKind()) {
        case DynMap::KeyKind::String:
            return m.get(Dynamic(keyText));
        case DynMap::KeyKind::Int:
            return m.get(Dynamic(Dynamic(keyText).toInt()));
        case DynMap::KeyKind::Enum:
            for (const auto& [k, v] : m.entries())
                if (k.isEnumValue()) {
                    const EnumValueData& e = k.asEnumValue();
                    // The bare constructor name is accepted beside the full text form of the key.
                    if (e.enumInfo->constructors()[static_cast<size_t>(e.index)].name == keyText ||
                        k.toString() == keyText)
                        return v;
                }
            return {};
        case DynMap::KeyKind::Object:
            for (const auto& [k, v] : m.entries())
                if (k.toString() == keyText) return v;
            return {};
    }
    return {};
}

// Splits one path piece: "grid[2][1]" gives the name "grid" and the indices 2 and 1, while "grid"
// gives the name and no indices.
PathPiece parsePiece(std::string_view piece) {
    PathPiece out;
    size_t open = piece.find('[');
    out.name = std::string(piece.substr(0, open));
    while (open != std::string_view::npos) {
        size_t next = piece.find('[', open + 1);
        // Runs from after this bracket up to the next opening one, closing bracket included: "2]"
        // for the first index of "grid[2][1]".
        std::string_view part =
            piece.substr(open + 1, next == std::string_view::npos ? std::string_view::npos : next - open - 1);
        // Takes off the closing bracket. The test is needed because removing from an empty view is
        // undefined, as for a piece that ends in "[".
        if (!part.empty()) part.remove_suffix(1);
        out.indices.push_back(Dynamic(part).toInt());
        open = next;
    }
    return out;
}

namespace {

bool isMapLike(const Dynamic& value) { return value.isMap() || MapView::of(value); }

Dynamic readPiece(const Dynamic& object, const PathPiece& piece) {
    // On a map the name is a key, so an entry is read rather than a member of the map object.
    Dynamic value = isMapLike(object) ? mapEntry(object, piece.name) : field(object, piece.name);
    for (int i : piece.indices) value = index(value, i);
    return value;
}

Dynamic pathStep(const Dynamic& object, const std::string& piece) { return readPiece(object, parsePiece(piece)); }

// Gives at least one piece, even for an empty path, and setPath depends on that when it takes the
// last one. "a.b" gives "a" and "b"; "a..b" has an empty piece between them.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        out.emplace_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return out;
        start = dot + 1;
    }
}

}  // namespace

// Each result is the object for the next piece; with no pieces, `start` itself comes back. The
// reader is a parameter, so other ways of reading a piece can use the same walk.
Dynamic walk(Dynamic start, std::span<const std::string> pieces, StepReader step) {
    for (const std::string& piece : pieces) start = step(start, piece);
    return start;
}

// The split pieces live until the whole call ends, which is as long as the span in walk refers to
// them.
Dynamic getPath(const Dynamic& root, std::string_view path) { return walk(root, splitPath(path), pathStep); }

Dynamic setPath(const Dynamic& root, std::string_view path, const Dynamic& value, bool property) {
    const std::vector<std::string> pieces = splitPath(path);
    // Goes up to the holder of the last piece; for a path of one piece that is `root` itself.
    const Dynamic object = walk(root, std::span(pieces).first(pieces.size() - 1), pathStep);
    PathPiece last = parsePiece(pieces.back());
    if (last.indices.empty()) return writeMember(object, last.name, value, property);
    // With indices the member is only read, and the write goes into the container it holds; the
    // member's setter is not run.
    Dynamic container = isMapLike(object) ? mapEntry(object, last.name) : field(object, last.name);
    // Stops one index short: for "grid[2][1]" entry 2 is read here and its entry 1 is written
    // below. If a step gives null, index or setIndex throws.
    for (size_t i = 0; i + 1 < last.indices.size(); ++i) container = index(container, last.indices[i]);
    setIndex(container, last.indices.back(), value);
    return value;
}

}  // namespace Reflect
