/*
 * Starts a song from free play with a Lua stage script of the test's own, lets that script make
 * sprites and texts or read and write the game's fields, then checks the result against the live
 * C++ objects. Each test writes the script to mods/stages/stage.lua through start(), and
 * afterwards reaches it either with eval or by calling one of its functions on luaArray.back().
 * Answers come back as text or as a Dynamic, and are compared with the PlayState's own members,
 * the objects' order in the screen's list and pixels of the drawn frame. Within a test the song
 * and the script keep their state, so steps build on one another and their order matters.
 */
#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Boyfriend.h"
#include "Character.h"
#include "GameOverSubstate.h"
#include "ModchartSprite.h"
#include "ModchartText.h"
#include "Note.h"
#include "RhymbaLua.h"
#include "StrumNote.h"
#include "core/Std.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/ui/FlxBar.h"
#include "support/PngBytes.h"
#include "support/TraceCapture.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

// Script-made sprites and texts in a song chosen in free play, placed among the characters, and
// the game's own fields read and written by dotted paths.
namespace {

// The stage's script: a band behind the characters, a dancer in front of them, a badge and a
// caption on the HUD, and the game's fields read and written by path.
const char* const STAGE_SCRIPT = R"(
function onCreate()
    makeLuaSprite('stage.band', '', -1200, 250)
    makeGraphic('stageband', 4000, 260, 'A040C0')
    addLuaSprite('stageband', false)

    makeAnimatedLuaSprite('dancer', 'dancer', 600, 480)
    addAnimationByPrefix('dancer', 'dance', 'dance', 4, true)
    setGraphicSize('dancer', 192)
    addLuaSprite('dancer', true)

    makeLuaSprite('badge', '', 20, 600)
    makeGraphic('badge', 60, 60, '30C030')
    setObjectCamera('badge', 'hud')
    addLuaSprite('badge', true)

    makeLuaText('caption', 'Made by the stage script', 800, 0, 180)
    setTextSize('caption', 32)
    setTextColor('caption', 'FF5050')
    screenCenter('caption', 'x')
    addLuaText('caption')
end

function onCreatePost()
    seen = {
        bfX = getProperty('boyfriend.x'), dadName = getProperty('dad.curCharacter'),
        gfScaleX = getProperty('gf.scale.x'), unknown = getProperty('boyfriend.noSuchField'),
        downScroll = getPropertyFromClass('ClientPrefs', 'downScroll'),
        firstNote = getPropertyFromGroup('unspawnNotes', 0, 'strumTime'),
    }
    local ok, err = pcall(setProperty, 'boyfriend.noSuchField', 1)
    seen.failedWrite = tostring(ok) .. ' ' .. err
    setProperty('defaultCamZoom', 0.8)
    setProperty('dancer.alpha', 0.85)
end

function onSongStart()
    seen.strumX = getProperty('strumLineNotes.members[0].x')
end

function onUpdate(elapsed)
    -- The band follows the player character's feet, by path, every frame.
    setProperty('stageband.y', getProperty('boyfriend.y') + getProperty('boyfriend.height') - 200)
end

function report()
    seen.band = getObjectOrder('stageband')
    seen.dancer = getObjectOrder('dancer')
    seen.gfGroup = getObjectOrder('gfGroup')
    seen.bfGroup = getObjectOrder('boyfriendGroup')
    seen.frame = getProperty('dancer.animation.curAnim.curFrame')
    return seen
end
)";

// Gives each test a song whose stage script is the test's own text, with the two sprite sheets
// those scripts name already among the mod's images.
class SongObjects : public FreePlaySongTest {
protected:
    // The files are written in the callback handed to playFromFreePlay. The packed sheet is 64 by
    // 32 with a text file cutting it into two 32 by 32 frames at x 0 and x 32, so a sprite using
    // it has a frameWidth of 32. The lambda copies only the pointer to the script, so the text has
    // to stay alive until this call returns.
    std::shared_ptr<PlayState> start(const char* stageScript) {
        return playFromFreePlay("Dad Aduder", [stageScript] {
            writeDancerSheet();
            writeFile("mods/images/packed.png", solidPng(64, 32, 0xFF808080u));
            writeFile("mods/images/packed.txt", "step0000 = 0 0 32 32\nstep0001 = 32 0 32 32\n");
            writeFile("mods/stages/stage.lua", stageScript);
        });
    }
};

}  // namespace

