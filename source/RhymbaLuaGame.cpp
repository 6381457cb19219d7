/*
 * Carries out a script's calls on the characters and cameras: reading and moving a character's
 * group, aiming, shaking, flashing or fading a camera, and dancing. Each function reads its
 * arguments by position, finds its target by a word and acts at once, keeping no state here. An
 * absent group reads as 0 and is left unmoved.
 */
#include <string>

#include "Boyfriend.h"
#include "Character.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "flixel/system/FlxCamera.h"

namespace {

// The pointer is borrowed from the game and may be null. "opponent" counts here but not in
// characterDance, where it falls through to the boyfriend.
FlxSpriteGroup* characterGroup(const std::string& role) {
    PlayState& game = HostLookup::game();
    const std::string word = HostLookup::lowerCase(role);
    if (word == "dad" || word == "opponent") return game.dadGroup.get();
    if (word == "gf" || word == "girlfriend") return game.gfGroup.get();
    return game.boyfriendGroup.get();
}

// Hands on the same 32 bits as unsigned: "FF0000" parses to -65536, which becomes 0xFFFF0000,
// opaque red.
FlxColor colourArg(HostCall& call, size_t i) { return FlxColor(static_cast<uint32_t>(call.args.colour(i))); }

}  // namespace

namespace RhymbaLuaGame {

Dynamic getCharacterX(HostCall& call) {
    FlxSpriteGroup* group = characterGroup(call.args.text(0, ""));
    return Dynamic(group ? group->x : 0.0);
}

Dynamic setCharacterX(HostCall& call) {
    if (FlxSpriteGroup* group = characterGroup(call.args.text(0, "")))
        group->setPosition(call.args.number(1), group->y);
    return {};
}

Dynamic getCharacterY(HostCall& call) {
    FlxSpriteGroup* group = characterGroup(call.args.text(0, ""));
    return Dynamic(group ? group->y : 0.0);
}

Dynamic setCharacterY(HostCall& call) {
    if (FlxSpriteGroup* group = characterGroup(call.args.text(0, "")))
        group->setPosition(group->x, call.args.number(1));
    return {};
}

Dynamic cameraSetTarget(HostCall& call) {
    // Compared exactly as written, unlike the role words: "Dad" gives false.
    const bool isDad = call.args.text(0, "") == "dad";
    HostLookup::game().moveCamera(isDad);
    return Dynamic(isDad);
}

Dynamic cameraShake(HostCall& call) {
    RhymbaLua::cameraFromString(call.args.text(0, ""))->shake(call.args.number(1), call.args.number(2));
    return {};
}

Dynamic cameraFlash(HostCall& call) {
    const FlxColor colour = colourArg(call, 1);
    RhymbaLua::cameraFromString(call.args.text(0, ""))
        ->flash(colour, call.args.number(2), nullptr, call.args.boolean(3));
    return {};
}

Dynamic cameraFade(HostCall& call) {
    const FlxColor colour = colourArg(call, 1);
    // The first false asks for a fade to the colour, not from it.
    RhymbaLua::cameraFromString(call.args.text(0, ""))
        ->fade(colour, call.args.number(2), false, nullptr, call.args.boolean(3));
    return {};
}

Dynamic characterDance(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string word = HostLookup::lowerCase(call.args.text(0, ""));
    if (word == "dad") {
        if (game.dad) game.dad->dance();
    } else if (word == "gf" || word == "girlfriend") {
        if (game.gf) game.gf->dance();
    } else if (game.boyfriend) {
        game.boyfriend->dance();
    }
    return {};
}

}  // namespace RhymbaLuaGame
