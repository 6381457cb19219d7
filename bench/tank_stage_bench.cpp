// The heaviest built-in stage through the real gameplay screen: "stress" started as free play
// starts it (its chart read, then the gameplay state through the loading step), so the tank
// stage is built in normal quality with its foreground and the speaker's soldiers running in and
// being shot, and the screen runs its own frame and beat steps. It runs FRAMES frames (600 by
// default) after 10 warm-up frames and prints the main thread's CPU time per frame spent in the
// update (the whole gameplay update, stage steps included), in the draw, and in the whole frame:
//   tank_stage frames=<n> soldiers=<s> update_ms=<x> draw_ms=<y> frame_ms=<z>
// Run it from a folder whose assets/ and manifest/ are the generated ones (the build folder).
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ClientPrefs.h"
#include "LoadingState.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "Song.h"
#include "TankmenBG.h"

#include "BenchClock.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxTransitionableState.h"
#include "sys/Assets.h"
#include "sys/Window.h"

using bench::envInt;
using bench::threadCpuMs;

int main() {
    const int frames = envInt("FRAMES", 600);
    WindowAttributes attributes;
    attributes.title = "tank stage";
    if (Window::create(attributes) == nullptr) return 1;
    Assets::init();
    for (const char* library : {"default", "shared", "week7"}) Assets::loadLibrary(library);
    ClientPrefs::lowQuality = false;
    PlayerSettings::init();

    const JsonResult chart = Song::loadFromJson("stress");
    if (!chart.ok()) {
        std::fprintf(stderr, "tank_stage: %s\n", chart.error.c_str());
        return 1;
    }
    PlayState::SONG = chart.value;
    PlayState::isStoryMode = false;

    double updateMs = 0, drawMs = 0, frameMs = 0;
    int soldiers = 0;
    {
        FlxTransitionableState::skipNextTransOut = true;
        FlxGame game(1280, 720, [] { return LoadingState::getNextState(std::make_shared<PlayState>()); });
        FlxG::maxElapsed = 1;
        game.step(1.0 / 60.0);
        auto play = std::dynamic_pointer_cast<PlayState>(FlxG::state());
        if (!play || play->curStage != "tank" || !play->tankmanRun) {
            std::fprintf(stderr, "tank_stage: the song did not start on the tank stage\n");
            return 1;
        }
        soldiers = play->tankmanRun->length();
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
        for (int i = 0; i < frames; ++i) {
            const double start = threadCpuMs();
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
