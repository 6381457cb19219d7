/*
 * Turns the two parsed atlas documents into checked records and answers which keyframe covers a
 * timeline frame. The two public readers walk their document from the top through small helpers,
 * passing down a path such as `ANIMATION.TIMELINE.LAYERS[0]`; the first problem throws a
 * `ReadError`, which they catch and turn into the error text. `FrameMap` is built separately from
 * a layer's frames and relies on the ranges checked during reading. The registrations at the end
 * expose the records by name, with nested ones handed out as references into their owner.
 */
#include "animateatlas/AnimationData.h"

#include "animateatlas/LoopMode.h"
#include "animateatlas/SymbolType.h"
#include "core/ClassBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

// The record keeps the uneven spelling of the document's keys (`RedMultiplier`, `AlphaOffset`), so
// the members are matched up one by one.
ColorTransform ColorData::toColorTransform() const {
    ColorTransform t;
    t.redMultiplier = RedMultiplier;
    t.greenMultiplier = greenMultiplier;
    t.blueMultiplier = blueMultiplier;
    t.alphaMultiplier = alphaMultiplier;
    t.redOffset = redOffset;
    t.greenOffset = greenOffset;
    t.blueOffset = blueOffset;
    t.alphaOffset = AlphaOffset;
    return t;
}

// Keeps `painted` as intervals that do not overlap, keyed by their start; each keyframe clears its
// own range and then fills it. With index 0, duration 10 followed by index 3, duration 4, the
// first keyframe is left with [0,3) and [7,10) and the second gets [3,7). Ranges that no keyframe
// covers stay as gaps.
FrameMap FrameMap::build(const std::vector<FrameData>& frames) {
    // Painted in list order so that a later keyframe covers an earlier one where they overlap.
    std::map<int, Span> painted;
    for (size_t k = 0; k < frames.size(); ++k) {
        const FrameData& f = frames[k];
        // A keyframe of no duration covers nothing, but `k` still counts it, so `keyframe` remains
        // an index into the full list.
        if (f.duration < 1) continue;
        int start = f.index;
        int end = f.index + f.duration;  // the reader keeps this inside int range
        auto it = painted.lower_bound(start);
        if (it != painted.begin()) {
            auto prev = std::prev(it);
            // Since the intervals do not overlap, only the one just before `start` can reach past
            // it from the left.
            if (prev->second.end > start) {
                Span tail = prev->second;
                prev->second.end = start;
                // A shorter keyframe laid inside a longer one splits it, and the longer one shows
                // again from `end` on.
                if (tail.end > end) painted[end] = Span{end, tail.end, tail.keyframe};
            }
        }
        it = painted.lower_bound(start);
        // Intervals starting inside the new range are dropped if they also end in it. One that
        // reaches further keeps its part from `end` on: [5,12) under a new [3,7) becomes [7,12).
        // No later interval can start before `end` then, so the loop stops.
        while (it != painted.end() && it->first < end) {
            if (it->second.end > end) {
                // Copied out first, because the erase destroys the entry `it` refers to.
                Span rest{end, it->second.end, it->second.keyframe};
                painted.erase(it);
                painted[end] = rest;
                break;
            }
            it = painted.erase(it);
        }
        painted[start] = Span{start, end, int(k)};
    }
    FrameMap map;
    map.spans_.reserve(painted.size());
    // The map yields the spans ordered by start, which the binary search in `find` depends on.
    for (auto& [start, span] : painted)
        if (span.end > span.start) map.spans_.push_back(span);
    return map;
}

// Steps back from the first span starting after `frame` to the last one starting at or before it,
// then tests the exclusive end. With spans [0,3) and [7,10), frame 2 falls in the first, while 5
// (a gap) and 10 (past the end) both give -1.
int FrameMap::find(int frame) const {
    auto it = std::upper_bound(spans_.begin(), spans_.end(), frame, [](int f, const Span& s) { return f < s.start; });
    if (it == spans_.begin()) return -1;
    --it;
    return frame < it->end ? it->keyframe : -1;
}

