// A song played on bot play through the real gameplay state, headless: a dense chart of our own
// (20 notes a second for three minutes, every fourth note held) on the default stage. From the
// frame that makes the gameplay state on (so the countdown and the song's start are in it) it runs
// frames at 60 per second and prints the main thread's CPU time per frame in the update and in the
// draw, and the longest and the 99th-percentile whole frame after the first second (the load):
//   gameplay frames=<n> update_ms=<x> draw_ms=<y> max_frame_ms=<z> p99_frame_ms=<w> mean_frame_ms=<m>
//            max_frame_cpu_ms=<c>
// the last the most main-thread CPU time any of those frames took: a long frame with little CPU
// time waited (for the GPU's threads, or for the machine).
// FRAMES=<n>: stops after n frames of the song. LONG_FRAMES=<n>: also lists the n longest frames on stderr: the song
// position, the whole frame's wall and main-thread CPU time, and wall/CPU of the update, of the draw (which ends in
// the wait for the GPU) and of the mixing, to tell a frame that waits off the CPU from one that works long, and
// where. Run it from a folder holding the generated assets/ and manifest/ (the build folder); it plays in a
// temporary game folder of its own.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "DiscordClient.h"
#include "LoadingState.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "Song.h"
#include "audio/AudioDevice.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxTransitionableState.h"
#include "sys/Assets.h"
#include "sys/Window.h"

#include "support/Libraries.h"
#include "support/WavBytes.h"

namespace fs = std::filesystem;

namespace {

using bench::threadCpuMs;

// 20 notes a second for `seconds` at 150 BPM (a 100 ms step), both sides, every fourth held.
std::string denseChart(int seconds) {
    const double sectionMs = 4 * 400.0;
    const int sections = static_cast<int>(seconds * 1000 / sectionMs) + 1;
    std::string out = R"({"song": {"song": "bench-dense", "bpm": 150, "speed": 2.6, "needsVoices": false,
        "player1": "bf", "player2": "dad", "gfVersion": "gf", "stage": "stage", "validScore": true,
        "events": [], "notes": [)";
    int n = 0;
    for (int s = 0; s < sections; ++s) {
        if (s) out += ",";
        out += R"({"mustHitSection": )" + std::string(s % 2 ? "true" : "false") + R"(, "sectionBeats": 4,
            "sectionNotes": [)";
        for (int i = 0; i < 32; ++i, ++n) {
            const double time = s * sectionMs + i * 50.0;
            if (i) out += ",";
            // Appended piece by piece: GCC's overlap check misreads a chain of + on temporaries.
            out += '[';
            out += std::to_string(time);
            out += ',';
            out += std::to_string((n * 3 + i / 4) % 8);
            out += n % 4 == 0 ? ",300]" : ",0]";
        }
        out += "]}";
    }
    return out + "]}}";
}

}  // namespace

