/*
 * Implements the dynamic value and its record and map containers. A value is a variant whose index
 * doubles as its Kind, so the order of Storage and of Kind must stay the same. Containers are held
 * by shared pointer: copying a value copies the handle, and a change through one copy is seen
 * through the others. Both containers keep their entries in insertion order in a vector and use a
 * hash index only to find positions, so whatever shifts entries must rebuild that index.
 */
#include "core/Dynamic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

#include "core/ClassInfo.h"
#include "core/EnumInfo.h"
#include "core/ListView.h"
#include "core/MapView.h"
#include "core/ScriptMemory.h"
#include "core/Std.h"

namespace {

// The get() methods return references, so an absent key needs a null that outlives the call; one
// constant serves them all.
const Dynamic& nullValue() {
    static const Dynamic value;
    return value;
}

}  // namespace

// ---- DynObject ----

bool DynObject::has(std::string_view key) const { return find(key) != nullptr; }

const Dynamic& DynObject::get(std::string_view key) const {
    const Dynamic* v = find(key);
    return v ? *v : nullValue();
}

namespace {

// Objects with fewer keys (a chart's sections, a row of settings: most of them) are searched in
// order; only larger ones keep an index, which costs an allocation per key.
constexpr size_t INDEXED_FROM = 16;

}  // namespace

Dynamic* DynObject::find(std::string_view key) {
    return const_cast<Dynamic*>(static_cast<const DynObject&>(*this).find(key));
}

// The index is empty below INDEXED_FROM entries, so the size decides where to look. The pointer
// found holds only until the entries next change.
const Dynamic* DynObject::find(std::string_view key) const {
    if (entries_.size() < INDEXED_FROM) {
        for (const auto& entry : entries_)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void DynObject::set(std::string_view key, Dynamic value) {
    if (Dynamic* v = find(key)) {
        *v = std::move(value);
        return;
    }
    append(std::string(key), std::move(value));
}

// The entries a, b, a with values 1, 2, 3 end up as a = 3, b = 2: the second a is found and
// overwritten in place.
void DynObject::assign(std::span<std::pair<std::string, Dynamic>> from) {
    clear();
    entries_.reserve(from.size());
    for (auto& [key, value] : from) {
        if (Dynamic* v = find(key)) *v = std::move(value);
        else append(std::move(key), std::move(value));
    }
}

// The 16th entry builds the index for all the entries at once; from the 17th on, only the new one
// is added. The key is read back from the entry because the argument has been moved from.
void DynObject::append(std::string key, Dynamic value) {
    entries_.emplace_back(std::move(key), std::move(value));
    if (entries_.size() == INDEXED_FROM) reindex();
    else if (entries_.size() > INDEXED_FROM) index_.emplace(entries_.back().first, entries_.size() - 1);
}

bool DynObject::remove(std::string_view key) {
    // Erasing moves the later entries anyway, so the search is in order too.
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == key; });
    if (at == entries_.end()) return false;
    entries_.erase(at);
    // Positions after the erased entry have moved down by one. Going from 16 entries to 15 also
    // drops the index, matching the test in find().
    reindex();
    return true;
}

void DynObject::clear() {
    entries_.clear();
    index_.clear();
}

std::vector<std::string> DynObject::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

