// The chart editor's waveform on a three-minute 44.1 kHz stereo song (a mod song of its own,
// headless), the instrumental's waveform on:
//   - the first section drawn after the editor opens, the track's samples decoded again from its
//     file first (they play from the audio device's buffer alone), taken once;
//   - one section reduced and drawn (its rows that the camera sees turned into the frame's batch
//     of quads, which the frame sends to the graphics card with the rest) at zoom 1, and at the
//     deepest zoom with the song deep in the section;
//   - the whole song, section by section, each reduced and drawn;
//   - a section change (notes, heads, waveform) to a section of the same length, and one to a
//     section of another length (the grid layer rebuilt as well, its pictures uploaded);
//   - ten seconds of playback through the real frame loop, sections turning over by themselves.
// Each figure but the first section's and the playback's is the best of RUNS (5) runs, in
// wall-clock milliseconds:
//   waveform first_section_ms=<s> section_ms=<a> deepest_ms=<b> song_ms=<c> sections=<n>
//            change_ms=<d> rebuild_ms=<e> play_frames=<f> play_mean_frame_ms=<g>
//            play_max_frame_ms=<h> play_max_frame_cpu_ms=<i>
// (the last the main thread's own CPU time in its longest frame, which a busy machine does not
// lengthen as it does the wall-clock time)
// Run it from a folder holding the generated assets/ and manifest/ (the build folder).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchGame.h"
#include "Conductor.h"
#include "DiscordClient.h"
#include "LoadingState.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "audio/SoundBuffer.h"
#include "core/FlxSave.h"
#include "editors/ChartingState.h"
#include "editors/WaveformSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxTransitionableState.h"
#include "gfx/BitmapData.h"
#include "sys/Assets.h"

#include "support/WavBytes.h"

namespace {

constexpr int SECONDS = 180;
constexpr double BPM = 150;
constexpr double SECTION_MS = 4 * 60000 / BPM;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F> double best(int runs, F&& f) {
    double out = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        f();
        out = std::min(out, nowMs() - start);
    }
    return out;
}

// A beat on every quarter (a decaying burst of noise over a low tone), left and right apart.
std::vector<int16_t> song() {
    const int rate = bench::AUDIO_RATE;
    std::vector<int16_t> samples(size_t(SECONDS) * rate * 2);
    uint32_t noise = 12345;
    const double beatFrames = 60.0 / BPM * rate;
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double sinceBeat = std::fmod(double(i), beatFrames) / rate;
        const double burst = std::exp(-sinceBeat * 18) * (double(noise >> 16) / 32768.0 - 1);
        const double tone = 0.25 * std::sin(double(i) * 2 * 3.14159265358979 * 110 / rate);
        samples[2 * i] = int16_t(std::clamp((burst * 0.7 + tone) * 32767, -32768.0, 32767.0));
        samples[2 * i + 1] = int16_t(std::clamp((burst * 0.5 - tone) * 32767, -32768.0, 32767.0));
    }
    return samples;
}

// Sections of 16 notes; one near the end is three beats long.
Dynamic chart(int sections) {
    Dynamic c = ChartingState::newChart();
    DynObject& o = c.asObject();
    o.set("song", Dynamic("bench-wave"));
    o.set("bpm", Dynamic(BPM));
    Dynamic notes = Dynamic::array();
    for (int s = 0; s < sections; ++s) {
        Dynamic sec = Dynamic::object();
        const double beats = s == sections - 3 ? 3 : 4;
        sec.asObject().set("sectionBeats", Dynamic(beats));
        sec.asObject().set("mustHitSection", Dynamic(s % 2 == 0));
        sec.asObject().set("bpm", Dynamic(BPM));
        sec.asObject().set("changeBPM", Dynamic(false));
        Dynamic rows = Dynamic::array();
        for (int i = 0; i < 16; ++i)
            rows.asArray().push_back(Dynamic::array(
                {Dynamic(s * SECTION_MS + i * SECTION_MS / 16), Dynamic((s + i) % 8), Dynamic(i % 4 ? 0.0 : 200.0)}));
        sec.asObject().set("sectionNotes", rows);
        notes.asArray().push_back(sec);
    }
    o.set("notes", notes);
    return c;
}

}  // namespace

