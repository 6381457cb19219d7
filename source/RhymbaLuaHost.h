#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/Dynamic.h"
#include "core/Reflect.h"
#include "core/ScriptMemory.h"

class Object;
class RhymbaLua;
struct lua_State;
struct HostRow;
class FlxBasic;
class FlxGroupBase;

// A required text argument left out or nil: the script fails with Lua's own message for it,
// "bad argument #<position> to '<function>' (string expected, got nil)", where any other failure
// of a host function reads "C++ exception".
struct MissingArgument : std::exception {
    explicit MissingArgument(int position) : position(position) {}
    const char* what() const noexcept override { return "bad argument"; }
    int position;
};

// The kinds of the scripting reference that host functions read their arguments in and fields
// hold their values in.
enum class ArgKind { Text, Integer, Number, Boolean, Colour, List };
// What a script's value is when its reading in the kind loses what the script meant ("a table"
// as a number, the text "true" as a Boolean, a number as a colour): "the number 3", "a table",
// the text "far"; nothing when the value reads well. A value left out reads well.
std::optional<std::string> misfit(ArgKind kind, const Dynamic& value);
// "a number", "a Boolean", a colour text such as "FF0000", ...
std::string_view kindPhrase(ArgKind kind);

// The arguments of one host-function call, already converted out of Lua, read by position in the
// kinds the functions declare. Left out and nil are the same: the parameter's default. A value of
// another kind is read as the kinds' table says, and the script's author is told so, by the
// function's and the parameter's names.
class HostArgs {
public:
    explicit HostArgs(std::span<const Dynamic> values) : values_(values) {}
    // The arguments of the row's function, called from the state: a misfit is told to that
    // script's author, at the place of the call.
    HostArgs(std::span<const Dynamic> values, const HostRow* row, lua_State* from)
        : values_(values), row_(row), from_(from) {}

    size_t count() const { return values_.size(); }
    // Null when left out.
    const Dynamic& value(size_t i) const;
    bool given(size_t i) const { return !value(i).isNull(); }

    // Text: a number in its decimal form (whole numbers without a fraction), a Boolean as
    // "true"/"false", a table as the text form of its list or record.
    std::optional<std::string> text(size_t i) const;
    std::string text(size_t i, std::string_view fallback) const;
    // Text that must be given: MissingArgument when it is not.
    std::string required(size_t i) const;
    // Integer: a number cut toward zero, a text's leading decimal digits (0 when none), a Boolean
    // as 1 or 0, a table as 0.
    int32_t integer(size_t i, int32_t fallback = 0) const;
    // Number: as an integer, but a text reads as a decimal number.
    double number(size_t i, double fallback = 0) const;
    // Boolean: a number is true unless its integer part is 0; a text only when its leading digits
    // read as a non-zero integer (so "true" is false); a table is false.
    bool boolean(size_t i, bool fallback = false) const;
    // Colour: a text, read by parseScriptColor; left out it reads as the text "null".
    int32_t colour(size_t i) const;
    // List: the value as it is (a Lua table arrives as a list, an empty one as an empty record);
    // another value is told and reads as no entries.
    const Dynamic& list(size_t i) const;

    // A line about this call for the script's author ("<function>: " before the text), as a
    // misfit is told; without a calling script it is only traced.
    void tell(const std::string& text) const;
    // The same line, told once per song: for a mistake a hook makes again on every frame.
    void tellOnce(const std::string& text) const;

private:
    // Tells that argument i is `got`, not the kind, and what is used instead ("" for nothing).
    [[gnu::cold]] void misfitAt(size_t i, ArgKind kind, const std::string& got, const std::string& used) const;

    std::span<const Dynamic> values_;
    const HostRow* row_ = nullptr;
    lua_State* from_ = nullptr;
};

// One call as a host function sees it: the calling script, its arguments and the name it was
// called by. What the function gives back crosses into the script as exactly one value (null
// gives nil).
struct HostCall {
    // Absent on a host without song scripts (the test play's note-type scripts).
    RhymbaLua* caller;
    HostArgs args;
    const char* function = "";
    // The calling song script: a function that needs one fails on a host without, naming itself.
    RhymbaLua& script() const;
};