// The script collects what it sees in one table, `seen`: onCreatePost fills most of it,
// onSongStart adds strumX, and report() adds the draw order before handing the table over. The
// test then holds each entry against the game's own field.
TEST_F(SongObjects, AStageScriptBuildsAroundTheCharactersAndDrivesFieldsByPath) {
    auto game = start(STAGE_SCRIPT);
    ASSERT_NE(game, nullptr);
    // The run has to reach the song's start, because strumX is only recorded in onSongStart, and
    // has to pass through onUpdate for the band to leave the height it was made with.
    runFor(1.5);
    // back() is called on this list below, which is undefined for an empty one, so an empty list
    // ends the test here.
    ASSERT_FALSE(game->luaArray.empty());
    // The message is only evaluated when the check fails, so front() is never asked of an empty
    // list.
    EXPECT_TRUE(alerts.empty()) << alerts.front();

    // The script makes the sprite as 'stage.band' but uses 'stageband' in every later call. Dots
    // separate the fields in a path such as 'dancer.alpha', so the tag is stored without them.
    ASSERT_EQ(game->modchartSprites.count("stageband"), 1u) << "the tag loses its dots";
    EXPECT_EQ(game->modchartSprites.count("stage.band"), 0u);
    const auto band = game->modchartSprites["stageband"];
    const auto dancer = game->modchartSprites["dancer"];
    const auto caption = game->modchartTexts["caption"];
    // All three are dereferenced below, so a missing one stops the test here.
    ASSERT_TRUE(band && dancer && caption);

    // report() is defined in the stage script, which is expected to be the last one in the list.
    // The call returns the script's table as an object with named fields.
    const Dynamic seen = game->luaArray.back()->call("report"sv, {});
    ASSERT_TRUE(seen.isObject()) << Std::string(seen);
    // The script read this in onCreatePost, so the comparison also relies on the player's x not
    // having changed since then.
    EXPECT_EQ(seen["bfX"].toFloat(), game->boyfriend->x);
    EXPECT_EQ(Std::string(seen["dadName"]), "dad");
    EXPECT_EQ(seen["gfScaleX"].toFloat(), game->gf->scale.x);
    // Reading a field that does not exist gives nil, and a Lua table does not keep a key whose
    // value is nil, so the entry is null here.
    EXPECT_TRUE(seen["unknown"].isNull());
    EXPECT_EQ(Std::string(seen["downScroll"]), "false");
    EXPECT_GT(seen["firstNote"].toFloat(), 0) << "the first note still to come, read in place";
    // Writing to an unknown field raises an error where reading one gives nil. The script catches
    // it with pcall and joins the false result and the message into one text.
    EXPECT_EQ(Std::string(seen["failedWrite"]), "false C++ exception");
    EXPECT_EQ(seen["strumX"].toFloat(), game->strumLineNotes->members[0]->x);
    EXPECT_DOUBLE_EQ(game->defaultCamZoom, 0.8);
    EXPECT_DOUBLE_EQ(double(dancer->alpha), 0.85);
    // The band was made at y 250, so this value can only come from the script's onUpdate. It
    // matches exactly as long as the player's y and height have not changed since the last
    // onUpdate.
    EXPECT_DOUBLE_EQ(band->y, game->boyfriend->y + game->boyfriend->height - 200);

    // Behind the characters, in front of them, and on the HUD.
    const int gfAt = game->indexOf(game->gfGroup);
    // getObjectOrder answers with the object's index in the gameplay state's list. A lower index
    // is further back.
    EXPECT_EQ(seen["gfGroup"].toInt(), gfAt);
    EXPECT_EQ(seen["band"].toInt(), game->indexOf(band));
    EXPECT_LT(game->indexOf(band), gfAt);
    // addLuaSprite with false puts the sprite directly in front of this group in the list, not at
    // the very start of it. The dancer, added with true, comes after the player's group.
    EXPECT_EQ(game->indexOf(band), gfAt - 1) << "just behind the girlfriend's group";
    EXPECT_GT(seen["dancer"].toInt(), seen["bfGroup"].toInt());
    EXPECT_TRUE(band->wasAdded && dancer->wasAdded && caption->wasAdded);
    // The script never sets a camera for the caption, so being on the HUD is what makeLuaText
    // gives a text by default.
    ASSERT_EQ(caption->cameras.size(), 1u);
    EXPECT_EQ(caption->cameras[0], game->camHUD);
    EXPECT_EQ(caption->size(), 32);
    // The script passes six digits, 'FF5050'; the alpha of FF is filled in for it.
    EXPECT_EQ(uint32_t(caption->color), 0xFFFF5050u);
    // The screen is 1280 wide, so a caption as wide as the 800 the script asked for would start at
    // (1280 - 800) / 2 = 240.
    EXPECT_DOUBLE_EQ(caption->x, (1280 - caption->width) / 2);

    // The dancer plays its two frames, four a second, at three times their size.
    ASSERT_NE(dancer->animation->curAnim(), nullptr);
    // The script never calls playAnim: adding the animation was enough to start it.
    EXPECT_EQ(dancer->animation->name(), "dance");
    // A dancer frame is 64 wide, so setGraphicSize to 192 gives a scale of 192 / 64 = 3. The width
    // below shows that the hitbox was resized along with it.
    EXPECT_DOUBLE_EQ(dancer->scale.x, 3);
    EXPECT_DOUBLE_EQ(dancer->width, 192);
    // At four frames a second one frame lasts 0.25 s, so the run below moves on by one. With only
    // two frames, a run of 0.5 s would come back to the same frame and the check would fail.
    const int before = dancer->animation->curAnim()->curFrame();
    runFor(0.25);
    EXPECT_NE(dancer->animation->curAnim()->curFrame(), before);

    // The HUD badge sits where the script put it on screen.
    const uint32_t badge = harness->pixel(50, 630) & 0xFFFFFF;
    // The badge covers x 20 to 80 and y 600 to 660, so the sampled point is its centre. The mask
    // drops the alpha, leaving the colour the script gave.
    EXPECT_EQ(badge, 0x30C030u) << std::hex << badge;
    keep("_stage_script_objects");
}

