#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "HookName.h"
#include "core/Dynamic.h"
#include "core/FlxColor.h"
#include "core/Object.h"
#include "gfx/BlendMode.h"

struct lua_State;
class FlxCamera;
class FlxRuntimeShader;
class FlxSprite;
class HScript;

// When a script's message line shows: while the script's luaDebugMode is on, or `always`; a
// deprecation note also needs the script's luaDeprecatedWarnings. A line written while a host
// call of the script runs begins with the place of that call, unless it is `asWritten` (the
// script's own words, or a line that names its place already).
struct LuaTraceRule {
    bool always = false;
    bool deprecation = false;
    bool asWritten = false;
};

// One song script: its own Lua state, the globals every script starts with and the host functions
// it drives the game through. The gameplay state talks to it through call, set and stop.
class RhymbaLua final : public Object {
public:
    static constexpr int Function_Stop = 1;
    static constexpr int Function_Continue = 0;
    static constexpr int Function_StopLua = 2;

    // Loads and runs the file, then gives it its globals and host functions and calls "onCreate".
    // A file that cannot run is reported and leaves the script inert; the caller keeps it anyway.
    explicit RhymbaLua(const std::string& script);
    ~RhymbaLua() override;
    RhymbaLua(const RhymbaLua&) = delete;
    RhymbaLua& operator=(const RhymbaLua&) = delete;

    // Absent when the file could not run, and after stop.
    lua_State* lua = nullptr;
    // Kept for scripts that reach it by name; nothing in the game reads it.
    Dynamic camTarget;
    // The path the script was loaded from, once it has run.
    std::string scriptName;
    // A closed script receives no more hooks.
    bool closed = false;
    std::string lastCalledFunction;

    // The one inline-code interpreter all scripts of a song share; made by the first script that
    // runs and dropped by the gameplay state when it ends, so each song starts with a fresh one.
    static std::shared_ptr<HScript> hscript;
    // Makes `hscript` when it is absent, naming this script in the trace.
    void initHaxeModule();

    // The kinds a value of inline code may have to reach a script.
    enum class ValueType { Bool, Int, Float, String, Array };
    // Whether the value is of at least one of the kinds (an integer is a Float too; a list seen
    // in place is an Array).
    static bool isOfTypes(const Dynamic& value, std::initializer_list<ValueType> types);

    // The hook's answer, converted out of the script; Function_Continue from a closed or stopped
    // script, for a missing hook, a failed one or one that gave nothing.
    Dynamic call(HookName func, std::span<const Dynamic> args);
    // The same call for a caller sending one hook to many scripts: true with `answer` set to what
    // call would return when the hook gave a value, false (`answer` untouched) when call would
    // return Function_Continue for want of one. Inline (RhymbaLuaCall.h): an empty hook every
    // frame to every script is the common case, and a call out and back costs more than it does.
    inline bool runHook(HookName hook, std::span<const Dynamic> args, Dynamic& answer);
    // Writes one global; a closed script still receives it.
    void set(const std::string& variable, const Dynamic& data);
    // Closes the state for good. Asked while the script's own code runs, it closes once the
    // outermost call has returned.
    void stop();
    // Keeps this script alive until its outermost call returns: a host function it calls may drop
    // the last other hold on it (it removes itself from the running set). Taken by the host's
    // dispatcher, so a hook that calls no host function costs no reference count.
    void holdWhileRunning();

    // The global, read as text, is "true".
    bool getBool(const std::string& variable);
    // The global as another script receives it: a number (also from a text Lua reads as one),
    // else a text, else a Boolean; null for anything else and when the script does not run.
    Dynamic getGlobal(const std::string& variable);
    // Shows the text as a message line of the gameplay state, and traces it, when the rule says so.
    void luaTrace(const std::string& text, LuaTraceRule rule = {}, FlxColor color = FlxColor::WHITE);
    // The message lines host functions and hooks give a script's author, under luaDebugMode: a
    // failure in red, a warning in white, and a function called by an older name (which also
    // needs luaDeprecatedWarnings).
    void error(const std::string& text) { luaTrace(text, {}, FlxColor::RED); }
    void warn(const std::string& text) { luaTrace(text); }
    void deprecated(const std::string& text) { luaTrace(text, {.deprecation = true}); }
    // A line for the log alone (a failure while luaDebugMode is off): written the first time,
    // then counted, the count written at every thousandth time and when the script ends.
    void logLine(const std::string& text);
    // Takes the error value off the top of the state's stack and gives its trimmed text, or the
    // status's fixed text when it has none.
    std::string getErrorMessage(int status);
    // The trimmed text of an error value, or the status's fixed text when it has none.
    static std::string messageOf(int status, const Dynamic& text);
    static std::string typeToString(int type);

