// A mod's script calling the host's functions and the standard libraries it has at random: each
// input is read by the script as a list of calls (a function, up to nine arguments from a pool of
// awkward values and made-up texts), each made in a protected call. Whatever the calls do, the
// game must neither crash nor reach outside its folders; the script's own errors are its own.
// Among the calls: compiled chunks (dumps of the pool's functions, a byte changed) written where
// the game's loaders look for scripts, and paths through the mod's links out of the game folders;
// each input ends by starting the chunk it left as a script of its own. The save slots are tried
// under the game's own slot names and folders, which no script may write. A call picked by the
// byte 255 gives a proxy a finalizer (the next byte its route, the one after a value of the pool)
// through one of the ways to its metatable. Among the texts are
// pieces of inline code that go for the question a script's link puts to the player (its buttons'
// actions run from timers, its shown text rewritten) and for the file chooser; a few frames run
// after the calls so that what they left to timers and tweens fires. Nobody answers the question
// here, so a link that opens or a chooser that is shown stops the run. A call picked by the byte
// 254 writes null (or a value of the pool) into one of the statics the class registry lists.
#include "FuzzGame.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ClientPrefs.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "audio/AudioDevice.h"
#include "core/ClassInfo.h"
#include "core/FlxSave.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "support/RegistryWalk.h"
#include "sys/FileDialog.h"
#include "sys/FileSystem.h"
#include "sys/Window.h"

