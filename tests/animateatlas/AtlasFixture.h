/*
 * Builds the JSON text and the pixels of a texture atlas in code, so a test can state just the
 * parts it cares about. The builders nest from the inside out: elements go into a frame, frames
 * into a layer, layers into a symbol and symbols into an animation. library() parses the finished
 * texts into a SpriteAnimationLibrary, while MemoryAtlas serves them through the lookups that
 * AtlasFrameMaker takes. Names and fragments are pasted in without escaping, so they must already
 * be valid inside JSON.
 */
#pragma once

// Small atlas documents and sheets written by the tests themselves.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animateatlas/AtlasFrameMaker.h"
#include "animateatlas/SpriteAnimationLibrary.h"
#include "core/Json.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"

namespace atlasfix {

// Puts commas between parts but none at the ends. An empty list gives an empty string, which the
// callers' brackets turn into a valid empty array.
inline std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? "," : "") + parts[i];
    return s;
}

inline std::string num(double v) {
    // to_string writes six decimals, so 1 becomes 1.000000 and anything finer than a millionth is
    // rounded away.
    std::string s = std::to_string(v);
    return s;
}

// Mind the argument order: both scales, a and d, come before the off-diagonal b and c. The
// defaults give the identity, so matrix(10, 5) is a plain move with 10 in m30 and 5 in m31.
inline std::string matrix(double tx = 0, double ty = 0, double a = 1, double d = 1, double b = 0, double c = 0) {
    return R"({"m00":)" + num(a) + R"(,"m01":)" + num(b) + R"(,"m02":0,"m03":0,"m10":)" + num(c) + R"(,"m11":)" +
           num(d) + R"(,"m12":0,"m13":0,"m20":0,"m21":0,"m22":1,"m23":0,"m30":)" + num(tx) + R"(,"m31":)" + num(ty) +
           R"(,"m32":0,"m33":1})";
}

// A sheet sprite placed directly on a keyframe.
inline std::string sprite(const std::string& name, double x = 0, double y = 0) {
    return R"({"ATLAS_SPRITE_instance":{"name":")" + name + R"(","Position":{"x":)" + num(x) + R"(,"y":)" + num(y) +
           "}}}";
}

// An instance of a symbol; `extra` adds keys (",\"loop\":\"playonce\"").
inline std::string instance(const std::string& name, double tx = 0, double ty = 0, const std::string& extra = "") {
    // extra lands directly after the matrix, so it has to begin with a comma.
    return R"({"SYMBOL_Instance":{"SYMBOL_name":")" + name + R"(","Instance_Name":"i","Matrix3D":)" + matrix(tx, ty) +
           extra + "}}";
}

inline std::string frame(int index, int duration, const std::vector<std::string>& elements = {},
                         const std::string& label = "") {
    std::string s = R"({"index":)" + std::to_string(index) + R"(,"duration":)" + std::to_string(duration);
    // An empty label leaves the name key out altogether instead of writing an empty one.
    if (!label.empty()) s += R"(,"name":")" + label + "\"";
    return s + R"(,"elements":[)" + join(elements) + "]}";
}

inline std::string layer(const std::string& name, const std::vector<std::string>& frames) {
    return R"({"Layer_name":")" + name + R"(","Frames":[)" + join(frames) + "]}";
}

inline std::string symbol(const std::string& name, const std::vector<std::string>& layers) {
    return R"({"SYMBOL_name":")" + name + R"(","TIMELINE":{"LAYERS":[)" + join(layers) + "]}}";
}

// `metadata` is the whole metadata value ("" leaves the key out).
inline std::string animation(const std::string& main, const std::vector<std::string>& symbols = {},
                             const std::string& metadata = "") {
    // main is pasted as the value of ANIMATION, so it must be a complete JSON object such as the
    // text symbol() returns.
    std::string s = R"({"ANIMATION":)" + main + R"(,"SYMBOL_DICTIONARY":{"Symbols":[)" + join(symbols) + "]}";
    if (!metadata.empty()) s += R"(,"metadata":)" + metadata;
    return s + "}";
}

