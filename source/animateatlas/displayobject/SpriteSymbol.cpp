/*
 * Composes one frame of an atlas symbol as a tree of nested symbols and sheet bitmaps. Setting a
 * frame runs update, which makes updateLayer match each layer's children to the elements of the
 * keyframe in force; graphic children are then given their own frame, so composition recurses down
 * the tree. Movie clip children keep their own time and are moved by moveMovieclip_MovieClips
 * instead. Child symbols are taken from the library and handed back to it, so the setters called
 * by updateLayer must bring a reused symbol into line with its new instance. A symbol without
 * layers shows a piece of the sheet.
 */
#include "animateatlas/displayobject/SpriteSymbol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "animateatlas/LoopMode.h"
#include "animateatlas/SpriteAnimationLibrary.h"
#include "animateatlas/SymbolType.h"

// One scratch matrix shared by all symbols. Its users fill it and copy it out through setMatrix at
// once; nothing may rely on its value across calls.
Matrix SpriteSymbol::sMatrix;

SpriteSymbol::SpriteSymbol(std::shared_ptr<SymbolData> data, const std::shared_ptr<SpriteAnimationLibrary>& library,
                           std::shared_ptr<BitmapData> texture)
    : _data(std::move(data)), _library(library), _texture(std::move(texture)) {
    if (!_data) throw std::invalid_argument("SpriteSymbol needs a symbol record");
    // -1 matches no real frame, so the first set_currentFrame composes even when it asks for frame
    // 0.
    _composedFrame = -1;
    // The layer count must be set before createLayers, which reads it to decide whether containers
    // are needed.
    _numLayers = static_cast<int>(_data->TIMELINE.LAYERS.size());
    _numFrames = getNumFrames();
    _frameLabels = _getFrameLabels();
    _symbolName = _data->SYMBOL_name;
    _type = SymbolType::GRAPHIC;
    _loopMode = LoopMode::LOOP;
    createLayers();
    for (LayerData& layer : _data->TIMELINE.LAYERS) {
        // The maps of a record are built by its first symbol and shared by the later ones.
        if (layer.frameMap) break;
        layer.frameMap = FrameMap::build(layer.Frames);
    }
}

// Runs once per symbol, from the constructor. A second run would add another set of containers,
// hence the exception.
void SpriteSymbol::createLayers() {
    if (_layersMade) throw std::logic_error("You must not call this twice");
    _layersMade = true;
    // With one layer, or none, the symbol serves as its own container and saves a tree level.
    if (_numLayers <= 1) {
        _layers = {this};
        return;
    }
    _layers.reserve(size_t(_numLayers));
    for (const LayerData& layer : _data->TIMELINE.LAYERS) {
        auto container = std::make_shared<DisplayContainer>();
        container->name = layer.Layer_name;
        // _layers holds bare pointers while the child list owns the containers, so a pointer is
        // valid only as long as its container stays a child. It is taken before the move, which
        // empties the local variable.
        _layers.push_back(container.get());
        addChild(std::move(container));
    }
}

// The length of the longest layer, where a layer ends at its first keyframe's index plus all its
// durations: a start at 2 with durations 3 and 5 gives 10. The result is at least 1, even without
// layers, because the frame arithmetic divides by it.
int SpriteSymbol::getNumFrames() const {
    int64_t longest = 0;
    for (const LayerData& layer : _data->TIMELINE.LAYERS) {
        int64_t length = layer.Frames.empty() ? 0 : layer.Frames.front().index;
        for (const FrameData& f : layer.Frames) length += f.duration;
        longest = std::max(longest, length);
    }
    // The reader bounds timeline lengths; the clamp keeps a hand-made record from overflowing.
    return int(std::clamp<int64_t>(longest, 1, MAX_TIMELINE_FRAMES));
}

// Gathers the named keyframes of all layers in frame order, which the label searches below depend
// on. The stable sort keeps labels on the same frame in layer order.
std::vector<FrameLabel> SpriteSymbol::_getFrameLabels() const {
    std::vector<FrameLabel> labels;
    for (const LayerData& layer : _data->TIMELINE.LAYERS)
        for (const FrameData& f : layer.Frames)
            if (f.name) labels.push_back(FrameLabel{*f.name, f.index});
    std::stable_sort(labels.begin(), labels.end(),
                     [](const FrameLabel& a, const FrameLabel& b) { return sortLabels(a, b) < 0; });
    return labels;
}