// Each case runs in the song's script after the ones before it.
TEST_F(SongObjects, HostFunctionsAnswerAsScriptsExpect) {
    auto game = start(EVAL_LUA);
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    // `expected` is a string, not a literal, because some answers are taken from live objects.
    // They are worked out when the table is built, before any case has run.
    struct Case {
        const char* code;
        std::string expected;
    };
    // Later cases use the tags and sizes left by earlier ones, so moving a case can change its
    // answer. For example, 'bgsky' is 4 by 4 when sizes of 0 and 100000 are refused, hence
    // frameWidth 4 in both. It then becomes 100 by 50; setGraphicSize to 200 doubles it to 200 by
    // 100, scaleObject with false leaves the width at 200, and updateHitbox brings it to 100.
    // Colours are signed 32-bit numbers: opaque red, 0xFFFF0000, reads as -65536, while '0xFF0000'
    // is taken as written, without alpha, and reads as 16711680.
    const Case cases[] = {
        // properties
        {"return getProperty('boyfriend.x')", Std::string(Dynamic(g.boyfriend->x))},
        {"return getProperty('noSuchField')", "nil"},
        {"return getProperty('boyfriend')", "nil"},
        {"return getProperty('strumLineNotes.members[0].x')", Std::string(Dynamic(g.strumLineNotes->members[0]->x))},
        {"return setProperty('boyfriend.noSuchField', 1)", "error: C++ exception"},
        {"return setProperty('health', 1.25) and getProperty('health')", "1.25"},
        {"return getPropertyFromGroup('unspawnNotes', 100000, 'strumTime')", "nil"},
        {"return getPropertyFromGroup('notes', 100000, 'strumTime')", "nil"},
        {"return getPropertyFromGroup('strumLineNotes', 1, 'noteData')", "1"},
        {"return getPropertyFromClass('ClientPrefs', 'downScroll')", "false"},
        {"return getPropertyFromClass('NoSuchClass', 'x')", "nil"},
        {"removeFromGroup('strumLineNotes', 99) return 'kept'", "error: C++ exception"},
        {"removeFromGroup('strumLineNotes', -1) return 'kept'", "error: C++ exception"},
        {"return getProperty('strumLineNotes.length')", "8"},
        {"return getObjectOrder('noSuchObject')", "-1"},
        // sprites and their tags
        {"makeLuaSprite('bg.sky', '', 10, 20) return luaSpriteExists('bg.sky')", "false"},
        {"return luaSpriteExists('bgsky')", "true"},
        {"return luaTextExists('bgsky') or luaSoundExists('bgsky')", "false"},
        {"makeGraphic('bgsky', 100, 50, 'FF0000') return getPixelColor('bgsky', 0, 0)", "-65536"},
        {"makeGraphic('bgsky', 4, 4, '0000FF') return getPixelColor('bgsky', 0, 0)", "-16776961"},
        {"makeGraphic('bgsky', 4, 4, '80FF0000') return getPixelColor('bgsky', 3, 3)", "-1"},
        {"return getPixelColor('bgsky', 4, 0) .. ' ' .. getPixelColor('bgsky', -1, 2)", "0 0"},
        {"makeGraphic('bgsky', 0, 10, 'FF0000') return getProperty('bgsky.frameWidth')", "4"},
        {"makeGraphic('bgsky', 100000, 100000, 'FF0000') return getProperty('bgsky.frameWidth')", "4"},
        {"makeGraphic('bgsky', 100, 50, 'FFFFFF') setGraphicSize('bgsky', 200) "
         "return getProperty('bgsky.scale.x') .. ' ' .. getProperty('bgsky.scale.y') .. ' ' .. "
         "getProperty('bgsky.width') .. 'x' .. getProperty('bgsky.height')",
         "2 2 200x100"},
        {"scaleObject('bgsky', 1, 1, false) return getProperty('bgsky.width')", "200"},
        {"updateHitbox('bgsky') return getProperty('bgsky.width')", "100"},
        {"return setBlendMode('bgsky', 'Add ') and getProperty('bgsky.blend')", "add"},
        {"return setBlendMode('bgsky', 'normal') and getProperty('bgsky.blend')", "normal"},
        {"makeLuaSprite('cam1') makeLuaSprite('cam2') makeLuaText('cam3', 't', 0, 0, 0) "
         "return tostring(setObjectCamera('cam1', 'HUD')) .. tostring(setObjectCamera('cam2', 'hud ')) .. "
         "tostring(setObjectCamera('cam3', 'other'))",
         "truetruetrue"},
        {"return setObjectCamera('nothing', 'hud')", "false"},
        {"addLuaSprite('bgsky', true) addLuaSprite('bgsky', true) return getObjectOrder('bgsky') >= 0", "true"},
        {"setObjectOrder('bgsky', -5) return getObjectOrder('bgsky')", "0"},
        {"setObjectOrder('bgsky', 100000) return getObjectOrder('bgsky') == getProperty('members.length') - 1", "true"},
        {"makeAnimatedLuaSprite('dancer', 'dancer', 0, 0) "
         "return tostring(addAnimationByIndices('dancer', 'pick', 'dance', ' 0 , 1 , 0 ')) .. ' ' .. "
         "getProperty('dancer.animation.curAnim.name')",
         "true pick"},
        {"makeAnimatedLuaSprite('sheet', 'packed', 0, 0, ' PaCkEr ') return getProperty('sheet.frameWidth')", "32"},
        {"makeAnimatedLuaSprite('sheet', 'dancer', 0, 0, 'anything') return getProperty('sheet.frameWidth')", "64"},
        {"addAnimation('dancer', 'listed', {1, 7, -1, 0}) playAnim('dancer', 'listed', true) "
         "return getProperty('dancer.animation.curAnim.numFrames')",
         "2"},
        {"addOffset('dancer', 'listed', 5, 6) playAnim('dancer', 'listed', true) "
         "return getProperty('dancer.offset.x') .. ',' .. getProperty('dancer.offset.y')",
         "5,6"},
        {"return tostring(playAnim('dancer', 'noSuchAnim')) .. tostring(playAnim('nothing', 'x'))", "truefalse"},
        {"return addAnimationByIndices('nothing', 'a', 'b', '0')", "false"},
        {"removeLuaSprite('bgsky', false) return tostring(luaSpriteExists('bgsky')) .. getObjectOrder('bgsky')",
         "true-1"},
        {"removeLuaSprite('bgsky') return luaSpriteExists('bgsky')", "false"},
        // layout and queries
        {"return getMidpointX('boyfriend.x')", "0"},
        {"return getMidpointX('boyfriend') == getProperty('boyfriend.x') + getProperty('boyfriend.width') / 2", "true"},
        {"return objectsOverlap('boyfriend', 'nothing')", "false"},
        {"makeLuaSprite('probe', '', getProperty('boyfriend.x') + 5, getProperty('boyfriend.y') + 5) "
         "makeGraphic('probe', 10, 10, 'FFFFFF') "
         "return tostring(objectsOverlap('probe', 'boyfriend')) .. tostring(objectsOverlap('probe', 'dad'))",
         "truefalse"},
        {"makeLuaSprite('box', '', 0, 0) makeGraphic('box', 100, 40, 'FFFFFF') screenCenter('box', ' X ') "
         "return getProperty('box.x') .. ',' .. getProperty('box.y')",
         "590,0"},
        {"screenCenter('box') return getProperty('box.x') .. ',' .. getProperty('box.y')", "590,340"},
        {"setPropertyFromGroup('strumLineNotes', 0, 'scale.x', 2) updateHitboxFromGroup('strumLineNotes', 0) "
         "return getPropertyFromGroup('strumLineNotes', 0, 'width') == 2 * getPropertyFromGroup('strumLineNotes', 0, "
         "'frameWidth')",
         "true"},
        {"updateHitboxFromGroup('strumLineNotes', 8)", "error: C++ exception"},
        {"updateHitboxFromGroup('unspawnNotes', -1)", "error: C++ exception"},
        // characters and cameras
        {"return getCharacterX('Opponent') == getProperty('dadGroup.x')", "true"},
        {"return getCharacterX('') == getProperty('boyfriendGroup.x')", "true"},
        {"setCharacterY('gf', 100) return getProperty('gfGroup.y')", "100"},
        {"return cameraSetTarget('Dad')", "false"},
        {"return cameraSetTarget('dad')", "true"},
        {"cameraFlash('hud', 'FFFFFF', 1, false) return 'flashed'", "flashed"},
        // texts
        {"makeLuaText('score.line', 'hi', 200, 0, 0) return tostring(setTextString('score.line', 'x')) .. "
         "tostring(setTextString('scoreline', 'hello'))",
         "falsetrue"},
        {"return getTextString('scoreline')", "hello"},
        {"setTextColor('scoreline', 'FF0000') return getProperty('scoreline.color')", "-65536"},
        {"setTextColor('scoreline', '0xFF0000') return getProperty('scoreline.color')", "16711680"},
        {"setTextColor('scoreline', 'red') return getProperty('scoreline.color')", "255"},
        {"setTextAlignment('scoreline', ' Right ') return getProperty('scoreline.alignment')", "right"},
        {"setTextAlignment('scoreline', 'justify') return getProperty('scoreline.alignment')", "left"},
        {"return tostring(setTextSize('health', 30)) .. tostring(setTextSize('scoreTxt', 30)) .. getTextSize("
         "'scoreTxt')",
         "falsetrue30"},
        {"return getTextSize('nothing') .. ' ' .. getTextWidth('nothing') .. ' ' .. tostring(getTextFont('nothing'))",
         "-1 0 nil"},
        {"addLuaText('scoreline') addLuaText('scoreline') removeLuaText('scoreline', false) addLuaText('scoreline') "
         "return getProperty('scoreline.wasAdded')",
         "true"},
        {"makeLuaText('scoreline', 'again', 0, 0, 0) return getProperty('scoreline.wasAdded')", "false"},
    };
    // Gathers the trace of all the cases, since the check after the loop asks only that one of
    // them wrote the line, not which.
    std::string traced;
    for (const Case& c : cases) {
        // The capture has to exist before the script's code runs, and its text is read after the
        // answer is in.
        TraceCapture capture;
        const std::string answer = eval(g, c.code);
        traced += capture.text();
        EXPECT_EQ(answer, c.expected) << c.code;
    }
    // Some values, such as the boyfriend object itself, have no form in Lua and reach the script
    // as nil; the trace is where that is told.
    EXPECT_NE(traced.find("haxe value not supported"), std::string::npos) << traced;

    // The first text under a reused tag left the gameplay state's list when it went.
    int texts = 0;
    // The cast gives null for any other kind of object, and for a null entry too, so only
    // script-made texts are counted.
    for (const auto& member : g.members)
        if (dynamic_cast<ModchartText*>(member.get())) ++texts;
    // None rather than one: the second 'scoreline' and 'cam3' were made but never added, so
    // neither is in the list.
    EXPECT_EQ(texts, 0);
    // Camera words: any letter case, but no blanks around them.
    EXPECT_EQ(g.modchartSprites["cam1"]->cameras, std::vector<std::shared_ptr<FlxCamera>>{g.camHUD});
    // 'hud ' with its trailing blank is not recognised and falls to the game camera, though
    // setObjectCamera still answered true. Its answer tells whether the object was found, not
    // whether the camera word was known.
    EXPECT_EQ(g.modchartSprites["cam2"]->cameras, std::vector<std::shared_ptr<FlxCamera>>{g.camGame});
    EXPECT_EQ(g.modchartTexts["cam3"]->cameras, std::vector<std::shared_ptr<FlxCamera>>{g.camOther});
}

