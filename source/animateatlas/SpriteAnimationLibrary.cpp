/*
 * Keeps one atlas as symbols and sheet pieces looked up by name, and lends out symbol objects
 * built from them. Loading rewrites each sheet piece placed on a timeline as an instance of one
 * reserved, empty symbol that carries the bitmap, so pieces and symbols are reached the same way.
 * getSymbol and putSymbol lend and take back objects through pools kept per name, and
 * createAnimation wraps a borrowed symbol in a movie clip. Checking the symbol graph is a separate
 * step, validate(), which neither create runs. The block at the end opens the class to access by
 * name.
 */
#include "animateatlas/SpriteAnimationLibrary.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "animateatlas/LoopMode.h"
#include "animateatlas/SymbolType.h"
#include "animateatlas/displayobject/SpriteMovieClip.h"
#include "animateatlas/displayobject/SpriteSymbol.h"

const std::shared_ptr<const Matrix3DData> SpriteAnimationLibrary::STD_MATRIX3D_DATA = [] {
    auto m = std::make_shared<Matrix3DData>();
    m->m00 = 1;
    m->m11 = 1;
    return std::shared_ptr<const Matrix3DData>(m);
}();

const std::string& SpriteAnimationLibrary::bitmapSymbolName() {
    static const std::string name = BITMAP_SYMBOL_NAME;
    return name;
}

// Reads both documents before building anything, so a failure in either leaves `library` null and
// `error` prefixed with the file at fault. When both are broken, only the animation's problem is
// reported.
SpriteAnimationLibrary::Made SpriteAnimationLibrary::create(const Dynamic& animationDocument,
                                                            const Dynamic& atlasDocument,
                                                            std::shared_ptr<BitmapData> texture) {
    Made made;
    AnimationRead animation = readAnimationData(animationDocument);
    if (!animation.data) {
        made.error = "Animation.json: " + animation.error;
        return made;
    }
    AtlasRead atlas = readAtlasData(atlasDocument);
    if (!atlas.data) {
        made.error = "spritemap.json: " + atlas.error;
        return made;
    }
    made.library = create(std::move(*animation.data), *atlas.data, std::move(texture));
    return made;
}

std::shared_ptr<SpriteAnimationLibrary> SpriteAnimationLibrary::create(AnimationData data, const AtlasData& atlas,
                                                                       std::shared_ptr<BitmapData> texture) {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr from the start, because getSymbol and createAnimation call shared_from_this().
    std::shared_ptr<SpriteAnimationLibrary> lib(new SpriteAnimationLibrary());
    lib->_texture = std::move(texture);
    lib->smoothing = true;
    lib->parseAnimationData(data);
    lib->parseAtlasData(atlas);
    return lib;
}

void SpriteAnimationLibrary::parseAnimationData(AnimationData& data) {
    // A missing, zero or negative rate falls back to 24, so frameRate stays above zero after
    // loading.
    frameRate = data.framerate && *data.framerate > 0 ? *data.framerate : 24;
    _symbolData.clear();
    for (auto& symbol : data.Symbols) {
        if (!symbol) continue;
        std::string name = symbol->SYMBOL_name;
        // Symbols are filed under their own SYMBOL_name, and validate() relies on key and name
        // being equal. Of two symbols with the same name, the later one stays.
        _symbolData[name] = preprocessSymbolData(symbol);
    }
    // Stored after the listed symbols, so the main animation wins over a symbol that shares its
    // name. Without one, _defaultSymbolName keeps the value it had.
    if (data.ANIMATION) {
        preprocessSymbolData(data.ANIMATION);
        _defaultSymbolName = data.ANIMATION->SYMBOL_name;
        _symbolData[_defaultSymbolName] = data.ANIMATION;
    }
    // Added last, so a document symbol using the reserved name is replaced. It has no layers; what
    // it shows comes from the `bitmap` of the instance that refers to it.
    auto bitmapSymbol = std::make_shared<SymbolData>();
    bitmapSymbol->SYMBOL_name = BITMAP_SYMBOL_NAME;
    bitmapSymbol->TIMELINE.sortedForRender = true;
    _symbolData[BITMAP_SYMBOL_NAME] = bitmapSymbol;
}

