#include <exception>
#include <string>

#include "HScript.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "hscript/ScriptError.h"

namespace RhymbaLuaHaxe {

namespace {

void report(HostCall& call, const std::string& error) {
    // The line names its script and hook already.
    call.script().luaTrace(call.script().scriptName + ":" + call.script().lastCalledFunction + " - " + error,
                           {.asWritten = true}, FlxColor::RED);
}

}  // namespace

Dynamic runHaxeCode(HostCall& call) {
    call.script().initHaxeModule();
    // Held for the run: inline code may end the song, and with it the shared interpreter.
    std::shared_ptr<HScript> hscript = RhymbaLua::hscript;
    Dynamic result;
    try {
        result = hscript->execute(call.args.text(0, ""));
    } catch (const std::exception& e) {
        report(call, e.what());
        return Dynamic();
    }
    using T = RhymbaLua::ValueType;
    if (result.isNull() || !RhymbaLua::isOfTypes(result, {T::Bool, T::Int, T::Float, T::String, T::Array}))
        return Dynamic();
    // A list seen in place on a game object reaches the script as a copy, like any array.
    return Reflect::plainValue(result);
}

Dynamic addHaxeLibrary(HostCall& call) {
    call.script().initHaxeModule();
    std::shared_ptr<HScript> hscript = RhymbaLua::hscript;
    try {
        const std::string libName = call.args.text(0, "");
        const std::string libPackage = call.args.text(1, "");
        const std::string fullName = libPackage.empty() ? libName : libPackage + "." + libName;
        const ClassInfo* cls = Type::resolveClass(fullName);
        hscript->get_variables()[libName] = cls ? Dynamic(cls) : Dynamic();
    } catch (const std::exception& e) {
        report(call, e.what());
    }
    return Dynamic();
}

}  // namespace RhymbaLuaHaxe
