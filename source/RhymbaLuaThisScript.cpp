/*
 * Implements the script calls that print joined values, mark the script closed and forward a
 * presence update to DiscordClient.
 */
#include <optional>
#include <string>

#include "DiscordClient.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/Std.h"

namespace RhymbaLuaThisScript {

Dynamic debugPrint(HostCall& call) {
    std::string text;
    // Values are joined without a separator and gaps are skipped: "a", nothing, "b" gives "ab".
    for (size_t i = 0; i < 5; ++i)
        if (call.args.given(i)) text += Std::string(call.args.value(i));
    call.script().luaTrace(text, {.always = true, .asWritten = true});
    return Dynamic();
}

Dynamic close(HostCall& call) {
    call.script().closed = true;
    return Dynamic(call.script().closed);
}

// What the script leaves out takes the presence's own defaults.
Dynamic changePresence(HostCall& call) {
    // Stays empty without argument 4, which keeps "no end" distinct from 0.
    std::optional<double> end;
    if (call.args.given(4)) end = call.args.number(4);
    DiscordClient::changePresence(call.args.text(0, ""), call.args.text(1, ""), call.args.text(2, ""),
                                  call.args.boolean(3), end);
    return {};
}

}  // namespace RhymbaLuaThisScript
