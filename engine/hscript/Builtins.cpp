/*
 * Carries out method calls on the built-in String, Array and Map values of script code. Each entry
 * point packs the value and its arguments into a small call record, and dispatch looks the name up
 * in that kind's table and runs the function found there. The table functions have no state of
 * their own: they read arguments through helpers that put up with missing ones, and change a list
 * or map in place through the record. Callbacks go back to the interpreter through the CallBack in
 * the array record, so methods that run one work on a copy of the list.
 */
#include "hscript/Builtins.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/Std.h"
#include "hscript/ScriptError.h"

namespace hscript {

namespace {

// A missing argument and an explicit null are treated alike: both give the fallback.
int intArg(const std::vector<Dynamic>& args, size_t i, int fallback) {
    return i < args.size() && !args[i].isNull() ? args[i].toInt() : fallback;
}

std::string textArg(const std::vector<Dynamic>& args, size_t i) {
    return i < args.size() && !args[i].isNull() ? Std::string(args[i]) : std::string();
}

Dynamic argAt(const std::vector<Dynamic>& args, size_t i) { return i < args.size() ? args[i] : Dynamic(); }

// Positions of `substr`/`slice` arguments: negative counts from the end, clamped to the text.
int clampPosition(int pos, int length) {
    // For a length of 5, -2 becomes 3, -9 becomes 0 and 8 becomes 5, so the result can be used as
    // an offset without another check.
    if (pos < 0) pos = std::max(0, length + pos);
    return std::min(pos, length);
}

// The keys are views and own no text, so they must point at something that outlives the table, as
// the string literals below do. The methods are plain function pointers and so cannot capture;
// what they need comes in through Call.
template <class Call> using MethodTable = std::unordered_map<std::string_view, Dynamic (*)(Call&)>;

// Borrows the text and the arguments for the length of one call.
struct StringCall {
    const std::string& s;
    std::vector<Dynamic>& a;
    int len;
};

std::string changeCase(const std::string& s, int (*to)(int)) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(to(static_cast<unsigned char>(c)));
    return out;
}

Dynamic split(StringCall& c) {
    std::string sep = textArg(c.a, 0);
    DynArray out;
    // One piece per byte. An empty separator must not reach the loop below: it would be found at
    // start each time and the loop would not move on.
    if (sep.empty()) {
        for (char ch : c.s) out.emplace_back(std::string(1, ch));
    } else {
        size_t start = 0;
        while (true) {
            size_t p = c.s.find(sep, start);
            // The text between two separators is kept even when empty: "a,,b" gives "a", "" and
            // "b", and a text without the separator gives itself as the only piece.
            out.emplace_back(c.s.substr(start, p == std::string::npos ? std::string::npos : p - start));
            if (p == std::string::npos) break;
            start = p + sep.size();
        }
    }
    return Dynamic::array(std::move(out));
}

const MethodTable<StringCall> kStringMethods = {
    {"length", [](StringCall& c) { return Dynamic(c.len); }},
    {"toUpperCase", [](StringCall& c) { return Dynamic(changeCase(c.s, [](int ch) { return std::toupper(ch); })); }},
    {"toLowerCase", [](StringCall& c) { return Dynamic(changeCase(c.s, [](int ch) { return std::tolower(ch); })); }},
    {"charAt",
     [](StringCall& c) {
         int i = intArg(c.a, 0, 0);
         // Out of range gives an empty text here, while charCodeAt gives null.
         return Dynamic(i >= 0 && i < c.len ? std::string(1, c.s[static_cast<size_t>(i)]) : std::string());
     }},
    {"charCodeAt",
     [](StringCall& c) {
         int i = intArg(c.a, 0, 0);
         if (i < 0 || i >= c.len) return Dynamic();
         // Through unsigned char, so that a byte such as 0xE9 reads as 233 and not as a negative
         // number.
         return Dynamic(static_cast<int>(static_cast<unsigned char>(c.s[static_cast<size_t>(i)])));
     }},
    {"indexOf",
     [](StringCall& c) {
         // Clamped before the cast, as a negative start would turn into a huge size_t.
         int from = std::clamp(intArg(c.a, 1, 0), 0, c.len);
         size_t p = c.s.find(textArg(c.a, 0), static_cast<size_t>(from));
         return Dynamic(p == std::string::npos ? -1 : static_cast<int>(p));
     }},
    {"lastIndexOf",
     [](StringCall& c) {
         // The start is the last position at which a match may begin; left out, the whole text is
         // searched.
         int from = std::clamp(intArg(c.a, 1, c.len), 0, c.len);
         size_t p = c.s.rfind(textArg(c.a, 0), static_cast<size_t>(from));
         return Dynamic(p == std::string::npos ? -1 : static_cast<int>(p));
     }},
    {"split", split},
    {"substr",
     [](StringCall& c) {
         int pos = clampPosition(intArg(c.a, 0, 0), c.len);
         int count = intArg(c.a, 1, c.len - pos);
         // A negative count leaves that many characters off the end: for "abcdef", substr(1, -2)
         // takes 6 - 1 - 2 = 3 characters, "bcd".
         if (count < 0) count = std::max(0, c.len - pos + count);
         return Dynamic(c.s.substr(static_cast<size_t>(pos), static_cast<size_t>(std::min(count, c.len - pos))));
     }},
    {"substring",
     [](StringCall& c) {
         int start = std::clamp(intArg(c.a, 0, 0), 0, c.len);
         int end = std::clamp(intArg(c.a, 1, c.len), 0, c.len);
         // Bounds in the wrong order are swapped, so (4, 1) equals (1, 4). Unlike substr, a
         // negative position means 0 and is not counted from the end.
         if (start > end) std::swap(start, end);
         return Dynamic(c.s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
     }},
    {"toString", [](StringCall& c) { return Dynamic(c.s); }},
};

// Here len is the size before the method runs, while arr is the live list; a method that has
// changed the list must ask arr for the new size.
struct ArrayCall {
    const Dynamic& self;
    DynArray& arr;
    std::vector<Dynamic>& a;
    const CallBack& call;
    int len;
    Dynamic arg(size_t i) const { return argAt(a, i); }
};

// indexOf and contains search forward from an optional start; lastIndexOf searches the whole list.
int findFrom(const ArrayCall& c) {
    Dynamic v = c.arg(0);
    // A negative start is taken as 0, and one past the end finds nothing.
    for (int i = std::max(0, intArg(c.a, 1, 0)); i < c.len; ++i)
        if (c.arr[static_cast<size_t>(i)] == v) return i;
    return -1;
}

// map and filter walk a copy: the callback may change the list.
template <bool keepResult> Dynamic mapOrFilter(ArrayCall& c) {
    Dynamic fn = c.arg(0);
    DynArray source = c.arr;
    DynArray out;
    out.reserve(source.size());
    for (const Dynamic& v : source) {
        // A fresh vector for each call, because the callee gets it by reference and may resize it.
        std::vector<Dynamic> callArgs{v};
        Dynamic r = c.call(fn, callArgs);
        // For filter only a Bool true keeps the item; null, numbers and texts drop it.
        if (keepResult) out.push_back(r);
        else if (r.isBool() && r.asBool()) out.push_back(v);
    }
    return Dynamic::array(std::move(out));
}

Dynamic copied(DynArray::const_iterator from, DynArray::const_iterator to) {
    return Dynamic::array(DynArray(from, to));
}

const MethodTable<ArrayCall> kArrayMethods = {
    {"length", [](ArrayCall& c) { return Dynamic(c.len); }},
    {"push",
     [](ArrayCall& c) {
         c.arr.push_back(c.arg(0));
         // Asked from the list, since len still holds the size before the push.
         return Dynamic(static_cast<int>(c.arr.size()));
     }},
    {"pop",
     [](ArrayCall& c) {
         if (c.arr.empty()) return Dynamic();
         // Copied out first, as pop_back destroys the element.
         Dynamic v = c.arr.back();
         c.arr.pop_back();
         return v;
     }},
    {"shift",
     [](ArrayCall& c) {
         if (c.arr.empty()) return Dynamic();
         Dynamic v = c.arr.front();
         c.arr.erase(c.arr.begin());
         return v;
     }},
    {"unshift",
     [](ArrayCall& c) {
         c.arr.insert(c.arr.begin(), c.arg(0));
         return Dynamic();
     }},
    {"insert",
     [](ArrayCall& c) {
         int pos = intArg(c.a, 0, 0);
         // With 4 items, -1 becomes 3 and inserts before the last one. A position past the end
         // appends.
         if (pos < 0) pos = std::max(0, c.len + pos);
         c.arr.insert(c.arr.begin() + std::min(pos, c.len), c.arg(1));
         return Dynamic();
     }},
    {"remove",
     [](ArrayCall& c) {
         // Takes out the first equal item only and tells whether there was one.
         auto it = std::find(c.arr.begin(), c.arr.end(), c.arg(0));
         if (it == c.arr.end()) return Dynamic(false);
         c.arr.erase(it);
         return Dynamic(true);
     }},
    {"indexOf", [](ArrayCall& c) { return Dynamic(findFrom(c)); }},
    {"contains", [](ArrayCall& c) { return Dynamic(findFrom(c) >= 0); }},
    {"lastIndexOf",
     [](ArrayCall& c) {
         Dynamic v = c.arg(0);
         for (int i = c.len - 1; i >= 0; --i)
             if (c.arr[static_cast<size_t>(i)] == v) return Dynamic(i);
         return Dynamic(-1);
     }},
    {"join",
     [](ArrayCall& c) {
         std::string sep = textArg(c.a, 0), out;
         for (size_t i = 0; i < c.arr.size(); ++i) {
             const std::string piece = Std::string(c.arr[i]);
             if (i) out += sep;
             out += piece;
         }
         return Dynamic(out);
     }},
    {"concat",
     [](ArrayCall& c) {
         Dynamic other = c.arg(0);
         const DynArray none;
         // An argument that is not a list adds nothing. The empty list is a named local so that
         // the reference stays valid to the end.
         const DynArray& more = other.isArray() ? other.asArray() : none;
         DynArray out;
         out.reserve(c.arr.size() + more.size());
         out.insert(out.end(), c.arr.begin(), c.arr.end());
         out.insert(out.end(), more.begin(), more.end());
         return Dynamic::array(std::move(out));
     }},
    {"copy", [](ArrayCall& c) { return copied(c.arr.begin(), c.arr.end()); }},
    {"reverse",
     [](ArrayCall& c) {
         std::reverse(c.arr.begin(), c.arr.end());
         return Dynamic();
     }},
    {"slice",
     [](ArrayCall& c) {
         int start = clampPosition(intArg(c.a, 0, 0), c.len);
         int end = c.a.size() > 1 && !c.a[1].isNull() ? clampPosition(c.a[1].toInt(), c.len) : c.len;
         // Turns crossed bounds into an empty result: slice(3, 1) would otherwise build a list
         // from a backward range.
         if (end < start) end = start;
         return copied(c.arr.begin() + start, c.arr.begin() + end);
     }},
    {"splice",
     [](ArrayCall& c) {
         int start = clampPosition(intArg(c.a, 0, 0), c.len);
         // A missing or negative count removes nothing, and a large one stops at the end of the
         // list.
         int count = std::clamp(intArg(c.a, 1, 0), 0, c.len - start);
         // The removed items must be copied before the erase below destroys them.
         Dynamic removed = copied(c.arr.begin() + start, c.arr.begin() + start + count);
         c.arr.erase(c.arr.begin() + start, c.arr.begin() + start + count);
         return removed;
     }},
    {"resize",
     [](ArrayCall& c) {
         // A negative size empties the list; it is raised to 0 before the cast can make it huge.
         const size_t size = static_cast<size_t>(std::max(intArg(c.a, 0, 0), 0));
         c.arr.resize(size);
         return Dynamic();
     }},
    {"map", mapOrFilter<true>},
    {"filter", mapOrFilter<false>},
    {"sort",
     [](ArrayCall& c) {
         Dynamic fn = c.arg(0);
         // Sorted on a copy: a comparer that touches the list must not see it half sorted.
         DynArray items = c.arr;
         // Items that compare equal keep their order. A negative answer from the comparer puts x
         // before y.
         std::stable_sort(items.begin(), items.end(), [&](const Dynamic& x, const Dynamic& y) {
             std::vector<Dynamic> callArgs{x, y};
             return c.call(fn, callArgs).toInt() < 0;
         });
         // The list is replaced only once sorting is done: an error in the comparer leaves it as
         // it was, and changes the comparer made to it are overwritten.
         c.self.asArray() = std::move(items);
         return Dynamic();
     }},
    {"toString", [](ArrayCall& c) { return Dynamic(Std::string(c.self)); }},
};

struct MapCall {
    const Dynamic& self;
    DynMap& m;
    std::vector<Dynamic>& a;
    Dynamic arg(size_t i) const { return argAt(a, i); }
};

// keys lists the keys, iterator the values.
template <bool keys> Dynamic listEntries(MapCall& c) {
    DynArray out;
    out.reserve(c.m.size());
    // Gives a list apart from the map, so code may change the map while it walks the result.
    for (const auto& [k, v] : c.m.entries()) out.push_back(keys ? k : v);
    return Dynamic::array(std::move(out));
}

const MethodTable<MapCall> kMapMethods = {
    {"get", [](MapCall& c) { return c.m.get(c.arg(0)); }},
    {"set",
     [](MapCall& c) {
         const Dynamic key = c.arg(0), value = c.arg(1);
         c.m.set(key, value);
         return Dynamic();
     }},
    {"exists", [](MapCall& c) { return Dynamic(c.m.exists(c.arg(0))); }},
    {"remove",
     [](MapCall& c) {
         const Dynamic key = c.arg(0);
         return Dynamic(c.m.remove(key));
     }},
    {"clear",
     [](MapCall& c) {
         c.m.clear();
         return Dynamic();
     }},
    {"keys", listEntries<true>},
    {"iterator", listEntries<false>},
    {"copy",
     [](MapCall& c) {
         // The new map takes the key kind of the old one, then its entries one by one.
         Dynamic out = Dynamic::map(c.m.keyKind());
         for (const auto& [k, v] : c.m.entries()) out.asMap().set(k, v);
         return out;
     }},
    {"toString", [](MapCall& c) { return Dynamic(Std::string(c.self)); }},
};

template <class Call>
Dynamic dispatch(const MethodTable<Call>& table, const char* kind, const std::string& name, Call& call, int line) {
    auto it = table.find(name);
    // The line comes from the caller, so the error points at the script's call.
    if (it == table.end()) throw ScriptError(line, std::string(kind) + " has no method " + name);
    return it->second(call);
}

}  // namespace

Dynamic stringMethod(const std::string& s, const std::string& name, std::vector<Dynamic>& args, int line) {
    StringCall call{s, args, static_cast<int>(s.size())};
    return dispatch(kStringMethods, "String", name, call, line);
}

Dynamic arrayMethod(const Dynamic& self, const std::string& name, std::vector<Dynamic>& args, int line,
                    const CallBack& callBack) {
    // self is const, but the list it refers to is not: the methods change that list itself.
    DynArray& arr = self.asArray();
    ArrayCall call{self, arr, args, callBack, static_cast<int>(arr.size())};
    return dispatch(kArrayMethods, "Array", name, call, line);
}

Dynamic mapMethod(const Dynamic& self, const std::string& name, std::vector<Dynamic>& args, int line) {
    MapCall call{self, self.asMap(), args};
    return dispatch(kMapMethods, "Map", name, call, line);
}

}  // namespace hscript
