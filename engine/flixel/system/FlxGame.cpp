#include "flixel/system/FlxGame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioDevice.h"
#include "core/Log.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxFPS.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxGraphic.h"
#include "gfx/GLSurface.h"
#include "gfx/Renderer.h"
#include "input/FlxGamepadManager.h"
#include "input/FlxInputContext.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "input/FlxTextInput.h"
#include "sys/Application.h"
#include "sys/Clock.h"
#include "sys/EventLoop.h"
#include "sys/FileSystem.h"
#include "sys/Window.h"

namespace {

constexpr float FULL_UV[8] = {0, 0, 1, 0, 1, 1, 0, 1};

void writeRect(DrawVertex* v, double x, double y, double w, double h) {
    const double xs[4] = {x, x + w, x + w, x};
    const double ys[4] = {y, y, y + h, y + h};
    setQuadColor(v, 255, 255, 255, 1);
    for (int i = 0; i < 4; ++i) {
        v[i].x = float(xs[i]);
        v[i].y = float(ys[i]);
        v[i].u = FULL_UV[i * 2];
        v[i].v = FULL_UV[i * 2 + 1];
    }
}

}  // namespace

FlxGame::FlxGame(int gameWidth, int gameHeight, FlxStateFactory initialState, double zoom, int updateFramerate,
                 int drawFramerate, bool skipSplash, bool startFullscreen)
    : initialState_(std::move(initialState)) {
    (void)zoom;
    (void)skipSplash;
    Window* window = Window::current();
    if (window == nullptr) {
        WindowAttributes attributes;
        if (gameWidth > 0) attributes.width = gameWidth;
        if (gameHeight > 0) attributes.height = gameHeight;
        attributes.fullscreen = startFullscreen;
        window = Window::create(attributes);
    } else if (startFullscreen) {
        window->setFullscreen(true);
    }
    if (window == nullptr) trace("FlxGame: running without a window");
    int ww = 0, wh = 0;
    if (window != nullptr) window->drawableSize(ww, wh);
    FlxG::width = gameWidth > 0 ? gameWidth : (ww > 0 ? ww : 1280);
    FlxG::height = gameHeight > 0 ? gameHeight : (wh > 0 ? wh : 720);
    FlxG::updateFramerate = updateFramerate > 0 ? updateFramerate : 60;
    FlxG::drawFramerate = drawFramerate > 0 ? drawFramerate : 60;
    FlxG::worldBounds.set(-10, -10, FlxG::width + 20, FlxG::height + 20);
    FlxG::game = this;
    if (window != nullptr) Renderer::instance().init();

    EventLoop::enableGamepads();
    keys_ = std::make_unique<FlxKeyboard>();
    mouse_ = std::make_unique<FlxMouse>();
    gamepads_ = std::make_unique<FlxGamepadManager>();
    // The game hears the window first, so a resize has moved the viewport before the mouse reads it.
    EventLoop::addListener(this);
    EventLoop::addListener(keys_.get());
    EventLoop::addListener(mouse_.get());
    EventLoop::addListener(gamepads_.get());
    EventLoop::addListener(&FlxTextInput::instance());
    // The platform turns text input on with the window; it is on only while a field has the focus.
    FlxTextInput::instance().focus(nullptr);
    FlxG::keys = keys_.get();
    FlxG::mouse = mouse_.get();
    FlxG::gamepads = gamepads_.get();
    FlxInputContext::set(keys_.get(), mouse_.get(), gamepads_.get());
    sound_.reset(new FlxSoundFrontEnd());
    FlxG::sound = sound_.get();

    FlxG::cameras.reset();
    overlayCamera_ = std::make_shared<FlxCamera>(0, 0, FlxG::width, FlxG::height, 1);
    overlayCamera_->bgColor = FlxColor::TRANSPARENT;
    updateViewport();

    requestedFactory_ = initialState_;
    switchRequested_ = bool(requestedFactory_);
    if (switchRequested_) switchStateNow();
}