// Changes the record in place and returns the same pointer. A second call changes nothing: the
// flag stops another reversal, and converted elements no longer hold an ATLAS_SPRITE_instance.
std::shared_ptr<SymbolData> SpriteAnimationLibrary::preprocessSymbolData(std::shared_ptr<SymbolData> symbolData) {
    if (!symbolData) return symbolData;
    TimelineData& timeline = symbolData->TIMELINE;
    // Layers [A, B, C] become [C, B, A]. Reversing again would restore the document's order, hence
    // the flag.
    if (!timeline.sortedForRender) {
        timeline.sortedForRender = true;
        std::reverse(timeline.LAYERS.begin(), timeline.LAYERS.end());
    }
    for (LayerData& layer : timeline.LAYERS) {
        for (FrameData& frame : layer.Frames) {
            for (ElementData& element : frame.elements) {
                if (!element.ATLAS_SPRITE_instance) continue;
                auto instance = std::make_shared<SymbolInstanceData>();
                instance->SYMBOL_name = BITMAP_SYMBOL_NAME;
                instance->Instance_Name = "InstName";
                instance->bitmap = element.ATLAS_SPRITE_instance;
                instance->symbolType = SymbolType::GRAPHIC;
                instance->firstFrame = 0;
                instance->loop = LoopMode::LOOP;
                instance->Matrix3D = STD_MATRIX3D_DATA;
                // The element is emptied only after its bitmap has been copied into the instance,
                // so it ends up holding the symbol instance alone.
                element = ElementData{};
                element.SYMBOL_Instance = std::move(instance);
            }
        }
    }
    return symbolData;
}

// Replaces the whole index, which invalidates pointers handed out earlier by getSpriteData. A
// repeated sprite name keeps its last entry.
void SpriteAnimationLibrary::parseAtlasData(const AtlasData& atlas) {
    _atlas.clear();
    for (const SpriteData& sprite : atlas.SPRITES) _atlas[sprite.name] = sprite;
}

std::shared_ptr<SpriteMovieClip> SpriteAnimationLibrary::createAnimation(bool noAntialiasing,
                                                                         const std::optional<std::string>& symbol) {
    // Set before getSymbol, which copies this flag into a symbol it has to make.
    smoothing = !noAntialiasing;
    const std::string& name = symbol ? *symbol : _defaultSymbolName;
    if (!hasSymbol(name)) throw std::invalid_argument("Symbol not found: " + name);
    return std::make_shared<SpriteMovieClip>(getSymbol(name), shared_from_this());
}

