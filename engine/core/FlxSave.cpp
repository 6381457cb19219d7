/*
 * Keeps a record of Dynamic values in a slot file as JSON and reads it back with the types JSON
 * alone would lose. bind checks the slot name, works out the file and loads it into data; flush
 * turns data into text and writes it; close flushes and unbinds. On the way out toJson wraps
 * special values in objects with a single '$' key, and on the way in fromJson and fromWrapper undo
 * this, so the two directions must change together. The registration at the end offers the class
 * by name as flixel.util.FlxSave.
 */
#include "core/FlxSave.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/AtomicFile.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/EnumInfo.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/ScriptCalling.h"
#include "core/Std.h"

namespace {

// Wrapper keys: a JSON object with exactly one key that starts with '$' is a typed value.
constexpr const char* FLOAT_KEY = "$float";
// Escapes an ordinary record whose own keys start with '$': {"$x": 1} is stored as {"$object":
// {"$x": 1}} and so cannot be mistaken for a typed value.
constexpr const char* OBJECT_KEY = "$object";
constexpr const char* STRING_MAP_KEY = "$stringMap";
// Int and enum maps are stored as lists of [key, value] pairs, because JSON object keys can only
// be strings.
constexpr const char* INT_MAP_KEY = "$intMap";
constexpr const char* ENUM_MAP_KEY = "$enumMap";
constexpr const char* ENUM_KEY = "$enum";
// Bounds the recursion in both directions; on writing it also ends a record that contains itself.
constexpr int MAX_DEPTH = 256;

Dynamic wrap(const char* key, Dynamic value) {
    Dynamic o = Dynamic::object();
    o.asObject().set(key, std::move(value));
    return o;
}

Dynamic toJson(const Dynamic& v, int depth, bool& cut);

// `cutKeys`, when given, gets the names of the entries whose value was cut.
Dynamic recordToJson(const DynObject& obj, int depth, bool& cut, std::vector<std::string>* cutKeys = nullptr) {
    Dynamic out = Dynamic::object();
    bool needsWrap = false;
    for (const auto& [k, value] : obj.entries()) {
        // One such key is enough to wrap the whole record, even though the reader only treats
        // records with a single key as wrappers.
        if (!k.empty() && k[0] == '$') needsWrap = true;
        // Each entry gets its own flag, so cutKeys names just the entries that lost something.
        // Nested records are converted without cutKeys, which leaves only names from the outermost
        // record in the list.
        bool entryCut = false;
        out.asObject().set(k, toJson(value, depth + 1, entryCut));
        if (!entryCut) continue;
        cut = true;
        if (cutKeys) cutKeys->push_back(k);
    }
    return needsWrap ? wrap(OBJECT_KEY, out) : out;
}

// A value nested past MAX_DEPTH has no saved form: it is written as null, and `cut` is set.
Dynamic toJson(const Dynamic& v, int depth, bool& cut) {
    using K = Dynamic::Kind;
    if (depth > MAX_DEPTH) {
        cut = true;
        return {};
    }
    switch (v.kind()) {
        case K::Float: {
            double d = v.asFloat();
            // Plain JSON numbers with a fraction or exponent already read back as Float.
            if (!std::isfinite(d)) return wrap(FLOAT_KEY, Dynamic(Std::formatFloat(d)));
            return v;
        }
        case K::Array: {
            DynArray out;
            // The caller's flag is passed down, so a cut anywhere inside the list marks the entry
            // that holds it.
            for (const Dynamic& e : v.asArray()) out.push_back(toJson(e, depth + 1, cut));
            return Dynamic::array(std::move(out));
        }
        case K::Object:
            return recordToJson(v.asObject(), depth, cut);
        case K::Map: {
            const DynMap& m = v.asMap();
            if (m.keyKind() == DynMap::KeyKind::String) {
                Dynamic inner = Dynamic::object();
                for (const auto& [k, value] : m.entries())
                    inner.asObject().set(k.toString(), toJson(value, depth + 1, cut));
                return wrap(STRING_MAP_KEY, inner);
            }
            // A map keyed by objects is written as null, and this does not set cut, so flush does
            // not report it.
            if (m.keyKind() == DynMap::KeyKind::Object) return {};
            DynArray pairs;
            // Keys are converted as well, since an enum key needs its own wrapper.
            for (const auto& [k, value] : m.entries())
                pairs.push_back(Dynamic::array({toJson(k, depth + 1, cut), toJson(value, depth + 1, cut)}));
            return wrap(m.keyKind() == DynMap::KeyKind::Int ? INT_MAP_KEY : ENUM_MAP_KEY,
                        Dynamic::array(std::move(pairs)));
        }
        case K::EnumValue: {
            const EnumValueData& e = v.asEnumValue();
            DynArray args;
            for (const Dynamic& a : e.args) args.push_back(toJson(a, depth + 1, cut));
            // Stored as enum name, constructor name and arguments. Names instead of the index let
            // the value survive a reordering of the constructors, but renaming one makes the saved
            // value read back as null.
            return wrap(ENUM_KEY,
                        Dynamic::array({Dynamic(e.enumInfo->name()),
                                        Dynamic(e.enumInfo->constructors()[static_cast<size_t>(e.index)].name),
                                        Dynamic::array(std::move(args))}));
        }
        case K::Instance:
        case K::Function:
        case K::Class:
        case K::Enum:
            // Live objects have no saved form.
            return {};
        default:
            return v;
    }
}

Dynamic fromJson(const Dynamic& v, int depth);

Dynamic fromWrapper(const std::string& key, const Dynamic& inner, int depth) {
    if (key == FLOAT_KEY) {
        if (inner.isString()) {
            const std::string& t = inner.asString();
            if (t == "Infinity") return Dynamic(HUGE_VAL);
            if (t == "-Infinity") return Dynamic(-HUGE_VAL);
            // Takes the remaining texts, such as the one written for NaN.
            return Dynamic(Std::parseFloat(t));
        }
        return Dynamic(inner.toFloat());
    }
    if (key == OBJECT_KEY && inner.isObject()) {
        Dynamic out = Dynamic::object();
        // The entries are decoded one by one instead of passing inner to fromJson, which would
        // take an escaped {"$x": 1} for a wrapper again.
        for (const auto& [k, value] : inner.asObject().entries()) out.asObject().set(k, fromJson(value, depth + 1));
        return out;
    }
    // Decoded entry by entry for the same reason: a map with one key that starts with '$' must
    // stay a map.
    if (key == STRING_MAP_KEY && inner.isObject()) {
        Dynamic out = Dynamic::map(DynMap::KeyKind::String);
        for (const auto& [k, value] : inner.asObject().entries())
            out.asMap().set(Dynamic(k), fromJson(value, depth + 1));
        return out;
    }
    if ((key == INT_MAP_KEY || key == ENUM_MAP_KEY) && inner.isArray()) {
        Dynamic out = Dynamic::map(key == INT_MAP_KEY ? DynMap::KeyKind::Int : DynMap::KeyKind::Enum);
        for (const Dynamic& pair : inner.asArray()) {
            // A malformed pair is skipped and the rest of the map is kept.
            if (!pair.isArray() || pair.asArray().size() != 2) continue;
            Dynamic k = fromJson(pair.at(0), depth + 1);
            // A key can decode to null, for example when its enum no longer exists; that entry is
            // dropped.
            if (k.isNull()) continue;
            out.asMap().set(k, fromJson(pair.at(1), depth + 1));
        }
        return out;
    }
    if (key == ENUM_KEY && inner.isArray()) {
        const EnumInfo* e = EnumInfo::byName(inner.at(0).toString());
        // An unknown enum or constructor gives null, so the other entries of the record still
        // load.
        if (!e || !e->find(inner.at(1).toString())) return {};
        std::vector<Dynamic> args;
        if (inner.at(2).isArray())
            for (const Dynamic& a : inner.at(2).asArray()) args.push_back(fromJson(a, depth + 1));
        // The stored arguments may no longer suit the constructor; a DynamicError then costs this
        // value only.
        try {
            return e->create(inner.at(1).toString(), args);
        } catch (const DynamicError&) {
            return {};
        }
    }
    // An unknown '$' key, or a known one with content of the wrong kind, reads as null.
    return {};
}

Dynamic fromJson(const Dynamic& v, int depth) {
    if (depth > MAX_DEPTH) return {};
    if (v.isArray()) {
        DynArray out;
        for (const Dynamic& e : v.asArray()) out.push_back(fromJson(e, depth + 1));
        return Dynamic::array(std::move(out));
    }
    if (v.isObject()) {
        const DynObject& obj = v.asObject();
        // Only a record with exactly one '$' key is a wrapper: {"$float": "Infinity"} is one,
        // {"$a": 1, "b": 2} is a plain record.
        if (obj.size() == 1 && !obj.entries()[0].first.empty() && obj.entries()[0].first[0] == '$')
            return fromWrapper(obj.entries()[0].first, obj.entries()[0].second, depth);
        Dynamic out = Dynamic::object();
        for (const auto& [k, value] : obj.entries()) out.asObject().set(k, fromJson(value, depth + 1));
        return out;
    }
    return v;
}

// The name has to be a single path component, so separators, the dot entries and embedded zero
// characters are refused.
bool validName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool validPath(const std::string& path) {
    // An empty path is allowed and places the slot directly in the company directory.
    if (path.empty()) return true;
    // A path with a leading slash would replace the whole data directory when joined to it.
    if (path[0] == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    std::stringstream ss(path);
    std::string segment;
    // Only a whole segment of two dots is refused, so "a/../b" fails while "a..b" passes.
    while (std::getline(ss, segment, '/'))
        if (segment == "..") return false;
    return true;
}

// The slot file's text of a record; `tooDeep`, when given, gets the names of the entries whose
// value nests past MAX_DEPTH (written as null, they would read back so).
std::string encodeText(const Dynamic& record, std::vector<std::string>* tooDeep) {
    bool cut = false;
    // Anything but a record is written as an empty record.
    Dynamic json = record.isObject() ? recordToJson(record.asObject(), 0, cut, tooDeep) : Dynamic::object();
    // Integral floats keep a ".0" so that they read back as Float, not Int.
    std::string text = Json::stringifyPretty(json, "\t", true);
    text += '\n';
    return text;
}

// A slot file's record; false with `error` when it cannot be read or is not one.
bool readSlotFile(const std::filesystem::path& file, Dynamic& record, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // A failed open leaves the stream in its fail state, so it is caught here as well.
    if (!in) {
        error = "read failed";
        return false;
    }
    return FlxSave::decode(buffer.str(), record, error);
}

}  // namespace

FlxSave::FlxSave() : data(Dynamic::object()) {}

std::filesystem::path FlxSave::dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the HOME fallback applies; without HOME the current
    // directory is the base.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && home[0] ? home : ".") / ".local" / "share";
}