FlxGame::~FlxGame() {
    EventLoop::removeListener(&FlxTextInput::instance());
    EventLoop::removeListener(gamepads_.get());
    EventLoop::removeListener(mouse_.get());
    EventLoop::removeListener(keys_.get());
    EventLoop::removeListener(this);
    if (state_) {
        auto s = std::move(state_);
        state_.reset();
        s->destroy();
    }
    requestedState_.reset();
    for (auto& o : overlays)
        if (o) o->destroy();
    overlays.clear();
    if (fps_) fps_->destroy();
    fps_.reset();
    for (auto& p : FlxG::plugins.list)
        if (p) p->destroy();
    FlxG::plugins.list.clear();
    auto cams = FlxG::cameras.list;
    for (auto& c : cams) c->destroy();
    FlxG::cameras.list.clear();
    FlxG::cameras.defaults.clear();
    FlxG::camera.reset();
    if (overlayCamera_) overlayCamera_->destroy();
    overlayCamera_.reset();

    if (sound_) sound_->destroyNonPersistent(true);
    FlxG::sound = nullptr;
    sound_.reset();
    FlxInputContext::set(nullptr, nullptr, nullptr);
    FlxG::keys = nullptr;
    FlxG::mouse = nullptr;
    FlxG::gamepads = nullptr;
    keys_.reset();
    mouse_.reset();
    gamepads_.reset();
    gameBuffer_.release();
    FlxG::bitmap.clearCache();
    if (FlxG::game == this) FlxG::game = nullptr;
}

bool FlxGame::admitSwitch(FlxState* next) {
    FlxState* from = state_ ? state_.get() : leaving_;
    if (!from) return true;
    if (const char* refusal = from->switchRefusal(next)) {
        trace(std::string("FlxG: a change of screen is dropped: ") + refusal);
        return false;
    }
    from->takeSwitch(next);
    return true;
}

void FlxGame::landSwitch(std::shared_ptr<FlxState> next) {
    if (!next) return;
    requestedState_ = std::move(next);
    requestedFactory_ = nullptr;
    switchRequested_ = true;
}

void FlxGame::landReset(const FlxState* of) {
    // While the old state is torn down for a switch there is no current state: the switch
    // already under way is the one that lands.
    if (!state_ || state_.get() != of) return;
    if (FlxStateFactory restart = state_->restartFactory()) {
        requestedFactory_ = std::move(restart);
        requestedState_.reset();
        switchRequested_ = true;
    }
}

bool FlxGame::requestSwitch(std::shared_ptr<FlxState> next) {
    if (!next || !admitSwitch(next.get())) return false;
    landSwitch(std::move(next));
    return true;
}

bool FlxGame::requestSwitch(FlxStateFactory factory) {
    if (!factory || !admitSwitch(nullptr)) return false;
    requestedFactory_ = std::move(factory);
    requestedState_.reset();
    switchRequested_ = true;
    return true;
}

bool FlxGame::requestReset() {
    if (!state_) return false;
    if (!state_->restartFactory()) {
        trace("FlxG.resetState: the current state cannot be made anew; staying");
        return false;
    }
    if (!admitSwitch(state_.get())) return false;
    landReset(state_.get());
    return true;
}

bool FlxGame::requestGameReset() {
    if (!admitSwitch(nullptr)) return false;
    resetGameRequested_ = true;
    return true;
}

void FlxGame::setFpsCounter(std::shared_ptr<FlxFPS> counter) { fps_ = std::move(counter); }

