// One hook sent through the gameplay state's callOnLuas to 1, 10 and 50 scripts, against a bare
// loop of lua_getglobal and lua_pcall over the same Lua states with the same argument; then a hook
// no script defines, with the heap bytes it took (C++ and Lua, collector stopped) per call:
//   script scripts=<n> hook_ns=<x> bare_ns=<y> ratio=<x/y> missing_ns=<m> missing_bytes=<b>
// The times are per callOnLuas (all n scripts), the best of nine rounds, the hook's and the bare
// loop's taken in turn.
// Then, on a running gameplay state (the built-in tutorial, headless), property functions called
// from Lua against the reflection walk they stand on, a group element read on lists of 100 and
// 5,000 notes, and what 1,000 mixed property calls in one onUpdate add to the frame:
//   properties get_ns=<x> walk_ns=<y> ratio=<x/y>
//   properties group_ns_100=<a> group_ns_5000=<b>
//   properties frame_ms=<f> frame_with_calls_ms=<g> added_ms=<g-f>
// With the argument "hooks" only the hook figures are taken.
// Run it from a folder holding the generated assets/ and manifest/ (the build folder).
#include <fcntl.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "BenchClock.h"
#include "BenchGame.h"
#include "Note.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ProgramHeap.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

namespace {

// Counted only on the game thread while the missing hook's bytes are probed, so that the count
// costs the timed rounds nothing.
constinit thread_local bool counting = false;
constinit thread_local size_t cppBytes = 0;

double nowNs() {
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

template <class F> double bestNs(int iterations, F body) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const double start = nowNs();
        for (int i = 0; i < iterations; ++i) body();
        best = std::min(best, (nowNs() - start) / iterations);
    }
    return best;
}

// Rounds of the two bodies in turn, so that both see the machine in the same state (a clock that
// changes speed between them would move their ratio); the best round of each.
template <class A, class B> std::pair<double, double> bestOfBoth(int iterations, A first, B second) {
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < 9; ++round) {
        double start = nowNs();
        for (int i = 0; i < iterations; ++i) first();
        best[0] = std::min(best[0], (nowNs() - start) / iterations);
        start = nowNs();
        for (int i = 0; i < iterations; ++i) second();
        best[1] = std::min(best[1], (nowNs() - start) / iterations);
    }
    return {best[0], best[1]};
}

// Each script traces that it loaded; only the figures are printed.
template <class F> auto quietly(F body) {
    std::fflush(stdout);
    const int kept = dup(1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    auto result = body();
    std::fflush(stdout);
    dup2(kept, 1);
    close(quiet);
    close(kept);
    return result;
}

const char* const PROPERTY_SCRIPT = R"(
function readX(n) local s = 0 for i = 1, n do s = s + getProperty('boyfriend.x') end return s end
function readNotes(n, count)
    local s = 0
    for i = 1, n do s = s + getPropertyFromGroup('unspawnNotes', i % count, 'strumTime') end
    return s
end
function onUpdate(elapsed)
    if not busy then return end
    for i = 1, 200 do
        local x = getProperty('boyfriend.x')
        setProperty('boyfriend.x', x)
        getProperty('dad.scale.x')
        getPropertyFromGroup('strumLineNotes', i % 8, 'x')
        getPropertyFromClass('ClientPrefs', 'downScroll')
    end
end
)";

