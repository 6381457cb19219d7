/*
 * Shows a loading picture and bar while asset libraries load, then switches to the target screen.
 * The screen registers each pending job with a MultiCallback, which hands back a function to call
 * when that job is done; the last such call runs onLoad, which makes the switch. The same counts
 * drive the bar on each update. The static getNextState and loadAndSwitchState do without this
 * screen: they only choose the asset folder, stop the music if asked and pass the target on.
 */
#include "LoadingState.h"

#include "ClientPrefs.h"
#include "Controls.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "StageData.h"

#include "audio/SoundBuffer.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/util/FlxTimer.h"
#include "sys/Assets.h"

#include <cmath>

namespace {

// Without a song name in the chart this is an empty text, which the path look-ups then receive.
std::string songName() { return Note::chartText("song").value_or(""); }

void stopTheMusic() {
    if (FlxG::sound && FlxG::sound->music) FlxG::sound->music->stop();
}

// The picture's disk file: library ids name files that the libraries keep on disk.
std::string imageFile(const std::string& id) {
    // An id without a file on disk is used as the path itself.
    if (auto disk = Assets::getPath(id)) return disk->string();
    return id;
}

}  // namespace

REFLECT_CLASS(MultiCallback, "MultiCallback")
    .factory([](std::vector<Dynamic>& args) {
        return std::make_shared<MultiCallback>(callbackAt(args, 0), optionalAt<std::string>(args, 1));
    })
    .field(REFLECTED(MultiCallback::logId))
    .field(REFLECTED(MultiCallback::length))
    .field(REFLECTED(MultiCallback::numRemaining))
    .field(REFLECTED(MultiCallback::unfired))
    .field(REFLECTED(MultiCallback::fired))
    .field(REFLECTED(MultiCallback::callback))
    .methodFn("add", 1,
              [](MultiCallback& self, std::vector<Dynamic>& args) {
                  // A script may leave the id out; the number that add puts before it still keeps
                  // the keys apart.
                  const std::string id = textOr(args, 0, "untitled");
                  return DynamicConvert<std::function<void()>>::toDynamic(self.add(id));
              })
    .method(REFLECTED(MultiCallback::log))
    .method(REFLECTED(MultiCallback::getFired))
    .method(REFLECTED(MultiCallback::getUnfired));

REFLECT_CLASS(LoadingState, "LoadingState", MusicBeatState)
    .factory([](std::vector<Dynamic>& args) {
        return std::make_shared<LoadingState>(dynamicShared<FlxState>(argAt(args, 0)), boolOr(args, 1, false),
                                              optionalAt<std::string>(args, 2));
    })
    .field(REFLECTED(LoadingState::target))
    .field(REFLECTED(LoadingState::stopMusic))
    .field(REFLECTED(LoadingState::directory))
    .field(REFLECTED(LoadingState::callbacks))
    .field(REFLECTED(LoadingState::targetShit))
    .field(REFLECTED(LoadingState::rhymbay))
    .field(REFLECTED(LoadingState::loadBar))
    .method(REFLECTED(LoadingState::create))
    .method(REFLECTED(LoadingState::update))
    .method(REFLECTED(LoadingState::destroy))
    .method(REFLECTED(LoadingState::onLoad))
    .method(REFLECTED(LoadingState::checkLibrary))
    .method(REFLECTED(LoadingState::checkLoadSong))
    .staticMethodFn("getNextState", 2,
                    [](std::vector<Dynamic>& args) {
                        args.resize(2);
                        return dynamicOf(
                            LoadingState::getNextState(dynamicShared<FlxState>(args[0]), args[1].toBool()));
                    })
    .staticMethodFn("loadAndSwitchState", 2,
                    [](std::vector<Dynamic>& args) {
                        args.resize(2);
                        LoadingState::loadAndSwitchState(dynamicShared<FlxState>(args[0]), args[1].toBool());
                        return Dynamic();
                    })
    .staticMethodFn("getSongPath", 0, [](std::vector<Dynamic>&) { return dynamicOf(LoadingState::getSongPath()); })
    .staticMethodFn("getVocalPath", 0, [](std::vector<Dynamic>&) { return dynamicOf(LoadingState::getVocalPath()); })
    .staticMethodFn("initSongsManifest", 0, [](std::vector<Dynamic>&) {
        // A script gets true on success and the error text on failure, so it should compare with
        // true rather than test for a value.
        LibraryLoadResult result = LoadingState::initSongsManifest();
        return result.ok() ? Dynamic(true) : Dynamic(result.error);
    });

// --- MultiCallback -----------------------------------------------------------------------------