std::filesystem::path FlxSave::fileFor(const std::string& name, const std::string& path) {
    // The parts are joined as data directory, company, optional path, name, and nothing is created
    // on disk here.
    std::filesystem::path file = dataHome() / company;
    if (!path.empty()) file /= path;
    return file / name;
}

bool FlxSave::bind(const std::string& name, const std::string& path) {
    // The old binding and data are dropped before anything is checked, so unsaved changes need a
    // flush first, and a refused bind leaves the save unbound with an empty record.
    bound_ = false;
    data = Dynamic::object();
    name_ = name;
    path_ = path;
    // company is checked like a name because it also becomes one component of the path.
    if (!validName(name) || !validPath(path) || !validName(company)) {
        trace("FlxSave: refused slot name \"" + name + "\" under \"" + path + "\"");
        file_.clear();
        return false;
    }
    file_ = fileFor(name, path);
    bound_ = true;

    std::error_code ec;
    // A slot without a file is a normal first run: it is bound with an empty record and the result
    // is true. The same holds when ScriptCalling::allows refuses the file.
    if (!std::filesystem::exists(file_, ec) || !ScriptCalling::allows(file_.string(), true)) return true;
    std::string error;
    if (!readSlotFile(file_, data, error)) {
        trace("FlxSave: could not read " + file_.string() + " (" + error + "); starting empty");
        data = Dynamic::object();
    }
    return true;
}