namespace {

// The game calls none of these functions by itself; the test calls them by name, in the order
// written. square() only makes a sprite and does not add it, which matters in cleanUp: the second
// 'late' and the second 'note' replace the first ones but go onto no screen.
const char* const DEATH_SCRIPT = R"(
local function square(tag) makeLuaSprite(tag, '', 0, 0) makeGraphic(tag, 10, 10, 'FFFFFF') end
function beforeDeath()
    square('early') addLuaSprite('early', true)
    setProperty('health', -1)
end
function afterDeath()
    square('late') addLuaSprite('late', false)
    makeLuaText('note', 'x', 0, 0, 0) addLuaText('note')
end
function cleanUp()
    removeLuaSprite('early')
    square('late')
    makeLuaText('note', 'again', 0, 0, 0)
end
)";

// An object missing from the list has index -1, and 0 is a valid place, so the test is for zero or
// more. Taking a FlxGroup lets it serve both the gameplay state and the game-over screen.
bool holds(const FlxGroup& screen, const std::shared_ptr<FlxBasic>& object) { return screen.indexOf(object) >= 0; }

}  // namespace

// While the game-over screen is up, script objects go onto it, and leaving or reusing a tag takes
// the object out of whichever screen holds it.
TEST_F(SongObjects, ScriptObjectsWhileThePlayerIsDead) {
    auto game = start(DEATH_SCRIPT);
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    g.luaArray.back()->call("beforeDeath"sv, {});
    // beforeDeath only sets the health below zero; the death itself comes in a later frame, so a
    // few frames are run until it is seen.
    for (int i = 0; i < 10 && !g.isDead; ++i) run(1);
    ASSERT_TRUE(g.isDead);
    // The instance is dereferenced next, so it must be there.
    ASSERT_NE(GameOverSubstate::instance, nullptr);
    GameOverSubstate& over = *GameOverSubstate::instance;
    // A copy of the shared pointer, not a look into the map: cleanUp removes the tag, and the
    // sprite has to outlive that for its `exists` flag to be read.
    const auto early = g.modchartSprites["early"];
    // The starting point for the checks after cleanUp: this sprite was added before the death, so
    // the gameplay state holds it.
    ASSERT_TRUE(holds(g, early));

    // Both objects are added only now, with the player dead, so the same add calls as before must
    // choose the other screen.
    g.luaArray.back()->call("afterDeath"sv, {});
    const auto late = g.modchartSprites["late"];
    const auto note = g.modchartTexts["note"];
    // With false a sprite goes behind the characters; here the player's body is the character to
    // stay behind, so it lands one place before it.
    EXPECT_EQ(over.indexOf(late), over.indexOf(over.boyfriend) - 1) << "just behind the player";
    EXPECT_TRUE(holds(over, note));
    EXPECT_FALSE(holds(g, late));

    // Covers the two ways an object leaves: 'early' by removeLuaSprite, 'late' and 'note' by
    // having their tags made again.
    g.luaArray.back()->call("cleanUp"sv, {});
    EXPECT_FALSE(holds(g, early)) << "taken from the gameplay state, which held it";
    EXPECT_FALSE(early->exists);
    EXPECT_FALSE(holds(over, late)) << "the reused tag's sprite left the game-over screen";
    EXPECT_FALSE(holds(over, note));
    // The old sprite is still held by `late`, so its address cannot have been reused and different
    // pointers do mean different sprites.
    EXPECT_NE(g.modchartSprites["late"], late);
    // The new sprite does not inherit its predecessor's place on screen: it stays off until the
    // script adds it.
    EXPECT_FALSE(g.modchartSprites["late"]->wasAdded);
    // Two more frames with the objects gone, so both screens also run on after their lists have
    // changed.
    run(2);
}

