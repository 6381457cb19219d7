// Inline code on a running gameplay state (the built-in tutorial, headless): a loop of 10^5
// additions and a loop of 10^4 reads of game.boyfriend.x, each run through the shared interpreter
// as a script's runHaxeCode runs it (parse included), best of several runs; then the same two
// loops in a Lua script (the reads through getProperty), and the inline loop sent by that script:
//   hscript add_loop_ms=<x> field_loop_ms=<y> parse_ms=<z>
//   lua add_loop_ms=<x> getProperty_loop_ms=<y> runHaxeCode_add_loop_ms=<z>
// Run it from a folder holding the generated assets/ and manifest/ (the build folder); it plays
// in a temporary game folder of its own.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "BenchClock.h"
#include "BenchGame.h"
#include "HScript.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"

namespace {

const char* const kAddLoop = "var s = 0; for (i in 0...100000) s += i; s";
const char* const kFieldLoop = "var x = 0.0; for (i in 0...10000) x += game.boyfriend.x; x";
const char* const kLuaLoops = R"lua(
function addLoop() local s = 0 for i = 0, 99999 do s = s + i end return s end
function fieldLoop() local x = 0 for i = 1, 10000 do x = x + getProperty('boyfriend.x') end return x end
function inlineAdd() return runHaxeCode('var s = 0; for (i in 0...100000) s += i; s') end
)lua";

// Best CPU time of `runs` calls, in milliseconds.
template <class F> double best(int runs, F&& f) {
    double out = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = bench::threadCpuMs();
        f();
        out = std::min(out, bench::threadCpuMs() - start);
    }
    return out;
}

}  // namespace

int main() {
    bench::GameFolder folder(std::filesystem::temp_directory_path() /
                             ("grimtune-hscript-bench-" + std::to_string(getpid())));
    if (!bench::openHeadless("hscript")) return 1;
    const int runs = bench::envInt("GRIMTUNE_BENCH_RUNS", 5);
    double addMs = 0, fieldMs = 0, parseMs = 0, luaAddMs = 0, luaFieldMs = 0, luaInlineMs = 0;
    double check = 0;
    {
        FlxGame game(1280, 720, [] { return std::make_shared<FlxState>(); });
        if (!bench::startTutorial(game)) return 1;
        HScript hs;
        addMs = best(runs, [&] { check += hs.execute(kAddLoop).toFloat(); });
        fieldMs = best(runs, [&] { check += hs.execute(kFieldLoop).toFloat(); });
        parseMs = best(runs, [&] {
            HScript::parser.line = 1;
            HScript::parser.allowTypes = true;
            check += HScript::parser.parseString(kFieldLoop) != nullptr;
        });
        {
            std::FILE* f = std::fopen("mods/bench.lua", "w");
            if (!f) return 1;
            std::fputs(kLuaLoops, f);
            std::fclose(f);
        }
        RhymbaLua script("mods/bench.lua");
        auto luaCall = [&](std::string_view fn) { check += script.call(fn, {}).toFloat(); };
        luaAddMs = best(runs, [&] { luaCall("addLoop"); });
        luaFieldMs = best(runs, [&] { luaCall("fieldLoop"); });
        luaInlineMs = best(runs, [&] { luaCall("inlineAdd"); });
        script.stop();
    }
    bench::closeHeadless();
    std::printf("hscript add_loop_ms=%.3f field_loop_ms=%.3f parse_ms=%.4f\n", addMs, fieldMs, parseMs);
    std::printf("lua add_loop_ms=%.3f getProperty_loop_ms=%.3f runHaxeCode_add_loop_ms=%.3f (check %g)\n", luaAddMs,
                luaFieldMs, luaInlineMs, check);
    return 0;
}