namespace {

// Thrown by `fail` and caught in the two public readers. It does not derive from std::exception,
// so a handler for that type would not catch it.
struct ReadError {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    // The document root has no path, so its messages go out without a prefix.
    throw ReadError{where.empty() ? what : where + ": " + what};
}

// The result refers into the parsed document, which has to outlive it. A key written as null
// counts as missing, not as a wrong type.
const Dynamic& requireObject(const Dynamic& parent, const char* key, const std::string& where) {
    if (!parent.isObject()) fail(where, "is not an object");
    const Dynamic* v = parent.asObject().find(key);
    if (v == nullptr || v->isNull()) fail(where, std::string("\"") + key + "\" is missing");
    if (!v->isObject()) fail(where, std::string("\"") + key + "\" is not an object");
    return *v;
}

const DynArray& requireArray(const Dynamic& parent, const char* key, const std::string& where) {
    // A parent that is not an object is reported as lacking the key, so the callers check the
    // parent beforehand to get the more exact message.
    const Dynamic* v = parent.isObject() ? parent.asObject().find(key) : nullptr;
    if (v == nullptr || v->isNull()) fail(where, std::string("\"") + key + "\" is missing");
    if (!v->isArray()) fail(where, std::string("\"") + key + "\" is not a list");
    return v->asArray();
}

// Absent or null keys read as null.
const Dynamic& optional(const Dynamic& parent, const char* key) {
    // One shared null stands for each absent key, so a reference can be returned in that case too.
    // A parent that is not an object reads the same way, which lets `readAtlasData` look for
    // `SPRITES` in an `ATLAS` that is null.
    static const Dynamic none;
    const Dynamic* v = parent.isObject() ? parent.asObject().find(key) : nullptr;
    return v == nullptr ? none : *v;
}

// Names may be written as numbers; those count as their decimal text.
std::string requireName(const Dynamic& parent, const char* key, const std::string& where) {
    const Dynamic& v = optional(parent, key);
    if (v.isString()) return v.asString();
    if (v.isNumber()) return v.toString();
    if (v.isNull()) fail(where, std::string("\"") + key + "\" is missing");
    fail(where, std::string("\"") + key + "\" is not a text");
}

std::optional<std::string> optionalText(const Dynamic& parent, const char* key, const std::string& where) {
    const Dynamic& v = optional(parent, key);
    if (v.isNull()) return std::nullopt;
    if (v.isString()) return v.asString();
    if (v.isNumber()) return v.toString();
    // Only absence is forgiven: a list, an object or a Boolean under an optional key still ends
    // the read.
    fail(where, std::string("\"") + key + "\" is not a text");
}

// `fallback` covers only an absent or null key. The test for finite values also matters to
// `integer`: a NaN compares false against both of its limits and would slip through to the cast.
double number(const Dynamic& parent, const char* key, double fallback, const std::string& where) {
    const Dynamic& v = optional(parent, key);
    if (v.isNull()) return fallback;
    if (!v.isNumber()) fail(where, std::string("\"") + key + "\" is not a number");
    double d = v.toFloat();
    if (!std::isfinite(d)) fail(where, std::string("\"") + key + "\" is not a finite number");
    return d;
}

// Integer keys take numbers cut toward zero; values outside 32 bits are refused rather than
// wrapped.
int integer(const Dynamic& parent, const char* key, const std::string& where) {
    // Cutting comes before the range check, so 3.9 gives 3, -3.9 gives -3, and 2147483647.5 is
    // still accepted as 2147483647. The check is made on the double because converting one that
    // int cannot hold is undefined behaviour.
    double d = std::trunc(number(parent, key, 0, where));
    if (d < double(std::numeric_limits<int32_t>::min()) || d > double(std::numeric_limits<int32_t>::max()))
        fail(where, std::string("\"") + key + "\" is out of range");
    return int(d);
}

// Builds the path of a list entry, counted from 0: `ANIMATION.TIMELINE` with key `LAYERS` and
// index 2 gives `ANIMATION.TIMELINE.LAYERS[2]`.
std::string at(const std::string& where, const char* key, size_t i) {
    return where + "." + key + "[" + std::to_string(i) + "]";
}

std::shared_ptr<const SpriteInstanceData> readSpriteInstance(const Dynamic& v, const std::string& where) {
    if (!v.isObject()) fail(where, "is not an object");
    auto s = std::make_shared<SpriteInstanceData>();
    s->name = requireName(v, "name", where);
    // `Position` itself is required, but a coordinate left out of it is 0.
    const Dynamic& pos = requireObject(v, "Position", where);
    s->positionX = number(pos, "x", 0, where + ".Position");
    s->positionY = number(pos, "y", 0, where + ".Position");
    return s;
}

// The symbol name and `Matrix3D` are required; the other keys may be absent, and `firstFrame` is
// then 0. `symbolType` and `loop` are kept as written without a test against the known values, so
// code that uses them must be ready for an unknown text or none.
std::shared_ptr<const SymbolInstanceData> readSymbolInstance(const Dynamic& v, const std::string& where) {
    if (!v.isObject()) fail(where, "is not an object");
    auto s = std::make_shared<SymbolInstanceData>();
    s->SYMBOL_name = requireName(v, "SYMBOL_name", where);
    s->Instance_Name = optionalText(v, "Instance_Name", where).value_or("");
    const Dynamic& bitmap = optional(v, "bitmap");
    if (!bitmap.isNull()) s->bitmap = readSpriteInstance(bitmap, where + ".bitmap");
    s->symbolType = optionalText(v, "symbolType", where);
    s->firstFrame = integer(v, "firstFrame", where);
    s->loop = optionalText(v, "loop", where);

    const Dynamic& m = requireObject(v, "Matrix3D", where);
    auto matrix = std::make_shared<Matrix3DData>();
    std::string mw = where + ".Matrix3D";
    // Missing entries read as 0, not as the 1 that an identity matrix has in `m00` and `m11`, so
    // an empty `Matrix3D` object scales the picture to nothing.
    matrix->m00 = number(m, "m00", 0, mw);
    matrix->m01 = number(m, "m01", 0, mw);
    matrix->m10 = number(m, "m10", 0, mw);
    matrix->m11 = number(m, "m11", 0, mw);
    matrix->m30 = number(m, "m30", 0, mw);
    matrix->m31 = number(m, "m31", 0, mw);
    // Stored only once it is filled, because the record holds it through a pointer to const.
    s->Matrix3D = matrix;

    const Dynamic& color = optional(v, "color");
    if (!color.isNull()) {
        std::string cw = where + ".color";
        if (!color.isObject()) fail(cw, "is not an object");
        ColorData c;
        // Multipliers fall back to 1 and offsets to 0, the values that change nothing, so a
        // `color` naming only `alphaMultiplier` affects opacity alone.
        c.RedMultiplier = number(color, "RedMultiplier", 1, cw);
        c.greenMultiplier = number(color, "greenMultiplier", 1, cw);
        c.blueMultiplier = number(color, "blueMultiplier", 1, cw);
        c.alphaMultiplier = number(color, "alphaMultiplier", 1, cw);
        c.redOffset = number(color, "redOffset", 0, cw);
        c.greenOffset = number(color, "greenOffset", 0, cw);
        c.blueOffset = number(color, "blueOffset", 0, cw);
        c.AlphaOffset = number(color, "AlphaOffset", 0, cw);
        s->color = c;
    }

    const Dynamic& filters = optional(v, "filters");
    if (!filters.isNull()) {
        std::string fw = where + ".filters";
        if (!filters.isObject()) fail(fw, "is not an object");
        FilterData f;
        const Dynamic& blur = optional(filters, "BlurFilter");
        // A `BlurFilter` that is not an object is passed over, although `filters` itself must be
        // one. Once it is an object, its numbers are checked like the others and can end the read.
        if (blur.isObject()) {
            f.hasBlurFilter = true;
            f.blurX = number(blur, "blurX", 0, fw + ".BlurFilter");
            f.blurY = number(blur, "blurY", 0, fw + ".BlurFilter");
            f.quality = integer(blur, "quality", fw + ".BlurFilter");
        }
        f.hasGlowFilter = optional(filters, "GlowFilter").isObject();
        s->filters = f;
    }
    return s;
}

FrameData readFrame(const Dynamic& v, const std::string& where) {
    if (!v.isObject()) fail(where, "is not an object");
    FrameData f;
    f.index = integer(v, "index", where);
    f.duration = integer(v, "duration", where);
    // With both values at 0 or above, a keyframe's end cannot lie before its start, and no frame
    // number is negative.
    if (f.index < 0) fail(where, "index is negative");
    if (f.duration < 0) fail(where, "duration is negative");
    f.name = optionalText(v, "name", where);
    const DynArray& elements = requireArray(v, "elements", where);
    f.elements.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string ew = at(where, "elements", i);
        const Dynamic& e = elements[i];
        if (!e.isObject()) fail(ew, e.isNull() ? "is null" : "is not an object");
        ElementData el;
        const Dynamic& sprite = optional(e, "ATLAS_SPRITE_instance");
        if (!sprite.isNull()) {
            // The symbol instance beside it is replaced by the sprite, so it is not read.
            el.ATLAS_SPRITE_instance = readSpriteInstance(sprite, ew + ".ATLAS_SPRITE_instance");
        } else {
            const Dynamic& inst = optional(e, "SYMBOL_Instance");
            if (!inst.isNull()) el.SYMBOL_Instance = readSymbolInstance(inst, ew + ".SYMBOL_Instance");
        }
        // An element with neither kind of instance is kept with both pointers null, so code
        // walking `elements` has to test them.
        f.elements.push_back(std::move(el));
    }
    return f;
}