void FlxGame::switchStateNow() {
    switchRequested_ = false;
    // Files may have come and gone since the last screen (a mod edited between two plays): a new
    // screen finds what the folders hold now, and keeps its listings cheap while it runs.
    FileSystem::invalidateCache();
    std::shared_ptr<FlxState> next = std::move(requestedState_);
    FlxStateFactory factory = std::move(requestedFactory_);
    requestedState_.reset();
    requestedFactory_ = nullptr;
    // The change was asked about as it was requested: what it goes to is made only now.
    if (!next && factory) next = factory();
    if (!next) return;
    if (factory && !next->factory) next->factory = factory;

    FlxG::cameras.reset();
    if (sound_) sound_->destroyNonPersistent();
    FlxG::signals.preStateSwitch.dispatch();
    if (state_) {
        auto old = std::move(state_);
        state_.reset();
        leaving_ = old.get();
        old->destroy();
        leaving_ = nullptr;
        // Tearing a screen down can ask for a switch again (an outgoing transition that lands its
        // change when destroyed, a last script hook): the latest request taken is the one that
        // lands, once.
        if (switchRequested_) {
            switchRequested_ = false;
            std::shared_ptr<FlxState> again = std::move(requestedState_);
            if (!again && requestedFactory_) again = requestedFactory_();
            requestedState_.reset();
            requestedFactory_ = nullptr;
            if (again) next = std::move(again);
        }
    }
    // Only after the old state let go of its graphics can they count as unused.
    FlxG::bitmap.clearUnused();
    state_ = next;
    FlxG::signals.preStateCreate.dispatch();
    state_->createOnce();
    FlxG::signals.postStateSwitch.dispatch();
}

void FlxGame::onWindowEvent(WindowEvent event) {
    switch (event) {
        case WindowEvent::Quit:
            Application::requestExit(0);
            break;
        case WindowEvent::Resized:
            updateViewport();
            FlxG::signals.gameResized.dispatch(viewport_.width, viewport_.height);
            if (state_) state_->onResize(viewport_.width, viewport_.height);
            break;
        case WindowEvent::FocusGained:
            onFocusChange(true);
            break;
        case WindowEvent::FocusLost:
            onFocusChange(false);
            break;
    }
}

void FlxGame::onFocusChange(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (focused) {
        if (sound_) sound_->onFocus();
        FlxG::signals.focusGained.dispatch();
        if (state_) state_->onFocus();
    } else {
        if (sound_) sound_->onFocusLost();
        FlxG::signals.focusLost.dispatch();
        if (state_) state_->onFocusLost();
    }
}

int FlxGame::currentFramerate() const {
    int rate = std::max(1, FlxG::drawFramerate);
    if (!focused_ && focusLostFramerate > 0) rate = std::min(rate, focusLostFramerate);
    return rate;
}

FlxGame::Viewport FlxGame::fitViewport(int gameWidth, int gameHeight, int targetWidth, int targetHeight) {
    Viewport v;
    if (gameWidth <= 0 || gameHeight <= 0) return v;
    if (targetWidth <= 0 || targetHeight <= 0) {
        targetWidth = gameWidth;
        targetHeight = gameHeight;
    }
    double scale = std::min(double(targetWidth) / gameWidth, double(targetHeight) / gameHeight);
    v.width = std::max(1, int(std::lround(gameWidth * scale)));
    v.height = std::max(1, int(std::lround(gameHeight * scale)));
    v.x = (targetWidth - v.width) / 2;
    v.y = (targetHeight - v.height) / 2;
    v.scale = scale;
    return v;
}

void FlxGame::updateViewport() {
    Window* w = Window::current();
    // SDL's sizes, in window units and in pixels; they can claim a size the window never got.
    int sdlW = FlxG::width, sdlH = FlxG::height, winW = 0, winH = 0;
    if (w != nullptr) {
        w->drawableSize(sdlW, sdlH);
        w->windowSize(winW, winH);
    }
    // The game area is fitted to the buffer the picture really goes to, so that a full-screen
    // request that left the window as it was does not crop the picture to the display's size.
    int dw = sdlW, dh = sdlH;
    if (w == nullptr || !GLSurface::size(dw, dh)) {
        dw = sdlW;
        dh = sdlH;
    }
    if (dw <= 0 || dh <= 0) {
        dw = FlxG::width;
        dh = FlxG::height;
    }
    surfaceWidth_ = dw;
    surfaceHeight_ = dh;
    viewport_ = fitViewport(FlxG::width, FlxG::height, dw, dh);
    if (mouse_) {
        // Mouse events arrive in window units, which differ from pixels on high-DPI screens by
        // SDL's own ratio of its two sizes.
        double ratio = winW > 0 && sdlW > 0 ? double(sdlW) / winW : 1;
        mouse_->setViewport(float(viewport_.x / ratio), float(viewport_.y / ratio), float(viewport_.scale / ratio));
    }
}