int main() {
    const fs::path build = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("grimtune-gameplay-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "mods/data/bench-dense");
    fs::create_symlink(build / "assets", root / "assets");
    if (fs::exists(build / "manifest")) fs::create_symlink(build / "manifest", root / "manifest");
    std::ofstream(root / "mods/data/bench-dense/bench-dense.json") << denseChart(180);
    // The song runs on its instrumental's clock: a silent one a little longer than the chart.
    fs::create_directories(root / "mods/songs/bench-dense");
    std::ofstream(root / "mods/songs/bench-dense/Inst.ogg", std::ios::binary) << silentWav(185, 44100);
    fs::current_path(root);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    // Headless: software GL, and the song clock on a loopback device mixed in step with the frames.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    constexpr int RATE = 44100;
    if (!AudioDevice::instance().openLoopback(RATE, 2)) return 1;

    WindowAttributes attributes;
    attributes.title = "gameplay";
    if (Window::create(attributes) == nullptr) return 1;
    int frames = 0;
    double updateMs = 0, drawMs = 0, maxFrameMs = 0, p99FrameMs = 0, meanFrameMs = 0, maxFrameCpuMs = 0;
    struct Split {
        double wallMs = 0, cpuMs = 0;
    };
    struct FrameTime {
        int index = 0;
        double songPosition = 0;
        Split whole, update, draw, mix;
    };
    // Wall and CPU time from a mark to now.
    struct Mark {
        std::chrono::steady_clock::time_point wall;
        double cpu = 0;
        void set() {
            wall = std::chrono::steady_clock::now();
            cpu = threadCpuMs();
        }
        Split since() const {
            return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
                    threadCpuMs() - cpu};
        }
    };
    std::vector<FrameTime> times;
    times.reserve(180 * 60);
    {
        FlxGame game(1280, 720, [] { return std::make_shared<FlxState>(); });
        FlxG::maxElapsed = 1;
        loadDefaultLibraries();
        PlayerSettings::init();
        DiscordClient::isInitialized = true;
        ClientPrefs::gameplaySettings.asMap().set(Dynamic("botplay"), Dynamic(true));
        PlayState::SONG = Song::loadFromJson("bench-dense", "bench-dense").value;
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        // The switch is made in the first frame below, which loads the song; the countdown follows.

        Mark mark;
        FrameTime current;
        FlxG::signals.preUpdate.add([&] { mark.set(); });
        FlxG::signals.postUpdate.add([&] {
            current.update = mark.since();
            updateMs += current.update.cpuMs;
        });
        FlxG::signals.preDraw.add([&] { mark.set(); });
        FlxG::signals.postDraw.add([&] {
            current.draw = mark.since();
            drawMs += current.draw.cpuMs;
        });
        const int songFrames = bench::envInt("FRAMES", 180 * 60);
        for (; frames < songFrames; ++frames) {
            current = FrameTime{};
            current.index = frames;
            current.songPosition = Conductor::songPosition;
            Mark whole, mix;
            whole.set();
            mix.set();
            AudioDevice::instance().renderSamples(RATE / 60);
            current.mix = mix.since();
            game.step(1.0 / 60.0);
            current.whole = whole.since();
            if (frames >= 60) times.push_back(current);
            if (!PlayState::instance) break;
        }
        std::sort(times.begin(), times.end(),
                  [](const FrameTime& a, const FrameTime& b) { return a.whole.wallMs > b.whole.wallMs; });
        for (const FrameTime& t : times) {
            meanFrameMs += t.whole.wallMs / double(times.size());
            maxFrameCpuMs = std::max(maxFrameCpuMs, t.whole.cpuMs);
        }
        if (!times.empty()) {
            maxFrameMs = times.front().whole.wallMs;
            p99FrameMs = times[times.size() / 100].whole.wallMs;
        }
        const size_t listed = std::min(times.size(), size_t(bench::envInt("LONG_FRAMES", 0)));
        for (size_t i = 0; i < listed; ++i) {
            const FrameTime& t = times[i];
            std::fprintf(stderr,
                         "long frame %d song_ms=%.0f wall_ms=%.3f cpu_ms=%.3f update=%.3f/%.3f draw=%.3f/%.3f "
                         "mix=%.3f/%.3f\n",
                         t.index, t.songPosition, t.whole.wallMs, t.whole.cpuMs, t.update.wallMs, t.update.cpuMs,
                         t.draw.wallMs, t.draw.cpuMs, t.mix.wallMs, t.mix.cpuMs);
        }
    }
    Window::destroyCurrent();
    AudioDevice::instance().close();
    fs::current_path(build);
    fs::remove_all(root);
    std::printf("gameplay frames=%d update_ms=%.3f draw_ms=%.3f max_frame_ms=%.3f p99_frame_ms=%.3f "
                "mean_frame_ms=%.3f max_frame_cpu_ms=%.3f\n",
                frames, frames ? updateMs / frames : 0.0, frames ? drawMs / frames : 0.0, maxFrameMs, p99FrameMs,
                meanFrameMs, maxFrameCpuMs);
    return 0;
}