struct SheetSprite {
    std::string name;
    int x, y, w, h;
    // Last and defaulted, so a sprite can be written as {"a", 0, 0, 10, 20} with rotation off.
    bool rotated = false;
};

inline std::string spritemap(const std::vector<SheetSprite>& sprites) {
    std::vector<std::string> entries;
    for (const auto& s : sprites)
        entries.push_back(R"({"SPRITE":{"name":")" + s.name + R"(","x":)" + std::to_string(s.x) + R"(,"y":)" +
                          std::to_string(s.y) + R"(,"w":)" + std::to_string(s.w) + R"(,"h":)" + std::to_string(s.h) +
                          R"(,"rotated":)" + (s.rotated ? "true" : "false") + "}}");
    return R"({"ATLAS":{"SPRITES":[)" + join(entries) + R"(]},"meta":{"app":"test"}})";
}

// A sheet where each sprite's rectangle is filled with its own colour.
inline std::shared_ptr<BitmapData> sheet(int w, int h, const std::vector<std::pair<SheetSprite, uint32_t>>& fills) {
    auto bmp = std::make_shared<BitmapData>(w, h, true, 0);
    // Fills x, y, w and h exactly as given and ignores rotated, so a rotated sprite needs the size
    // it occupies on the sheet. Where rectangles overlap, the later colour wins.
    for (const auto& [s, colour] : fills) bmp->fillRect(FlxRect(s.x, s.y, s.w, s.h), colour);
    return bmp;
}

inline Dynamic parse(const std::string& text) {
    JsonResult r = Json::parse(text);
    // Throwing with the text included makes a broken fixture fail at its source instead of later
    // as a puzzling test result.
    if (!r.ok()) throw std::runtime_error("fixture does not parse: " + r.error + " in " + text);
    return r.value;
}

inline std::shared_ptr<SpriteAnimationLibrary> library(const std::string& animationJson,
                                                       const std::string& spritemapJson,
                                                       std::shared_ptr<BitmapData> texture = nullptr) {
    // Tests that do not look at pixels can leave the texture out and get a one by one bitmap.
    auto made = SpriteAnimationLibrary::create(parse(animationJson), parse(spritemapJson),
                                               texture ? texture : std::make_shared<BitmapData>(1, 1, true, 0));
    if (!made.library) throw std::runtime_error("fixture atlas refused: " + made.error);
    return made.library;
}

// An atlas folder held in memory, for AtlasFrameMaker::construct.
struct MemoryAtlas {
    std::map<std::string, std::string> files;  // "images/<key>/Animation.json" -> text
    std::map<std::string, std::shared_ptr<FlxGraphic>> images;

    void put(const std::string& key, const std::string& animationJson, const std::string& spritemapJson,
             std::shared_ptr<BitmapData> texture) {
        files["images/" + key + "/Animation.json"] = animationJson;
        files["images/" + key + "/spritemap.json"] = spritemapJson;
        // Image keys carry neither the images/ prefix nor an extension, unlike the file keys: for
        // "hero" they are "hero/spritemap" and "images/hero/spritemap.json". Passing no texture
        // leaves the sheet missing, which lets a test cover that case.
        if (texture) images[key + "/spritemap"] = FlxGraphic::fromBitmapData(texture, false, "", false);
    }
    AtlasFrameMaker::Sources sources() const {
        // The three lookups capture this, so the MemoryAtlas must outlive the returned Sources and
        // stay where it is. They read the maps when called, so files put in later are found too.
        return {
            [this](const std::string& k) { return files.count(k) != 0; },
            [this](const std::string& k) -> std::optional<std::string> {
                auto it = files.find(k);
                // A missing file gives no value, which differs from a file that is present but
                // empty.
                if (it == files.end()) return std::nullopt;
                return it->second;
            },
            [this](const std::string& k) -> std::shared_ptr<FlxGraphic> {
                auto it = images.find(k);
                return it == images.end() ? nullptr : it->second;
            },
        };
    }
};

}  // namespace atlasfix
