#pragma once

#include <stdexcept>
#include <string>

#include "core/Dynamic.h"

namespace hscript {

// A syntax or run-time error of inline code: "hscript:<line>: <message>".
class ScriptError : public std::runtime_error {
public:
    // A fatal error (recursion or nesting past what the interpreter walks) is not caught by the
    // code's own try/catch, so a script cannot keep itself running on the edge of the stack.
    ScriptError(int line, const std::string& message, bool fatal = false)
        : std::runtime_error("hscript:" + std::to_string(line) + ": " + message), line_(line), message_(message),
          fatal_(fatal) {}

    int line() const { return line_; }
    const std::string& message() const { return message_; }
    bool fatal() const { return fatal_; }

private:
    int line_;
    std::string message_;
    bool fatal_;
};

// A value thrown by the code's own `throw`, until a catch takes it. Not a std::exception: it
// must pass every handler of the engine's own errors on its way to the code's catch.
struct ScriptThrow {
    Dynamic value;
    int line = 1;
};

}  // namespace hscript