// The property figures, on the tutorial played headless in a game folder of its own.
int propertyFigures(const std::filesystem::path& folder) {
    // Removed with `folder` by the caller.
    bench::GameFolder gameFolder(folder / "game", false);
    if (!bench::openHeadless("script")) return 1;
    int status = 0;
    {
        FlxGame game(1280, 720, [] { return std::make_shared<FlxState>(); });
        PlayState* play = bench::startTutorial(game);
        if (!play) return 1;
        const auto frame = [&] { bench::frame(game); };
        const std::string path = (folder / "properties.lua").string();
        std::ofstream(path) << PROPERTY_SCRIPT;
        auto script = quietly([&] { return std::make_shared<RhymbaLua>(path); });

        const int reads = 20000;
        double check = 0;
        const double getNs =
            bestNs(1, [&] { check += script->call("readX"sv, std::vector<Dynamic>{Dynamic(reads)}).toFloat(); }) /
            reads;
        const Dynamic root = RhymbaLua::getInstance();
        // The floor: the host's own walk over the same path, each piece the member of its name.
        const std::vector<std::string> pieces = {"boyfriend", "x"};
        const double walkNs =
            bestNs(reads, [&] { check += HostLookup::walk(root, pieces, HostLookup::plainMember).toFloat(); });
        std::printf("properties get_ns=%.0f walk_ns=%.0f ratio=%.2f\n", getNs, walkNs, getNs / walkNs);

        const std::vector<std::shared_ptr<Note>> kept = play->unspawnNotes;
        double groupNs[2] = {0, 0};
        for (int which = 0; which < 2; ++which) {
            const int count = which == 0 ? 100 : 5000;
            play->unspawnNotes.assign(size_t(count), kept.front());
            groupNs[which] =
                bestNs(
                    1,
                    [&] {
                        check +=
                            script->call("readNotes"sv, std::vector<Dynamic>{Dynamic(reads), Dynamic(count)}).toFloat();
                    }) /
                reads;
        }
        play->unspawnNotes = kept;
        std::printf("properties group_ns_100=%.0f group_ns_5000=%.0f\n", groupNs[0], groupNs[1]);

        // Frames with the script idle and busy in turn, so both run through the same stretch of
        // the song; the best of each.
        play->luaArray.push_back(script);
        const auto frames = [&](bool busy) {
            script->set("busy", Dynamic(busy));
            const double start = bench::threadCpuMs();
            for (int i = 0; i < 20; ++i) frame();
            return (bench::threadCpuMs() - start) / 20;
        };
        double idle = 1e300, busy = 1e300;
        for (int round = 0; round < 8; ++round) {
            idle = std::min(idle, frames(false));
            busy = std::min(busy, frames(true));
        }
        std::printf("properties frame_ms=%.3f frame_with_calls_ms=%.3f added_ms=%.3f (check %g)\n", idle, busy,
                    busy - idle, check);
        play->luaArray.pop_back();
    }
    bench::closeHeadless();
    return status;
}

size_t luaBytes(const std::vector<std::shared_ptr<RhymbaLua>>& scripts) {
    size_t total = 0;
    for (const auto& s : scripts)
        total += size_t(lua_gc(s->lua, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(s->lua, LUA_GCCOUNTB, 0));
    return total;
}

}  // namespace

void programHeapAsked(size_t size) {
    if (counting) cppBytes += size;
}

int main(int argc, char** argv) {
    // "hooks": the hook figures alone, for a profiler.
    const bool hooksOnly = argc > 1 && std::string(argv[1]) == "hooks";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "grimtune-script-bench";
    // What a run that was stopped half way left behind.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "hook.lua").string();
    std::ofstream(path) << "function onUpdate(elapsed) end\n";

    for (const int count : {1, 10, 50}) {
        auto play = std::make_shared<PlayState>();
        std::vector<std::shared_ptr<RhymbaLua>> scripts;
        quietly([&] {
            for (int i = 0; i < count; ++i) {
                scripts.push_back(std::make_shared<RhymbaLua>(path));
                play->luaArray.push_back(scripts.back());
            }
            return 0;
        });
        const int iterations = std::max(2000, 400000 / count);
        const double elapsed = 1.0 / 60;

        const auto [hookNs, bareNs] = bestOfBoth(
            iterations, [&] { play->callOnLuas("onUpdate", {Dynamic(elapsed)}); },
            [&] {
                for (const auto& s : scripts) {
                    lua_State* L = s->lua;
                    lua_getglobal(L, "onUpdate");
                    lua_pushnumber(L, elapsed);
                    lua_pcall(L, 1, 1, 0);
                    lua_pop(L, 1);
                }
            });
        const double missingNs = bestNs(iterations, [&] { play->callOnLuas("onNothing"sv, {Dynamic(elapsed)}); });

        for (const auto& s : scripts) lua_gc(s->lua, LUA_GCSTOP, 0);
        const size_t luaBefore = luaBytes(scripts);
        const size_t cppBefore = cppBytes;
        const int probes = 1000;
        counting = true;
        for (int i = 0; i < probes; ++i) play->callOnLuas("onNothing"sv, {Dynamic(elapsed)});
        counting = false;
        const double missingBytes = double(cppBytes - cppBefore + luaBytes(scripts) - luaBefore) / probes;
        for (const auto& s : scripts) lua_gc(s->lua, LUA_GCRESTART, 0);

        std::printf("script scripts=%d hook_ns=%.0f bare_ns=%.0f ratio=%.2f missing_ns=%.0f missing_bytes=%.1f\n",
                    count, hookNs, bareNs, hookNs / bareNs, missingNs, missingBytes);
        play->luaArray.clear();
    }
    const int status = hooksOnly ? 0 : propertyFigures(folder);
    std::filesystem::remove_all(folder);
    return status;
}