MultiCallback::MultiCallback(std::function<void()> callback, std::optional<std::string> logId)
    : callback(std::move(callback)), logId(std::move(logId)) {}

std::function<void()> MultiCallback::add(const std::string& id) {
    // The running number makes repeated ids distinct: adding "a" twice gives "0:a" and "1:a".
    // length only grows here, so a number is not used again after its entry has fired.
    const std::string key = std::to_string(length) + ":" + id;
    ++length;
    ++numRemaining;
    std::weak_ptr<Object> weak = weak_from_this();
    // An object owned by a shared pointer is reached weakly, so a late call after its end does
    // nothing. One that is not so owned is reached by its plain address and has to outlive the
    // functions it gave out.
    MultiCallback* raw = weak.expired() ? this : nullptr;
    std::function<void()> func = [weak, raw, key] {
        // The strong pointer also keeps the object alive through the final callback, which may
        // lead its owner to let go of it.
        std::shared_ptr<Object> strong = weak.lock();
        MultiCallback* self = strong ? static_cast<MultiCallback*>(strong.get()) : raw;
        if (!self) return;
        // An entry leaves unfired on its first call, so a second call ends here with a log line
        // and is not counted twice.
        auto it = self->unfired.find(key);
        if (it == self->unfired.end()) {
            self->log("already fired " + key);
            return;
        }
        // Keep the entry's function alive while it runs: erasing it destroys the closure.
        std::function<void()> keep = std::move(it->second);
        // All the bookkeeping is finished before the final callback runs, so that callback sees
        // nothing remaining and may call this function again without effect.
        self->unfired.erase(it);
        self->fired.push_back(key);
        --self->numRemaining;
        self->log("fired " + key + ", " + std::to_string(self->numRemaining) + " remaining");
        // Zero means nothing is outstanding at this moment, not that no more will be added. A job
        // added and finished while no other is open therefore runs the callback, even if it ran
        // before.
        if (self->numRemaining == 0) {
            self->log("all callbacks fired");
            if (self->callback) self->callback();
        }
    };
    // The map keeps its own copy, so unfired can be used to fire an entry whose returned function
    // was lost.
    unfired[key] = func;
    return func;
}

// Without a logId the messages are dropped.
void MultiCallback::log(const std::string& message) const {
    if (logId) trace(*logId + ": " + message);
}

std::vector<std::string> MultiCallback::getFired() const { return fired; }

std::vector<std::string> MultiCallback::getUnfired() const {
    std::vector<std::string> keys;
    for (const auto& [key, fn] : unfired) keys.push_back(key);
    return keys;
}

// --- next-screen library choice ----------------------------------------------------------------

std::shared_ptr<FlxState> LoadingState::getNextState(std::shared_ptr<FlxState> target, bool stopMusic) {
    // The target comes back unchanged; the work lies in the side effects on the asset folder and
    // the music.
    std::string directory = "shared";
    std::optional<std::string> weekDir = StageData::forceNextDirectory;
    // A forced folder counts for one switch only: it is cleared as soon as it is read, and the
    // next call falls back to "shared" unless it is set again.
    StageData::forceNextDirectory.reset();
    if (weekDir && !weekDir->empty()) directory = *weekDir;
    Paths::setCurrentLevel(directory);
    trace("Setting asset folder to " + directory);
    if (stopMusic) stopTheMusic();
    return target;
}

void LoadingState::loadAndSwitchState(std::shared_ptr<FlxState> target, bool stopMusic) {
    MusicBeatState::switchState(getNextState(std::move(target), stopMusic));
}

std::shared_ptr<SoundBuffer> LoadingState::getSongPath() { return Paths::inst(songName()); }

std::shared_ptr<SoundBuffer> LoadingState::getVocalPath() { return Paths::voices(songName()); }

LibraryLoadResult LoadingState::initSongsManifest() { return Assets::loadLibrary("songs"); }

// --- the loading screen ------------------------------------------------------------------------

LoadingState::LoadingState(std::shared_ptr<FlxState> target, bool stopMusic, std::optional<std::string> directory)
    : target(std::move(target)), stopMusic(stopMusic), directory(std::move(directory)) {}