using HostFunction = Dynamic (*)(HostCall& call);

// One registration: the global name a script calls, the function behind it and the names of its
// parameters in order, ", " between them, as the scripting reference lists them (the names the
// messages about a call's arguments use).
struct HostRow {
    const char* name;
    HostFunction fn;
    const char* params = "";
};

// Every registration, in the order scripts receive them; a name listed twice keeps its later row.
std::span<const HostRow> hostFunctionTable();
// Gives a running script these rows as global functions as well (the constructor gives it the
// whole table); later rows replace earlier ones of the same name.
void registerHostFunctions(RhymbaLua& script, std::span<const HostRow> rows);
// Gives a state these rows as global functions, served by the same dispatcher as the song
// scripts' table; each host keeps its own table, so neither replaces the other's names.
void registerHostFunctions(lua_State* lua, std::span<const HostRow> rows);

// The integer parse of script texts: "0x"/"0X" at the very start reads hexadecimal digits as an
// unsigned 32-bit pattern (saturating); otherwise blanks, a sign and decimal digits, saturating at
// the 32-bit limits. Reading stops at the first character that does not fit; no digits gives 0.
int32_t parseScriptInt(std::string_view text);
// The same parse, telling "no digits" apart from 0.
std::optional<int32_t> readScriptInt(std::string_view text);
// A colour given by a script: "0x..." read as it is, anything else as "0xff" + text, so RRGGBB is
// opaque; nil reads as the text "null".
int32_t parseScriptColor(const std::optional<std::string>& text);

