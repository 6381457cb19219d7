// Resident size of the game headless, with the audio device open as in a player's game (the song's
// tracks are then decoded and in the device's buffers; OpenAL Soft's silent "null" output unless
// ALSOFT_DRIVERS names another, and no figure at all when none opens): at the main menu after two
// seconds, then in the densest built-in chart ("stress" on hard, on its tank stage) after five
// seconds of play:
//   memory menu_rss_mib=<x> song_rss_mib=<y>
// then what the first read of a pixel of the player's sheet costs once the sheet lives in its
// texture alone (the pixels come back from the file), against a plain frame:
//   memory first_pixel_read_ms=<r> frame_ms=<f> frame_with_first_read_ms=<g>
// Set it against a bare window of the peer (the LÖVE program with N=0). Run it from a folder
// whose assets/ and manifest/ are the generated ones (the build folder).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Boyfriend.h"
#include "LoadingState.h"
#include "MainMenuState.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "Song.h"

#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxTransitionableState.h"
#include "sys/Assets.h"
#include "sys/Window.h"

namespace {

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double wallMs(const std::chrono::steady_clock::time_point& from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!AudioDevice::instance().openDefault()) {
        std::fprintf(stderr, "memory: no audio device could be opened, so the song's tracks would be left out of "
                             "the figure\n");
        return 1;
    }
    WindowAttributes attributes;
    attributes.title = "memory";
    if (Window::create(attributes) == nullptr) return 1;
    Assets::init();
    for (const std::string& name : Assets::defaultLibraryNames()) Assets::loadLibrary(name);
    PlayerSettings::init();
    double menu = 0, song = 0, firstRead = 0, frame = 0, frameWithRead = 0;
    {
        FlxTransitionableState::skipNextTransOut = true;
        FlxGame game(1280, 720, [] { return std::make_shared<MainMenuState>(); });
        FlxG::maxElapsed = 1;
        for (int i = 0; i < 120; ++i) game.step(1.0 / 60.0);
        menu = residentMiB();

        const JsonResult chart = Song::loadFromJson("stress-hard", "stress");
        if (!chart.ok()) {
            std::fprintf(stderr, "memory: %s\n", chart.error.c_str());
            return 1;
        }
        PlayState::SONG = chart.value;
        PlayState::isStoryMode = false;
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        for (int i = 0; i < 300; ++i) game.step(1.0 / 60.0);
        if (!PlayState::instance) {
            std::fprintf(stderr, "memory: the song did not start\n");
            return 1;
        }
        const auto& track = FlxG::sound->music ? FlxG::sound->music->buffer() : nullptr;
        if (!track || track->empty() || track->samplesHeld() || !AudioDevice::instance().isOpen()) {
            std::fprintf(stderr, "memory: the song's instrumental is not in the audio device's buffer\n");
            return 1;
        }
        song = residentMiB();

        auto start = std::chrono::steady_clock::now();
        game.step(1.0 / 60.0);
        frame = wallMs(start);
        start = std::chrono::steady_clock::now();
        if (auto sheet = PlayState::instance->boyfriend ? PlayState::instance->boyfriend->pixels() : nullptr)
            sheet->getPixel32(0, 0);
        firstRead = wallMs(start);
        game.step(1.0 / 60.0);
        frameWithRead = wallMs(start);
    }
    std::printf("memory menu_rss_mib=%.1f song_rss_mib=%.1f\n", menu, song);
    std::printf("memory first_pixel_read_ms=%.1f frame_ms=%.1f frame_with_first_read_ms=%.1f\n", firstRead, frame,
                frameWithRead);
    Window::destroyCurrent();
    return 0;
}
