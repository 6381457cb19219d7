#include "RhymbaLuaHost.h"

// The registrations scripts receive, one row each, in the order mods have always seen them (the
// list in tests/scripts/host_table_test.cpp): a name registered twice keeps its later row, which
// scripts rely on. The comments mark the families in that order; a family without rows is still
// to be built, and its rows go under its comment.
namespace {

constexpr HostRow ROWS[] = {
    // custom overlay screen
    // shaders
    // script-to-script calls
    // inline code
    {"runHaxeCode", RhymbaLuaHaxe::runHaxeCode},
    {"addHaxeLibrary", RhymbaLuaHaxe::addHaxeLibrary},
    // song and sprite loading
    // properties
    // tweens
    // mouse buttons
    // tweens and timers
    // score and health
    // colour
    {"getColorFromHex", RhymbaLuaUtil::getColorFromHex},
    // keyboard and gamepads
    // song flow
    // character position and camera
    // rating
    // mouse position
    // midpoints and screen positions
    // character dance
    // sprites and animations
    // scroll factor
    // adding sprites
    // size and hit box
    // removing sprites, existence
    // bar colours, cameras, blending, centring, overlap, pixels
    // random numbers
    {"getRandomInt", RhymbaLuaUtil::getRandomInt},
    {"getRandomFloat", RhymbaLuaUtil::getRandomFloat},
    {"getRandomBool", RhymbaLuaUtil::getRandomBool},
    // dialogue and video
    // sounds
    // messages, closing, presence
    {"debugPrint", RhymbaLuaScripts::debugPrint},
    {"close", RhymbaLuaScripts::close},
    // texts
    // save data and files
    // older names
    // text helpers
    {"stringStartsWith", RhymbaLuaUtil::stringStartsWith},
    {"stringEndsWith", RhymbaLuaUtil::stringEndsWith},
    {"stringSplit", RhymbaLuaUtil::stringSplit},
    {"stringTrim", RhymbaLuaUtil::stringTrim},
    // directory listing
};

}  // namespace

std::span<const HostRow> hostFunctionTable() { return ROWS; }
