/*
 * Runs inline script code with a prepared table of names. The constructor fills the interpreter's
 * variables with classes found by name, the gameplay state and three functions over that state's
 * variables. execute then parses the code with the static parser and hands the program to this
 * object's interpreter, so later calls work on the same interpreter.
 */
#include "HScript.h"

#include <utility>
#include <vector>

#include "PlayState.h"
#include "core/ClassBuilder.h"
#include "core/DynamicConvert.h"
#include "core/Type.h"

hscript::Parser HScript::parser;

namespace {

// Read once, when the interpreter is built, so "game" stays bound to the state of that moment.
Dynamic gameplayState() { return dynamicOfInstance(PlayState::instance); }

Dynamic classNamed(const char* name) { return Dynamic(Type::resolveClass(name)); }

}  // namespace

// The values its code makes draw on the song's budget, with the song's Lua states.
HScript::HScript()
    : interp(hscript::Interp::create(PlayState::instance ? PlayState::instance->scriptMemory : nullptr)) {
    // In this order, as the names are listed for mods.
    const std::pair<const char*, const char*> classes[] = {
        {"FlxG", "flixel.FlxG"},
        {"FlxSprite", "flixel.FlxSprite"},
        {"FlxCamera", "flixel.FlxCamera"},
        {"FlxTimer", "flixel.util.FlxTimer"},
        {"FlxTween", "flixel.tweens.FlxTween"},
        {"FlxEase", "flixel.tweens.FlxEase"},
        {"PlayState", "PlayState"},
    };
    // The short name is what scripts write, the long one what the lookup needs: "FlxTween" finds
    // "flixel.tweens.FlxTween".
    for (const auto& [name, cls] : classes) interp->variables[name] = classNamed(cls);
    interp->variables["game"] = gameplayState();
    const std::pair<const char*, const char*> more[] = {
        {"Paths", "Paths"},
        {"Conductor", "Conductor"},
        {"ClientPrefs", "ClientPrefs"},
        {"Character", "Character"},
        {"Alphabet", "Alphabet"},
        {"CustomSubstate", "CustomSubstate"},
        {"FlxRuntimeShader", "flixel.addons.display.FlxRuntimeShader"},
        {"ShaderFilter", "openfl.filters.ShaderFilter"},
        {"StringTools", "StringTools"},
    };
    for (const auto& [name, cls] : more) interp->variables[name] = classNamed(cls);

    // These reach the gameplay state running at the call, not the one the interpreter was made for.
    interp->variables["setVar"] = Dynamic::function(2, [](std::vector<Dynamic>& a) {
        // Without a running gameplay state the value is dropped and the call still returns null.
        if (PlayState::instance) PlayState::instance->variables[a[0].toString()] = a[1];
        return Dynamic();
    });
    interp->variables["getVar"] = Dynamic::function(1, [](std::vector<Dynamic>& a) {
        if (!PlayState::instance) return Dynamic();
        // Uses find rather than indexing, so asking for an unknown name does not add it. The
        // script gets null, the same as for a variable that holds null.
        auto it = PlayState::instance->variables.find(a[0].toString());
        return it == PlayState::instance->variables.end() ? Dynamic() : it->second;
    });
    interp->variables["removeVar"] = Dynamic::function(1, [](std::vector<Dynamic>& a) {
        // True when the name existed and was removed; false when it was unknown or no gameplay
        // state is running.
        return Dynamic(PlayState::instance && PlayState::instance->variables.erase(a[0].toString()) > 0);
    });
}

Dynamic HScript::execute(const std::string& codeToRun) {
    // The parser is shared and keeps its state between runs, so the line count is reset here;
    // otherwise errors would be numbered on from earlier code.
    parser.line = 1;
    parser.allowTypes = true;
    std::shared_ptr<const hscript::Program> program = parser.parseString(codeToRun);
    return interp->execute(program);
}

REFLECT_CLASS(HScript, "HScript")
    .constructor<>()
    .staticField(REFLECTED(HScript::parser))
    .field(REFLECTED(HScript::interp))
    .propertyFn(
        "variables",
        [](HScript& h) {
            // Registered without a setter: scripts can read the table by this name but not assign
            // another in its place.
            return DynamicConvert<std::unordered_map<std::string, Dynamic>>::toDynamic(h.get_variables());
        },
        nullptr)
    .method(REFLECTED(HScript::get_variables))
    .method(REFLECTED(HScript::execute));