int SpriteSymbol::sortLabels(const FrameLabel& a, const FrameLabel& b) {
    if (a.frame < b.frame) return -1;
    if (a.frame > b.frame) return 1;
    return 0;
}

std::vector<std::string> SpriteSymbol::getFrameLabels() const {
    std::vector<std::string> names;
    names.reserve(_frameLabels.size());
    for (const FrameLabel& l : _frameLabels) names.push_back(l.name);
    return names;
}

// Returns the first match in frame order, or -1 for an unknown name.
int SpriteSymbol::getFrame(const std::string& label) const {
    for (const FrameLabel& l : _frameLabels)
        if (l.name == label) return l.frame;
    return -1;
}

// The label in force is the last one at or before the current frame: with labels at 0, 10 and 20,
// frame 15 gives the second. The search starts at index 1, so a frame ahead of the first label
// still reports the first.
std::optional<std::string> SpriteSymbol::get_currentLabel() const {
    if (_frameLabels.empty()) return std::nullopt;
    size_t current = 0;
    for (size_t i = 1; i < _frameLabels.size() && _frameLabels[i].frame <= _currentFrame; ++i) current = i;
    return _frameLabels[current].name;
}

// Finds the first label on a strictly later frame, so others on the starting frame are passed
// over, and wraps to the first label after the last. An unknown name starts from -1 and therefore
// also yields the first label.
std::optional<std::string> SpriteSymbol::getNextLabel(const std::optional<std::string>& afterLabel) const {
    if (_frameLabels.empty()) return std::nullopt;
    std::optional<std::string> from = afterLabel ? afterLabel : get_currentLabel();
    int start = getFrame(*from);
    for (const FrameLabel& l : _frameLabels)
        if (l.frame > start) return l.name;
    return _frameLabels.front().name;
}

DisplayContainer* SpriteSymbol::getLayer(int index) const {
    if (index < 0 || index >= int(_layers.size())) return nullptr;
    return _layers[size_t(index)];
}

// Bounded by the record's layer count, not by _layers: a symbol without layers returns itself from
// getLayer(0) but null here.
LayerData* SpriteSymbol::getLayerData(int index) const {
    if (index < 0 || index >= _numLayers) return nullptr;
    return &_data->TIMELINE.LAYERS[size_t(index)];
}

// The keyframe that the layer's frame map finds for frameIndex. Null covers a bad layer index, a
// map not yet built and a frame with no keyframe.
const FrameData* SpriteSymbol::getFrameData(int layerIndex, int frameIndex) const {
    const LayerData* layer = getLayerData(layerIndex);
    if (layer == nullptr || !layer->frameMap) return nullptr;
    int k = layer->frameMap->find(frameIndex);
    return k < 0 ? nullptr : &layer->Frames[size_t(k)];
}

int SpriteSymbol::set_currentFrame(int value) {
    // One modulo step instead of adding the length until the value is positive: a frame number
    // from a script can be far below zero.
    if (value < 0) value = ((value % _numFrames) + _numFrames) % _numFrames;
    // Play-once clamps to the last frame and other modes wrap: in a symbol of 10 frames, 12
    // becomes 9 or 2.
    int frame = _loopMode == LoopMode::PLAY_ONCE ? std::clamp(value, 0, _numFrames - 1) : value % _numFrames;
    _currentFrame = frame;
    // Composing is skipped when this frame is already on display, which spares the whole subtree.
    if (frame != _composedFrame) update();
    return value;
}

const std::string& SpriteSymbol::set_type(const std::string& value) {
    if (!SymbolType::isValid(value)) throw std::invalid_argument("Invalid symbol type: " + value);
    _type = value;
    return _type;
}

const std::string& SpriteSymbol::set_loopMode(const std::string& value) {
    if (!LoopMode::isValid(value)) throw std::invalid_argument("Invalid loop mode: " + value);
    _loopMode = value;
    return _loopMode;
}

