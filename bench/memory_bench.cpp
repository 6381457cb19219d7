// Resident size of the game headless: at the main menu after two seconds, then in the densest
// built-in chart ("stress" on hard, on its tank stage) after five seconds of play:
//   memory menu_rss_mib=<x> song_rss_mib=<y>
// Set it against a bare window of the peer (the LÖVE program with N=0). Run it from a folder
// whose assets/ and manifest/ are the generated ones (the build folder).
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "LoadingState.h"
#include "MainMenuState.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "Song.h"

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

}  // namespace

int main() {
    WindowAttributes attributes;
    attributes.title = "memory";
    if (Window::create(attributes) == nullptr) return 1;
    Assets::init();
    for (const std::string& name : Assets::defaultLibraryNames()) Assets::loadLibrary(name);
    PlayerSettings::init();
    double menu = 0, song = 0;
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
        song = residentMiB();
    }
    std::printf("memory menu_rss_mib=%.1f song_rss_mib=%.1f\n", menu, song);
    Window::destroyCurrent();
    return 0;
}
