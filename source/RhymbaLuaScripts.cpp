/*
 * Joins a script's arguments into one trace message, and marks a script as closed.
 */
#include <string>

#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/Std.h"

namespace RhymbaLuaScripts {

Dynamic debugPrint(HostCall& call) {
    std::string text;
    // No separator is added: "a" and "b" print as ab.
    for (size_t i = 0; i < 5; ++i)
        if (call.args.given(i)) text += Std::string(call.args.value(i));
    call.script.luaTrace(text, true, false, FlxColor::WHITE);
    return Dynamic();
}

Dynamic close(HostCall& call) {
    call.script.closed = true;
    return Dynamic(call.script.closed);
}

}  // namespace RhymbaLuaScripts