// The lookups host functions share beside the path services of RhymbaLua, all in
// RhymbaLuaLookup.cpp (which says which host functions use which).
class FlxSprite;
class PlayState;
namespace HostLookup {
// Where a dotted path's last piece is read or written: the object that holds it, and its name.
struct PathEnd {
    Dynamic holder;
    std::string last;
};
// How a walk reads one piece of a path from the value reached so far. The song's paths read
// RhymbaLua::getVarInArray (a script value of the piece's name first, "[index]" pieces read);
// the group functions' fields, the deprecated sprite properties and the test play read
// plainMember (the member of exactly that name).
using StepReader = Reflect::StepReader;
Dynamic plainMember(const Dynamic& from, const std::string& piece);
// The one walk of a path, the engine's own (Reflect::walk).
using Reflect::walk;
// A path of one piece is held by `screen`; a longer one is walked from its first piece (an object
// by name, tags first) through all but the last by getPropertyLoopThingWhatever.
PathEnd holderOf(const std::string& path, const Dynamic& screen);
// The walk from a given object: every piece but the last read by `step` on the one before.
PathEnd holderFrom(const Dynamic& start, const std::string& path, StepReader step);
Dynamic readPath(const PathEnd& end);
// Why a write along a path reaches nothing: the first piece of `pieces`, walked by `step` from
// `start` (itself found by the name `startName`, null when that names nothing), that gives
// nothing: `nothing is called "a"`, `a.b has nothing called "c"`, `a.b holds nothing` for a field
// that is there but empty. Empty when every piece names something.
std::string nothingAlong(const Dynamic& start, const std::string& startName, std::span<const std::string> pieces,
                         StepReader step);
// A value of another kind than the field holds is read as the field's type reads it; with a call,
// its author is told, the field named by `path`.
// A write the registry refuses (an object the game relies on, an engine value it cannot run
// with) is told to the call's author as the line of that call, and the call goes on: nothing
// changed. Without a call the refusal goes on to the caller.
void writePath(const PathEnd& end, const Dynamic& value, const HostCall* call = nullptr, const std::string& path = "");
// The line of a refused write of `value` along `path`, told as writePath tells it: for the host
// functions that write by another walk (the group functions, the deprecated sprite properties).
void tellRefused(const HostCall& call, const std::string& path, const Dynamic& value, const WriteRefused& refused);
// The value a dotted path names, a path of one piece being a member of the running screen.
Dynamic readPath(const std::string& path);
// The object a path names: a path of one piece is an object by name (tags first), a longer one is
// read as readPath reads it.
Dynamic objectAt(const std::string& path);
// The running gameplay state; a host function that needs one fails without it.
PlayState& game();
// Tweens, timers and sounds may end after the song that started them is gone; what their ends
// do must then reach nobody. songOf is taken when they start, stillRunning when they end.
std::weak_ptr<Object> songOf(PlayState& game);
PlayState* stillRunning(const std::weak_ptr<Object>& song);
// The running screen's member list (the game-over screen's while the player is dead).
FlxGroupBase& runningScreen();
// A script sprite (or a sprite among the script values), else the running screen's field of
// exactly that name when it holds a sprite.
std::shared_ptr<FlxSprite> spriteOrField(const std::string& name, bool withTexts = false);
// objectAt, counted only when it is a sprite.
std::shared_ptr<FlxSprite> spriteByPath(const std::string& name);
// A tag or script value first, else the dotted path.
std::shared_ptr<FlxSprite> spriteByTagOrPath(const std::string& name);
// Takes a script object out of whichever screen's member list holds it, closing the gap.
void removeFromScreens(const std::shared_ptr<FlxBasic>& object);
// An index a script gives into a container of `size` entries; one outside is the script's error,
// reported before anything is touched.
void checkIndex(int index, size_t size, const std::string& group);
// Takes entry `index` out of a group (killed and destroyed unless kept) or a list, closing the gap.
void removeAt(const Dynamic& container, int index, bool keepObject, const std::string& group);
// The words scripts pass (kinds, cameras, roles) are compared in ASCII lower case.
std::string lowerCase(std::string_view text);

// Script objects under the tags scripts give them (sprites, texts, tweens, timers, sounds).
template <class T> using TagMap = std::map<std::string, std::shared_ptr<T>>;
// Takes what the tag holds out of the map and gives it (null when the tag holds nothing), so
// that nothing its ending runs can reach it through the tag.
template <class T> std::shared_ptr<T> removeTagged(TagMap<T>& tags, const std::string& tag) {
    auto it = tags.find(tag);
    if (it == tags.end()) return nullptr;
    std::shared_ptr<T> old = std::move(it->second);
    tags.erase(it);
    return old;
}
// Makes the new object, stores it under the tag and only then ends what the tag held (given to
// `end` as its shared pointer, under no tag by then). A make that fails (the script's memory is
// spent, say) leaves the tag and its object as they were: the tag's place is taken before the
// make and the old object ended as the game's own work, so nothing after the make can fail.
// Every tagged kind starts this way: sprites, texts, tweens, timers and sounds.
template <class T, class End, class Make>
std::shared_ptr<T> replaceTagged(TagMap<T>& tags, const std::string& tag, End end, Make make) {
    const auto [place, added] = tags.try_emplace(tag);
    std::shared_ptr<T> object;
    try {
        object = make();
    } catch (...) {
        if (added) tags.erase(place);
        throw;
    }
    std::shared_ptr<T> old = std::exchange(place->second, object);
    if (old) {
        const ScriptMemory::Scope game(nullptr);
        end(old);
    }
    return object;
}
// Drops the tag at the end of what it held, only while it still holds that object: a newer one
// started under the tag (by a hook, say) keeps it.
template <class T> void eraseIfSame(TagMap<T>& tags, const std::string& tag, const T* object) {
    auto it = tags.find(tag);
    if (it != tags.end() && it->second.get() == object) tags.erase(it);
}
// The tag a script sprite, text or sound is kept under: the name the script gives, less its dots,
// so that a tag never reads as a dotted path.
std::string withoutDots(const std::string& tag);
// A script sprite or text leaves the screen that shows it.
template <class T> void leaveScreens(const std::shared_ptr<T>& object) {
    if (!object->wasAdded) return;
    removeFromScreens(object);
    object->wasAdded = false;
}
// A script sprite or text, no longer under its tag, ends: it leaves its screen and is destroyed.
template <class T> void endScriptObject(const std::shared_ptr<T>& object) {
    object->kill();
    leaveScreens(object);
    object->destroy();
}
// A script sprite or text leaves the screen that shows it; destroyed, it also ends and loses its tag.
template <class T> void removeScriptObject(TagMap<T>& tags, const std::string& tag, bool destroy) {
    if (destroy) {
        if (const std::shared_ptr<T> object = removeTagged(tags, tag)) endScriptObject(object);
        return;
    }
    if (auto it = tags.find(tag); it != tags.end()) leaveScreens(it->second);
}
}  // namespace HostLookup

