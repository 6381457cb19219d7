#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "animateatlas/AnimationData.h"
#include "core/Dynamic.h"
#include "gfx/BitmapData.h"

class SpriteSymbol;
class SpriteMovieClip;

// One Adobe Animate atlas in memory: every symbol and sheet sprite by name, the sheet bitmap,
// and per-name pools of idle symbol objects that the drawing borrows and returns.
class SpriteAnimationLibrary : public std::enable_shared_from_this<SpriteAnimationLibrary> {
public:
    static constexpr const char* BITMAP_SYMBOL_NAME = "___atlas_sprite___";
    static const std::string& bitmapSymbolName();
    // The identity, shared by every element converted from a sheet sprite; never modified.
    static const std::shared_ptr<const Matrix3DData> STD_MATRIX3D_DATA;

    struct Made {
        std::shared_ptr<SpriteAnimationLibrary> library;
        std::string error;
    };
    // From the two parsed documents and the sheet. A document that does not hold an atlas gives
    // no library and a message naming the problem.
    static Made create(const Dynamic& animationDocument, const Dynamic& atlasDocument,
                       std::shared_ptr<BitmapData> texture);
    // From records already read.
    static std::shared_ptr<SpriteAnimationLibrary> create(AnimationData data, const AtlasData& atlas,
                                                          std::shared_ptr<BitmapData> texture);

    double frameRate = 24;
    std::unordered_map<std::string, SpriteData> _atlas;
    std::unordered_map<std::string, std::shared_ptr<SymbolData>> _symbolData;
    std::unordered_map<std::string, std::vector<std::shared_ptr<SpriteSymbol>>> _symbolPool;
    std::string _defaultSymbolName;
    std::shared_ptr<BitmapData> _texture;
    bool smoothing = true;

    void parseAnimationData(AnimationData& data);
    std::shared_ptr<SymbolData> preprocessSymbolData(std::shared_ptr<SymbolData> symbolData);
    void parseAtlasData(const AtlasData& atlas);

    bool hasAnimation(const std::string& name) const { return hasSymbol(name); }
    // Throws std::invalid_argument "Symbol not found: <name>" for a name the library lacks.
    std::shared_ptr<SpriteMovieClip> createAnimation(bool noAntialiasing,
                                                     const std::optional<std::string>& symbol = std::nullopt);
    std::vector<std::string> getAnimationNames(const std::string& prefix = "") const;
    const SpriteData* getSpriteData(const std::string& name) const;
    bool hasSymbol(const std::string& name) const { return _symbolData.count(name) != 0; }
    // None for a name the library does not hold.
    std::shared_ptr<SpriteSymbol> getSymbol(const std::string& name);
    void putSymbol(const std::shared_ptr<SpriteSymbol>& symbol);
    std::vector<std::shared_ptr<SpriteSymbol>>& getSymbolPool(const std::string& name);
    std::shared_ptr<SymbolData> getSymbolData(const std::string& name) const;

    // A message for content that would draw wrongly or not end: a sheet sprite name the index
    // does not hold, a symbol that contains itself, nesting deeper than MAX_SYMBOL_DEPTH. Empty
    // when the atlas is sound.
    std::string validate() const;

private:
    SpriteAnimationLibrary() = default;
};