// The symbol's own step comes first and may recompose the layers, so the walk that follows sees
// the children of the new frame.
void SpriteSymbol::nextFrame() {
    if (_loopMode != LoopMode::SINGLE_FRAME) set_currentFrame(_currentFrame + 1);
    moveMovieclip_MovieClips(1);
}

void SpriteSymbol::prevFrame() {
    if (_loopMode != LoopMode::SINGLE_FRAME) set_currentFrame(_currentFrame - 1);
    moveMovieclip_MovieClips(-1);
}

// Moves movie clips at any depth. A graphic child does not step here, but the walk still goes
// through it to reach clips nested inside.
void SpriteSymbol::moveMovieclip_MovieClips(int direction) {
    if (_type == SymbolType::MOVIE_CLIP) set_currentFrame(_currentFrame + direction);
    // Over _numLayers only: a symbol without layers is its own container and holds its bitmap.
    for (int l = 0; l < _numLayers; ++l) {
        DisplayContainer* layer = getLayer(l);
        if (layer == nullptr) continue;
        for (int i = 0; i < layer->numChildren(); ++i)
            if (auto* child = dynamic_cast<SpriteSymbol*>(layer->getChildAt(i).get()))
                child->moveMovieclip_MovieClips(direction);
    }
}

// Returns transform, alpha and frame to their starting values and marks nothing as composed, so
// the next set_currentFrame rebuilds even for frame 0. Children, type, loop mode and colour
// transform are left alone.
void SpriteSymbol::reset() {
    sMatrix.identity();
    setMatrix(sMatrix);
    alpha = 1;
    _currentFrame = 0;
    _composedFrame = -1;
}

void SpriteSymbol::update() {
    for (int i = 0; i < _numLayers; ++i) updateLayer(i);
    // Recorded after the layers are done; set_currentFrame compares against it.
    _composedFrame = _currentFrame;
}

namespace {

// The frame a graphic child shows `age` frames into its keyframe, before the child's frame rule.
int graphicChildFrame(const SpriteSymbol& child, int first, int age) {
    const std::string& mode = child.get_loopMode();
    if (mode == LoopMode::SINGLE_FRAME) return first;
    int64_t n = child.get_numFrames();
    // Summed in 64 bits so a large first frame cannot overflow. With first 3, age 8 and 10 frames,
    // the sum 11 gives 1 when looping and 9 when playing once; single frame stays at 3.
    int64_t v = int64_t(first) + age;
    // A negative sum leaves a negative remainder here, which set_currentFrame then wraps: -2 of 10
    // becomes 8.
    if (mode == LoopMode::LOOP) return int(v % n);
    if (mode == LoopMode::PLAY_ONCE) return int(std::clamp<int64_t>(v, 0, n - 1));
    // Any other mode wraps in the frame rule; reducing here keeps the value inside int range.
    return int(((v % n) + n) % n);
}

}  // namespace

