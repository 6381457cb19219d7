/*
 * Keeps one shared state: how deeply script calls are nested, which member a script is calling,
 * and the confinement its paths must pass. Scope and Member change it on construction and undo
 * that on destruction, so they must end in reverse order. allows consults it for each access, and
 * refusals take their label from it.
 */
#include "core/ScriptCalling.h"

#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/Type.h"

namespace {

struct State {
    int depth = 0;
    const Dynamic* object = nullptr;
    const std::string* name = nullptr;
    std::function<bool(std::string_view, bool)> confinement;
};

State& state() {
    static State s;
    return s;
}

std::string ownerName(const Dynamic& object) {
    if (object.isClass()) return Type::getClassName(object.asClass());
    const std::string name = Type::getClassName(Type::getClass(object));
    return name.empty() ? std::string("object") : name;
}

}  // namespace

ScriptCalling::Scope::Scope() { ++state().depth; }

ScriptCalling::Scope::~Scope() { --state().depth; }

// The enclosing call's pointers are saved first, so once a nested call ends, refusals name the
// outer member again.
ScriptCalling::Member::Member(const Dynamic& object, const std::string& name)
    : object_(state().object), name_(state().name) {
    state().object = &object;
    state().name = &name;
}

ScriptCalling::Member::~Member() {
    state().object = object_;
    state().name = name_;
}

bool ScriptCalling::active() { return state().depth > 0; }

bool ScriptCalling::allows(std::string_view path, bool reading) {
    State& s = state();
    if (s.depth == 0) return true;
    // Calling an empty std::function would throw, so it is tested first; with none set, control
    // falls through to the refusal.
    if (s.confinement && s.confinement(path, reading)) return true;
    refuse("\"" + std::string(path) + "\"");
    return false;
}

bool ScriptCalling::permits(std::string_view path, bool reading) {
    const State& s = state();
    return s.confinement && s.confinement(path, reading);
}

void ScriptCalling::refuse(std::string_view what) {
    trace(member() + ": " + std::string(what) + " is not for scripts; refused");
}

void ScriptCalling::setConfinement(std::function<bool(std::string_view, bool)> confinement) {
    state().confinement = std::move(confinement);
}

std::string ScriptCalling::member() {
    const State& s = state();
    if (!s.object || !s.name) return "inline code";
    return ownerName(*s.object) + "." + *s.name;
}

Dynamic ScriptCalling::handOut(const Dynamic& function) {
    if (state().depth == 0 || !function.isFunction()) return function;
    // The wrapper holds its own copy of the function and raises the depth while it runs, even
    // after the script's Scope has ended.
    return Dynamic::function(function.asFunction().arity, [function](std::vector<Dynamic>& args) {
        Scope calling;
        return function.asFunction().fn(args);
    });
}
