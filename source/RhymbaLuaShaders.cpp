/*
 * Gives sprites runtime shaders built from mod sources and lets scripts read and write their
 * uniforms. Sources are read once per name into the running game's runtimeShaders, and
 * setSpriteShader builds a new shader object from them for one sprite. The uniform functions find
 * that object again through the sprite's path, so a shader has to be attached before its uniforms
 * can be reached. Where no such shader is found, the getters return an empty Dynamic and the
 * setters do nothing.
 */
#include <memory>
#include <string>
#include <vector>

#include "ClientPrefs.h"
#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "flixel/FlxSprite.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "gfx/FlxGraphic.h"
#include "sys/FileSystem.h"

// Mod shaders on a song's sprites: their sources into the song's cache, one runtime shader per
// attachment, and its uniforms by name.
bool RhymbaLua::initLuaShader(const std::string& name, int glslVersion) {
    (void)glslVersion;  // scripts pass it; the sources are read the same for any version
    // With shaders switched off in the preferences, or no game running, this fails without a
    // message.
    if (!ClientPrefs::shaders || !PlayState::instance) return false;
    auto& cache = PlayState::instance->runtimeShaders;
    // A repeated call counts as success and keeps the cached text, so the source files are not
    // read again while the entry is there.
    if (cache.count(name)) {
        warn("Shader " + name + " was already initialized!");
        return true;
    }
    if (std::optional<Paths::ShaderSources> sources = Paths::modShaderSources(name)) {
        // The order matters: setSpriteShader reads entry 0 as the fragment source and entry 1 as
        // the vertex source.
        cache[name] = {sources->fragment, sources->vertex};
        return true;
    }
    error("Missing shader " + name + " .frag AND .vert files!");
    return false;
}

// Null covers three cases, so callers need one test: the path reaches no sprite, the sprite has no
// shader, or its shader is of another class, which the cast turns into null.
std::shared_ptr<FlxRuntimeShader> RhymbaLua::getShader(const std::string& obj) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByPath(obj);
    return sprite ? std::dynamic_pointer_cast<FlxRuntimeShader>(sprite->shader) : nullptr;
}

namespace {

// A value that is not an array gives an empty list instead of an error. Otherwise the result has
// one entry per element, in the same order, each converted by read.
template <class T, class Read> std::vector<T> listOf(const Dynamic& values, Read read) {
    std::vector<T> out;
    if (values.isArray())
        for (const Dynamic& v : values.asArray()) out.push_back(read(v));
    return out;
}

// The optional is tested, not the value inside it, so a uniform that is false or 0 still reaches
// the script as false or 0, and just the lack of a value gives an empty Dynamic.
template <class T> Dynamic valueOf(const std::optional<T>& value) { return value ? Dynamic(*value) : Dynamic(); }

// No value and an empty list stay apart: the first gives an empty Dynamic, the second an array
// without elements. Taking each element as T also turns the proxies of a vector<bool> into real
// bools before Dynamic sees them.
template <class T> Dynamic tableOf(const std::optional<std::vector<T>>& values) {
    if (!values) return {};
    DynArray out;
    for (const T v : *values) out.push_back(Dynamic(v));
    return Dynamic::array(std::move(out));
}

// Booleans as scripts give them in tables: true and false, or numbers other than 0.
bool truth(const Dynamic& v) { return v.isBool() ? v.asBool() : v.isNumber() && v.toFloat() != 0; }

}  // namespace

namespace RhymbaLuaShaders {

// The version defaults to 120 and has no effect on what is loaded. The result is true for a shader
// that is already cached as well as for one just read.
Dynamic initLuaShader(HostCall& call) {
    if (!ClientPrefs::shaders) return Dynamic(false);
    return Dynamic(call.script().initLuaShader(call.args.text(0, ""), call.args.integer(1, 120)));
}

// Makes sure the sources are cached, then builds a shader object for this sprite alone. Two
// sprites given the same shader name share its sources but not its uniforms. Attaching again
// replaces the object, so uniforms set on the earlier one do not carry over.
Dynamic setSpriteShader(HostCall& call) {
    const std::string obj = call.args.text(0, "");
    const std::string shader = call.args.text(1, "");
    if (!ClientPrefs::shaders) return Dynamic(false);
    PlayState& game = HostLookup::game();
    // The sources come first, so a shader is reported missing whatever the object.
    if (!game.runtimeShaders.count(shader) && !call.script().initLuaShader(shader)) {
        call.script().error("setSpriteShader: Shader " + shader + " is missing!");
        return Dynamic(false);
    }
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByPath(obj);
    if (!sprite) return Dynamic(false);
    // The name was either found above or added by initLuaShader, so this lookup reads an entry and
    // does not create one.
    const std::vector<std::optional<std::string>>& sources = game.runtimeShaders[shader];
    sprite->shader = std::make_shared<FlxRuntimeShader>(sources.size() > 0 ? sources[0] : std::nullopt,
                                                        sources.size() > 1 ? sources[1] : std::nullopt);
    return Dynamic(true);
}

// Returns false only when the path reaches no sprite; a sprite that had no shader still gives
// true. Unlike attaching, this does not depend on the shader preference.
Dynamic removeSpriteShader(HostCall& call) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByPath(call.args.text(0, ""));
    if (!sprite) return Dynamic(false);
    sprite->shader = nullptr;
    return Dynamic(true);
}