void DynObject::reindex() {
    index_.clear();
    if (entries_.size() < INDEXED_FROM) return;
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

// ---- DynMap ----

Dynamic DynMap::normaliseKey(const Dynamic& key) const {
    switch (kind_) {
        case KeyKind::String:
            return key.isNull() ? Dynamic() : Dynamic(key.toString());
        case KeyKind::Int:
            return Dynamic(static_cast<int>(key.toInt()));
        default:
            return key;
    }
}

std::string DynMap::indexKey(const Dynamic& key) const {
    switch (kind_) {
        case KeyKind::String:
            // The marker keeps a null key apart from the text "null".
            return key.isNull() ? std::string("\x01null") : key.toString();
        case KeyKind::Int:
            return std::to_string(key.toInt());
        case KeyKind::Object:
            // Object keys go by address, so two records with equal contents are two different
            // keys.
            return std::to_string(reinterpret_cast<uintptr_t>(key.identity()));
        case KeyKind::Enum:
            break;
    }
    // Enum values compare by enum, constructor and arguments.
    return key.toString();
}

bool DynMap::exists(const Dynamic& key) const { return index_.count(indexKey(key)) != 0; }

const Dynamic& DynMap::get(const Dynamic& key) const {
    auto it = index_.find(indexKey(key));
    return it == index_.end() ? nullValue() : entries_[it->second].second;
}

// An existing key keeps its place and its stored form; only the value changes.
void DynMap::set(const Dynamic& key, Dynamic value) {
    std::string k = indexKey(key);
    auto it = index_.find(k);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The size before the append is the new entry's position, so this has to come first.
    index_.emplace(std::move(k), entries_.size());
    entries_.emplace_back(normaliseKey(key), std::move(value));
}

bool DynMap::remove(const Dynamic& key) {
    auto it = index_.find(indexKey(key));
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Later entries have shifted down, so their indexed positions are stale until this runs;
    // removal therefore costs time in proportion to the map's size.
    reindex();
    return true;
}

void DynMap::clear() {
    entries_.clear();
    index_.clear();
}

void DynMap::reindex() {
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(indexKey(entries_[i].first), i);
}

// ---- Dynamic ----

namespace {

// The containers waiting to be released by the outermost release running on this thread.
thread_local std::vector<Dynamic>* t_releasing = nullptr;

}  // namespace

// Runs from the destructor while the value still holds its container. If this is the last hold,
// the containers inside are moved to a work list, and the outermost call empties that list. For a
// list nested as [[[]]], the outer release queues the middle list, releasing that queues the inner
// one, and the inner one queues nothing, so the stack stays shallow however deep the nesting goes.
void Dynamic::releaseContainer() noexcept {
    // The destructor and `take` test these positions by number; reordering Storage without
    // updating them stops the build here.
    static_assert(std::is_same_v<std::variant_alternative_t<FIRST_CONTAINER, Storage>, std::shared_ptr<DynArray>>);
    static_assert(std::is_same_v<std::variant_alternative_t<LAST_CONTAINER, Storage>, std::shared_ptr<DynMap>>);
    // The list of what waits is the release's own: letting go is never refused for want of memory.
    ScriptMemory::Scope releasing(nullptr);
    std::vector<Dynamic> local;
    const bool outermost = t_releasing == nullptr;
    std::vector<Dynamic>& work = outermost ? local : *t_releasing;
    auto take = [&work](Dynamic& d) {
        // The move leaves a null pointer behind in the container, so when that emptied value is
        // destroyed later its own release returns at once.
        if (d.v_.index() >= FIRST_CONTAINER && d.v_.index() <= LAST_CONTAINER) work.push_back(std::move(d));
    };
    if (auto* a = std::get_if<std::shared_ptr<DynArray>>(&v_)) {
        // With other holders left, the contents are still in use and must stay where they are.
        if (!*a || a->use_count() != 1) return;
        for (Dynamic& d : **a) take(d);
    } else if (auto* o = std::get_if<std::shared_ptr<DynObject>>(&v_)) {
        if (!*o || o->use_count() != 1) return;
        for (auto& entry : (*o)->entries_) take(entry.second);
    } else if (auto* m = std::get_if<std::shared_ptr<DynMap>>(&v_)) {
        if (!*m || m->use_count() != 1) return;
        for (auto& entry : (*m)->entries_) {
            // Keys can be containers as well, in an Object map for example.
            take(entry.first);
            take(entry.second);
        }
    }
    // A nested release stops here, since its contents are already on the outermost call's list.
    if (!outermost || work.empty()) return;
    // Each value released here hands its own inner containers to `work` rather than recursing.
    t_releasing = &work;
    while (!work.empty()) {
        // Moved out before the pop because destroying `next`, at the end of each pass, can append
        // to `work`.
        Dynamic next = std::move(work.back());
        work.pop_back();
    }
    // `local` is about to go out of scope, and the next release on this thread must find itself
    // outermost.
    t_releasing = nullptr;
}

// A null pointer becomes Null here and in the constructors below, so a value built as a pointer
// kind has something behind it, and asArray() and its like dereference without a check.
Dynamic::Dynamic(std::shared_ptr<DynArray> a) : v_(a ? Storage(std::move(a)) : Storage()) {}
Dynamic::Dynamic(std::shared_ptr<DynObject> o) : v_(o ? Storage(std::move(o)) : Storage()) {}
Dynamic::Dynamic(std::shared_ptr<DynMap> m) : v_(m ? Storage(std::move(m)) : Storage()) {}
Dynamic::Dynamic(std::shared_ptr<DynFunction> f) : v_(f ? Storage(std::move(f)) : Storage()) {}
// The pointer alone decides: a reference that names a class but has no object becomes Null, and
// the class is dropped.
Dynamic::Dynamic(InstanceRef r) {
    if (r.ptr) v_ = std::move(r);
}
Dynamic::Dynamic(const ClassInfo* cls) {
    if (cls) v_ = cls;
}
Dynamic::Dynamic(const EnumInfo* e) {
    if (e) v_ = e;
}
Dynamic::Dynamic(std::shared_ptr<const EnumValueData> e) {
    if (e) v_ = std::move(e);
}

Dynamic Dynamic::array(DynArray items) { return Dynamic(std::make_shared<DynArray>(std::move(items))); }
Dynamic Dynamic::object() { return Dynamic(std::make_shared<DynObject>()); }
Dynamic Dynamic::map(DynMap::KeyKind kind) { return Dynamic(std::make_shared<DynMap>(kind)); }

Dynamic Dynamic::function(int arity, std::function<Dynamic(std::vector<Dynamic>&)> fn) {
    auto f = std::make_shared<DynFunction>();
    f->arity = arity;
    f->fn = std::move(fn);
    return Dynamic(std::move(f));
}

int32_t Dynamic::toInt() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(v_) ? 1 : 0;
        case Kind::Int:
            return std::get<int32_t>(v_);
        case Kind::Float:
            return Std::toInt32(std::get<double>(v_));
        case Kind::String:
            return Std::leadingInt(std::get<std::string>(v_)).value_or(0);
        default:
            return 0;
    }
}

