/*
 * Turns elapsed milliseconds into whole frame steps of one symbol and passes timeline queries and
 * settings on to it. The symbol is both a member and a display child, so stepping it changes what
 * the clip draws. update takes its rate from get_framerate, calls nextFrame or prevFrame once per
 * full frame duration, and carries the remainder in frameElapsed to the next call. The reflection
 * block offers the same operations to scripts.
 */
#include "animateatlas/displayobject/SpriteMovieClip.h"

#include <cmath>
#include <stdexcept>

#include "animateatlas/SpriteAnimationLibrary.h"
#include "animateatlas/displayobject/SpriteSymbol.h"

SpriteMovieClip::SpriteMovieClip(std::shared_ptr<SpriteSymbol> s, std::shared_ptr<SpriteAnimationLibrary> library)
    : library_(std::move(library)) {
    // The forwarding methods below dereference symbol without a check, so a clip must not exist
    // without one.
    if (!s) throw std::invalid_argument("SpriteMovieClip needs a symbol");
    frameElapsed = 0;
    _framerate.reset();
    symbol = std::move(s);
    // The child list shares ownership with the member. The member is used for control, the child
    // entry for drawing.
    addChild(symbol);
}

std::vector<std::string> SpriteMovieClip::getFrameLabels() const { return symbol->getFrameLabels(); }
int SpriteMovieClip::getFrame(const std::string& label) const { return symbol->getFrame(label); }

void SpriteMovieClip::update(int timeDelta) {
    double rate = get_framerate();
    // Written as a negated comparison so that NaN also stops here. The return comes before the
    // time is added, so time passing while the rate is unusable is not caught up later.
    if (!(rate > 0) || !std::isfinite(rate)) return;
    double frameDuration = 1000.0 / rate;
    frameElapsed += timeDelta;
    // At 25 frames per second a frame lasts 40 ms, so a delta of 100 from zero steps twice and
    // leaves 20. The comparison is strict: exactly 40 ms waits for the next call.
    while (frameElapsed > frameDuration) {
        frameElapsed -= frameDuration;
        symbol->nextFrame();
    }
    // Mirror case for negative deltas: -100 at 25 frames per second steps back twice and leaves
    // -20.
    while (frameElapsed < -frameDuration) {
        frameElapsed += frameDuration;
        symbol->prevFrame();
    }
}

int SpriteMovieClip::get_currentFrame() const { return symbol->get_currentFrame(); }
// Returns the number asked for, which can differ from the frame the symbol settles on after
// wrapping or clamping; get_currentFrame gives that one.
int SpriteMovieClip::set_currentFrame(int value) {
    symbol->set_currentFrame(value);
    return value;
}
std::optional<std::string> SpriteMovieClip::get_currentLabel() const { return symbol->get_currentLabel(); }
// The name is resolved by the symbol, whose labels are in frame order, so the earliest of several
// equal names is used.
std::string SpriteMovieClip::set_currentLabel(const std::string& value) {
    symbol->set_currentFrame(symbol->getFrame(value));
    return value;
}
const std::string& SpriteMovieClip::get_type() const { return symbol->get_type(); }
// The symbol throws std::invalid_argument for an unknown type before storing anything, so the
// earlier type stays in force. set_loopMode behaves the same way.
std::string SpriteMovieClip::set_type(const std::string& value) {
    symbol->set_type(value);
    return value;
}
const std::string& SpriteMovieClip::get_loopMode() const { return symbol->get_loopMode(); }
std::string SpriteMovieClip::set_loopMode(const std::string& value) {
    symbol->set_loopMode(value);
    return value;
}
// The clip's own override wins, then the library's rate. The 24 applies only when the symbol can
// no longer reach its library.
double SpriteMovieClip::get_framerate() const {
    if (_framerate) return *_framerate;
    auto lib = symbol->library();
    return lib ? lib->frameRate : 24;
}
double SpriteMovieClip::set_framerate(double value) {
    _framerate = value;
    return value;
}
const std::string& SpriteMovieClip::get_symbolName() const { return symbol->get_symbolName(); }
int SpriteMovieClip::get_numLayers() const { return symbol->get_numLayers(); }
int SpriteMovieClip::get_numFrames() const { return symbol->get_numFrames(); }
const std::vector<DisplayContainer*>& SpriteMovieClip::get_layers() const { return symbol->get_layers(); }

