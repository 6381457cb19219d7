// A chart of about 5 MB read from disk, parsed and made into notes by the gameplay state's chart
// loading, against simdjson parsing the same bytes (the floor a parser can reach):
//   chart bytes=<n> first_load_ms=<f> load_ms=<x> simdjson_ms=<y>
// The first load is the process's first (a player's first song: every page it touches is new);
// the load figure is the best of the five after it, simdjson's the best of its five. The standard
// error stream has the later loads' two halves, the chart read into values and the values made
// into notes, each the best of its runs. Run it from a folder holding the generated assets/ and
// manifest/ (the build folder).
#include <unistd.h>

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Conductor.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "Song.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "sys/Assets.h"
#include "sys/Window.h"

#include "support/Libraries.h"

namespace fs = std::filesystem;

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sections of 16 notes with sustains and types until the text reaches `bytes`.
std::string bigChart(size_t bytes) {
    std::string out = R"({"song": {"song": "bench-big", "bpm": 140, "speed": 2.2, "needsVoices": false,
        "player1": "bf", "player2": "dad", "gfVersion": "gf", "stage": "stage", "validScore": true,
        "events": [[1000, [["Hey!", "BF", "0.6"]]]], "notes": [)";
    for (int s = 0; out.size() < bytes; ++s) {
        if (s) out += ",";
        out += R"({"mustHitSection": )" + std::string(s % 2 ? "true" : "false") +
               R"(, "gfSection": false, "altAnim": false, "sectionBeats": 4, "bpm": 140, "changeBPM": false,
                "typeOfSection": 0, "sectionNotes": [)";
        for (int i = 0; i < 16; ++i) {
            if (i) out += ",";
            const double time = s * 1714.2857142857 + i * 107.14285714;
            // Appended piece by piece: GCC's overlap check misreads a chain of + on temporaries.
            out += '[';
            out += std::to_string(time);
            out += ", ";
            out += std::to_string((s + i) % 8);
            out += i % 5 == 0 ? ", 214.2857" : ", 0";
            out += i % 7 == 0 ? R"(, "Alt Animation"])" : "]";
        }
        out += "]}";
    }
    return out + "]}}";
}

}  // namespace

int main() {
    const fs::path build = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("grimtune-chart-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "mods/data/bench-big");
    fs::create_symlink(build / "assets", root / "assets");
    if (fs::exists(build / "manifest")) fs::create_symlink(build / "manifest", root / "manifest");
    const std::string text = bigChart(5 * 1024 * 1024);
    std::ofstream(root / "mods/data/bench-big/bench-big.json", std::ios::binary) << text;
    fs::current_path(root);

    double firstMs = 0, loadMs = 1e30, readMs = 1e30, notesMs = 1e30, simdMs = 1e30;
    WindowAttributes attributes;
    attributes.title = "chart";
    attributes.hidden = true;
    if (Window::create(attributes) == nullptr) return 1;
    size_t notes = 0;
    {
        FlxGame game(1280, 720, [] { return std::make_shared<FlxState>(); });
        loadDefaultLibraries();
        // As the loading screen leaves it for a song on the default stage.
        Paths::setCurrentLevel("shared");
        game.step(1.0 / 60.0);
        for (int run = 0; run < 6; ++run) {
            auto state = std::make_shared<PlayState>();
            PlayState::instance = state.get();
            const double start = nowMs();
            PlayState::SONG = Song::loadFromJson("bench-big", "bench-big").value;
            const double read = nowMs();
            state->generateSong("bench-big");
            const double end = nowMs();
            if (run == 0) {
                firstMs = end - start;
            } else {
                loadMs = std::min(loadMs, end - start);
                readMs = std::min(readMs, read - start);
                notesMs = std::min(notesMs, end - read);
            }
            notes = state->unspawnNotes.size();
            // The previous run's notes and chart go outside the timing, as a chart loads into a
            // game that holds no other.
            state->destroy();
            PlayState::SONG = Dynamic();
        }
    }
    Window::destroyCurrent();
    // After the game's loads, so that the first of them is the process's first touch of this much
    // memory.
    {
        simdjson::dom::parser parser;
        for (int run = 0; run < 5; ++run) {
            std::ifstream in("mods/data/bench-big/bench-big.json", std::ios::binary);
            std::stringstream buffer;
            const double start = nowMs();
            buffer << in.rdbuf();
            const simdjson::padded_string bytes(buffer.str());
            simdjson::dom::element doc;
            if (parser.parse(bytes).get(doc) != simdjson::SUCCESS) return 1;
            simdMs = std::min(simdMs, nowMs() - start);
        }
    }
    fs::current_path(build);
    fs::remove_all(root);
    std::printf("chart bytes=%zu first_load_ms=%.3f load_ms=%.3f simdjson_ms=%.3f\n", text.size(), firstMs, loadMs,
                simdMs);
    std::fprintf(stderr, "notes made: %zu read_ms=%.3f notes_ms=%.3f\n", notes, readMs, notesMs);
    return 0;
}
