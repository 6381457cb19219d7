// A long sound loaded for script code while the game's frames run (a 20-minute silent stereo Ogg
// Vorbis by default, MINUTES to change it), with the audio device open (OpenAL Soft's silent
// "null" output unless ALSOFT_DRIVERS names another), the frames run back to back: how long the
// loading call holds its frame, how long the decode beside the frames takes and how many frames
// run meanwhile, the longest of them, the longest of the 60 frames after it (the one in which the
// sound starts copies its samples to the device), and the decoded size charged to the script:
//   sound call_ms=<c> decode_ms=<t> frames_while_decoding=<n> longest_frame_while_decoding_ms=<m>
//         longest_frame_after_ms=<a> charged_mib=<d>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchClock.h"
#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"
#include "core/ScriptMemory.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "support/LongSilence.h"
#include "sys/Window.h"

namespace {

double msSince(const std::chrono::steady_clock::time_point& from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main() {
    const int minutes = bench::envInt("MINUTES", 20);
    setenv("ALSOFT_DRIVERS", "null", 0);
    AudioDevice::instance().openDefault();
    WindowAttributes attributes;
    attributes.title = "sound";
    if (Window::create(attributes) == nullptr) return 1;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "grimtune-sound-bench.ogg";
    std::ofstream(file, std::ios::binary) << longSilentOgg(minutes * 60.0);
    double callMs = 0, decodeMs = 0, longestWhile = 0, longestAfter = 0;
    int whileDecoding = 0;
    size_t charged = 0;
    {
        FlxGame game(1280, 720, [] { return std::make_shared<FlxState>(); });
        FlxG::maxElapsed = 1;
        for (int i = 0; i < 10; ++i) game.step(1.0 / 60.0);
        ScriptMemory memory(std::make_shared<MemoryBudget>(size_t(1) << 30));
        std::shared_ptr<SoundBuffer> buffer;
        {
            ScriptMemory::Scope script(&memory);
            const auto start = std::chrono::steady_clock::now();
            buffer = SoundBuffer::fromFile(file.string());
            FlxG::sound->play(buffer);
            callMs = msSince(start);
        }
        charged = buffer->charge();
        const auto decoding = std::chrono::steady_clock::now();
        while (buffer->loading() && msSince(decoding) < 120000) {
            const auto start = std::chrono::steady_clock::now();
            game.step(1.0 / 60.0);
            longestWhile = std::max(longestWhile, msSince(start));
            ++whileDecoding;
        }
        decodeMs = msSince(decoding);
        for (int i = 0; i < 60; ++i) {
            const auto start = std::chrono::steady_clock::now();
            game.step(1.0 / 60.0);
            longestAfter = std::max(longestAfter, msSince(start));
        }
        FlxG::sound->destroyNonPersistent(true);
    }
    std::filesystem::remove(file);
    std::printf("sound call_ms=%.1f decode_ms=%.0f frames_while_decoding=%d longest_frame_while_decoding_ms=%.1f "
                "longest_frame_after_ms=%.1f charged_mib=%.1f\n",
                callMs, decodeMs, whileDecoding, longestWhile, longestAfter, double(charged) / (1 << 20));
    return 0;
}
