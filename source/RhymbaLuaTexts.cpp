/*
 * Lets scripts create, change, read, show and remove text objects by tag. The setters go through
 * change, which finds the text with textOf, runs a lambda on it and answers true, or false after
 * an error. The getters call textOf directly and each has its own answer for a missing text.
 * makeLuaText stores a text in the game's modchartTexts map, from which addLuaText puts it on the
 * running screen.
 */
#include <cmath>
#include <string>

#include "ModchartText.h"
#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ClassBuilder.h"
#include "core/StringTools.h"
#include "flixel/group/FlxTypedGroup.h"

namespace {

// The text a tag names, or null after the function's red line for a missing one.
FlxText* textOf(HostCall& call, const char* function) {
    const std::string tag = call.args.text(0, "");
    // A null from the cast also covers an object that is not an FlxText, so both cases end in the
    // same message.
    if (auto* text = dynamicPtr<FlxText>(RhymbaLua::getTextObject(tag))) return text;
    call.script().error(std::string(function) + ": Object " + tag + " doesn't exist!");
    return nullptr;
}

FlxColor colourArg(HostCall& call, size_t i) { return FlxColor(static_cast<uint32_t>(call.args.colour(i))); }

// One changing function: the change on the text found, true; false for a missing text.
template <class Change> Dynamic change(HostCall& call, const char* function, Change apply) {
    FlxText* text = textOf(call, function);
    if (!text) return Dynamic(false);
    // The setters' lambdas capture the call by reference, which holds because apply runs before
    // this returns. Arguments read inside a lambda are not touched when the text is missing.
    apply(*text);
    return Dynamic(true);
}

}  // namespace

namespace RhymbaLuaTexts {

Dynamic makeLuaText(HostCall& call) {
    PlayState& game = HostLookup::game();
    HostLookup::replaceTagged(game.modchartTexts, HostLookup::withoutDots(call.args.text(0, "")),
                              HostLookup::endScriptObject<ModchartText>, [&] {
                                  // The constructor's order differs from the script's: arguments 3
                                  // and 4 come first, then 1 and 2.
                                  return std::make_shared<ModchartText>(call.args.number(3), call.args.number(4),
                                                                        call.args.text(1, ""), call.args.integer(2));
                              });
    return {};
}

Dynamic setTextString(HostCall& call) {
    return change(call, "setTextString", [&](FlxText& t) { t.setText(call.args.text(1, "")); });
}

Dynamic setTextSize(HostCall& call) {
    return change(call, "setTextSize", [&](FlxText& t) { t.setSize(call.args.integer(1)); });
}

Dynamic setTextWidth(HostCall& call) {
    return change(call, "setTextWidth", [&](FlxText& t) { t.setFieldWidth(call.args.number(1)); });
}

Dynamic setTextBorder(HostCall& call) {
    // Read before the lookup, so the colour is converted even when the text is missing.
    const FlxColor colour = colourArg(call, 2);
    return change(call, "setTextBorder", [&](FlxText& t) {
        t.setBorderSize(call.args.integer(1));
        t.setBorderColor(colour);
    });
}

Dynamic setTextColor(HostCall& call) {
    const FlxColor colour = colourArg(call, 1);
    return change(call, "setTextColor", [&](FlxText& t) { t.setColor(colour); });
}

Dynamic setTextFont(HostCall& call) {
    return change(call, "setTextFont", [&](FlxText& t) { t.setFont(Paths::font(call.args.text(1, ""))); });
}

Dynamic setTextItalic(HostCall& call) {
    return change(call, "setTextItalic", [&](FlxText& t) { t.setItalic(call.args.boolean(1)); });
}

Dynamic setTextAlignment(HostCall& call) {
    return change(call, "setTextAlignment", [&](FlxText& t) {
        // Trimmed and lowercased, so " Right " matches "right"; a word that matches neither test
        // below falls back to LEFT.
        const std::string word = HostLookup::lowerCase(StringTools::trim(call.args.text(1, "left")));
        t.setAlignment(word == "right"    ? FlxTextAlign::RIGHT
                       : word == "center" ? FlxTextAlign::CENTER
                                          : FlxTextAlign::LEFT);
    });
}

Dynamic getTextString(HostCall& call) {
    FlxText* text = textOf(call, "getTextString");
    return text ? Dynamic(text->text()) : Dynamic();
}

Dynamic getTextSize(HostCall& call) {
    FlxText* text = textOf(call, "getTextSize");
    return Dynamic(text ? text->size() : -1);
}

Dynamic getTextFont(HostCall& call) {
    FlxText* text = textOf(call, "getTextFont");
    return text ? Dynamic(text->font()) : Dynamic();
}

Dynamic getTextWidth(HostCall& call) {
    FlxText* text = textOf(call, "getTextWidth");
    // A missing text gives 0.0 here, -1 from getTextSize, and null from getTextString and
    // getTextFont.
    return Dynamic(text ? text->fieldWidth() : 0.0);
}

Dynamic addLuaText(HostCall& call) {
    PlayState& game = HostLookup::game();
    auto it = game.modchartTexts.find(call.args.text(0, ""));
    // An unknown tag is passed over without a message, and a second add does nothing.
    if (it == game.modchartTexts.end() || it->second->wasAdded) return {};
    HostLookup::runningScreen().addBasic(it->second);
    // Set after addBasic, so an exception there leaves the text free to be added later.
    it->second->wasAdded = true;
    return {};
}

Dynamic removeLuaText(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string tag = call.args.text(0, "");
    HostLookup::removeScriptObject(game.modchartTexts, tag, call.args.boolean(1, true));
    return {};
}

}  // namespace RhymbaLuaTexts
