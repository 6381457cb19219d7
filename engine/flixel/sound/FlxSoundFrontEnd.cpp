/*
 * Runs the music track, the sound list and the master volume, and turns volume keys into changes
 * shown on the tray. Each frame update() delivers completions, updates the sounds, drops destroyed
 * ones, reads the keys and then advances the tray. Master volume and mute are only stored here;
 * refreshVolumes() makes the sounds recompute their gain from them, and does so only for the
 * instance installed as FlxG::sound. Sounds are loaded first and given their volume afterwards,
 * because loading resets it.
 */
#include "flixel/sound/FlxSoundFrontEnd.h"

#include "audio/SoundBuffer.h"
#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSoundTrayView.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"

#include <algorithm>
#include <cmath>

FlxSoundFrontEnd::FlxSoundFrontEnd()
    : muteKeys{FlxKey::ZERO, FlxKey::NUMPADZERO}, volumeDownKeys{FlxKey::MINUS, FlxKey::NUMPADMINUS},
      volumeUpKeys{FlxKey::PLUS, FlxKey::NUMPADPLUS} {}

FlxSoundFrontEnd::~FlxSoundFrontEnd() {
    // Another instance may be installed by now, and it must stay so.
    if (FlxG::sound == this) FlxG::sound = nullptr;
}

void FlxSoundFrontEnd::setVolume(double value) {
    if (!std::isfinite(value)) return;
    volume_ = std::clamp(value, 0.0, 1.0);
    refreshVolumes();
}

void FlxSoundFrontEnd::setMuted(bool value) {
    muted_ = value;
    refreshVolumes();
}

void FlxSoundFrontEnd::toggleMuted() {
    setMuted(!muted_);
    showTray();
}

// Rounds to thousandths to shed floating-point error: 0.7 + 0.1 is 0.7999999999999999 and is
// stored as 0.8. muted_ is cleared directly because setVolume() refreshes the gains anyway.
void FlxSoundFrontEnd::changeVolume(double amount) {
    muted_ = false;
    // Tenths stay tenths: ten presses from 0 give exactly 1.
    setVolume(std::round((volume_ + amount) * 1000.0) / 1000.0);
    showTray();
}

void FlxSoundFrontEnd::showTray() {
    if (!soundTrayEnabled) return;
    soundTray.show(volume_, muted_);
    if (FlxG::game && FlxG::sound == this) {
        auto& overlays = FlxG::game->overlays;
        // The view is created once and kept. The search prevents a second entry on repeated key
        // presses, yet puts the view back if the overlays were emptied meanwhile.
        if (!trayView_) trayView_ = std::make_shared<FlxSoundTrayView>();
        if (std::find(overlays.begin(), overlays.end(), trayView_) == overlays.end()) overlays.push_back(trayView_);
    }
}

void FlxSoundFrontEnd::refreshVolumes() {
    if (FlxG::sound != this) return;  // only the game's front end drives the sounds' gain
    FlxSound::updateAllTransforms();
}

void FlxSoundFrontEnd::playMusic(const std::string& path, double volume, bool looped) {
    playMusic(SoundBuffer::fromFile(path), volume, looped);
}

void FlxSoundFrontEnd::playMusic(std::shared_ptr<SoundBuffer> buffer, double volume, bool looped) {
    if (!music) music = std::make_shared<FlxSound>();
    else if (music->playing() || music->paused()) music->stop();
    // autoDestroy and onComplete take their defaults here, so a callback left from the previous
    // music is dropped and the track outlives its own end.
    music->loadEmbedded(std::move(buffer), looped);
    music->setVolume(volume);
    music->persist = true;
    music->play();
}

std::shared_ptr<FlxSound> FlxSoundFrontEnd::loadHelper(std::shared_ptr<FlxSound> sound, double volume) {
    sound->setVolume(volume);
    list.add(sound);
    return sound;
}

std::shared_ptr<FlxSound> FlxSoundFrontEnd::play(const std::string& path, double volume, bool looped, bool autoDestroy,
                                                 std::function<void()> onComplete) {
    return play(SoundBuffer::fromFile(path), volume, looped, autoDestroy, std::move(onComplete));
}

std::shared_ptr<FlxSound> FlxSoundFrontEnd::play(std::shared_ptr<SoundBuffer> buffer, double volume, bool looped,
                                                 bool autoDestroy, std::function<void()> onComplete) {
    auto sound = std::make_shared<FlxSound>();
    sound->loadEmbedded(std::move(buffer), looped, autoDestroy, std::move(onComplete));
    loadHelper(sound, volume);
    sound->play();
    return sound;
}