bool FlxSave::flush() {
    if (!bound_) return false;
    // An entry nested too deep would read back as null: the file keeps what it holds for it, the
    // rest is written, and the flush says it was not whole.
    std::vector<std::string> tooDeep;
    // Encodes and looks for entries that are too deep in one pass; if there are none, this text is
    // what gets written.
    std::string text = encodeText(data, &tooDeep);
    if (!tooDeep.empty()) {
        Dynamic onDisk = Dynamic::object();
        std::string ignored;
        // With no readable file there is nothing to preserve, and the deep entries are simply left
        // out.
        if (!readSlotFile(file_, onDisk, ignored)) onDisk = Dynamic::object();
        Dynamic record = Dynamic::object();
        // With data {a: 1, b: too deep} and {b: 7} in the file, the record becomes {a: 1, b: 7}.
        // data itself keeps its deep value.
        for (const auto& [key, value] : data.asObject().entries()) {
            const bool deep = std::find(tooDeep.begin(), tooDeep.end(), key) != tooDeep.end();
            if (!deep) record.asObject().set(key, value);
            else if (onDisk.asObject().has(key)) record.asObject().set(key, onDisk.asObject().get(key));
        }
        for (const std::string& key : tooDeep)
            trace("FlxSave: " + file_.string() + ": \"" + key + "\" nests more than " + std::to_string(MAX_DEPTH) +
                  " lists and records and cannot be written; the file keeps what it held for it");
        text = encodeText(record, nullptr);
    }
    std::string error;
    if (!AtomicFile::write(file_, text, &error)) {
        trace("FlxSave: could not write " + file_.string() + ": " + error);
        return false;
    }
    // False here means that the file was written but some entries kept their old value or are
    // absent.
    return tooDeep.empty();
}

