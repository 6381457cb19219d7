// The mods menu over many mod folders and over one mod whose pack.json holds a name and a
// description of 200,000 characters each. For each it prints the wall-clock time from the switch
// to the end of the menu's first frame, the mean of the next 60 frames, and the longest frame
// while the selection wraps from the first mod to the last (the whole list slides by):
//   modsmenu case=<folders|long> mods=<n> open_ms=<x> frame_ms=<y> slide_max_frame_ms=<z>
// MODS sets the number of folders (3000 by default). Run it from the build folder.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "BenchClock.h"
#include "BenchGame.h"
#include "ModsMenuState.h"
#include "sys/FileSystem.h"

namespace {

double wallMs(const std::chrono::steady_clock::time_point& from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void run(const char* label, int mods) {
    FlxTransitionableState::skipNextTransOut = true;
    FlxGame game(1280, 720, [] { return std::make_shared<FlxState>(); });
    FlxG::maxElapsed = 1;
    bench::frame(game);
    ModsMenuState::curSelected = 0;
    auto menu = std::make_shared<ModsMenuState>();
    auto start = std::chrono::steady_clock::now();
    FlxG::switchState(menu);
    bench::frame(game);
    const double open = wallMs(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) bench::frame(game);
    const double frame = wallMs(start) / 60;
    menu->changeSelection(-1);
    double slide = 0;
    for (int i = 0; i < 90; ++i) {
        start = std::chrono::steady_clock::now();
        bench::frame(game);
        slide = std::max(slide, wallMs(start));
    }
    std::printf("modsmenu case=%s mods=%d open_ms=%.1f frame_ms=%.2f slide_max_frame_ms=%.1f\n", label, mods, open,
                frame, slide);
}

}  // namespace

int main() {
    const int count = bench::envInt("MODS", 3000);
    bench::GameFolder folder(std::filesystem::temp_directory_path() / "grimtune-modsmenu-bench");
    if (!bench::openHeadless("modsmenu")) return 1;
    Assets::init();
    for (const std::string& name : Assets::defaultLibraryNames()) Assets::loadLibrary(name);
    PlayerSettings::init();

    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        writeFile(folder.root() / "mods" / ("mod" + n) / "pack.json",
                  R"({"name": "Mod )" + n + R"(", "description": "Mod number )" + n + R"(", "color": [20, 40, 60]})");
    }
    writeFile(folder.root() / "modsList.txt", "");
    FileSystem::invalidateCache();
    run("folders", count);

    std::filesystem::remove_all(folder.root() / "mods");
    const std::string huge(200000, 'W');
    writeFile(folder.root() / "mods" / "long" / "pack.json",
              R"({"name": ")" + huge + R"(", "description": ")" + huge + R"("})");
    writeFile(folder.root() / "mods" / "short" / "readme.txt", "x");
    writeFile(folder.root() / "modsList.txt", "");
    FileSystem::invalidateCache();
    run("long", 2);

    bench::closeHeadless();
    return 0;
}
