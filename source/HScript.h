#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/Dynamic.h"
#include "core/Object.h"
#include "hscript/Interp.h"
#include "hscript/Parser.h"

// The interpreter of the inline code that Lua scripts send: one per song, shared by all of its
// scripts. Its names are the engine and game classes inline code may use, the running gameplay
// state as "game", and setVar/getVar/removeVar over the gameplay state's variables.
class HScript : public Object {
public:
    // One parser for the whole program.
    static hscript::Parser parser;

    HScript();

    std::shared_ptr<hscript::Interp> interp;

    // The interpreter's names, as inline code sees them.
    std::unordered_map<std::string, Dynamic>& get_variables() { return interp->variables; }

    // Parses and runs the code; the value of its last expression or of its return. Syntax and
    // run-time errors are hscript::ScriptError, with lines counted from 1 for this code.
    Dynamic execute(const std::string& codeToRun);
};