int main() {
    bench::GameFolder folder(std::filesystem::temp_directory_path() /
                             ("grimtune-waveform-bench-" + std::to_string(getpid())));
    std::filesystem::create_directories("mods/songs/bench-wave");
    std::ofstream("mods/songs/bench-wave/Inst.ogg", std::ios::binary) << wavBytes(song(), 2, bench::AUDIO_RATE);
    if (!bench::openHeadless("waveform")) return 1;
    const int runs = bench::envInt("RUNS", 5);
    double firstSectionMs = 0, sectionMs = 0, deepestMs = 0, songMs = 0, changeMs = 0, rebuildMs = 0, meanFrameMs = 0,
           maxFrameMs = 0, maxFrameCpuMs = 0;
    int sections = 0, frames = 0;
    {
        FlxGame game(1280, 720, [] { return std::make_shared<FlxState>(); });
        FlxG::maxElapsed = 1;
        Assets::init();
        for (const std::string& name : Assets::defaultLibraryNames()) Assets::loadLibrary(name);
        PlayerSettings::init();
        DiscordClient::isInitialized = true;
        FlxG::save.bind("rhymba", "tunesmith42");
        FlxG::save.data = Dynamic::object();
        FlxG::save.data.asObject().set("chart_waveformInst", Dynamic(true));

        sections = int(SECONDS * 1000 / SECTION_MS);
        PlayState::SONG = chart(sections);
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<ChartingState>()));
        for (int i = 0; i < 3; ++i) bench::frame(game);
        auto editor = std::dynamic_pointer_cast<ChartingState>(FlxG::state());
        if (!editor || !FlxG::sound->music || !FlxG::sound->music->buffer() ||
            FlxG::sound->music->buffer()->frames() < SECONDS * bench::AUDIO_RATE ||
            FlxG::sound->music->buffer()->samplesHeld()) {
            std::fprintf(stderr, "waveform: the editor did not open on the song, played from the audio device\n");
            return 1;
        }
        WaveformSprite& canvas = *editor->waveformSprite;
        auto redraw = [&] {
            editor->updateWaveform();
            canvas.draw();
        };

        editor->changeSection(10);
        for (int i = 0; i < 2; ++i) bench::frame(game);
        // As on the editor's opening: the samples it read then are let go, so they are read again.
        editor->waveInst = {};
        const double firstStart = nowMs();
        redraw();
        firstSectionMs = nowMs() - firstStart;
        sectionMs = best(runs, redraw);

        // The deepest zoom, the song half-way down the section.
        editor->curZoom = int(editor->zoomList.size()) - 1;
        editor->updateZoom();
        FlxG::sound->music->setTime(editor->sectionStartTime() + SECTION_MS / 2);
        for (int i = 0; i < 2; ++i) bench::frame(game);
        deepestMs = best(runs, redraw);
        const int deepRows = canvas.paintedRows();

        editor->curZoom = 2;
        editor->updateZoom();
        editor->changeSection(0);
        for (int i = 0; i < 2; ++i) bench::frame(game);
        songMs = best(runs, [&] {
            for (int s = 0; s < sections; ++s) {
                ChartingState::curSec = s;
                redraw();
            }
        });

        // A change ends when its new pictures (a rebuilt grid's) are on the graphics card.
        auto uploadGrid = [&] {
            for (const auto& sprite : editor->gridLayer->members)
                if (sprite && sprite->pixels()) sprite->pixels()->texture();
        };
        int toward = 11;
        editor->changeSection(10);
        changeMs = best(runs, [&] {
            editor->changeSection(toward);
            canvas.draw();
            uploadGrid();
            toward = toward == 11 ? 10 : 11;
        });
        // Between the three-beat section and the one before it, the grid layer is rebuilt too.
        const int shorter = sections - 3;
        editor->changeSection(shorter - 1);
        toward = shorter;
        rebuildMs = best(runs, [&] {
            editor->changeSection(toward);
            canvas.draw();
            uploadGrid();
            toward = toward == shorter ? shorter - 1 : shorter;
        });

        // Playback from section 10 through the real frame loop.
        editor->changeSection(10);
        bench::frame(game);
        FlxG::sound->music->play();
        std::vector<double> times;
        const int playFrames = bench::envInt("FRAMES", 600);
        for (int i = 0; i < playFrames; ++i) {
            const double start = nowMs(), cpuStart = bench::threadCpuMs();
            bench::frame(game);
            times.push_back(nowMs() - start);
            maxFrameCpuMs = std::max(maxFrameCpuMs, bench::threadCpuMs() - cpuStart);
        }
        frames = int(times.size());
        for (const double t : times) {
            meanFrameMs += t / double(times.size());
            maxFrameMs = std::max(maxFrameMs, t);
        }
        if (deepRows < 15000 || ChartingState::curSec < 13) {
            std::fprintf(stderr, "waveform: the deep section drew %d rows; playback reached section %d\n", deepRows,
                         ChartingState::curSec);
            return 1;
        }
    }
    bench::closeHeadless();
    std::printf("waveform first_section_ms=%.3f section_ms=%.3f deepest_ms=%.3f song_ms=%.3f sections=%d "
                "change_ms=%.3f rebuild_ms=%.3f play_frames=%d play_mean_frame_ms=%.3f play_max_frame_ms=%.3f "
                "play_max_frame_cpu_ms=%.3f\n",
                firstSectionMs, sectionMs, deepestMs, songMs, sections, changeMs, rebuildMs, frames, meanFrameMs,
                maxFrameMs, maxFrameCpuMs);
    return 0;
}