    // Names of objects and properties as scripts and the "Set Property" event write them: tags of
    // script objects, entries of the gameplay state's `variables`, dotted paths of fields with
    // [index] pieces (RhymbaLuaPaths.cpp). They need no script.
    static Dynamic getInstance();
    static Dynamic getObjectDirectly(const std::string& objectName, bool withTexts = true);
    // The object reached from the first part (an object by name) through the further parts, the
    // last part left for the caller to read or write unless stopBeforeLast is false.
    static Dynamic getPropertyLoopThingWhatever(const std::vector<std::string>& parts, bool withTexts = true,
                                                bool stopBeforeLast = true);
    static Dynamic getVarInArray(const Dynamic& instance, const std::string& variable);
    static Dynamic setVarInArray(const Dynamic& instance, const std::string& variable, const Dynamic& value);
    static Dynamic getGroupStuff(const Dynamic& leArray, const std::string& variable);
    static void setGroupStuff(const Dynamic& leArray, const std::string& variable, const Dynamic& value);
    static Dynamic getTextObject(const std::string& name);

    // Script sprites and texts (RhymbaLuaSprites.cpp): frames of the sheet kind a script names,
    // an animation from frame numbers written as text, and the end of whatever a tag held.
    static void loadFrames(FlxSprite& spr, const std::string& image, const std::string& spriteType);
    static bool addAnimByIndices(const std::string& obj, const std::string& name, const std::string& prefix,
                                 const std::string& indices, int framerate = 24, bool loop = false);
    static void resetSpriteTag(const std::string& tag);
    static void resetTextTag(const std::string& tag);
    // Cameras and blend modes by the words scripts use for them.
    static std::shared_ptr<FlxCamera> cameraFromString(const std::string& cam);
    static BlendMode blendModeFromString(const std::string& blend);

    // Tweens and timers under the tags scripts give them (RhymbaLuaTweens.cpp). tweenShit drops
    // the tween under the tag and finds the object a path names; an easing curve by its word, any
    // unknown word (or none) being linear.
    static Dynamic tweenShit(const std::string& tag, const std::string& path);
    static void cancelTween(const std::string& tag);
    static void cancelTimer(const std::string& tag);
    static std::function<double(double)> getFlxEaseByString(const std::optional<std::string>& ease);

    // Mod shaders (RhymbaLuaShaders.cpp): the sources of one into the song's cache, saying what
    // happened; the runtime shader of the sprite a path names, or null.
    bool initLuaShader(const std::string& name, int glslVersion = 120);
    static std::shared_ptr<FlxRuntimeShader> getShader(const std::string& obj);

private:
    bool load(const std::string& script);
    void setGlobals();
    // Closes the state when a stop came while code was running and nothing runs any more.
    void settle();

    // The red line of a hook that could not run or failed. Kept out of call's way: a hook that
    // runs pays nothing for it.
    [[gnu::cold, gnu::noinline]] void hookFailed(std::string_view func, const std::string& message);
    // The line for a global of the hook's name that is not a function (of Lua type `type`).
    [[gnu::cold, gnu::noinline]] void notAFunction(std::string_view func, int type);
    // runHook's way for a hook sent from inside one of the script's own host calls, by a name
    // without a number, or with other arguments than numbers.
    bool runHookFully(HookName hook, std::span<const Dynamic> args, Dynamic& answer);
    // What follows a hook's protected call that failed, gave values, or left a hold or a stop
    // behind; `top` is the stack's height before the hook.
    bool endHook(std::string_view func, int status, int top, Dynamic& answer);
    // The counts logLine has not written yet.
    void writeLoggedCounts();
    // The interned key of a hook's name in the state (see LuaBridge::internName), or 0 for a name
    // without a number, which is looked up by its text.
    int hookKey(HookName name);

    int running_ = 0;
    bool stopRequested_ = false;
    std::shared_ptr<Object> hold_;
    // By the name's number (HookName); 0 until the first call of the hook interns it.
    std::array<int, HOOK_NAME_SLOTS> hookKeys_{};
    // The state's count of running guards (LuaBridge::Guarded), found once.
    int* guarded_ = nullptr;
    // The log's lines of this script and how many times each came (logLine).
    std::vector<std::pair<std::string, int>> logged_;
};