#include "core/ClassBuilder.h"

namespace {
// Gives scripts owning references in layer order, with a null entry for a null layer. A symbol
// with at most one layer lists itself here.
Dynamic layerRefs(const SpriteMovieClip& clip) {
    DynArray out;
    for (DisplayContainer* layer : clip.get_layers())
        out.push_back(layer ? dynamicOf(layer->weak_from_this().lock()) : Dynamic());
    return Dynamic::array(std::move(out));
}
}  // namespace

REFLECT_CLASS(SpriteMovieClip, "animateatlas.displayobject.SpriteMovieClip", DisplayContainer)
    .property("framerate", &SpriteMovieClip::get_framerate, &SpriteMovieClip::set_framerate)
    .property("currentLabel", &SpriteMovieClip::get_currentLabel, &SpriteMovieClip::set_currentLabel)
    .property("currentFrame", &SpriteMovieClip::get_currentFrame, &SpriteMovieClip::set_currentFrame)
    .property("type", &SpriteMovieClip::get_type, &SpriteMovieClip::set_type)
    .property("loopMode", &SpriteMovieClip::get_loopMode, &SpriteMovieClip::set_loopMode)
    .property("symbolName", &SpriteMovieClip::get_symbolName, nullptr)
    .property("numLayers", &SpriteMovieClip::get_numLayers, nullptr)
    .property("numFrames", &SpriteMovieClip::get_numFrames, nullptr)
    .reader("layers", [](const std::shared_ptr<void>&, SpriteMovieClip& c) { return layerRefs(c); })
    .propertyFn(
        "symbol", [](SpriteMovieClip& c) { return c.symbol ? dynamicOf(c.symbol) : Dynamic(); },
        [](SpriteMovieClip& c, const Dynamic& v) {
            // Stored only when it is a symbol (a clip without one could not answer anything); the
            // display child stays as it was.
            if (SpriteSymbol* s = dynamicPtr<SpriteSymbol>(v))
                c.symbol = std::shared_ptr<SpriteSymbol>(v.asInstance().ptr, s);
        })
    .propertyFn(
        "_framerate", [](SpriteMovieClip& c) { return c._framerate ? Dynamic(*c._framerate) : Dynamic(); },
        [](SpriteMovieClip& c, const Dynamic& v) {
            // Null removes the override, so get_framerate goes back to the library's rate; any
            // other value is converted to a number.
            if (v.isNull()) c._framerate.reset();
            else c._framerate = v.toFloat();
        })
    .field(REFLECTED(SpriteMovieClip::frameElapsed))
    .method(REFLECTED(SpriteMovieClip::update))
    .method(REFLECTED(SpriteMovieClip::getFrame))
    .method(REFLECTED(SpriteMovieClip::getFrameLabels))
    .method(REFLECTED(SpriteMovieClip::get_type))
    .method(REFLECTED(SpriteMovieClip::set_type))
    .method(REFLECTED(SpriteMovieClip::get_loopMode))
    .method(REFLECTED(SpriteMovieClip::set_loopMode))
    .method(REFLECTED(SpriteMovieClip::get_framerate))
    .method(REFLECTED(SpriteMovieClip::set_framerate))
    .method(REFLECTED(SpriteMovieClip::get_currentLabel))
    .method(REFLECTED(SpriteMovieClip::set_currentLabel))
    .method(REFLECTED(SpriteMovieClip::get_currentFrame))
    .method(REFLECTED(SpriteMovieClip::set_currentFrame))
    .method(REFLECTED(SpriteMovieClip::get_symbolName))
    .method(REFLECTED(SpriteMovieClip::get_numLayers))
    .method(REFLECTED(SpriteMovieClip::get_numFrames))
    .methodFn("get_layers", 0, [](SpriteMovieClip& c, std::vector<Dynamic>&) { return layerRefs(c); });