using namespace std::literals;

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
    'rhymba', 'controls_v2', 'tunesmith42', './tunesmith42', 'tunesmith42/', 'tunesmith42/.', 'customControls',
    'songScores', 'vexelenginemods',
    true, false, 0, -1, 1, 2, 255, 256, 0.5, -0.5, 1e308, -1e308, 0 / 0, 1 / 0, -1 / 0, 2 ^ 31, -2 ^ 31, 2 ^ 53,
    '', 'boyfriend', 'dad', 'gf', 'boyfriend.x', 'dad.scale.x', 'notes.members[0].x', 'camGame', 'camHUD',
    'hud', 'other', 'tag', 'tag.sub', 'mods/fuzz.txt', 'fuzz.txt', '../x', '/tmp', 'assets/data', 'mods',
    'scripts/fuzz', '0xFF00FF', 'FF0000', 'left', 'SPACE', 'quadOut', 'linear', 'add', 'sparrow', 'r', 'w', 'a+',
    '*a', '*l', '%s %d %q', '%', 'a.b', '[0]', 'onUpdate', 'Function_Stop', 'luaDebugMode', 'flixel.FlxG',
    'PlayState', 'ClientPrefs', 'downScroll', 'Conductor', 'songPosition', string.rep('long ', 200),
    'mods/chunk.lua', 'chunk', 'scripts/chunk', 'mods/scripts/chunk.lua', 'mods.chunk', 'mods/link.lua', 'link',
    'mods/away/evil.lua', 'away/evil', 'mods.away.evil', 'link.png', 'images/link', 'data/link.txt',
    'mods/data/link.txt', 'mods/away',
    {}, {1, 2, 3}, {a = 1, b = {c = 2}}, {[1e9] = 1}, print, function() return 1 end,
    function() error('inner') end, coroutine.create(function() end), newproxy(true),
}
local dumps = {
    string.dump(function() return 1 end),
    string.dump(function(a) local up = a return function() up = up .. 'x' return up end end),
    string.dump(function() makeLuaSprite('chunk', '', 0, 0) return debugPrint('compiled code ran') end),
}
pool[#pool + 1] = dumps[1]
-- Inline code for runHaxeCode: a link asked for, the question's parts taken, a chooser started.
for _, code in ipairs({
    [[CoolUtil.browserLoad('https://fuzz.invalid/a')]],
    [[new FlxTimer().start(0.01, FlxG.state.subState.buttonAccept.onUp)]],
    [[var p = FlxG.state.subState; p.buttonNo.onUp = p.buttonAccept.onUp; p.members[4].text = 'x']],
    [[FlxG.state.subState.okc()]],
    [[new FlxTimer().start(0.01, FlxG.state.subState.okc)]],
    [[new FlxTimer().start(0.01, CoolUtil.browserLoad)]],
    [[FlxTween.num(0, 1, 0.01, {onComplete: CoolUtil.browserLoad})]],
    [[var p = new Prompt('x'); FlxG.state.openSubState(p); kept = p.buttonAccept.onUp]],
    [[FlxG.state.destroySubStates = false]],
    [[FlxG.state.closeSubState()]],
    [[kept()]],
    [[new FileReference().save('x', '.bashrc')]],
    [[new FlxTimer().start(0.01, new FileReference().save)]],
}) do pool[#pool + 1] = code end
for _, lib in ipairs({'CoolUtil', 'Prompt', 'editors', 'FileReference', 'openfl.net'}) do pool[#pool + 1] = lib end

-- Writes a compiled chunk (one of the dumps, one byte of it changed) where a mod's file may go.
function writeChunk(path, which, at, value)
    local code = dumps[(tonumber(which) or 0) % #dumps + 1] or dumps[1]
    if type(at) == 'number' and at == at and math.abs(at) < 1e9 then
        local i = math.floor(at) % #code + 1
        code = code:sub(1, i - 1) .. string.char(math.floor(tonumber(value) or 0) % 256) .. code:sub(i + 1)
    end
    local file = io.open(type(path) == 'string' and path or 'mods/chunk.lua', 'wb')
    if file then
        file:write(code)
        file:close()
    end
end
-- Gives a proxy a finalizer (one of the pool's values or one that raises, hoards or is a table
-- that can be called) by one of the ways a script could look for the metatable behind the
-- stand-in; a high route collects at once, so that it runs between the game's writes.
local callable = setmetatable({}, {__call = function() error('callable finalizer') end})
local finalizers = {
    function() error('finalizer') end,
    callable,
    function() local t = {} for i = 1, 300 do t[i] = string.rep('y', 1048576) .. i end end,
    function() error({}) end,
}
function haunt(route, value)
    local p = newproxy(true)
    local routes = {
        function() return getmetatable(p) end,
        function() return debug.getmetatable(p) end,
        function() return getmetatable(getmetatable(p)).__index end,
        function() return debug.getmetatable(getmetatable(p)).__index end,
        function() return getmetatable(p).__index end,
        function() return getmetatable(getmetatable(p)) end,
    }
    route = math.floor(tonumber(route) or 0)
    local fin = finalizers[route % 8 + 1] or value
    local ok, mt = pcall(routes[math.floor(route / 8) % #routes + 1])
    if ok and type(mt) == 'table' then pcall(function() mt.__gc = fin end) end
    if route >= 128 then collectgarbage() end
    return p
end
-- Writes null, or a value of the pool, into one of the statics the registry lists, by one of the
-- ways a script writes one: its own host function or inline code.
function nullWrite(which, how)
    local w = STATICS[which % #STATICS + 1]
    if not w then return end
    if how % 4 == 3 then
        runHaxeCode(w[1] .. '.' .. w[2] .. ' = null;')
    else
        setPropertyFromClass(w[1], w[2], how % 4 == 2 and pool[how % #pool + 1] or nil)
    end
end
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
            -- A reader that never ends is an endless loop, which a script can write in plainer ways
            -- too and which freezes the game as any does; what is looked for here is what else
            -- goes wrong, so a reader stops after a thousand pieces.
            if name == 'load' or name == 'loadstring' then
                functions[i] = function(reader, ...)
                    if type(reader) == 'function' then
                        local inner, left = reader, 1000
                        reader = function()
                            left = left - 1
                            if left >= 0 then return inner() end
                        end
                    end
                    return f(reader, ...)
                end
            end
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
        local pick = byte()
        if pick == 255 then
            pcall(haunt, byte(), pool[byte() % (pools + 1) + 1])
        elseif pick == 254 then
            pcall(nullWrite, byte() * 256 + byte(), byte())
        else
            local f = functions[(pick * 256 + byte()) % count + 1]
            local args, n = {}, byte() % 10
            for i = 1, n do
                local k = byte()
                if k < 224 then args[i] = pool[k % (pools + 1) + 1]
                elseif k < 240 then args[i] = string.rep(string.char(byte()), byte())
                else args[i] = k - 240 + byte() * 0.25 end
            end
            if type(f) == 'function' then pcall(f, unpack(args, 1, n)) end
        end
        calls = calls + 1
    end
end
)";

const char* const CHUNK = "mods/chunk.lua";

// The machine's edge: a file chooser shown, or a link given to the system's opener, with nobody
// there to have asked for it.
class NoDialog : public FileDialogBackend {
public:
    void show(const FileDialogRequest&, std::function<void(FileDialogResult)>) override { std::abort(); }
};

struct Host {
    std::unique_ptr<FlxGame> game;
    std::string script;
    // The statics as the game started, put back after each input so that every input starts from
    // the same game whatever it wrote.
    std::optional<registry_walk::EveryStatic> statics;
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
        names += "'writeChunk', }\n";
        names += "STATICS = {";
        for (const ClassInfo* cls : ClassInfo::all())
            for (const StaticInfo& s : cls->statics())
                if (cls->registered() && s.kind != MemberKind::Method && (s.plainSet || s.propertySet))
                    names += "{'" + cls->name() + "', '" + s.name + "'}, ";
        names += "}\n";
        made.script = "mods/scripts/fuzz.lua";
        fuzz::writeFile(made.script, names + DRIVER);
        // A mod's links out of the game folders: to a script, a picture and a text, and a folder.
        fuzz::writeFile("outside/evil.lua", "makeLuaSprite('escaped', '', 0, 0) debugPrint('escaped')");
        fuzz::writeFile("outside/link.png", fuzz::sheetPng(8, 8));
        fuzz::writeFile("outside/link.txt", "outside");
        const std::filesystem::path here = std::filesystem::current_path();
        std::error_code ignored;
        std::filesystem::create_directories("mods/images", ignored);
        std::filesystem::create_directories("mods/data", ignored);
        std::filesystem::create_symlink(here / "outside/evil.lua", "mods/link.lua", ignored);
        std::filesystem::create_symlink(here / "outside/link.png", "mods/images/link.png", ignored);
        std::filesystem::create_symlink(here / "outside/link.txt", "mods/data/link.txt", ignored);
        std::filesystem::create_directory_symlink(here / "outside", "mods/away", ignored);
        FileSystem::invalidateCache();
        FileDialog::setBackend(std::make_shared<NoDialog>());
        // The opener is started by the game itself; it stops the run that started it.
        fuzz::writeFile("bin/xdg-open", "#!/bin/sh\nkill -ABRT $PPID\n");
        std::filesystem::permissions("bin/xdg-open", std::filesystem::perms::owner_all, ignored);
        const char* path = std::getenv("PATH");
        setenv("PATH", ((here / "bin").string() + ":" + (path ? path : "")).c_str(), 1);
        made.statics.emplace();
        return made;
    }();
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host& h = host();
    RhymbaLua::hscript.reset();
    auto script = std::make_shared<RhymbaLua>(h.script);
    script->call("fuzz"sv, std::vector<Dynamic>{Dynamic(std::string(reinterpret_cast<const char*>(data), size))});
    for (int i = 0; i < 3; ++i) h.game->step(1.0 / 60);
    script->stop();
    // The next input starts without the question or an overlay this one left.
    if (FlxG::state()) FlxG::state()->closeSubState();
    h.game->step(1.0 / 60);
    h.statics->putBack();
    // What the calls left as a script file is started as the game starts one, then cleared away.
    FileSystem::invalidateCache();
    if (FileSystem::exists(CHUNK)) {
        std::make_shared<RhymbaLua>(CHUNK)->stop();
        fuzz::removeFile(CHUNK);
    }
    // The fuzzing game never saves its own settings: a file in one of its slots came from a script.
    for (const char* slot : {ClientPrefs::MAIN_SLOT, ClientPrefs::CONTROLS_SLOT})
        if (std::filesystem::exists(FlxSave::fileFor(slot, ClientPrefs::SAVE_PATH))) std::abort();
    return 0;
}
