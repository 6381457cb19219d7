#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Boyfriend.h"
#include "Character.h"
#include "ModchartSprite.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ClassBuilder.h"
#include "core/Reflect.h"
#include "flixel/animation/FlxAnimationController.h"

// The names older scripts still call. Each says what replaced it (shown only to scripts that ask
// for deprecation notes) and does its work, by its own older rules where they differ from the
// function that replaced it; most reach only script sprites, by their exact tag.
namespace {

void deprecated(HostCall& call, const std::string& oldName, const std::string& newName, const char* end = "") {
    call.script().deprecated(oldName + " is deprecated! Use " + newName + " instead" + end);
}

Dynamic forward(HostCall& call, HostFunction function, std::initializer_list<Dynamic> args) {
    HostCall forwarded{call.caller, HostArgs(std::span<const Dynamic>(args.begin(), args.size())), call.function};
    return function(forwarded);
}

std::shared_ptr<ModchartSprite> scriptSprite(const std::string& tag) {
    const auto& sprites = HostLookup::game().modchartSprites;
    const auto it = sprites.find(tag);
    return it == sprites.end() ? nullptr : it->second;
}

bool isScriptSprite(const std::string& tag) { return scriptSprite(tag) != nullptr; }

}  // namespace

namespace RhymbaLuaDeprecated {

Dynamic objectPlayAnimation(HostCall& call) {
    deprecated(call, "objectPlayAnimation", "playAnim");
    const std::string obj = call.args.text(0, "");
    const std::string name = call.args.text(1, "");
    const bool forced = call.args.boolean(2, false);
    const int startFrame = call.args.integer(3, 0);
    // The old player goes straight to the engine: no check that the animation exists, no script
    // sprite offsets, and a character plays without its own offsets.
    auto* sprite = dynamicPtr<FlxSprite>(HostLookup::game().getLuaObject(obj, false));
    if (!sprite) sprite = dynamicPtr<FlxSprite>(Reflect::getProperty(RhymbaLua::getInstance(), obj));
    if (!sprite) return Dynamic(false);
    sprite->animation->play(name, forced, false, startFrame);
    return Dynamic(true);
}

Dynamic characterPlayAnim(HostCall& call) {
    deprecated(call, "characterPlayAnim", "playAnim");
    PlayState& game = HostLookup::game();
    const std::string which = HostLookup::lowerCase(call.args.text(0, "null"));
    std::shared_ptr<Character> character = game.boyfriend;
    if (which == "dad") character = game.dad;
    else if (which == "gf" || which == "girlfriend") character = game.gf;
    const std::string anim = call.args.text(1, "");
    // Only animations the character has an offset for are played.
    if (!character || character->animOffsets.count(anim) == 0) return {};
    character->playAnim(anim, call.args.boolean(2, false));
    return {};
}

Dynamic luaSpriteMakeGraphic(HostCall& call) {
    deprecated(call, "luaSpriteMakeGraphic", "makeGraphic");
    const HostArgs& a = call.args;
    if (isScriptSprite(a.text(0, "")))
        forward(call, RhymbaLuaSprites::makeGraphic, {a.value(0), a.value(1), a.value(2), a.value(3)});
    return {};
}

Dynamic luaSpriteAddAnimationByPrefix(HostCall& call) {
    deprecated(call, "luaSpriteAddAnimationByPrefix", "addAnimationByPrefix");
    const HostArgs& a = call.args;
    if (isScriptSprite(a.text(0, "")))
        forward(call, RhymbaLuaSprites::addAnimationByPrefix,
                {a.value(0), a.value(1), a.value(2), Dynamic(a.integer(3, 24)), Dynamic(a.boolean(4, true))});
    return {};
}

Dynamic luaSpriteAddAnimationByIndices(HostCall& call) {
    deprecated(call, "luaSpriteAddAnimationByIndices", "addAnimationByIndices");
    const HostArgs& a = call.args;
    if (isScriptSprite(a.text(0, "")))
        forward(call, RhymbaLuaSprites::addAnimationByIndices,
                {a.value(0), a.value(1), a.value(2), a.value(3), Dynamic(a.integer(4, 24))});
    return {};
}

Dynamic luaSpritePlayAnimation(HostCall& call) {
    deprecated(call, "luaSpritePlayAnimation", "playAnim");
    if (const std::shared_ptr<ModchartSprite> sprite = scriptSprite(call.args.text(0, "")))
        sprite->animation->play(call.args.text(1, ""), call.args.boolean(2, false));
    return {};
}

Dynamic setLuaSpriteCamera(HostCall& call) {
    deprecated(call, "setLuaSpriteCamera", "setObjectCamera");
    const std::string tag = call.args.text(0, "");
    if (!isScriptSprite(tag)) {
        call.script().warn("Lua sprite with tag: " + tag + " doesn't exist!");
        return Dynamic(false);
    }
    return forward(call, RhymbaLuaLayout::setObjectCamera, {Dynamic(tag), Dynamic(call.args.text(1, ""))});
}

Dynamic setLuaSpriteScrollFactor(HostCall& call) {
    deprecated(call, "setLuaSpriteScrollFactor", "setScrollFactor");
    const HostArgs& a = call.args;
    if (!isScriptSprite(a.text(0, ""))) return Dynamic(false);
    forward(call, RhymbaLuaLayout::setScrollFactor, {a.value(0), a.value(1), a.value(2)});
    return Dynamic(true);
}

Dynamic scaleLuaSprite(HostCall& call) {
    deprecated(call, "scaleLuaSprite", "scaleObject");
    const HostArgs& a = call.args;
    if (!isScriptSprite(a.text(0, ""))) return Dynamic(false);
    forward(call, RhymbaLuaLayout::scaleObject, {a.value(0), a.value(1), a.value(2), Dynamic(true)});
    return Dynamic(true);
}

Dynamic getPropertyLuaSprite(HostCall& call) {
    deprecated(call, "getPropertyLuaSprite", "getProperty");
    const std::shared_ptr<ModchartSprite> sprite = scriptSprite(call.args.text(0, ""));
    if (!sprite) return {};
    // Plain members from the sprite: no script values stand in for a member and no "[index]" is
    // read, so a path means here what it meant when the old functions were written.
    const HostLookup::PathEnd end =
        HostLookup::holderFrom(dynamicOf(sprite), call.args.text(1, ""), HostLookup::plainMember);
    return Reflect::getProperty(end.holder, end.last);
}

Dynamic setPropertyLuaSprite(HostCall& call) {
    deprecated(call, "setPropertyLuaSprite", "setProperty");
    const std::string tag = call.args.text(0, "");
    const std::shared_ptr<ModchartSprite> sprite = scriptSprite(tag);
    if (!sprite) {
        call.script().warn("setPropertyLuaSprite: Lua sprite with tag: " + tag + " doesn't exist!");
        return Dynamic(false);
    }
    const std::string path = call.args.text(1, "");
    const HostLookup::PathEnd end = HostLookup::holderFrom(dynamicOf(sprite), path, HostLookup::plainMember);
    try {
        Reflect::setProperty(end.holder, end.last, call.args.value(2));
    } catch (const WriteRefused& refused) {
        HostLookup::tellRefused(call, tag + "." + path, call.args.value(2), refused);
    }
    return Dynamic(true);
}

// The two fades do their work first and only then say that they are old.
Dynamic musicFadeIn(HostCall& call) {
    const HostArgs& a = call.args;
    forward(call, RhymbaLuaSounds::soundFadeIn,
            {Dynamic(), a.value(0), Dynamic(a.number(1, 0)), Dynamic(a.number(2, 1))});
    deprecated(call, "musicFadeIn", "soundFadeIn", ".");
    return {};
}

Dynamic musicFadeOut(HostCall& call) {
    const HostArgs& a = call.args;
    forward(call, RhymbaLuaSounds::soundFadeOut, {Dynamic(), a.value(0), Dynamic(a.number(1, 0))});
    deprecated(call, "musicFadeOut", "soundFadeOut", ".");
    return {};
}

}  // namespace RhymbaLuaDeprecated