double Dynamic::toFloat() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(v_) ? 1.0 : 0.0;
        case Kind::Int:
            return std::get<int32_t>(v_);
        case Kind::Float:
            return std::get<double>(v_);
        case Kind::String: {
            double d = Std::parseFloat(std::get<std::string>(v_));
            // Text that does not parse as a number comes back as NaN, which is turned into 0 as in
            // toInt().
            return std::isnan(d) ? 0.0 : d;
        }
        default:
            return 0.0;
    }
}

// Goes through the Int, so 0.5 truncates to 0 and is false, and so is the text "true", which has
// no leading number; the text "2" is true.
bool Dynamic::toBool() const {
    if (isBool()) return std::get<bool>(v_);
    return toInt() != 0;
}

std::string Dynamic::toString() const { return Std::string(*this); }

// Asking for an array from an Int reads "Expected Array, got Int".
void Dynamic::wrongKind(Kind have, std::string_view want) {
    throw DynamicError("Expected " + std::string(want) + ", got " + std::string(kindName(have)));
}

const std::string& Dynamic::asString() const {
    if (!isString()) wrongKind(kind(), "String");
    return std::get<std::string>(v_);
}

// Const covers the handle and not what it refers to, so the contents can be changed through a
// const value, and every holder sees the change.
DynArray& Dynamic::asArray() const { return *arrayPtr(); }
DynObject& Dynamic::asObject() const { return *objectPtr(); }
DynMap& Dynamic::asMap() const { return *mapPtr(); }

const std::shared_ptr<DynArray>& Dynamic::arrayPtr() const {
    if (!isArray()) wrongKind(kind(), "Array");
    return std::get<std::shared_ptr<DynArray>>(v_);
}

const std::shared_ptr<DynObject>& Dynamic::objectPtr() const {
    if (!isObject()) wrongKind(kind(), "Object");
    return std::get<std::shared_ptr<DynObject>>(v_);
}

const std::shared_ptr<DynMap>& Dynamic::mapPtr() const {
    if (!isMap()) wrongKind(kind(), "Map");
    return std::get<std::shared_ptr<DynMap>>(v_);
}

const InstanceRef& Dynamic::asInstance() const {
    if (!isInstance()) wrongKind(kind(), "Instance");
    return std::get<InstanceRef>(v_);
}

DynFunction& Dynamic::asFunction() const {
    if (!isFunction()) wrongKind(kind(), "Function");
    return *std::get<std::shared_ptr<DynFunction>>(v_);
}

const ClassInfo* Dynamic::asClass() const {
    if (!isClass()) wrongKind(kind(), "Class");
    return std::get<const ClassInfo*>(v_);
}

const EnumInfo* Dynamic::asEnum() const {
    if (!isEnum()) wrongKind(kind(), "Enum");
    return std::get<const EnumInfo*>(v_);
}

const EnumValueData& Dynamic::asEnumValue() const {
    if (!isEnumValue()) wrongKind(kind(), "EnumValue");
    return *std::get<std::shared_ptr<const EnumValueData>>(v_);
}

