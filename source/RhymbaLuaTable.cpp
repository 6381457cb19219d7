/*
 * Ties the names that Lua scripts call to the C++ functions that answer them. The table is fixed
 * at compile time, and hostFunctionTable hands out a view of it in row order for the code that
 * registers the functions. A row's function receives a HostCall, reads the script's arguments from
 * it by position and returns a Dynamic as the result. A new script function therefore needs both
 * its definition and a row here, and scripts find it by the string in the row, not by its C++
 * name.
 */
#include "RhymbaLuaHost.h"

// The registrations scripts receive, one row each, in the order mods have always seen them (the
// list in tests/scripts/host_table_test.cpp): a name registered twice keeps its later row, which
// scripts rely on. The comments mark the families in that order; a family without rows is still
// to be built, and its rows go under its comment.
namespace {

// The strings are what mods call, so a C++ function can be renamed freely as long as its string
// stays the same. A wrong function name stops the build, but a wrong string does not: scripts
// simply fail to find the function. noteTweenAngle has two rows, one among the tweens and one
// after the mouse buttons. Both point to the same function, so either gives the same result today;
// to change what scripts get, change the later one. Dropping or moving a row alters the order,
// even when the set of names stays the same.
constexpr HostRow ROWS[] = {
    // custom overlay screen
    // shaders
    // script-to-script calls
    {"getRunningScripts", RhymbaLuaCalls::getRunningScripts},
    {"callOnLuas", RhymbaLuaCalls::callOnLuas},
    {"callScript", RhymbaLuaCalls::callScript},
    {"getGlobalFromScript", RhymbaLuaCalls::getGlobalFromScript},
    {"setGlobalFromScript", RhymbaLuaCalls::setGlobalFromScript},
    {"isRunning", RhymbaLuaCalls::isRunning},
    {"addLuaScript", RhymbaLuaCalls::addLuaScript},
    {"removeLuaScript", RhymbaLuaCalls::removeLuaScript},
    // inline code
    {"runHaxeCode", RhymbaLuaHaxe::runHaxeCode},
    {"addHaxeLibrary", RhymbaLuaHaxe::addHaxeLibrary},
    // song and sprite loading
    // properties
    {"getProperty", RhymbaLuaProperties::getProperty},
    {"setProperty", RhymbaLuaProperties::setProperty},
    {"getPropertyFromGroup", RhymbaLuaProperties::getPropertyFromGroup},
    {"setPropertyFromGroup", RhymbaLuaProperties::setPropertyFromGroup},
    {"removeFromGroup", RhymbaLuaProperties::removeFromGroup},
    {"getPropertyFromClass", RhymbaLuaProperties::getPropertyFromClass},
    {"setPropertyFromClass", RhymbaLuaProperties::setPropertyFromClass},
    {"getObjectOrder", RhymbaLuaProperties::getObjectOrder},
    {"setObjectOrder", RhymbaLuaProperties::setObjectOrder},
    // tweens
    {"doTweenX", RhymbaLuaTweens::doTweenX},
    {"doTweenY", RhymbaLuaTweens::doTweenY},
    {"doTweenAngle", RhymbaLuaTweens::doTweenAngle},
    {"doTweenAlpha", RhymbaLuaTweens::doTweenAlpha},
    {"doTweenZoom", RhymbaLuaTweens::doTweenZoom},
    {"doTweenColor", RhymbaLuaTweens::doTweenColor},
    {"noteTweenX", RhymbaLuaTweens::noteTweenX},
    {"noteTweenY", RhymbaLuaTweens::noteTweenY},
    {"noteTweenAngle", RhymbaLuaTweens::noteTweenAngle},
    {"noteTweenDirection", RhymbaLuaTweens::noteTweenDirection},
    // mouse buttons
    {"mouseClicked", RhymbaLuaInput::mouseClicked},
    {"mousePressed", RhymbaLuaInput::mousePressed},
    {"mouseReleased", RhymbaLuaInput::mouseReleased},
    // tweens and timers
    {"noteTweenAngle", RhymbaLuaTweens::noteTweenAngle},
    {"noteTweenAlpha", RhymbaLuaTweens::noteTweenAlpha},
    {"cancelTween", RhymbaLuaTweens::cancelTween},
    {"runTimer", RhymbaLuaTweens::runTimer},
    {"cancelTimer", RhymbaLuaTweens::cancelTimer},
    // score and health
    {"addScore", RhymbaLuaScore::addScore},
    {"addMisses", RhymbaLuaScore::addMisses},
    {"addHits", RhymbaLuaScore::addHits},
    {"setScore", RhymbaLuaScore::setScore},
    {"setMisses", RhymbaLuaScore::setMisses},
    {"setHits", RhymbaLuaScore::setHits},
    {"getScore", RhymbaLuaScore::getScore},
    {"getMisses", RhymbaLuaScore::getMisses},
    {"getHits", RhymbaLuaScore::getHits},
    {"setHealth", RhymbaLuaScore::setHealth},
    {"addHealth", RhymbaLuaScore::addHealth},
    {"getHealth", RhymbaLuaScore::getHealth},
    // colour
    {"getColorFromHex", RhymbaLuaUtil::getColorFromHex},
    // keyboard and gamepads
    {"keyboardJustPressed", RhymbaLuaInput::keyboardJustPressed},
    {"keyboardPressed", RhymbaLuaInput::keyboardPressed},
    {"keyboardReleased", RhymbaLuaInput::keyboardReleased},
    {"anyGamepadJustPressed", RhymbaLuaInput::anyGamepadJustPressed},
    {"anyGamepadPressed", RhymbaLuaInput::anyGamepadPressed},
    {"anyGamepadReleased", RhymbaLuaInput::anyGamepadReleased},
    {"gamepadAnalogX", RhymbaLuaInput::gamepadAnalogX},
    {"gamepadAnalogY", RhymbaLuaInput::gamepadAnalogY},
    {"gamepadJustPressed", RhymbaLuaInput::gamepadJustPressed},
    {"gamepadPressed", RhymbaLuaInput::gamepadPressed},
    {"gamepadReleased", RhymbaLuaInput::gamepadReleased},
    {"keyJustPressed", RhymbaLuaInput::keyJustPressed},
    {"keyPressed", RhymbaLuaInput::keyPressed},
    {"keyReleased", RhymbaLuaInput::keyReleased},
    // song flow
    // character position and camera
    {"getCharacterX", RhymbaLuaGame::getCharacterX},
    {"setCharacterX", RhymbaLuaGame::setCharacterX},
    {"getCharacterY", RhymbaLuaGame::getCharacterY},
    {"setCharacterY", RhymbaLuaGame::setCharacterY},
    {"cameraSetTarget", RhymbaLuaGame::cameraSetTarget},
    {"cameraShake", RhymbaLuaGame::cameraShake},
    {"cameraFlash", RhymbaLuaGame::cameraFlash},
    {"cameraFade", RhymbaLuaGame::cameraFade},
    // rating
    {"setRatingPercent", RhymbaLuaScore::setRatingPercent},
    {"setRatingName", RhymbaLuaScore::setRatingName},
    {"setRatingFC", RhymbaLuaScore::setRatingFC},
    // mouse position
    {"getMouseX", RhymbaLuaInput::getMouseX},
    {"getMouseY", RhymbaLuaInput::getMouseY},
    // midpoints and screen positions
    {"getMidpointX", RhymbaLuaLayout::getMidpointX},
    {"getMidpointY", RhymbaLuaLayout::getMidpointY},
    {"getGraphicMidpointX", RhymbaLuaLayout::getGraphicMidpointX},
    {"getGraphicMidpointY", RhymbaLuaLayout::getGraphicMidpointY},
    {"getScreenPositionX", RhymbaLuaLayout::getScreenPositionX},
    {"getScreenPositionY", RhymbaLuaLayout::getScreenPositionY},
    // character dance
    {"characterDance", RhymbaLuaGame::characterDance},
    // sprites and animations
    {"makeLuaSprite", RhymbaLuaSprites::makeLuaSprite},
    {"makeAnimatedLuaSprite", RhymbaLuaSprites::makeAnimatedLuaSprite},
    {"makeGraphic", RhymbaLuaSprites::makeGraphic},
    {"addAnimationByPrefix", RhymbaLuaSprites::addAnimationByPrefix},
    {"addAnimation", RhymbaLuaSprites::addAnimation},
    {"addAnimationByIndices", RhymbaLuaSprites::addAnimationByIndices},
    {"addAnimationByIndicesLoop", RhymbaLuaSprites::addAnimationByIndicesLoop},
    {"playAnim", RhymbaLuaSprites::playAnim},
    {"addOffset", RhymbaLuaSprites::addOffset},
    // scroll factor
    {"setScrollFactor", RhymbaLuaLayout::setScrollFactor},
    // adding sprites
    {"addLuaSprite", RhymbaLuaSprites::addLuaSprite},
    // size and hit box
    {"setGraphicSize", RhymbaLuaLayout::setGraphicSize},
    {"scaleObject", RhymbaLuaLayout::scaleObject},
    {"updateHitbox", RhymbaLuaLayout::updateHitbox},
    {"updateHitboxFromGroup", RhymbaLuaLayout::updateHitboxFromGroup},
    // removing sprites, existence
    {"removeLuaSprite", RhymbaLuaSprites::removeLuaSprite},
    {"luaSpriteExists", RhymbaLuaSprites::luaSpriteExists},
    {"luaTextExists", RhymbaLuaSprites::luaTextExists},
    {"luaSoundExists", RhymbaLuaSprites::luaSoundExists},
    // bar colours, cameras, blending, centring, overlap, pixels
    {"setHealthBarColors", RhymbaLuaLayout::setHealthBarColors},
    {"setTimeBarColors", RhymbaLuaLayout::setTimeBarColors},
    {"setObjectCamera", RhymbaLuaLayout::setObjectCamera},
    {"setBlendMode", RhymbaLuaLayout::setBlendMode},
    {"screenCenter", RhymbaLuaLayout::screenCenter},
    {"objectsOverlap", RhymbaLuaLayout::objectsOverlap},
    {"getPixelColor", RhymbaLuaLayout::getPixelColor},
    // random numbers
    {"getRandomInt", RhymbaLuaUtil::getRandomInt},
    {"getRandomFloat", RhymbaLuaUtil::getRandomFloat},
    {"getRandomBool", RhymbaLuaUtil::getRandomBool},
    // dialogue and video
    // sounds
    {"playMusic", RhymbaLuaSounds::playMusic},
    {"playSound", RhymbaLuaSounds::playSound},
    {"stopSound", RhymbaLuaSounds::stopSound},
    {"pauseSound", RhymbaLuaSounds::pauseSound},
    {"resumeSound", RhymbaLuaSounds::resumeSound},
    {"soundFadeIn", RhymbaLuaSounds::soundFadeIn},
    {"soundFadeOut", RhymbaLuaSounds::soundFadeOut},
    {"soundFadeCancel", RhymbaLuaSounds::soundFadeCancel},
    {"getSoundVolume", RhymbaLuaSounds::getSoundVolume},
    {"setSoundVolume", RhymbaLuaSounds::setSoundVolume},
    {"getSoundTime", RhymbaLuaSounds::getSoundTime},
    {"setSoundTime", RhymbaLuaSounds::setSoundTime},
    // messages, closing, presence
    {"debugPrint", RhymbaLuaScripts::debugPrint},
    {"close", RhymbaLuaScripts::close},
    // texts
    {"makeLuaText", RhymbaLuaTexts::makeLuaText},
    {"setTextString", RhymbaLuaTexts::setTextString},
    {"setTextSize", RhymbaLuaTexts::setTextSize},
    {"setTextWidth", RhymbaLuaTexts::setTextWidth},
    {"setTextBorder", RhymbaLuaTexts::setTextBorder},
    {"setTextColor", RhymbaLuaTexts::setTextColor},
    {"setTextFont", RhymbaLuaTexts::setTextFont},
    {"setTextItalic", RhymbaLuaTexts::setTextItalic},
    {"setTextAlignment", RhymbaLuaTexts::setTextAlignment},
    {"getTextString", RhymbaLuaTexts::getTextString},
    {"getTextSize", RhymbaLuaTexts::getTextSize},
    {"getTextFont", RhymbaLuaTexts::getTextFont},
    {"getTextWidth", RhymbaLuaTexts::getTextWidth},
    {"addLuaText", RhymbaLuaTexts::addLuaText},
    {"removeLuaText", RhymbaLuaTexts::removeLuaText},
    // save data and files
    // older names
    {"objectPlayAnimation", RhymbaLuaDeprecated::objectPlayAnimation},
    {"characterPlayAnim", RhymbaLuaDeprecated::characterPlayAnim},
    {"luaSpriteMakeGraphic", RhymbaLuaDeprecated::luaSpriteMakeGraphic},
    {"luaSpriteAddAnimationByPrefix", RhymbaLuaDeprecated::luaSpriteAddAnimationByPrefix},
    {"luaSpriteAddAnimationByIndices", RhymbaLuaDeprecated::luaSpriteAddAnimationByIndices},
    {"luaSpritePlayAnimation", RhymbaLuaDeprecated::luaSpritePlayAnimation},
    {"setLuaSpriteCamera", RhymbaLuaDeprecated::setLuaSpriteCamera},
    {"setLuaSpriteScrollFactor", RhymbaLuaDeprecated::setLuaSpriteScrollFactor},
    {"scaleLuaSprite", RhymbaLuaDeprecated::scaleLuaSprite},
    {"getPropertyLuaSprite", RhymbaLuaDeprecated::getPropertyLuaSprite},
    {"setPropertyLuaSprite", RhymbaLuaDeprecated::setPropertyLuaSprite},
    {"musicFadeIn", RhymbaLuaDeprecated::musicFadeIn},
    {"musicFadeOut", RhymbaLuaDeprecated::musicFadeOut},
    // text helpers
    {"stringStartsWith", RhymbaLuaUtil::stringStartsWith},
    {"stringEndsWith", RhymbaLuaUtil::stringEndsWith},
    {"stringSplit", RhymbaLuaUtil::stringSplit},
    {"stringTrim", RhymbaLuaUtil::stringTrim},
    // directory listing
};

}  // namespace

// The span copies nothing and takes its length from the array, so adding a row needs no count to
// be updated. ROWS has static storage, so the view stays valid for the whole run, and as a
// constant it is ready even for code that runs during static initialisation. ROWS is private to
// this source file, which makes this function the way for other code to reach it; the elements are
// const, so a caller can read the rows but not change them.
std::span<const HostRow> hostFunctionTable() { return ROWS; }