// As in the other getters, argument 0 is the sprite's path and argument 1 the uniform's name. An
// empty result does not tell whether the shader or the value was lacking.
Dynamic getShaderBool(HostCall& call) {
    auto shader = RhymbaLua::getShader(call.args.text(0, ""));
    return shader ? valueOf(shader->getBool(call.args.text(1, ""))) : Dynamic();
}

Dynamic getShaderBoolArray(HostCall& call) {
    auto shader = RhymbaLua::getShader(call.args.text(0, ""));
    return shader ? tableOf(shader->getBoolArray(call.args.text(1, ""))) : Dynamic();
}

Dynamic getShaderInt(HostCall& call) {
    auto shader = RhymbaLua::getShader(call.args.text(0, ""));
    return shader ? valueOf(shader->getInt(call.args.text(1, ""))) : Dynamic();
}

Dynamic getShaderIntArray(HostCall& call) {
    auto shader = RhymbaLua::getShader(call.args.text(0, ""));
    return shader ? tableOf(shader->getIntArray(call.args.text(1, ""))) : Dynamic();
}

Dynamic getShaderFloat(HostCall& call) {
    auto shader = RhymbaLua::getShader(call.args.text(0, ""));
    return shader ? valueOf(shader->getFloat(call.args.text(1, ""))) : Dynamic();
}

Dynamic getShaderFloatArray(HostCall& call) {
    auto shader = RhymbaLua::getShader(call.args.text(0, ""));
    return shader ? tableOf(shader->getFloatArray(call.args.text(1, ""))) : Dynamic();
}

// A sprite without a runtime shader is passed over silently, so a script may set its uniforms
// without first asking whether shaders are switched on. With no third argument the value sent is
// false.
Dynamic setShaderBool(HostCall& call) {
    if (auto shader = RhymbaLua::getShader(call.args.text(0, "")))
        shader->setBool(call.args.text(1, ""), call.args.boolean(2, false));
    return {};
}

// Elements go through truth: true, 0 and 2 arrive as true, false and true, and an element that is
// neither a boolean nor a number counts as false.
Dynamic setShaderBoolArray(HostCall& call) {
    if (auto shader = RhymbaLua::getShader(call.args.text(0, "")))
        shader->setBoolArray(call.args.text(1, ""), listOf<bool>(call.args.list(2), truth));
    return {};
}

Dynamic setShaderInt(HostCall& call) {
    if (auto shader = RhymbaLua::getShader(call.args.text(0, "")))
        shader->setInt(call.args.text(1, ""), call.args.integer(2, 0));
    return {};
}

Dynamic setShaderIntArray(HostCall& call) {
    if (auto shader = RhymbaLua::getShader(call.args.text(0, "")))
        shader->setIntArray(call.args.text(1, ""),
                            listOf<int>(call.args.list(2), [](const Dynamic& v) { return v.toInt(); }));
    return {};
}

Dynamic setShaderFloat(HostCall& call) {
    if (auto shader = RhymbaLua::getShader(call.args.text(0, "")))
        shader->setFloat(call.args.text(1, ""), call.args.number(2, 0));
    return {};
}

Dynamic setShaderFloatArray(HostCall& call) {
    if (auto shader = RhymbaLua::getShader(call.args.text(0, "")))
        shader->setFloatArray(call.args.text(1, ""),
                              listOf<double>(call.args.list(2), [](const Dynamic& v) { return v.toFloat(); }));
    return {};
}

// The uniform is changed only when the sprite has a runtime shader, the image passes both path
// checks and its graphic has a bitmap. In the other cases it keeps what was bound before.
Dynamic setShaderSampler2D(HostCall& call) {
    auto shader = RhymbaLua::getShader(call.args.text(0, ""));
    if (!shader) return {};
    const std::string image = call.args.text(2, "");
    // The image is a mod's or the game's own: a name leading elsewhere, or a mod file linked out
    // of mods/, binds nothing.
    const std::string key = "images/" + image + ".png";
    // An empty result means the path was refused. This check works on the name and comes before
    // the image is looked up.
    if (Paths::confine("mods/", "", key).empty()) return {};
    const std::string mod = Paths::modsImages(image);
    // Only a mod file that exists is checked here; when there is none, Paths::image is still asked
    // for the name.
    if (FileSystem::exists(mod) && Paths::confineScriptPath(mod, true).empty()) return {};
    const std::shared_ptr<FlxGraphic> graphic = Paths::image(image);
    if (graphic && graphic->bitmap()) shader->setSampler2D(call.args.text(1, ""), graphic->bitmap());
    return {};
}

}  // namespace RhymbaLuaShaders