// Reads a symbol with its whole timeline. `TIMELINE`, `LAYERS` and each layer's `Frames` must be
// present, though the lists may be empty; a missing layer name becomes an empty text.
std::shared_ptr<SymbolData> readSymbol(const Dynamic& v, const std::string& where) {
    if (!v.isObject()) fail(where, v.isNull() ? "is null" : "is not an object");
    auto s = std::make_shared<SymbolData>();
    s->SYMBOL_name = requireName(v, "SYMBOL_name", where);
    std::string tw = where + ".TIMELINE";
    const Dynamic& timeline = requireObject(v, "TIMELINE", where);
    const DynArray& layers = requireArray(timeline, "LAYERS", tw);
    s->TIMELINE.LAYERS.reserve(layers.size());
    for (size_t l = 0; l < layers.size(); ++l) {
        std::string lw = at(tw, "LAYERS", l);
        const Dynamic& layer = layers[l];
        if (!layer.isObject()) fail(lw, layer.isNull() ? "is null" : "is not an object");
        LayerData ld;
        ld.Layer_name = optionalText(layer, "Layer_name", lw).value_or("");
        const DynArray& frames = requireArray(layer, "Frames", lw);
        ld.Frames.reserve(frames.size());
        int64_t length = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            ld.Frames.push_back(readFrame(frames[k], at(lw, "Frames", k)));
            const FrameData& f = ld.Frames.back();
            // `length` is the first index plus all durations so far, which differs from the last
            // keyframe's end where keyframes overlap or leave gaps. Both are held to the limit:
            // two keyframes at index 0 lasting 40000 frames each end at 40000, but add up to 80000
            // and are refused.
            if (k == 0) length = f.index;
            length += f.duration;
            // Added in 64 bits, since an index and a duration that each fit an int may not fit as
            // a sum. Passing this test is what lets `FrameMap::build` add them as plain ints.
            if (int64_t(f.index) + f.duration > MAX_TIMELINE_FRAMES || length > MAX_TIMELINE_FRAMES)
                fail(at(lw, "Frames", k),
                     "the timeline is longer than " + std::to_string(MAX_TIMELINE_FRAMES) + " frames");
        }
        s->TIMELINE.LAYERS.push_back(std::move(ld));
    }
    return s;
}

}  // namespace