// Host functions, by concern. None of them sees the Lua state.
namespace RhymbaLuaProperties {
Dynamic getProperty(HostCall& call);
Dynamic setProperty(HostCall& call);
Dynamic getPropertyFromGroup(HostCall& call);
Dynamic setPropertyFromGroup(HostCall& call);
Dynamic removeFromGroup(HostCall& call);
Dynamic getPropertyFromClass(HostCall& call);
Dynamic setPropertyFromClass(HostCall& call);
Dynamic getObjectOrder(HostCall& call);
Dynamic setObjectOrder(HostCall& call);
}  // namespace RhymbaLuaProperties

namespace RhymbaLuaSprites {
Dynamic makeLuaSprite(HostCall& call);
Dynamic makeAnimatedLuaSprite(HostCall& call);
Dynamic makeGraphic(HostCall& call);
Dynamic addAnimationByPrefix(HostCall& call);
Dynamic addAnimation(HostCall& call);
Dynamic addAnimationByIndices(HostCall& call);
Dynamic addAnimationByIndicesLoop(HostCall& call);
Dynamic playAnim(HostCall& call);
Dynamic addOffset(HostCall& call);
Dynamic addLuaSprite(HostCall& call);
Dynamic removeLuaSprite(HostCall& call);
Dynamic luaSpriteExists(HostCall& call);
Dynamic luaTextExists(HostCall& call);
Dynamic luaSoundExists(HostCall& call);
Dynamic loadGraphic(HostCall& call);
Dynamic loadFrames(HostCall& call);
}  // namespace RhymbaLuaSprites

namespace RhymbaLuaLayout {
Dynamic setScrollFactor(HostCall& call);
Dynamic setGraphicSize(HostCall& call);
Dynamic scaleObject(HostCall& call);
Dynamic updateHitbox(HostCall& call);
Dynamic updateHitboxFromGroup(HostCall& call);
Dynamic setObjectCamera(HostCall& call);
Dynamic setBlendMode(HostCall& call);
Dynamic screenCenter(HostCall& call);
Dynamic objectsOverlap(HostCall& call);
Dynamic getPixelColor(HostCall& call);
Dynamic setHealthBarColors(HostCall& call);
Dynamic setTimeBarColors(HostCall& call);
Dynamic getMidpointX(HostCall& call);
Dynamic getMidpointY(HostCall& call);
Dynamic getGraphicMidpointX(HostCall& call);
Dynamic getGraphicMidpointY(HostCall& call);
Dynamic getScreenPositionX(HostCall& call);
Dynamic getScreenPositionY(HostCall& call);
}  // namespace RhymbaLuaLayout

namespace RhymbaLuaGame {
Dynamic getCharacterX(HostCall& call);
Dynamic setCharacterX(HostCall& call);
Dynamic getCharacterY(HostCall& call);
Dynamic setCharacterY(HostCall& call);
Dynamic cameraSetTarget(HostCall& call);
Dynamic cameraShake(HostCall& call);
Dynamic cameraFlash(HostCall& call);
Dynamic cameraFade(HostCall& call);
Dynamic characterDance(HostCall& call);
}  // namespace RhymbaLuaGame

namespace RhymbaLuaTexts {
Dynamic makeLuaText(HostCall& call);
Dynamic setTextString(HostCall& call);
Dynamic setTextSize(HostCall& call);
Dynamic setTextWidth(HostCall& call);
Dynamic setTextBorder(HostCall& call);
Dynamic setTextColor(HostCall& call);
Dynamic setTextFont(HostCall& call);
Dynamic setTextItalic(HostCall& call);
Dynamic setTextAlignment(HostCall& call);
Dynamic getTextString(HostCall& call);
Dynamic getTextSize(HostCall& call);
Dynamic getTextFont(HostCall& call);
Dynamic getTextWidth(HostCall& call);
Dynamic addLuaText(HostCall& call);
Dynamic removeLuaText(HostCall& call);
}  // namespace RhymbaLuaTexts