bool FlxSave::close() {
    bool ok = flush();
    // The save is unbound even if the flush failed; data stays in memory, but later flushes return
    // false.
    bound_ = false;
    return ok;
}

bool FlxSave::erase() {
    // The record in memory is emptied even when the file cannot be removed. The binding stays, so
    // a later flush creates the file again.
    data = Dynamic::object();
    if (!bound_ || !ScriptCalling::allows(file_.string(), false)) return false;
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    // Removing a file that does not exist sets no error, so that counts as success.
    return !ec;
}

std::string FlxSave::encode(const Dynamic& record) { return encodeText(record, nullptr); }

bool FlxSave::decode(std::string_view text, Dynamic& record, std::string& error) {
    JsonResult parsed = Json::parse(text);
    if (!parsed.ok()) {
        error = parsed.error;
        return false;
    }
    // Typed values are restored before the check below, so a wrapped "$object" at the top passes
    // as a record while a list or a "$float" is refused.
    Dynamic value = fromJson(parsed.value, 0);
    if (!value.isObject()) {
        error = "not a record";
        return false;
    }
    // Assigned only after every check, so on failure the caller's record is unchanged.
    record = value;
    return true;
}

// name, path and isBound have no setter; by name they change only through bind and close.
REFLECT_CLASS(FlxSave, "flixel.util.FlxSave")
    .constructor<>()
    .field(REFLECTED(FlxSave::data))
    .property(REFLECTED(FlxSave::name), nullptr)
    .property(REFLECTED(FlxSave::path), nullptr)
    .property(REFLECTED(FlxSave::isBound), nullptr)
    .methodFn("bind", -1,
              [](FlxSave& s, std::vector<Dynamic>& a) { return Dynamic(s.bind(textOr(a, 0), textOr(a, 1))); })
    .methodFn("flush", -1, [](FlxSave& s, std::vector<Dynamic>&) { return Dynamic(s.flush()); })
    .methodFn("close", -1, [](FlxSave& s, std::vector<Dynamic>&) { return Dynamic(s.close()); })
    .method(REFLECTED(FlxSave::erase));
