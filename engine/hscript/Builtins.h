#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Dynamic.h"

namespace hscript {

// Calls a function value of the code (the callback of map, filter and sort).
using CallBack = std::function<Dynamic(const Dynamic&, std::vector<Dynamic>&)>;

// The methods of the built-in kinds, each kind's a table from name to method: a call of `name` on
// a String, Array or Map value. An unknown name is the ScriptError "<Kind> has no method <name>".
Dynamic stringMethod(const std::string& s, const std::string& name, std::vector<Dynamic>& args, int line);
Dynamic arrayMethod(const Dynamic& self, const std::string& name, std::vector<Dynamic>& args, int line,
                    const CallBack& call);
Dynamic mapMethod(const Dynamic& self, const std::string& name, std::vector<Dynamic>& args, int line);

}  // namespace hscript
