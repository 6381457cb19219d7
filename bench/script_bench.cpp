// One hook sent through the gameplay state's callOnLuas to 1, 10 and 50 scripts, against a bare
// loop of lua_getglobal and lua_pcall over the same Lua states with the same argument; then a hook
// no script defines, with the heap bytes it took (C++ and Lua, collector stopped) per call:
//   script scripts=<n> hook_ns=<x> bare_ns=<y> ratio=<x/y> missing_ns=<m> missing_bytes=<b>
// The times are per callOnLuas (all n scripts), the best of five rounds.
#include <fcntl.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "PlayState.h"
#include "RhymbaLua.h"

namespace {

std::atomic<size_t> cppBytes{0};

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

size_t luaBytes(const std::vector<std::shared_ptr<RhymbaLua>>& scripts) {
    size_t total = 0;
    for (const auto& s : scripts)
        total += size_t(lua_gc(s->lua, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(s->lua, LUA_GCCOUNTB, 0));
    return total;
}

}  // namespace

void* operator new(size_t size) {
    cppBytes += size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "grimtune-script-bench";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "hook.lua").string();
    std::ofstream(path) << "function onUpdate(elapsed) end\n";

    for (const int count : {1, 10, 50}) {
        auto play = std::make_shared<PlayState>();
        std::vector<std::shared_ptr<RhymbaLua>> scripts;
        // Each script traces that it loaded; only the figures are printed.
        std::fflush(stdout);
        const int kept = dup(1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        for (int i = 0; i < count; ++i) {
            scripts.push_back(std::make_shared<RhymbaLua>(path));
            play->luaArray.push_back(scripts.back());
        }
        std::fflush(stdout);
        dup2(kept, 1);
        close(quiet);
        close(kept);
        const int iterations = std::max(2000, 400000 / count);
        const double elapsed = 1.0 / 60;

        const double hookNs = bestNs(iterations, [&] { play->callOnLuas("onUpdate", {Dynamic(elapsed)}); });
        const double bareNs = bestNs(iterations, [&] {
            for (const auto& s : scripts) {
                lua_State* L = s->lua;
                lua_getglobal(L, "onUpdate");
                lua_pushnumber(L, elapsed);
                lua_pcall(L, 1, 1, 0);
                lua_pop(L, 1);
            }
        });
        const double missingNs = bestNs(iterations, [&] { play->callOnLuas("onNothing", {Dynamic(elapsed)}); });

        for (const auto& s : scripts) lua_gc(s->lua, LUA_GCSTOP, 0);
        const size_t luaBefore = luaBytes(scripts);
        const size_t cppBefore = cppBytes;
        const int probes = 1000;
        for (int i = 0; i < probes; ++i) play->callOnLuas("onNothing", {Dynamic(elapsed)});
        const double missingBytes = double(cppBytes - cppBefore + luaBytes(scripts) - luaBefore) / probes;
        for (const auto& s : scripts) lua_gc(s->lua, LUA_GCRESTART, 0);

        std::printf("script scripts=%d hook_ns=%.0f bare_ns=%.0f ratio=%.2f missing_ns=%.0f missing_bytes=%.1f\n",
                    count, hookNs, bareNs, hookNs / bareNs, missingNs, missingBytes);
        play->luaArray.clear();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