namespace RhymbaLuaTweens {
Dynamic doTweenX(HostCall& call);
Dynamic doTweenY(HostCall& call);
Dynamic doTweenAngle(HostCall& call);
Dynamic doTweenAlpha(HostCall& call);
Dynamic doTweenZoom(HostCall& call);
Dynamic doTweenColor(HostCall& call);
Dynamic noteTweenX(HostCall& call);
Dynamic noteTweenY(HostCall& call);
Dynamic noteTweenAngle(HostCall& call);
Dynamic noteTweenDirection(HostCall& call);
Dynamic noteTweenAlpha(HostCall& call);
Dynamic cancelTween(HostCall& call);
Dynamic runTimer(HostCall& call);
Dynamic cancelTimer(HostCall& call);
}  // namespace RhymbaLuaTweens

namespace RhymbaLuaSounds {
Dynamic playMusic(HostCall& call);
Dynamic playSound(HostCall& call);
Dynamic stopSound(HostCall& call);
Dynamic pauseSound(HostCall& call);
Dynamic resumeSound(HostCall& call);
Dynamic soundFadeIn(HostCall& call);
Dynamic soundFadeOut(HostCall& call);
Dynamic soundFadeCancel(HostCall& call);
Dynamic getSoundVolume(HostCall& call);
Dynamic setSoundVolume(HostCall& call);
Dynamic getSoundTime(HostCall& call);
Dynamic setSoundTime(HostCall& call);
}  // namespace RhymbaLuaSounds

namespace RhymbaLuaInput {
Dynamic mouseClicked(HostCall& call);
Dynamic mousePressed(HostCall& call);
Dynamic mouseReleased(HostCall& call);
Dynamic keyboardJustPressed(HostCall& call);
Dynamic keyboardPressed(HostCall& call);
Dynamic keyboardReleased(HostCall& call);
Dynamic anyGamepadJustPressed(HostCall& call);
Dynamic anyGamepadPressed(HostCall& call);
Dynamic anyGamepadReleased(HostCall& call);
Dynamic gamepadAnalogX(HostCall& call);
Dynamic gamepadAnalogY(HostCall& call);
Dynamic gamepadJustPressed(HostCall& call);
Dynamic gamepadPressed(HostCall& call);
Dynamic gamepadReleased(HostCall& call);
Dynamic keyJustPressed(HostCall& call);
Dynamic keyPressed(HostCall& call);
Dynamic keyReleased(HostCall& call);
Dynamic getMouseX(HostCall& call);
Dynamic getMouseY(HostCall& call);
}  // namespace RhymbaLuaInput

namespace RhymbaLuaScore {
Dynamic addScore(HostCall& call);
Dynamic addMisses(HostCall& call);
Dynamic addHits(HostCall& call);
Dynamic setScore(HostCall& call);
Dynamic setMisses(HostCall& call);
Dynamic setHits(HostCall& call);
Dynamic getScore(HostCall& call);
Dynamic getMisses(HostCall& call);
Dynamic getHits(HostCall& call);
Dynamic setHealth(HostCall& call);
Dynamic addHealth(HostCall& call);
Dynamic getHealth(HostCall& call);
Dynamic setRatingPercent(HostCall& call);
Dynamic setRatingName(HostCall& call);
Dynamic setRatingFC(HostCall& call);
}  // namespace RhymbaLuaScore

// The calling script's own: its message lines, its close, the presence it shows.
namespace RhymbaLuaThisScript {
Dynamic debugPrint(HostCall& call);
Dynamic close(HostCall& call);
Dynamic changePresence(HostCall& call);
}  // namespace RhymbaLuaThisScript