AnimationRead readAnimationData(const Dynamic& document) {
    AnimationRead r;
    try {
        if (!document.isObject()) fail("", "the document is not an object");
        AnimationData d;
        d.ANIMATION = readSymbol(requireObject(document, "ANIMATION", ""), "ANIMATION");
        const Dynamic& dict = requireObject(document, "SYMBOL_DICTIONARY", "");
        const DynArray& symbols = requireArray(dict, "Symbols", "SYMBOL_DICTIONARY");
        d.Symbols.reserve(symbols.size());
        for (size_t i = 0; i < symbols.size(); ++i)
            d.Symbols.push_back(readSymbol(symbols[i], at("SYMBOL_DICTIONARY", "Symbols", i)));
        const Dynamic& metadata = optional(document, "metadata");
        if (metadata.isObject()) {
            const Dynamic& rate = optional(metadata, "framerate");
            // The frame rate is optional, so absent metadata or a rate that is not a number leaves
            // it empty and the read goes on.
            if (rate.isNumber()) d.framerate = rate.toFloat();
        }
        // Filled in last, so a failure part of the way through leaves `data` empty beside the
        // message.
        r.data = std::move(d);
    } catch (const ReadError& e) {
        r.error = e.message;
    }
    return r;
}

// An absent `ATLAS` or `SPRITES` gives an empty list instead of an error. Each entry that is
// present must wrap a `SPRITE` object with a name, while missing coordinates and sizes are 0.
AtlasRead readAtlasData(const Dynamic& document) {
    AtlasRead r;
    try {
        if (!document.isObject()) fail("", "the document is not an object");
        AtlasData d;
        const Dynamic& atlas = optional(document, "ATLAS");
        if (!atlas.isNull() && !atlas.isObject()) fail("", "\"ATLAS\" is not an object");
        const Dynamic& sprites = optional(atlas, "SPRITES");
        if (!sprites.isNull()) {
            if (!sprites.isArray()) fail("ATLAS", "\"SPRITES\" is not a list");
            const DynArray& list = sprites.asArray();
            d.SPRITES.reserve(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                std::string sw = at("ATLAS", "SPRITES", i);
                const Dynamic& entry = list[i];
                if (!entry.isObject()) fail(sw, entry.isNull() ? "is null" : "is not an object");
                const Dynamic& s = requireObject(entry, "SPRITE", sw);
                sw += ".SPRITE";
                SpriteData sd;
                sd.name = requireName(s, "name", sw);
                sd.x = number(s, "x", 0, sw);
                sd.y = number(s, "y", 0, sw);
                sd.w = number(s, "w", 0, sw);
                sd.h = number(s, "h", 0, sw);
                const Dynamic& rotated = optional(s, "rotated");
                if (!rotated.isNull() && !rotated.isBool()) fail(sw, "\"rotated\" is not a Boolean");
                // Absent or null means not rotated; the type test comes first so that `asBool` is
                // called only on a Boolean.
                sd.rotated = rotated.isBool() && rotated.asBool();
                d.SPRITES.push_back(std::move(sd));
            }
        }
        r.data = std::move(d);
    } catch (const ReadError& e) {
        r.error = e.message;
    }
    return r;
}

