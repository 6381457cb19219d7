/*
 * Plays music and sounds for scripts and lets them steer a sound later by its tag. playSound
 * stores tagged sounds in the game's modchartSounds, the other functions look them up there, and
 * stopping a sound or its end takes it out. The fade and volume functions turn to the music track
 * when the tag is empty, while the stop, pause, resume and time functions do not. A sound that is
 * not found is ignored, and the volume and time getters then return 0.
 */
#include <memory>
#include <string>
#include <utility>

#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLuaHost.h"
#include "audio/SoundBuffer.h"
#include "core/StringTools.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"

namespace {

// The tagged sound, when the tag is long enough for the function asking and names one.
std::shared_ptr<FlxSound> tagged(const std::string& tag, size_t shortest = 1) {
    // Stop, pause and resume ask for at least 2 characters, so the tag "a" finds nothing for them,
    // while the time and volume functions do find it.
    if (tag.size() < shortest) return nullptr;
    auto& sounds = HostLookup::game().modchartSounds;
    auto it = sounds.find(tag);
    return it == sounds.end() ? nullptr : it->second;
}

// The tagged sound, or the music track when no tag is given (the fade and volume functions).
std::shared_ptr<FlxSound> taggedOrMusic(const std::string& tag) {
    // The result can be null here too, when there is no sound front end or no music track.
    if (tag.empty()) return FlxG::sound ? FlxG::sound->music : nullptr;
    return tagged(tag);
}

}  // namespace

namespace RhymbaLuaSounds {

Dynamic playMusic(HostCall& call) {
    if (!FlxG::sound) return {};
    // A track that is not there (its lookup names the file in the log) must not take the song's
    // music away: with silence on the track the song clock would stand and the song never end.
    std::shared_ptr<SoundBuffer> track = Paths::music(call.args.text(0, ""));
    // The track is tested before playMusic is called, so the music now playing goes on untouched.
    // After the move below, track must not be used.
    if (!track || track->empty()) return {};
    FlxG::sound->playMusic(std::move(track), call.args.number(1, 1), call.args.boolean(2));
    return {};
}

Dynamic playSound(HostCall& call) {
    if (!FlxG::sound) return {};
    const auto buffer = Paths::sound(call.args.text(0, ""));
    const double volume = call.args.number(1, 1);
    const std::string given = call.args.text(2, "");
    // An untagged sound is not stored, so the functions here cannot reach it later and
    // onSoundFinished is not called for it.
    if (given.empty()) {
        FlxG::sound->play(buffer, volume);
        return {};
    }
    PlayState& game = HostLookup::game();
    const std::string tag = HostLookup::withoutDots(given);
    HostLookup::replaceTagged(
        game.modchartSounds, tag, [](const std::shared_ptr<FlxSound>& old) { old->stop(); },
        [&] {
            // The callback must know its own sound, which exists only once play has returned, so
            // it captures a shared slot that is filled afterwards. The slot holds a weak pointer
            // because a strong one would let the sound own a callback that owns the sound, and
            // neither would be freed.
            auto self = std::make_shared<std::weak_ptr<FlxSound>>();
            auto sound = FlxG::sound->play(buffer, volume, false, true, [tag, self, song = HostLookup::songOf(game)] {
                // The sound may end after its song has gone, so the callback asks for the running
                // game by the captured song and does not use the game reference.
                PlayState* running = HostLookup::stillRunning(song);
                if (!running) return;
                // Comparing the pointer keeps the end of an older sound from taking out a newer
                // one under the same tag. The entry goes before the scripts are told, so
                // onSoundFinished can use the tag again.
                HostLookup::eraseIfSame(running->modchartSounds, tag, self->lock().get());
                running->callOnLuas("onSoundFinished", {Dynamic(tag)});
            });
            *self = sound;
            return sound;
        });
    return {};
}

Dynamic stopSound(HostCall& call) {
    const std::string tag = call.args.text(0, "");
    // The sound leaves the map before it is stopped, so the map no longer holds it while stop
    // runs.
    if (tagged(tag, 2))
        if (auto sound = HostLookup::removeTagged(HostLookup::game().modchartSounds, tag)) sound->stop();
    return {};
}

Dynamic pauseSound(HostCall& call) {
    if (auto sound = tagged(call.args.text(0, ""), 2)) sound->pause();
    return {};
}

Dynamic resumeSound(HostCall& call) {
    if (auto sound = tagged(call.args.text(0, ""), 2)) sound->play();
    return {};
}

// By default the fade runs from volume 0 to 1; soundFadeOut goes down to 0 unless told otherwise.
Dynamic soundFadeIn(HostCall& call) {
    if (auto sound = taggedOrMusic(call.args.text(0, "")))
        sound->fadeIn(call.args.number(1), call.args.number(2, 0), call.args.number(3, 1));
    return {};
}

Dynamic soundFadeOut(HostCall& call) {
    if (auto sound = taggedOrMusic(call.args.text(0, ""))) sound->fadeOut(call.args.number(1), call.args.number(2, 0));
    return {};
}

Dynamic soundFadeCancel(HostCall& call) {
    const std::string tag = call.args.text(0, "");
    auto sound = taggedOrMusic(tag);
    if (!sound || !sound->fadeTween) return {};
    sound->fadeTween->cancel();
    sound->fadeTween = nullptr;
    if (!tag.empty()) HostLookup::game().modchartSounds.erase(tag);
    return {};
}

// 0 means either a silent sound or no sound at all.
Dynamic getSoundVolume(HostCall& call) {
    auto sound = taggedOrMusic(call.args.text(0, ""));
    return Dynamic(sound ? sound->volume() : 0.0);
}

Dynamic setSoundVolume(HostCall& call) {
    if (auto sound = taggedOrMusic(call.args.text(0, ""))) sound->setVolume(call.args.number(1));
    return {};
}

Dynamic getSoundTime(HostCall& call) {
    auto sound = tagged(call.args.text(0, ""));
    return Dynamic(sound ? sound->time() : 0.0);
}

// The sound is paused while its position moves and started again only if it was playing, so a
// paused sound stays paused at its new time.
Dynamic setSoundTime(HostCall& call) {
    if (auto sound = tagged(call.args.text(0, ""))) {
        const bool wasPlaying = sound->playing();
        sound->pause();
        sound->setTime(call.args.number(1));
        if (wasPlaying) sound->play();
    }
    return {};
}

}  // namespace RhymbaLuaSounds