// Matches the prefix with case and sorts without it: "Run" and "idle" come out as idle, Run. The
// empty prefix matches each name, and the reserved bitmap symbol is left out. Sorting is needed
// because the map has no order of its own.
std::vector<std::string> SpriteAnimationLibrary::getAnimationNames(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& [name, data] : _symbolData)
        if (name != BITMAP_SYMBOL_NAME && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    auto lower = [](std::string s) {
        // The cast matters: tolower is undefined for the negative values a plain char may hold in
        // non-ASCII names.
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Names equal but for case keep a fixed order between them.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

// The pointer refers into _atlas and is valid only until the index is loaded again; null means the
// name is not there.
const SpriteData* SpriteAnimationLibrary::getSpriteData(const std::string& name) const {
    auto it = _atlas.find(name);
    return it == _atlas.end() ? nullptr : &it->second;
}

std::shared_ptr<SpriteSymbol> SpriteAnimationLibrary::getSymbol(const std::string& name) {
    auto data = getSymbolData(name);
    // Leaving before the pool lookup keeps an unknown name from gaining an empty pool.
    if (!data) return nullptr;
    auto& pool = getSymbolPool(name);
    if (pool.empty()) {
        auto symbol = std::make_shared<SpriteSymbol>(data, shared_from_this(), _texture);
        symbol->smoothing = smoothing;
        return symbol;
    }
    // Takes the most recently returned object and removes it from the pool, so it has one borrower
    // at a time.
    auto symbol = std::move(pool.back());
    pool.pop_back();
    return symbol;
}

// Resets the symbol and files it under its own name for the next getSymbol. Return each borrowed
// symbol once: a second put would list it twice, and two borrowers would then share it.
void SpriteAnimationLibrary::putSymbol(const std::shared_ptr<SpriteSymbol>& symbol) {
    if (!symbol) return;
    symbol->reset();
    getSymbolPool(symbol->get_symbolName()).push_back(symbol);
    symbol->set_currentFrame(0);
}

// Creates an empty pool on first use. The reference survives later insertions, since an
// unordered_map does not move its elements when it grows.
std::vector<std::shared_ptr<SpriteSymbol>>& SpriteAnimationLibrary::getSymbolPool(const std::string& name) {
    return _symbolPool[name];
}

std::shared_ptr<SymbolData> SpriteAnimationLibrary::getSymbolData(const std::string& name) const {
    auto it = _symbolData.find(name);
    return it == _symbolData.end() ? nullptr : it->second;
}

// Walks the graph depth first with its own stack, so a long chain of symbols cannot exhaust the
// call stack. Unseen is the first enumerator, so a name looked up in `marks` for the first time
// starts as Unseen. Open means on the current path, Done means fully checked.
std::string SpriteAnimationLibrary::validate() const {
    // Every sheet piece must be in the index, and the symbol graph must be a tree of bounded
    // depth: drawing recurses into child symbols, so a cycle would never end.
    enum class Mark { Unseen, Open, Done };
    std::unordered_map<std::string, Mark> marks;
    std::unordered_map<std::string, int> depth;
    struct Step {
        const SymbolData* symbol;
        std::vector<std::string> children;
        size_t next = 0;
    };
    auto childrenOf = [&](const SymbolData& s, std::string& error) {
        std::vector<std::string> names;
        for (const LayerData& layer : s.TIMELINE.LAYERS)
            for (const FrameData& frame : layer.Frames)
                for (const ElementData& element : frame.elements) {
                    const SymbolInstanceData* inst = element.SYMBOL_Instance.get();
                    if (inst == nullptr) continue;
                    // A name the library lacks counts as the bitmap symbol, so the `at` lookups
                    // below always find their entry.
                    std::string name = hasSymbol(inst->SYMBOL_name) ? inst->SYMBOL_name : bitmapSymbolName();
                    if (name == bitmapSymbolName() && inst->bitmap && !getSpriteData(inst->bitmap->name) &&
                        error.empty())
                        error = "symbol \"" + s.SYMBOL_name + "\" shows the sprite \"" + inst->bitmap->name +
                                "\", which spritemap.json does not have";
                    // Each child is listed once, however many frames show it.
                    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
                }
        return names;
    };

    std::vector<std::string> roots;
    for (const auto& [name, data] : _symbolData) roots.push_back(name);
    // Sorted so that the problem reported first does not depend on the map's order.
    std::sort(roots.begin(), roots.end());
    for (const std::string& root : roots) {
        if (marks[root] == Mark::Done) continue;
        std::vector<Step> stack;
        std::string error;
        marks[root] = Mark::Open;
        stack.push_back(Step{_symbolData.at(root).get(), {}, 0});
        stack.back().children = childrenOf(*stack.back().symbol, error);
        if (!error.empty()) return error;
        while (!stack.empty()) {
            Step& top = stack.back();
            if (top.next == top.children.size()) {
                // All children are Done here, so their depths are known. A symbol without children
                // has depth 1, one showing only sheet pieces 2, and a parent of that one 3.
                // Exactly MAX_SYMBOL_DEPTH still passes.
                int d = 1;
                for (const std::string& c : top.children) d = std::max(d, depth[c] + 1);
                depth[top.symbol->SYMBOL_name] = d;
                if (d > MAX_SYMBOL_DEPTH)
                    return "symbol \"" + top.symbol->SYMBOL_name + "\" nests symbols more than " +
                           std::to_string(MAX_SYMBOL_DEPTH) + " deep";
                marks[top.symbol->SYMBOL_name] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // `next` moves on before the child is pushed, so the walk resumes with the following
            // child.
            const std::string& child = top.children[top.next++];
            Mark m = marks[child];
            // An Open child is an ancestor of this symbol or the symbol itself: with A showing B
            // and B showing A, the walk from A reports A. A Done child is merely shared between
            // parents and is skipped.
            if (m == Mark::Open) return "symbol \"" + child + "\" contains itself";
            if (m == Mark::Done) continue;
            marks[child] = Mark::Open;
            const SymbolData* data = _symbolData.at(child).get();
            // The push may reallocate the stack, so `top` must not be used after it.
            stack.push_back(Step{data, {}, 0});
            stack.back().children = childrenOf(*data, error);
            if (!error.empty()) return error;
        }
    }
    return {};
}

#include "core/ClassBuilder.h"
#include "core/Log.h"

#include "core/DynamicArgs.h"

namespace {

// A parsed document read into the library; a document that holds no atlas is an error by name,
// as the reading of a broken document is for the library's maker.
template <class Read, class Parse> Dynamic parseByName(const Dynamic& document, Read read, Parse parse) {
    auto result = read(document);
    // Thrown before `parse` runs, so a broken document leaves the library as it was.
    if (!result.data) throw DynamicError(result.error);
    parse(*result.data);
    return {};
}

}  // namespace

REFLECT_CLASS(SpriteAnimationLibrary, "animateatlas.SpriteAnimationLibrary")
    .field(REFLECTED(SpriteAnimationLibrary::frameRate))
    .reader("_atlas",
            [](const std::shared_ptr<void>& owner, SpriteAnimationLibrary& lib) {
                Dynamic sprites = Dynamic::map();
                // The map is built anew on each read, so adding or removing keys in it does not
                // alter _atlas.
                for (auto& [name, sprite] : lib._atlas) sprites.asMap().set(Dynamic(name), dynamicRef(owner, &sprite));
                return sprites;
            })
    .field(REFLECTED(SpriteAnimationLibrary::_symbolData))
    .field(REFLECTED(SpriteAnimationLibrary::_symbolPool))
    .field(REFLECTED(SpriteAnimationLibrary::_defaultSymbolName))
    .field(REFLECTED(SpriteAnimationLibrary::_texture))
    .field(REFLECTED(SpriteAnimationLibrary::smoothing))
    .method(REFLECTED(SpriteAnimationLibrary::getSpriteData))
    .method(REFLECTED(SpriteAnimationLibrary::getSymbolPool))
    .method(REFLECTED(SpriteAnimationLibrary::getSymbolData))
    .methodFn("parseAnimationData", 1,
              [](SpriteAnimationLibrary& lib, std::vector<Dynamic>& args) {
                  return parseByName(argAt(args, 0), readAnimationData,
                                     [&](AnimationData& data) { lib.parseAnimationData(data); });
              })
    .methodFn("parseAtlasData", 1,
              [](SpriteAnimationLibrary& lib, std::vector<Dynamic>& args) {
                  return parseByName(argAt(args, 0), readAtlasData, [&](AtlasData& data) { lib.parseAtlasData(data); });
              })
    .methodFn("preprocessSymbolData", 1,
              [](SpriteAnimationLibrary& lib, std::vector<Dynamic>& args) {
                  return dynamicOf(lib.preprocessSymbolData(dynamicShared<SymbolData>(argAt(args, 0))));
              })
    // The shared identity must stay the identity: by name a copy of it is read, and a write is
    // refused.
    .staticProperty(
        "STD_MATRIX3D_DATA",
        +[]() { return dynamicOf(std::make_shared<Matrix3DData>(*SpriteAnimationLibrary::STD_MATRIX3D_DATA)); },
        +[](const Dynamic&) {
            trace("SpriteAnimationLibrary.STD_MATRIX3D_DATA is shared by every sprite element and stays as it is");
        })
    .method(REFLECTED(SpriteAnimationLibrary::hasAnimation))
    .method(REFLECTED(SpriteAnimationLibrary::hasSymbol))
    .method(REFLECTED(SpriteAnimationLibrary::createAnimation), nullptr)
    .method(REFLECTED(SpriteAnimationLibrary::getAnimationNames), "")
    .method(REFLECTED(SpriteAnimationLibrary::getSymbol))
    .methodFn("putSymbol", 1, [](SpriteAnimationLibrary& lib, std::vector<Dynamic>& args) {
        if (!args.empty())
            if (SpriteSymbol* s = dynamicPtr<SpriteSymbol>(args[0]))
                lib.putSymbol(std::shared_ptr<SpriteSymbol>(args[0].asInstance().ptr, s));
        return Dynamic();
    });
