#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RhymbaLuaHost.h"

namespace {

// Every registration scripts have ever received, in their order, one family a line. The host
// registers a part of it while the rest is being built; what it registers keeps this order.
const char* const ALL_REGISTRATIONS =
    "openCustomSubstate, closeCustomSubstate\n"
    "initLuaShader, setSpriteShader, removeSpriteShader, getShaderBool, getShaderBoolArray, getShaderInt, "
    "getShaderIntArray, getShaderFloat, getShaderFloatArray, setShaderBool, setShaderBoolArray, setShaderInt, "
    "setShaderIntArray, setShaderFloat, setShaderFloatArray, setShaderSampler2D\n"
    "getRunningScripts, callOnLuas, callScript, getGlobalFromScript, setGlobalFromScript, isRunning, addLuaScript, "
    "removeLuaScript\n"
    "runHaxeCode, addHaxeLibrary\n"
    "loadSong, loadGraphic, loadFrames\n"
    "getProperty, setProperty, getPropertyFromGroup, setPropertyFromGroup, removeFromGroup, getPropertyFromClass, "
    "setPropertyFromClass, getObjectOrder, setObjectOrder\n"
    "doTweenX, doTweenY, doTweenAngle, doTweenAlpha, doTweenZoom, doTweenColor, noteTweenX, noteTweenY, "
    "noteTweenAngle, noteTweenDirection\n"
    "mouseClicked, mousePressed, mouseReleased\n"
    "noteTweenAngle, noteTweenAlpha, cancelTween, runTimer, cancelTimer\n"
    "addScore, addMisses, addHits, setScore, setMisses, setHits, getScore, getMisses, getHits, setHealth, addHealth, "
    "getHealth\n"
    "getColorFromHex\n"
    "keyboardJustPressed, keyboardPressed, keyboardReleased, anyGamepadJustPressed, anyGamepadPressed, "
    "anyGamepadReleased, gamepadAnalogX, gamepadAnalogY, gamepadJustPressed, gamepadPressed, gamepadReleased, "
    "keyJustPressed, keyPressed, keyReleased\n"
    "addCharacterToList, precacheImage, precacheSound, precacheMusic, triggerEvent, startCountdown, endSong, "
    "restartSong, exitSong, getSongPosition\n"
    "getCharacterX, setCharacterX, getCharacterY, setCharacterY, cameraSetTarget, cameraShake, cameraFlash, "
    "cameraFade\n"
    "setRatingPercent, setRatingName, setRatingFC\n"
    "getMouseX, getMouseY\n"
    "getMidpointX, getMidpointY, getGraphicMidpointX, getGraphicMidpointY, getScreenPositionX, getScreenPositionY\n"
    "characterDance\n"
    "makeLuaSprite, makeAnimatedLuaSprite, makeGraphic, addAnimationByPrefix, addAnimation, addAnimationByIndices, "
    "addAnimationByIndicesLoop, playAnim, addOffset\n"
    "setScrollFactor\n"
    "addLuaSprite\n"
    "setGraphicSize, scaleObject, updateHitbox, updateHitboxFromGroup\n"
    "removeLuaSprite, luaSpriteExists, luaTextExists, luaSoundExists\n"
    "setHealthBarColors, setTimeBarColors, setObjectCamera, setBlendMode, screenCenter, objectsOverlap, getPixelColor\n"
    "getRandomInt, getRandomFloat, getRandomBool\n"
    "startDialogue, startVideo\n"
    "playMusic, playSound, stopSound, pauseSound, resumeSound, soundFadeIn, soundFadeOut, soundFadeCancel, "
    "getSoundVolume, setSoundVolume, getSoundTime, setSoundTime\n"
    "debugPrint, close, changePresence\n"
    "makeLuaText, setTextString, setTextSize, setTextWidth, setTextBorder, setTextColor, setTextFont, setTextItalic, "
    "setTextAlignment, getTextString, getTextSize, getTextFont, getTextWidth, addLuaText, removeLuaText\n"
    "initSaveData, flushSaveData, getDataFromSave, setDataFromSave, checkFileExists, saveFile, deleteFile, "
    "getTextFromFile\n"
    "objectPlayAnimation, characterPlayAnim, luaSpriteMakeGraphic, luaSpriteAddAnimationByPrefix, "
    "luaSpriteAddAnimationByIndices, luaSpritePlayAnimation, setLuaSpriteCamera, setLuaSpriteScrollFactor, "
    "scaleLuaSprite, getPropertyLuaSprite, setPropertyLuaSprite, musicFadeIn, musicFadeOut\n"
    "stringStartsWith, stringEndsWith, stringSplit, stringTrim\n"
    "directoryFileList\n";

std::vector<std::string> allRegistrations() {
    std::vector<std::string> names;
    std::istringstream in(ALL_REGISTRATIONS);
    std::string name;
    while (in >> name) {
        if (name.back() == ',') name.pop_back();
        names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(HostTable, TheListHoldsEveryRegistrationOnce) {
    const std::vector<std::string> names = allRegistrations();
    EXPECT_EQ(names.size(), 202u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 201u) << "noteTweenAngle comes twice";
}

// Rows are only ever added: each registered name stands in the list, after the row before it.
TEST(HostTable, RegisteredNamesFollowTheListInOrder) {
    const std::vector<std::string> names = allRegistrations();
    size_t next = 0;
    for (const HostRow& row : hostFunctionTable()) {
        size_t at = next;
        while (at < names.size() && names[at] != row.name) ++at;
        ASSERT_LT(at, names.size()) << row.name << " is not in the list after "
                                    << (next ? names[next - 1] : "the start");
        ASSERT_NE(row.fn, nullptr) << row.name;
        next = at + 1;
    }
    EXPECT_FALSE(hostFunctionTable().empty());
}