Dynamic Dynamic::call(std::vector<Dynamic> args) const {
    DynFunction& f = asFunction();
    // A function of arity 3 called with one argument receives two nulls after it. Surplus
    // arguments are passed on, and arity -1 leaves the list as given.
    if (f.arity >= 0 && args.size() < static_cast<size_t>(f.arity)) args.resize(static_cast<size_t>(f.arity));
    return f.fn(args);
}

Dynamic Dynamic::at(int index) const {
    if (index < 0) return {};
    // A view over a list is an Instance and not an Array, so it has to be tried before the array
    // test turns it away.
    if (const ListView* list = ListView::of(*this))
        return static_cast<size_t>(index) < list->size() ? list->get(static_cast<size_t>(index)) : Dynamic();
    if (!isArray()) return {};
    const DynArray& a = asArray();
    return static_cast<size_t>(index) < a.size() ? a[static_cast<size_t>(index)] : Dynamic();
}

// The text key goes through the map's own key conversion, so on an Int map "12" reads the entry
// for 12.
Dynamic Dynamic::operator[](std::string_view key) const {
    if (isObject()) return asObject().get(key);
    if (isMap()) return asMap().get(Dynamic(key));
    if (const MapView* map = MapView::of(*this)) return map->get(Dynamic(key));
    return {};
}

// Equality of containers, instances and functions, and the keys of Object maps, rest on this
// address.
const void* Dynamic::identity() const {
    switch (kind()) {
        case Kind::Array:
            return std::get<std::shared_ptr<DynArray>>(v_).get();
        case Kind::Object:
            return std::get<std::shared_ptr<DynObject>>(v_).get();
        case Kind::Map:
            return std::get<std::shared_ptr<DynMap>>(v_).get();
        case Kind::Instance: {
            // Two views of one container are the same value.
            if (const ListView* list = ListView::of(*this)) return list->target();
            if (const MapView* map = MapView::of(*this)) return map->target();
            return std::get<InstanceRef>(v_).ptr.get();
        }
        case Kind::Function:
            return std::get<std::shared_ptr<DynFunction>>(v_).get();
        case Kind::Class:
            return std::get<const ClassInfo*>(v_);
        case Kind::Enum:
            return std::get<const EnumInfo*>(v_);
        case Kind::EnumValue:
            return std::get<std::shared_ptr<const EnumValueData>>(v_).get();
        default:
            return nullptr;
    }
}

bool Dynamic::operator==(const Dynamic& other) const {
    // Tested before the kinds are compared, because Int and Float are different kinds and 1 must
    // equal 1.0. A NaN is unequal even to itself.
    if (isNumber() && other.isNumber()) {
        if (isInt() && other.isInt()) return asInt() == other.asInt();
        return toFloat() == other.toFloat();
    }
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return asBool() == other.asBool();
        case Kind::String:
            return asString() == other.asString();
        case Kind::EnumValue: {
            // Argument-less constructors are shared values; values with arguments compare as the
            // platform's enum equality does: same constructor and equal arguments.
            const EnumValueData& a = asEnumValue();
            const EnumValueData& b = other.asEnumValue();
            // The arguments are compared with this same operator, so containers among them still
            // go by identity: two values of one constructor, each holding its own array [1], are
            // not equal.
            return a.enumInfo == b.enumInfo && a.index == b.index && a.args == b.args;
        }
        default:
            return identity() == other.identity();
    }
}

// The names match those the accessors pass to wrongKind(), so both halves of its message use the
// same words.
std::string_view kindName(Dynamic::Kind kind) {
    switch (kind) {
        case Dynamic::Kind::Null:
            return "Null";
        case Dynamic::Kind::Bool:
            return "Bool";
        case Dynamic::Kind::Int:
            return "Int";
        case Dynamic::Kind::Float:
            return "Float";
        case Dynamic::Kind::String:
            return "String";
        case Dynamic::Kind::Array:
            return "Array";
        case Dynamic::Kind::Object:
            return "Object";
        case Dynamic::Kind::Map:
            return "Map";
        case Dynamic::Kind::Instance:
            return "Instance";
        case Dynamic::Kind::Function:
            return "Function";
        case Dynamic::Kind::Class:
            return "Class";
        case Dynamic::Kind::Enum:
            return "Enum";
        case Dynamic::Kind::EnumValue:
            return "EnumValue";
    }
    // Reached only by a value outside the enum; with no default case above, a compiler can warn
    // when a new kind is left out.
    return "Unknown";
}