// Matches container children to keyframe elements by index, reusing, replacing or adding symbols,
// then drops those left over. Recursion happens through set_currentFrame on graphic children.
void SpriteSymbol::updateLayer(int layerIndex) {
    DisplayContainer* container = getLayer(layerIndex);
    // Locked for the whole pass, since symbols hold the library weakly. If it is gone, the layer
    // keeps its present children.
    auto library = _library.lock();
    if (container == nullptr || !library) return;
    const FrameData* keyframe = getFrameData(layerIndex, _currentFrame);
    // A frame without a keyframe counts as no elements, so the surplus loop at the end empties the
    // layer.
    int n = keyframe != nullptr ? static_cast<int>(keyframe->elements.size()) : 0;

    for (int i = 0; i < n; ++i) {
        const SymbolInstanceData* instance = keyframe->elements[size_t(i)].SYMBOL_Instance.get();
        if (instance == nullptr) continue;
        std::shared_ptr<DisplayObject> oldObject = container->getChildAt(i);
        auto old = std::dynamic_pointer_cast<SpriteSymbol>(oldObject);
        // A name the library does not know falls back to its bitmap symbol.
        const std::string& name = library->hasSymbol(instance->SYMBOL_name)
                                      ? instance->SYMBOL_name
                                      : SpriteAnimationLibrary::bitmapSymbolName();
        std::shared_ptr<SpriteSymbol> symbol;
        // Keeping a child of the same symbol avoids rebuilding its subtree and lets a movie clip
        // carry on from its current frame across keyframes.
        if (old && old->_symbolName == name) {
            symbol = old;
        } else {
            if (oldObject) {
                container->removeChildAt(i);
                // The replaced symbol goes back to the library only after it has left the
                // container.
                if (old) library->putSymbol(old);
            }
            symbol = library->getSymbol(name);
            if (!symbol) continue;
            container->addChildAt(symbol, i);
        }

        symbol->setTransformationMatrix(instance->Matrix3D.get());
        symbol->setBitmap(instance->bitmap.get());
        symbol->setFilterData(instance->filters ? &*instance->filters : nullptr);
        symbol->setColor(instance->color ? &*instance->color : nullptr);
        // Loop mode and type must be set before the frame is chosen below: the type decides
        // whether the parent drives the frame, and the mode decides how it is worked out.
        symbol->setLoop(instance->loop);
        symbol->setType(instance->symbolType);

        if (symbol->_type == SymbolType::GRAPHIC) {
            // Frames since the keyframe began: a keyframe at 10 seen from frame 14 gives age 4,
            // added to the instance's first frame.
            int age = _currentFrame - keyframe->index;
            symbol->set_currentFrame(graphicChildFrame(*symbol, instance->firstFrame, age));
        }
    }

    int surplus = container->numChildren() - n;
    for (int k = 0; k < surplus; ++k) {
        // Removal stays at index n because the later children move down each time.
        auto removed = container->removeChildAt(n);
        if (auto s = std::dynamic_pointer_cast<SpriteSymbol>(removed)) library->putSymbol(s);
    }
}

// No data means the identity, so a reused symbol does not keep its former placement. The matrix is
// written only when one of its six values differs.
void SpriteSymbol::setTransformationMatrix(const Matrix3DData* data) {
    if (data != nullptr) sMatrix = data->toMatrix();
    else sMatrix.identity();
    const Matrix& m = matrix();
    if (m.a != sMatrix.a || m.b != sMatrix.b || m.c != sMatrix.c || m.d != sMatrix.d || m.tx != sMatrix.tx ||
        m.ty != sMatrix.ty)
        setMatrix(sMatrix);
}

void SpriteSymbol::setBitmap(const SpriteInstanceData* data) {
    // Only a symbol without layers shows a sheet piece: on any other the bitmap would sit in a
    // layer container among the child symbols.
    if (_numLayers > 0) return;
    auto library = _library.lock();
    const SpriteData* sprite = (data != nullptr && library) ? library->getSpriteData(data->name) : nullptr;
    if (sprite == nullptr) {
        // No piece, or a name the sheet does not have: nothing is shown.
        if (_bitmap && _bitmap->parent() != nullptr) _bitmap->parent()->removeChild(_bitmap.get());
        return;
    }
    if (!_bitmap) {
        // Empty until the first piece is copied, so a piece of no size shows nothing at all.
        _bitmap = std::make_shared<DisplayBitmap>(std::make_shared<BitmapData>(0, 0), smoothing);
        addChild(_bitmap);
    }

    // The rectangle is clipped to the sheet, so a wrong size in the index cannot ask for a huge
    // bitmap or read outside the sheet.
    int sheetW = _texture ? _texture->width() : 0, sheetH = _texture ? _texture->height() : 0;
    // Rounds down and limits to the sheet: on a sheet 100 wide, a piece at 90.5 with width 20 runs
    // from 90 to 100. The max below turns a negative size into an empty rectangle.
    auto edge = [](double v, int limit) { return int(std::clamp(std::floor(v), 0.0, double(limit))); };
    int x0 = edge(sprite->x, sheetW), y0 = edge(sprite->y, sheetH);
    int x1 = std::max(x0, edge(sprite->x + sprite->w, sheetW)), y1 = std::max(y0, edge(sprite->y + sprite->h, sheetH));
    FlxRect rect(x0, y0, x1 - x0, y1 - y0);
    // Pixels are copied only when the rectangle changes; showing the same piece again just updates
    // its placement.
    if (!(_tempRect == rect)) {
        auto piece = std::make_shared<BitmapData>(int(rect.width), int(rect.height));
        _tempRect = rect;
        if (_texture) piece->copyPixels(*_texture, rect, _zeroPoint);
        _bitmap->bitmapData = std::move(piece);
        _bitmap->smoothing = smoothing;
    }

    // A rotated piece is turned back by -90 degrees, which sends its width upwards, so it is first
    // moved down by that width. A 30 by 20 piece at y = 5 is placed at 35 and covers 5 to 35, 20
    // wide.
    if (sprite->rotated) _bitmap->setPlacement(data->positionX, data->positionY + sprite->w, -90);
    else _bitmap->setPlacement(data->positionX, data->positionY, 0);
    // Attaches the bitmap again if it was detached, beneath any other child.
    addChildAt(_bitmap, 0);
}

