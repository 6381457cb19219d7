#pragma once

#include <memory>
#include <string_view>

#include "hscript/Expr.h"

namespace hscript {

// Turns inline code into a tree the interpreter runs. Names are resolved here: a local of the
// function, a cell of a closure, or a name of the interpreter's map. Errors are ScriptError with
// the line they stand on.
class Parser {
public:
    // The line the next text starts on.
    int line = 1;
    // Type annotations (`var x:Int`, `function f(a:Float):Void`, `catch (e:Dynamic)`) are read and
    // ignored; without this they are syntax errors.
    bool allowTypes = false;

    std::shared_ptr<Program> parseString(std::string_view code);
};

}  // namespace hscript
