/*
 * Pins the names and order of the host function table against a handwritten list, so that a change
 * to either one fails until the other is changed to match. The list is one long text that is split
 * into names afresh for each test, and the tests share no other state. One test checks the list
 * itself by its counts, and the other walks the list and the table side by side. A deliberate
 * change to the table therefore needs the same change in the text, and in the expected counts if
 * the number of names changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "RhymbaLuaHost.h"

namespace {

// Every registration scripts receive, in their order, one family a line.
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

// Splits on white space, so a line break parts two names as well as a space does. The space that
// ends a literal continued on the next source line matters: without it, "getShaderInt," and
// "getShaderIntArray," would join into one name with a comma inside.
std::vector<std::string> allRegistrations() {
    std::vector<std::string> names;
    std::istringstream in(ALL_REGISTRATIONS);
    std::string name;
    while (in >> name) {
        // The last name of a family has no comma, hence the test. Extraction that succeeds gives
        // at least one character, so back() has something to read.
        if (name.back() == ',') name.pop_back();
        names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(HostTable, TheListHoldsEveryRegistrationOnce) {
    const std::vector<std::string> names = allRegistrations();
    EXPECT_EQ(names.size(), 202u);
    // A set drops repeats, so 202 names with one of them repeated leave 201. A second accidental
    // repeat would raise the first count but not this one.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 201u) << "noteTweenAngle comes twice";
}

// The table is the list, row for row: a row missing, added or out of place is named.
TEST(HostTable, RegisteredNamesAreTheListInOrder) {
    const std::vector<std::string> names = allRegistrations();
    const std::span<const HostRow> rows = hostFunctionTable();
    // Stopping at the shorter length keeps both indexes in range when the sizes differ.
    for (size_t i = 0; i < std::min(rows.size(), names.size()); ++i) {
        // The first mismatch ends the test, since one missing row shifts all that follow. Were
        // closeCustomSubstate gone from the table, row 1 would hold initLuaShader and the message
        // would read "row 1 after openCustomSubstate". Row 0 has no name before it, so i is tested
        // before names[i - 1] is read.
        ASSERT_EQ(rows[i].name, names[i]) << "row " << i << (i ? " after " + names[i - 1] : std::string());
        ASSERT_NE(rows[i].fn, nullptr) << rows[i].name;
    }
    // Catches what the loop cannot: rows missing or added at the very end, where all the shared
    // rows still agree.
    EXPECT_EQ(rows.size(), names.size());
}