namespace RhymbaLuaShaders {
Dynamic initLuaShader(HostCall& call);
Dynamic setSpriteShader(HostCall& call);
Dynamic removeSpriteShader(HostCall& call);
Dynamic getShaderBool(HostCall& call);
Dynamic getShaderBoolArray(HostCall& call);
Dynamic getShaderInt(HostCall& call);
Dynamic getShaderIntArray(HostCall& call);
Dynamic getShaderFloat(HostCall& call);
Dynamic getShaderFloatArray(HostCall& call);
Dynamic setShaderBool(HostCall& call);
Dynamic setShaderBoolArray(HostCall& call);
Dynamic setShaderInt(HostCall& call);
Dynamic setShaderIntArray(HostCall& call);
Dynamic setShaderFloat(HostCall& call);
Dynamic setShaderFloatArray(HostCall& call);
Dynamic setShaderSampler2D(HostCall& call);
}  // namespace RhymbaLuaShaders

namespace RhymbaLuaSaves {
Dynamic initSaveData(HostCall& call);
Dynamic flushSaveData(HostCall& call);
Dynamic getDataFromSave(HostCall& call);
Dynamic setDataFromSave(HostCall& call);
Dynamic checkFileExists(HostCall& call);
Dynamic saveFile(HostCall& call);
Dynamic deleteFile(HostCall& call);
Dynamic getTextFromFile(HostCall& call);
Dynamic directoryFileList(HostCall& call);
}  // namespace RhymbaLuaSaves

namespace RhymbaLuaFlow {
Dynamic addCharacterToList(HostCall& call);
Dynamic precacheImage(HostCall& call);
Dynamic precacheSound(HostCall& call);
Dynamic precacheMusic(HostCall& call);
Dynamic triggerEvent(HostCall& call);
Dynamic startCountdown(HostCall& call);
Dynamic endSong(HostCall& call);
Dynamic restartSong(HostCall& call);
Dynamic exitSong(HostCall& call);
Dynamic getSongPosition(HostCall& call);
Dynamic openCustomSubstate(HostCall& call);
Dynamic closeCustomSubstate(HostCall& call);
Dynamic startDialogue(HostCall& call);
Dynamic startVideo(HostCall& call);
Dynamic loadSong(HostCall& call);
}  // namespace RhymbaLuaFlow

namespace RhymbaLuaHaxe {
Dynamic runHaxeCode(HostCall& call);
Dynamic addHaxeLibrary(HostCall& call);
}  // namespace RhymbaLuaHaxe

namespace RhymbaLuaUtil {
Dynamic getColorFromHex(HostCall& call);
Dynamic getRandomInt(HostCall& call);
Dynamic getRandomFloat(HostCall& call);
Dynamic getRandomBool(HostCall& call);
Dynamic stringStartsWith(HostCall& call);
Dynamic stringEndsWith(HostCall& call);
Dynamic stringSplit(HostCall& call);
Dynamic stringTrim(HostCall& call);
}  // namespace RhymbaLuaUtil

// One script reaching the others of the song: listing, calling, reading and writing their
// globals, starting and stopping them.
namespace RhymbaLuaCalls {
Dynamic getRunningScripts(HostCall& call);
Dynamic callOnLuas(HostCall& call);
Dynamic callScript(HostCall& call);
Dynamic getGlobalFromScript(HostCall& call);
Dynamic setGlobalFromScript(HostCall& call);
Dynamic isRunning(HostCall& call);
Dynamic addLuaScript(HostCall& call);
Dynamic removeLuaScript(HostCall& call);
}  // namespace RhymbaLuaCalls

namespace RhymbaLuaDeprecated {
Dynamic objectPlayAnimation(HostCall& call);
Dynamic characterPlayAnim(HostCall& call);
Dynamic luaSpriteMakeGraphic(HostCall& call);
Dynamic luaSpriteAddAnimationByPrefix(HostCall& call);
Dynamic luaSpriteAddAnimationByIndices(HostCall& call);
Dynamic luaSpritePlayAnimation(HostCall& call);
Dynamic setLuaSpriteCamera(HostCall& call);
Dynamic setLuaSpriteScrollFactor(HostCall& call);
Dynamic scaleLuaSprite(HostCall& call);
Dynamic getPropertyLuaSprite(HostCall& call);
Dynamic setPropertyLuaSprite(HostCall& call);
Dynamic musicFadeIn(HostCall& call);
Dynamic musicFadeOut(HostCall& call);
}  // namespace RhymbaLuaDeprecated