void FlxGame::update(double elapsed) {
    if (resetGameRequested_) {
        resetGameRequested_ = false;
        FlxG::signals.preGameReset.dispatch();
        // A reset is a fresh start: music kept alive (persist) or faded to silence by the screen
        // that asked for the reset would otherwise drive the first screen's beat clock.
        if (sound_) sound_->destroyNonPersistent(true);
        // Admitted with the reset itself.
        if (initialState_) {
            requestedFactory_ = initialState_;
            requestedState_.reset();
            switchRequested_ = true;
        }
        if (switchRequested_) switchStateNow();
        FlxG::signals.postGameReset.dispatch();
    }
    if (switchRequested_) switchStateNow();
    if (!state_) return;

    double e = std::min(std::max(elapsed, 0.0), FlxG::maxElapsed) * FlxG::timeScale;
    FlxG::elapsed = e;
    FlxG::signals.preUpdate.dispatch();
    if (mouse_ && FlxG::camera) {
        FlxPointerCamera pc;
        pc.x = float(FlxG::camera->x);
        pc.y = float(FlxG::camera->y);
        pc.width = float(FlxG::camera->width);
        pc.height = float(FlxG::camera->height);
        pc.zoom = float(FlxG::camera->effectiveZoom());
        pc.initialZoom = float(FlxG::camera->initialZoom);
        pc.scrollX = float(FlxG::camera->scroll.x);
        pc.scrollY = float(FlxG::camera->scroll.y);
        mouse_->setDefaultCamera(pc);
    }
    if (keys_) keys_->update();
    if (mouse_) mouse_->update();
    if (gamepads_) gamepads_->update();
    if (sound_) sound_->update(e);
    if (state_) {
        auto s = state_;  // the state may ask to be switched away during its update
        s->tryUpdate(e);
    }
    FlxG::plugins.update(e);
    FlxG::cameras.update(e);
    for (size_t i = 0; i < overlays.size(); ++i) {
        auto o = overlays[i];
        if (o && o->exists && o->active) o->update(e);
    }
    FlxG::signals.postUpdate.dispatch();
    // Sounds started anywhere in this update (music and vocals of a song) begin on one sample.
    AudioDevice::instance().flushStarts();
}

void FlxGame::draw() {
    FlxG::signals.preDraw.dispatch();
    for (auto& c : FlxG::cameras.list) c->drawList().clear();
    if (state_) {
        auto s = state_;
        s->draw();
    }
    FlxG::plugins.draw();
    {
        // Overlays draw on a camera of their own that no state can remove or scroll.
        static std::vector<std::shared_ptr<FlxCamera>> overlayTargets;
        overlayTargets.assign(1, overlayCamera_);
        const auto* previous = FlxCamera::drawTargets;
        FlxCamera::drawTargets = &overlayTargets;
        for (size_t i = 0; i < overlays.size(); ++i) {
            auto o = overlays[i];
            if (o && o->exists && o->visible) o->draw();
        }
        if (fps_ && fps_->exists && fps_->visible) fps_->draw();
        if (const std::shared_ptr<FlxBasic> front = frontmost.lock(); front && front->exists && front->visible)
            front->draw();
        FlxCamera::drawTargets = previous;
    }
    render();
    FlxG::signals.postDraw.dispatch();
    if (fps_) fps_->countFrame(double(Clock::ticks()));
}