void LoadingState::create() {
    // The screen base's create (and with it the incoming wipe) is left out on purpose.
    FlxUIState::create();

    // The order of the add calls is the order of drawing: the background first, then the picture,
    // then the bar on top.
    auto bg = std::make_shared<FlxSprite>(0, 0);
    bg->makeGraphic(FlxG::width, FlxG::height, 0xFFCAFF4D);
    add(bg);

    rhymbay = std::make_shared<FlxSprite>(0, 0);
    rhymbay->loadGraphic(imageFile(Paths::getPath("images/rhymbay.png", AssetType::IMAGE)));
    rhymbay->setGraphicSize(0, FlxG::height);
    rhymbay->updateHitbox();
    rhymbay->antialiasing = ClientPrefs::globalAntialiasing;
    add(rhymbay);
    rhymbay->scrollFactor.set(0, 0);
    rhymbay->screenCenter();

    // The bar is 10 pixels high and starts 20 above the bottom edge, which leaves 10 free below
    // it.
    loadBar = std::make_shared<FlxSprite>(0, FlxG::height - 20);
    loadBar->makeGraphic(FlxG::width, 10, 0xFFFF16D2);
    loadBar->screenCenter(FlxAxes::X);
    loadBar->antialiasing = ClientPrefs::globalAntialiasing;
    add(loadBar);

    LibraryLoadResult songs = initSongsManifest();
    // On this path callbacks stays null, which is why update and checkLoadSong test it before use.
    if (!songs.ok()) {
        trace(songs.error);
        return;
    }
    // The plain this is enough while the screen owns the counter: destroy drops it, and functions
    // still held elsewhere then find no object to act on.
    callbacks = std::make_shared<MultiCallback>([this] { onLoad(); });
    // Registered before any library, so that a library that finishes at once cannot bring the
    // count to zero and switch screens while the rest is still being set up.
    std::function<void()> introComplete = callbacks->add("introComplete");
    checkLibrary("shared");
    // "shared" has been requested just above, so naming it as the directory adds no second job.
    if (directory && !directory->empty() && *directory != "shared") checkLibrary(*directory);
    if (FlxG::camera) FlxG::camera->fade(FlxG::camera->bgColor, 0.5, true);
    // This entry stays open for 1.5 seconds, so the screen shows at least that long even if
    // everything is loaded already.
    FlxTimer::create()->start(1.5, [introComplete](FlxTimer&) { introComplete(); });
}

void LoadingState::update(double elapsed) {
    MusicBeatState::update(elapsed);
    if (!rhymbay) return;

    const double wide = 0.88 * FlxG::width;
    // Each update closes a tenth of the gap to 88% of the screen width, whatever the elapsed time.
    // On a 1280 wide screen the goal is 1126.4, so a picture 1280 wide goes to 1264.64, cut to
    // 1264. The hitbox update keeps width in step for the next round.
    rhymbay->setGraphicSize(std::trunc(wide + 0.9 * (rhymbay->width - wide)));
    rhymbay->updateHitbox();
    if (PlayerSettings::player1 && controls().ACCEPT()) {
        // Accepting only makes the picture jump 60 pixels wider; the easing above then draws it
        // back, and loading is not affected.
        rhymbay->setGraphicSize(std::trunc(rhymbay->width + 60));
        rhymbay->updateHitbox();
    }

    // The length test also keeps the division below from dividing by zero.
    if (callbacks && callbacks->length > 0) {
        // With 3 jobs and 1 remaining the goal is about 0.67. The bar covers half the distance per
        // update, so a scale of 0.2 becomes about 0.43.
        targetShit = 1.0 - double(callbacks->numRemaining) / double(callbacks->length);
        loadBar->scale.x += 0.5 * (targetShit - loadBar->scale.x);
    }
}

void LoadingState::destroy() {
    MusicBeatState::destroy();
    callbacks.reset();
}

void LoadingState::onLoad() {
    if (stopMusic) stopTheMusic();
    MusicBeatState::switchState(target);
}

// callbacks must exist before a known library that is not yet loaded is passed in, since a job is
// added to it below. A library already loaded adds no job.
void LoadingState::checkLibrary(const std::string& library) {
    trace(Assets::hasLibrary(library) ? "true" : "false");
    if (Assets::hasLibrary(library)) return;
    // An unknown or broken library must not leave the screen waiting for ever: it is traced
    // and the switch goes on without it.
    if (Assets::libraryPaths().count(library) == 0) {
        trace("Missing library: " + library);
        return;
    }
    // The job is added before loading starts, so it is counted even if the result arrives at once.
    std::function<void()> done = callbacks->add("library:" + library);
    Assets::loadLibrary(library, [library, done](const LibraryLoadResult& result) {
        if (!result.ok()) trace(result.error);
        // Called after a failure too, since the count would otherwise not reach zero and the
        // switch would not come.
        done();
    });
}

// The job opens and closes within this one call. If no other job is open at that point, its end
// runs onLoad and switches screens.
void LoadingState::checkLoadSong(const std::string& path) {
    if (!callbacks || SoundBuffer::isCached(path)) return;
    std::function<void()> done = callbacks->add("song:" + path);
    SoundBuffer::fromFile(path);
    done();
}
