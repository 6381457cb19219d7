// The heaviest built-in stage through the real gameplay screen: the tank stage in normal
// quality with its foreground and a crowd of the speaker's soldiers running in and being shot,
// its frame step every frame and its beat step on every beat. It runs FRAMES frames (600 by
// default) after 10 warm-up frames and prints the main thread's CPU time per frame spent in the
// update (stage steps included), in the draw, and in the whole frame:
//   tank_stage frames=<n> soldiers=<s> update_ms=<x> draw_ms=<y> frame_ms=<z>
// Run it from a folder whose assets/ and manifest/ are the generated ones (the build folder).
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BGSprite.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Paths.h"
#include "PlayState.h"
#include "TankmenBG.h"

#include "flixel/group/FlxTypedGroup.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxTransitionableState.h"
#include "sys/Assets.h"
#include "sys/Window.h"

namespace {

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    int n = std::atoi(v);
    return n > 0 ? n : fallback;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

}  // namespace

int main() {
    const int frames = envInt("FRAMES", 600);
    WindowAttributes attributes;
    attributes.title = "tank stage";
    if (Window::create(attributes) == nullptr) return 1;
    Assets::init();
    for (const char* library : {"default", "shared", "week7"}) Assets::loadLibrary(library);
    Paths::setCurrentLevel("week7");
    ClientPrefs::lowQuality = false;
    Conductor::changeBPM(160);

    // A shot every eighth of a beat through the run, so soldiers keep coming and going.
    TankmenBG::animationNotes = std::make_shared<DynArray>();
    for (int i = 0; i < 400; ++i) {
        DynArray row{Dynamic(i * Conductor::crochet / 8), Dynamic(i % 4)};
        TankmenBG::animationNotes->push_back(Dynamic::array(std::move(row)));
    }

    double updateMs = 0, drawMs = 0, frameMs = 0;
    int soldiers = 0;
    {
        PlayState::curStage = "tank";
        FlxTransitionableState::skipNextTransOut = true;
        FlxGame game(1280, 720, [] { return std::make_shared<PlayState>(); });
        FlxG::maxElapsed = 1;
        game.step(1.0 / 60.0);
        auto play = std::dynamic_pointer_cast<PlayState>(FlxG::state());
        play->buildStage();
        play->add(play->foregroundSprites);
        play->spawnTankmen();
        soldiers = play->tankmanRun->length();
        FlxG::camera->zoom = 0.9;
        for (int i = 0; i < 10; ++i) game.step(1.0 / 60.0);

        bool measuring = true;
        double mark = 0;
        FlxG::signals.preUpdate.add([&] { mark = threadCpuMs(); });
        FlxG::signals.postUpdate.add([&] {
            if (measuring) updateMs += threadCpuMs() - mark;
        });
        FlxG::signals.preDraw.add([&] { mark = threadCpuMs(); });
        FlxG::signals.postDraw.add([&] {
            if (measuring) drawMs += threadCpuMs() - mark;
        });
        int beat = -1;
        for (int i = 0; i < frames; ++i) {
            Conductor::songPosition = i * 1000.0 / 60.0;
            const double start = threadCpuMs();
            play->stageUpdate(1.0 / 60.0);
            const int now = int(Conductor::songPosition / Conductor::crochet);
            if (now != beat) {
                beat = now;
                play->curBeat = now;
                play->stageBeatHit();
            }
            updateMs += threadCpuMs() - start;
            game.step(1.0 / 60.0);
            frameMs += threadCpuMs() - start;
        }
        measuring = false;
        FlxG::signals.preUpdate.removeAll();
        FlxG::signals.postUpdate.removeAll();
        FlxG::signals.preDraw.removeAll();
        FlxG::signals.postDraw.removeAll();
    }
    std::printf("tank_stage frames=%d soldiers=%d update_ms=%.3f draw_ms=%.3f frame_ms=%.3f\n", frames, soldiers,
                updateMs / frames, drawMs / frames, frameMs / frames);
    Window::destroyCurrent();
    return 0;
}