void FlxGame::render() {
    Renderer& r = Renderer::instance();
    if (!r.initialized()) {
        for (auto& c : FlxG::cameras.list) c->drawList().clear();
        if (overlayCamera_) overlayCamera_->drawList().clear();
        return;
    }
    r.resetStats();
    renderOrder_.assign(FlxG::cameras.list.begin(), FlxG::cameras.list.end());
    if (overlayCamera_ && !overlayCamera_->drawList().empty()) renderOrder_.push_back(overlayCamera_);

    // Cameras with a picture of their own render first, since that needs their own target.
    for (auto& c : renderOrder_) {
        if (!c->exists || !c->visible) c->drawList().clear();
        else if (c->needsOwnPicture()) c->render();
    }

    Window* w = Window::current();
    const int dw = surfaceWidth_, dh = surfaceHeight_;
    bool toWindow = w != nullptr && !retainPicture;
    // Without letterbox bars the game area is the whole target, and clears need no clip.
    bool wholeTarget =
        !toWindow || (viewport_.x == 0 && viewport_.y == 0 && viewport_.width == dw && viewport_.height == dh);
    if (toWindow) {
        if (!wholeTarget) {
            r.beginPass(nullptr, 0, 0, dw, dh, dw, dh);
            r.clear(letterboxColor);
        }
        r.beginPass(nullptr, viewport_.x, dh - viewport_.y - viewport_.height, viewport_.width, viewport_.height,
                    FlxG::width, FlxG::height);
        if (!wholeTarget) r.setClip(0, 0, FlxG::width, FlxG::height);
        r.clear(FlxColor::BLACK);
        r.clearClip();
    } else {
        gameBuffer_.ensureSize(FlxG::width, FlxG::height);
        r.beginPass(&gameBuffer_, 0, 0, FlxG::width, FlxG::height, FlxG::width, FlxG::height);
        r.clear(FlxColor::BLACK);
    }
    for (auto& c : renderOrder_) {
        if (!c->exists || !c->visible) continue;
        if (c->needsOwnPicture()) {
            compositeList_.clear();
            c->composite(compositeList_);
            r.draw(compositeList_);
            compositeList_.clear();
        } else {
            c->renderInto(r, wholeTarget);
        }
    }
    renderOrder_.clear();

    if (w != nullptr) {
        if (!toWindow) {
            r.beginPass(nullptr, 0, 0, dw, dh, dw, dh);
            r.clear(letterboxColor);
            DrawVertex* v = compositeList_.addQuad(&gameBuffer_.texture(), viewport_.scale != 1.0, BlendMode::NORMAL,
                                                   nullptr, false);
            writeRect(v, viewport_.x, viewport_.y, viewport_.width, viewport_.height);
            r.draw(compositeList_);
            compositeList_.clear();
        }
        r.endFrame();
        w->swap();
    }
    ++frameCount_;
}

void FlxGame::readPixels(std::vector<uint32_t>& out) {
    if (!retainPicture) {
        out.clear();
        return;
    }
    gameBuffer_.readPixels(out);
}

void FlxGame::step(double elapsed) {
    if (Clock::isManual()) Clock::advance(elapsed);
    EventLoop::pollEvents();
    update(elapsed);
    draw();
}

int FlxGame::run() {
    double last = Clock::seconds();
    while (!Application::exitRequested()) {
        EventLoop::waitUntil(last + 1.0 / currentFramerate());
        const double now = Clock::seconds();
        const double elapsed = now - last;
        last = now;
        EventLoop::pollEvents();
        if (Application::exitRequested()) break;
        if (!focused_ && FlxG::autoPause) {
            draw();
            continue;
        }
        update(elapsed);
        draw();
    }
    Application::dispatchExit();
    return Application::exitCode();
}

void FlxGame::SoundDeleter::operator()(FlxSoundFrontEnd* sound) const { delete sound; }
