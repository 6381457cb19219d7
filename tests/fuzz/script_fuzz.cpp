// A mod's script calling the host's functions and the standard libraries it has at random: each
// input is read by the script as a list of calls (a function, up to nine arguments from a pool of
// awkward values and made-up texts), each made in a protected call. Whatever the calls do, the
// game must neither crash nor reach outside its folders; the script's own errors are its own.
#include "FuzzGame.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "audio/AudioDevice.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "sys/Window.h"

namespace {

// The standard functions a script has; the host's come from its table.
const char* const LIBRARY[] = {
    "assert",
    "collectgarbage",
    "dofile",
    "error",
    "getfenv",
    "getmetatable",
    "ipairs",
    "load",
    "loadfile",
    "loadstring",
    "next",
    "pairs",
    "pcall",
    "print",
    "rawequal",
    "rawget",
    "rawset",
    "require",
    "select",
    "setfenv",
    "setmetatable",
    "tonumber",
    "tostring",
    "type",
    "unpack",
    "xpcall",
    "newproxy",
    "string.byte",
    "string.char",
    "string.dump",
    "string.find",
    "string.format",
    "string.gmatch",
    "string.gsub",
    "string.len",
    "string.lower",
    "string.match",
    "string.rep",
    "string.reverse",
    "string.sub",
    "string.upper",
    "table.concat",
    "table.insert",
    "table.maxn",
    "table.remove",
    "table.sort",
    "math.abs",
    "math.floor",
    "math.fmod",
    "math.huge",
    "math.max",
    "math.random",
    "math.randomseed",
    "math.sqrt",
    "bit.band",
    "bit.bor",
    "bit.lshift",
    "bit.tohex",
    "coroutine.create",
    "coroutine.resume",
    "coroutine.running",
    "coroutine.status",
    "coroutine.wrap",
    "coroutine.yield",
    "jit.on",
    "jit.off",
    "jit.flush",
    "jit.status",
    "os.time",
    "os.clock",
    "os.date",
    "os.difftime",
    "io.open",
    "io.lines",
    "io.write",
    "io.type",
    "debug.traceback",
    "debug.getinfo",
    "debug.getmetatable",
    "debug.setmetatable",
};

const char* const DRIVER = R"(
local pool = {
    true, false, 0, -1, 1, 2, 255, 256, 0.5, -0.5, 1e308, -1e308, 0 / 0, 1 / 0, -1 / 0, 2 ^ 31, -2 ^ 31, 2 ^ 53,
    '', 'boyfriend', 'dad', 'gf', 'boyfriend.x', 'dad.scale.x', 'notes.members[0].x', 'camGame', 'camHUD',
    'hud', 'other', 'tag', 'tag.sub', 'mods/fuzz.txt', 'fuzz.txt', '../x', '/tmp', 'assets/data', 'mods',
    'scripts/fuzz', '0xFF00FF', 'FF0000', 'left', 'SPACE', 'quadOut', 'linear', 'add', 'sparrow', 'r', 'w', 'a+',
    '*a', '*l', '%s %d %q', '%', 'a.b', '[0]', 'onUpdate', 'Function_Stop', 'luaDebugMode', 'flixel.FlxG',
    'PlayState', 'ClientPrefs', 'downScroll', 'Conductor', 'songPosition', string.rep('long ', 200),
    {}, {1, 2, 3}, {a = 1, b = {c = 2}}, {[1e9] = 1}, print, function() return 1 end,
    function() error('inner') end, coroutine.create(function() end), newproxy(true),
}
local pools = #pool
-- Found at the first call: the host's functions arrive after the main chunk has run.
local functions, count

function fuzz(input)
    if not functions then
        functions = {}
        for i, name in ipairs(NAMES) do
            local f = _G
            for part in name:gmatch('[^.]+') do f = type(f) == 'table' and f[part] or nil end
            functions[i] = f or false
        end
        count = #functions
    end
    local at, size = 1, #input
    local function byte()
        local b = input:byte(at) or 0
        at = at + 1
        return b
    end
    local calls = 0
    while at <= size and calls < 48 do
        local f = functions[(byte() * 256 + byte()) % count + 1]
        local args, n = {}, byte() % 10
        for i = 1, n do
            local k = byte()
            if k < 224 then args[i] = pool[k % (pools + 1) + 1]
            elseif k < 240 then args[i] = string.rep(string.char(byte()), byte())
            else args[i] = k - 240 + byte() * 0.25 end
        end
        if type(f) == 'function' then pcall(f, unpack(args, 1, n)) end
        calls = calls + 1
    end
end
)";

struct Host {
    std::unique_ptr<FlxGame> game;
    std::string script;
};

Host& host() {
    static Host h = [] {
        fuzz::enterGameFolder();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        Host made;
        AudioDevice::instance().openLoopback(44100, 2);
        WindowAttributes attributes;
        attributes.title = "fuzz";
        Window::create(attributes);
        made.game = std::make_unique<FlxGame>(1280, 720, [] { return std::make_shared<FlxState>(); });
        std::string names = "NAMES = {";
        for (const HostRow& row : hostFunctionTable()) names += std::string("'") + row.name + "', ";
        for (const char* name : LIBRARY) names += std::string("'") + name + "', ";
        names += "}\n";
        made.script = "mods/scripts/fuzz.lua";
        fuzz::writeFile(made.script, names + DRIVER);
        return made;
    }();
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host& h = host();
    RhymbaLua::hscript.reset();
    auto script = std::make_shared<RhymbaLua>(h.script);
    script->call("fuzz", std::vector<Dynamic>{Dynamic(std::string(reinterpret_cast<const char*>(data), size))});
    script->stop();
    return 0;
}