// --- The records by name --------------------------------------------------------------------

namespace {

// A list of records held by value, as references to its elements (the owner keeps them alive).
template <class E> Dynamic elementRefs(const std::shared_ptr<void>& owner, std::vector<E>& list) {
    // The entries hold the addresses of the list's elements. Adding to or removing from `list` can
    // move those elements, so it must not be resized while such references are in use; `owner`
    // protects only against the record itself going away.
    DynArray out;
    out.reserve(list.size());
    for (E& e : list) out.push_back(dynamicRef<E>(owner, &e));
    return Dynamic::array(std::move(out));
}

// An empty optional reads as null. A present one is referred to in place, so it must not be reset
// while the reference is in use.
template <class E> Dynamic optionalRef(const std::shared_ptr<void>& owner, std::optional<E>& value) {
    return value ? dynamicRef<E>(owner, &*value) : Dynamic();
}

}  // namespace

REFLECT_CLASS(Matrix3DData, "animateatlas.JSONData.Matrix3DData")
    .constructor<>()
    .field(REFLECTED(Matrix3DData::m00))
    .field(REFLECTED(Matrix3DData::m01))
    .field(REFLECTED(Matrix3DData::m10))
    .field(REFLECTED(Matrix3DData::m11))
    .field(REFLECTED(Matrix3DData::m30))
    .field(REFLECTED(Matrix3DData::m31));

REFLECT_CLASS(ColorData, "animateatlas.JSONData.ColorData")
    .constructor<>()
    .field(REFLECTED(ColorData::RedMultiplier))
    .field(REFLECTED(ColorData::greenMultiplier))
    .field(REFLECTED(ColorData::blueMultiplier))
    .field(REFLECTED(ColorData::alphaMultiplier))
    .field(REFLECTED(ColorData::redOffset))
    .field(REFLECTED(ColorData::greenOffset))
    .field(REFLECTED(ColorData::blueOffset))
    .field(REFLECTED(ColorData::AlphaOffset));

// The two presence flags are not registered, so by name a record without a blur looks the same as
// one whose blur values are all 0.
REFLECT_CLASS(FilterData, "animateatlas.JSONData.FilterData")
    .constructor<>()
    .field(REFLECTED(FilterData::blurX))
    .field(REFLECTED(FilterData::blurY))
    .field(REFLECTED(FilterData::quality));