namespace {

// Mods colour the health bar from the characters' own colour lists.
const char* const BAR_COLOURS_SCRIPT = R"(
local function hex(rgb) return string.format('%02X%02X%02X', rgb[1], rgb[2], rgb[3]) end
function onCreatePost()
    setHealthBarColors(hex(getProperty('dad.healthColorArray')), hex(getProperty('boyfriend.healthColorArray')))
end
)";

// Writes the list as Lua's table.concat(t, ',') does, so the two texts can be compared directly:
// {1, 2, 3} becomes "1,2,3", and an empty list an empty string.
std::string joined(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

// Numbers go through Dynamic because std::to_string writes six decimals: 350 would become
// "350.000000", which is not how a script's table.concat shows it.
std::string joined(const std::vector<double>& values) {
    std::string out;
    for (double v : values) out += (out.empty() ? "" : ",") + Std::string(Dynamic(v));
    return out;
}

}  // namespace

// A list held in a field of the game reaches a script as a table of its entries, a copy, from
// every host function that hands back a value.
TEST_F(SongObjects, ListsInTheGamesFieldsReachScriptsAsTables) {
    // The bar colour hook and the eval support are joined into one script, so both run in the same
    // song. The joined string is a temporary that lives until the end of this statement, which
    // covers the whole of start().
    auto game = start((std::string(BAR_COLOURS_SCRIPT) + EVAL_LUA).c_str());
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    // The tables below read through all three pointers, so a missing one ends the test here.
    ASSERT_TRUE(g.dad && g.boyfriend && g.boyfriend->animation->curAnim());
    // References to the characters' own lists, not copies, so they show the list as it is whenever
    // they are read.
    const std::vector<int>& dadColour = g.dad->healthColorArray;
    const std::vector<int>& bfColour = g.boyfriend->healthColorArray;
    // Both the script's hex() and the rgb lambda below read three entries, so shorter lists must
    // not get that far.
    ASSERT_EQ(dadColour.size(), 3u);
    ASSERT_EQ(bfColour.size(), 3u);

    struct Case {
        const char* code;
        std::string expected;
    };
    // Lua counts entries from 1 while the game's paths count from 0, so c[1] in a script and
    // healthColorArray[0] in a path are the same entry. The copy case relies on this: it writes 7
    // to c[1], then reads entry 0 from the game again and expects the value noted before any case
    // ran.
    const Case cases[] = {
        {"local c = getProperty('dad.healthColorArray') return type(c) .. #c .. ':' .. table.concat(c, ',')",
         "table3:" + joined(dadColour)},
        {"return table.concat(getProperty('boyfriend.positionArray'), ',')", joined(g.boyfriend->positionArray)},
        {"return table.concat(getProperty('dad.cameraPosition'), ',')", joined(g.dad->cameraPosition)},
        {"return table.concat(getProperty('boyfriend.animation.curAnim.frames'), ',')",
         joined(g.boyfriend->animation->curAnim()->frames)},
        // A copy: changing the table leaves the character's list as it was.
        {"local c = getProperty('dad.healthColorArray') c[1] = 7 return getProperty('dad.healthColorArray[0]')",
         std::to_string(dadColour[0])},
        {"return table.concat(getPropertyFromGroup('strumLineNotes', 0, 'animation.curAnim.frames'), ',')",
         joined(g.strumLineNotes->members[0]->animation->curAnim()->frames)},
        {"return getPropertyFromClass('editors.ChartingState', 'noteTypeList')[2]", "Alt Animation"},
        {"return table.concat(runHaxeCode('return game.boyfriend.healthColorArray;'), ',')", joined(bfColour)},
        // Entries without a form in Lua keep their places as nil.
        {"local m = getProperty('members') return type(m) .. tostring(m[1])", "tablenil"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(g, c.code), c.expected) << c.code;

    // The bar shows the opponent's colour on its left and the player's on its right.
    run(2);
    const FlxBar& bar = *g.healthBar;
    // Half way down the bar, rounded to a whole pixel.
    const int y = int(bar.y + bar.height / 2);
    // Packs red, green and blue into one number: {255, 80, 80} becomes 0xFF5050.
    const auto rgb = [](const std::vector<int>& c) { return uint32_t(c[0] << 16 | c[1] << 8 | c[2]); };
    // Sampled 30 pixels inside each end, clear of the edges. The health must leave both colours at
    // least that much of the bar for the two checks to hold.
    EXPECT_TRUE(rgbNear(harness->pixel(int(bar.x) + 30, y), rgb(dadColour)));
    EXPECT_TRUE(rgbNear(harness->pixel(int(bar.x + bar.width) - 30, y), rgb(bfColour)));
    keep("_health_bar_colours");
}