std::shared_ptr<FlxSound> FlxSoundFrontEnd::load(const std::string& path, double volume, bool looped, bool autoDestroy,
                                                 bool autoPlay, std::function<void()> onComplete) {
    return load(path.empty() ? nullptr : SoundBuffer::fromFile(path), volume, looped, autoDestroy, autoPlay,
                std::move(onComplete));
}

std::shared_ptr<FlxSound> FlxSoundFrontEnd::load(std::shared_ptr<SoundBuffer> buffer, double volume, bool looped,
                                                 bool autoDestroy, bool autoPlay, std::function<void()> onComplete) {
    auto sound = std::make_shared<FlxSound>();
    // With a null buffer nothing is loaded, so looped, autoDestroy and onComplete are not applied
    // and the sound keeps its defaults.
    if (buffer) sound->loadEmbedded(std::move(buffer), looped, autoDestroy, std::move(onComplete));
    loadHelper(sound, volume);
    if (autoPlay) sound->play();
    return sound;
}

void FlxSoundFrontEnd::pause() {
    if (music && music->exists) music->pause();
    for (auto& s : list.members)
        if (s && s->exists) s->pause();
}

// Unlike onFocus(), this also resumes sounds that were paused one by one before pause() was
// called.
void FlxSoundFrontEnd::resume() {
    if (music && music->exists) music->resume();
    for (auto& s : list.members)
        if (s && s->exists) s->resume();
}

void FlxSoundFrontEnd::onFocusLost() {
    if (music && music->exists) music->onFocusLost();
    for (auto& s : list.members)
        if (s && s->exists) s->onFocusLost();
}

void FlxSoundFrontEnd::onFocus() {
    if (music && music->exists) music->onFocus();
    for (auto& s : list.members)
        if (s && s->exists) s->onFocus();
}

void FlxSoundFrontEnd::update(double elapsed) {
    // Comes first so that one-shot sounds ending in this frame are already destroyed when the list
    // is swept below.
    FlxSound::pollAll(elapsed);
    if (music && music->exists && music->active) music->update(elapsed);
    if (list.active) list.update(elapsed);
    // Sounds that destroyed themselves (one-shot sounds) leave the list.
    for (int i = list.length() - 1; i >= 0; --i) {
        // Walking from the back keeps the remaining indexes valid as entries are removed, and the
        // copied pointer keeps the sound alive through the removal.
        auto s = list.members[static_cast<std::size_t>(i)];
        if (s && s->destroyed()) list.remove(s, true);
    }

    if (FlxG::keys && FlxG::keys->enabled) {
        // At most one action runs per frame, and mute wins over the volume keys.
        if (FlxG::keys->anyJustReleased(muteKeys)) toggleMuted();
        else if (FlxG::keys->anyJustReleased(volumeUpKeys)) changeVolume(0.1);
        else if (FlxG::keys->anyJustReleased(volumeDownKeys)) changeVolume(-0.1);
    }
    // At a game height of 720 the tray slides at 1440 pixels per second; with no height yet it
    // moves at 120, taking a quarter of a second for its 30 pixels.
    double slide = FlxG::height > 0 ? FlxG::height * 2.0 : FlxSoundTray::HEIGHT * 4.0;
    soundTray.update(elapsed, slide, volume_, muted_);
}

void FlxSoundFrontEnd::destroyNonPersistent(bool force) {
    if (music && (force || !music->persist)) {
        music->destroy();
        music = nullptr;
    }
    // Copied first: destroying a sound can run code that touches the list.
    std::vector<std::shared_ptr<FlxSound>> doomed;
    for (auto& s : list.members)
        if (s && (force || !s->persist)) doomed.push_back(s);
    // doomed shares ownership, so a sound survives leaving the list until its destroy() has
    // finished.
    for (auto& s : doomed) {
        list.remove(s, true);
        s->destroy();
    }
}

// Writes to volume and muted go through the setters and so reach the sounds' gain, but they do not
// show the tray.
REFLECT_CLASS(FlxSoundFrontEnd, "flixel.system.frontEnds.SoundFrontEnd")
    .field(REFLECTED(FlxSoundFrontEnd::music))
    .field(REFLECTED(FlxSoundFrontEnd::muteKeys))
    .field(REFLECTED(FlxSoundFrontEnd::volumeDownKeys))
    .field(REFLECTED(FlxSoundFrontEnd::volumeUpKeys))
    .field(REFLECTED(FlxSoundFrontEnd::soundTrayEnabled))
    .property(REFLECTED(FlxSoundFrontEnd::volume), &FlxSoundFrontEnd::setVolume)
    .property(REFLECTED(FlxSoundFrontEnd::muted), &FlxSoundFrontEnd::setMuted);