void SpriteSymbol::setFilterData(const FilterData*) {}

// Missing data restores the default transform, clearing a tint left from earlier use.
void SpriteSymbol::setColor(const ColorData* data) {
    colorTransform = data != nullptr ? data->toColorTransform() : ColorTransform();
}

// Missing data means looping. The text is stored without the check in set_loopMode, so
// graphicChildFrame also has a branch for other modes.
void SpriteSymbol::setLoop(const std::optional<std::string>& data) {
    _loopMode = data ? *data : std::string(LoopMode::LOOP);
}

// Unlike the loop mode, a missing type leaves the current one in place.
void SpriteSymbol::setType(const std::optional<std::string>& data) {
    if (data) _type = *data;
}

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Reflect.h"

namespace {

Dynamic labelRecord(const FrameLabel& label) {
    Dynamic record = Dynamic::object();
    record.asObject().set("name", Dynamic(label.name));
    record.asObject().set("frame", Dynamic(label.frame));
    return record;
}

// The reverse of labelRecord, letting sortLabels take script records.
FrameLabel labelOf(const Dynamic& record) {
    return FrameLabel{Reflect::field(record, "name").toString(), Reflect::field(record, "frame").toInt()};
}

// The layer containers as their symbol holds them: a symbol with one layer is its own.
Dynamic layerRefs(const std::vector<DisplayContainer*>& layers) {
    DynArray out;
    out.reserve(layers.size());
    for (DisplayContainer* layer : layers) out.push_back(layer ? dynamicOf(layer->weak_from_this().lock()) : Dynamic());
    return Dynamic::array(std::move(out));
}

}  // namespace