REFLECT_CLASS(SpriteInstanceData, "animateatlas.JSONData.SpriteInstanceData")
    .constructor<>()
    .field(REFLECTED(SpriteInstanceData::name))
    .reader("Position", [](const std::shared_ptr<void>&, SpriteInstanceData& s) {
        // The record stores two plain numbers, so a new object is built for each read, and writing
        // to its `x` or `y` does not move the sprite.
        Dynamic position = Dynamic::object();
        position.asObject().set("x", Dynamic(s.positionX));
        position.asObject().set("y", Dynamic(s.positionY));
        return position;
    });

// The parts held by shared pointer are registered as plain fields. `color` and `filters` lie
// inside the record by value, so their readers pass on the record's owner to go with the
// reference.
REFLECT_CLASS(SymbolInstanceData, "animateatlas.JSONData.SymbolInstanceData")
    .constructor<>()
    .field(REFLECTED(SymbolInstanceData::SYMBOL_name))
    .field(REFLECTED(SymbolInstanceData::Instance_Name))
    .field(REFLECTED(SymbolInstanceData::bitmap))
    .field(REFLECTED(SymbolInstanceData::symbolType))
    .field(REFLECTED(SymbolInstanceData::firstFrame))
    .field(REFLECTED(SymbolInstanceData::loop))
    .field(REFLECTED(SymbolInstanceData::Matrix3D))
    .reader("color",
            [](const std::shared_ptr<void>& owner, SymbolInstanceData& s) { return optionalRef(owner, s.color); })
    .reader("filters",
            [](const std::shared_ptr<void>& owner, SymbolInstanceData& s) { return optionalRef(owner, s.filters); });

REFLECT_CLASS(ElementData, "animateatlas.JSONData.ElementData")
    .constructor<>()
    .field(REFLECTED(ElementData::SYMBOL_Instance))
    .field(REFLECTED(ElementData::ATLAS_SPRITE_instance));

REFLECT_CLASS(FrameData, "animateatlas.JSONData.FrameData")
    .constructor<>()
    .field(REFLECTED(FrameData::index))
    .field(REFLECTED(FrameData::duration))
    .field(REFLECTED(FrameData::name))
    .reader("elements",
            [](const std::shared_ptr<void>& owner, FrameData& f) { return elementRefs(owner, f.elements); });

// `frameMap` is left out of the registration, so the intervals worked out for a layer are not
// reachable by name.
REFLECT_CLASS(LayerData, "animateatlas.JSONData.LayerData")
    .constructor<>()
    .field(REFLECTED(LayerData::Layer_name))
    .reader("Frames", [](const std::shared_ptr<void>& owner, LayerData& l) { return elementRefs(owner, l.Frames); });

REFLECT_CLASS(TimelineData, "animateatlas.JSONData.TimelineData")
    .constructor<>()
    .reader("LAYERS", [](const std::shared_ptr<void>& owner, TimelineData& t) { return elementRefs(owner, t.LAYERS); })
    .field(REFLECTED(TimelineData::sortedForRender));

REFLECT_CLASS(SymbolData, "animateatlas.JSONData.SymbolData")
    .constructor<>()
    .field(REFLECTED(SymbolData::SYMBOL_name))
    .field(REFLECTED(SymbolData::TIMELINE));

REFLECT_CLASS(SpriteData, "animateatlas.JSONData.SpriteData")
    .constructor<>()
    .field(REFLECTED(SpriteData::name))
    .field(REFLECTED(SpriteData::x))
    .field(REFLECTED(SpriteData::y))
    .field(REFLECTED(SpriteData::w))
    .field(REFLECTED(SpriteData::h))
    .field(REFLECTED(SpriteData::rotated));

namespace {
// The two value sets travel as texts; by name only their validity tests are reached.
struct SymbolTypeSet {};
struct LoopModeSet {};

// A missing argument or one that is not a text answers false instead of raising an error; the test
// for emptiness has to come before `args[0]` is touched.
bool validText(const std::vector<Dynamic>& args, bool (*isValid)(std::string_view)) {
    return !args.empty() && args[0].isString() && isValid(args[0].asString());
}
}  // namespace

REFLECT_CLASS(SymbolTypeSet, "animateatlas.JSONData.SymbolType")
    .staticMethodFn("isValid", 1,
                    [](std::vector<Dynamic>& args) { return Dynamic(validText(args, &SymbolType::isValid)); });

REFLECT_CLASS(LoopModeSet, "animateatlas.JSONData.LoopMode")
    .staticMethodFn("isValid", 1,
                    [](std::vector<Dynamic>& args) { return Dynamic(validText(args, &LoopMode::isValid)); });