// Underscored state is offered through readers, while frame, type and loop mode go through their
// setters, so a script write gets the same checks and recomposition as a native call.
REFLECT_CLASS(SpriteSymbol, "animateatlas.displayobject.SpriteSymbol", DisplayContainer)
    .factory([](std::vector<Dynamic>& args) {
        // A symbol without its record cannot be made; the constructor says so.
        return std::make_shared<SpriteSymbol>(dynamicShared<SymbolData>(argAt(args, 0)),
                                              dynamicShared<SpriteAnimationLibrary>(argAt(args, 1)),
                                              dynamicShared<BitmapData>(argAt(args, 2)));
    })
    .field(REFLECTED(SpriteSymbol::smoothing))
    .reader("_data", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return dynamicOf(s.data()); })
    .reader("_library", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return dynamicOf(s.library()); })
    .reader("_symbolName", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return Dynamic(s.get_symbolName()); })
    .reader("_type", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return Dynamic(s.get_type()); })
    .reader("_loopMode", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return Dynamic(s.get_loopMode()); })
    .reader("_currentFrame",
            [](const std::shared_ptr<void>&, SpriteSymbol& s) { return Dynamic(s.get_currentFrame()); })
    .reader("_composedFrame", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return Dynamic(s.composedFrame()); })
    .reader("_bitmap", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return dynamicOf(s.bitmap()); })
    .reader("_numFrames", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return Dynamic(s.get_numFrames()); })
    .reader("_numLayers", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return Dynamic(s.get_numLayers()); })
    .reader("_frameLabels",
            [](const std::shared_ptr<void>&, SpriteSymbol& s) {
                // Labels are gathered afresh from the record on each read, so a script receives
                // new objects and cannot alter the symbol's stored list.
                DynArray out;
                for (const FrameLabel& label : s._getFrameLabels()) out.push_back(labelRecord(label));
                return Dynamic::array(std::move(out));
            })
    .reader("_layers", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return layerRefs(s.get_layers()); })
    .reader("_texture", [](const std::shared_ptr<void>&, SpriteSymbol& s) { return dynamicOf(s.getTexture()); })
    // The symbol's own rectangle and point, not copies: what a script reads is what the next
    // sheet copy compares against.
    .reader("_tempRect",
            [](const std::shared_ptr<void>& owner, SpriteSymbol& s) { return dynamicRef(owner, &s.tempRect()); })
    .reader("_zeroPoint",
            [](const std::shared_ptr<void>& owner, SpriteSymbol& s) { return dynamicRef(owner, &s.zeroPoint()); })
    .staticField(REFLECTED(SpriteSymbol::sMatrix))
    .method(REFLECTED(SpriteSymbol::getLayer))
    .method(REFLECTED(SpriteSymbol::getLayerData))
    .method(REFLECTED(SpriteSymbol::getFrameData))
    .method(REFLECTED(SpriteSymbol::getTexture))
    .methodFn("_getFrameLabels", 0,
              [](SpriteSymbol& s, std::vector<Dynamic>&) {
                  DynArray out;
                  for (const FrameLabel& label : s._getFrameLabels()) out.push_back(labelRecord(label));
                  return Dynamic::array(std::move(out));
              })
    .staticMethodFn("sortLabels", 2,
                    [](std::vector<Dynamic>& args) {
                        return Dynamic(SpriteSymbol::sortLabels(labelOf(argAt(args, 0)), labelOf(argAt(args, 1))));
                    })
    .method(REFLECTED(SpriteSymbol::createLayers))
    .methodFn("get_layers", 0, [](SpriteSymbol& s, std::vector<Dynamic>&) { return layerRefs(s.get_layers()); })
    .property("currentFrame", &SpriteSymbol::get_currentFrame, &SpriteSymbol::set_currentFrame)
    .property("currentLabel", &SpriteSymbol::get_currentLabel, nullptr)
    .property("type", &SpriteSymbol::get_type, &SpriteSymbol::set_type)
    .property("loopMode", &SpriteSymbol::get_loopMode, &SpriteSymbol::set_loopMode)
    .property("symbolName", &SpriteSymbol::get_symbolName, nullptr)
    .property("numLayers", &SpriteSymbol::get_numLayers, nullptr)
    .property("numFrames", &SpriteSymbol::get_numFrames, nullptr)
    .method(REFLECTED(SpriteSymbol::getFrameLabels))
    .method(REFLECTED(SpriteSymbol::getFrame))
    .method(REFLECTED(SpriteSymbol::getNextLabel), nullptr)
    .method(REFLECTED(SpriteSymbol::nextFrame))
    .method(REFLECTED(SpriteSymbol::prevFrame))
    .method(REFLECTED(SpriteSymbol::moveMovieclip_MovieClips), 1)
    .method(REFLECTED(SpriteSymbol::reset))
    .method(REFLECTED(SpriteSymbol::update))
    .method(REFLECTED(SpriteSymbol::updateLayer))
    .method(REFLECTED(SpriteSymbol::getNumFrames))
    .method(REFLECTED(SpriteSymbol::get_currentFrame))
    .method(REFLECTED(SpriteSymbol::set_currentFrame))
    .method(REFLECTED(SpriteSymbol::get_currentLabel))
    .method(REFLECTED(SpriteSymbol::get_type))
    .method(REFLECTED(SpriteSymbol::set_type))
    .method(REFLECTED(SpriteSymbol::get_loopMode))
    .method(REFLECTED(SpriteSymbol::set_loopMode))
    .method(REFLECTED(SpriteSymbol::get_symbolName))
    .method(REFLECTED(SpriteSymbol::get_numLayers))
    .method(REFLECTED(SpriteSymbol::get_numFrames));
