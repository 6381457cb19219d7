/*
 * Drives the display classes through Type and Reflect with names and Dynamic values, then checks
 * the outcome by name, through the C++ objects, or in the drawn picture. The fixture keeps a
 * running scene with one sprite, whose shared pointer lets a test hand the sprite to a call by
 * name and also read it directly. The small helpers resolve a class, call a method and make an
 * instance. Where a pixel is read, a frame is stepped first so that the change has been drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DisplayScene.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/ui/FlxBar.h"
#include "gfx/FlxGraphic.h"

namespace {

// An unknown name fails the test but gives a null Dynamic, so the remaining checks can still
// report. ASSERT_NE cannot be used here, as it needs a function that returns void.
Dynamic cls(const char* name) {
    const ClassInfo* c = Type::resolveClass(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? Dynamic(c) : Dynamic();
}

// The target may be a class, for its static functions, or an instance, for its methods.
Dynamic call(const Dynamic& target, const char* name, std::vector<Dynamic> args = {}) {
    return Reflect::callMethod(target, name, std::move(args));
}

// Does not check that the name resolved; the tests look at the result with isInstance() before
// relying on it.
Dynamic create(const char* name, std::vector<Dynamic> args = {}) {
    return Type::createInstance(Type::resolveClass(name), std::move(args));
}

}  // namespace

// What a script host binds, used by name on a running game.
class DisplayByName : public ::testing::Test {
protected:
    void SetUp() override {
        // The set-up function captures the fixture to fill in hero. That holds because the harness
        // is a member and cannot outlive the fixture.
        harness = startScene([this](FlxState& state) {
            state.setBgColor(0xFF000000);
            hero = std::make_shared<FlxSprite>(0, 0);
            hero->makeGraphic(10, 10, 0xFFFFFFFF);
            state.add(hero);
        });
        harness->step();
    }
    std::unique_ptr<GameHarness> harness;
    std::shared_ptr<FlxSprite> hero;
};

TEST_F(DisplayByName, BitmapsAndTheGraphicCache) {
    Dynamic bitmap = create("openfl.display.BitmapData", {Dynamic(8), Dynamic(4), Dynamic(true), Dynamic(0)});
    ASSERT_TRUE(bitmap.isInstance());
    // Colours travel as signed integers, so an opaque one is negative on the way in and is cast
    // back to uint32_t before it is compared.
    call(bitmap, "fillRect", {dynamicOf(std::make_shared<FlxRect>(0, 0, 4, 4)), Dynamic(int(0xFF00FF00))});
    call(bitmap, "setPixel32", {Dynamic(7), Dynamic(3), Dynamic(int(0x80FF0000))});
    EXPECT_EQ(uint32_t(call(bitmap, "getPixel32", {Dynamic(1), Dynamic(1)}).toInt()), 0xFF00FF00u);
    EXPECT_EQ(uint32_t(call(bitmap, "getPixel32", {Dynamic(7), Dynamic(3)}).toInt()), 0x80FF0000u);
    // (5, 1) lies outside the 4x4 fill, so it still has the clear colour the bitmap was made with.
    EXPECT_EQ(call(bitmap, "getPixel32", {Dynamic(5), Dynamic(1)}).toInt(), 0);

    Dynamic copy = create("openfl.display.BitmapData", {Dynamic(8), Dynamic(4), Dynamic(true), Dynamic(0)});
    // A 2x2 piece placed at (6, 2) covers x 6 to 7 and y 2 to 3, so (7, 3) is its far corner and
    // also the last pixel of the 8x4 bitmap.
    call(copy, "copyPixels",
         {bitmap, dynamicOf(std::make_shared<FlxRect>(0, 0, 2, 2)), dynamicOf(std::make_shared<FlxPoint>(6, 2))});
    EXPECT_EQ(uint32_t(call(copy, "getPixel32", {Dynamic(7), Dynamic(3)}).toInt()), 0xFF00FF00u);
    // (0, 0) was clear until now, so green there comes from draw() and not from the copy above.
    call(copy, "draw", {bitmap});
    EXPECT_EQ(uint32_t(call(copy, "getPixel32", {Dynamic(0), Dynamic(0)}).toInt()), 0xFF00FF00u);
    EXPECT_EQ(Reflect::field(copy, "width").toInt(), 8);

    Dynamic cache = Reflect::field(cls("flixel.FlxG"), "bitmap");
    Dynamic graphic =
        call(cls("flixel.graphics.FlxGraphic"), "fromBitmapData", {bitmap, Dynamic(false), Dynamic("byname")});
    ASSERT_TRUE(graphic.isInstance());
    EXPECT_EQ(Reflect::field(graphic, "key").toString(), "byname");
    EXPECT_TRUE(call(cache, "checkCache", {Dynamic("byname")}).toBool());
    // The cache must hand back the same object, not an equal copy; otherwise setting persist below
    // would not reach the cached one.
    EXPECT_EQ(call(cache, "get", {Dynamic("byname")}).identity(), graphic.identity());
    Reflect::setProperty(graphic, "persist", Dynamic(true));
    // Read through the C++ cache, to show that the name leads to the same cache and the same
    // field.
    EXPECT_TRUE(FlxG::bitmap.get("byname")->persist);

    // A graphic from a script shows on a sprite.
    call(dynamicOf(hero), "loadGraphic", {graphic});
    harness->step();
    // The sprite is at the origin, so (1, 1) falls in the bitmap's green 4x4 corner. The sprite
    // was white before.
    EXPECT_TRUE(rgbNear(harness->pixel(1, 1), 0xFF00FF00));
    call(cache, "removeByKey", {Dynamic("byname")});
    EXPECT_FALSE(call(cache, "checkCache", {Dynamic("byname")}).toBool());
}

TEST_F(DisplayByName, MathColourAndTextHelpers) {
    Dynamic math = cls("flixel.math.FlxMath");
    EXPECT_DOUBLE_EQ(call(math, "lerp", {Dynamic(10.0), Dynamic(20.0), Dynamic(0.25)}).toFloat(), 12.5);
    EXPECT_DOUBLE_EQ(call(math, "bound", {Dynamic(5.0), Dynamic(0.0), Dynamic(2.0)}).toFloat(), 2);
    // A null limit means no limit on that side, so -5 stays as it is.
    EXPECT_DOUBLE_EQ(call(math, "bound", {Dynamic(-5.0), Dynamic(), Dynamic(2.0)}).toFloat(), -5);
    EXPECT_DOUBLE_EQ(call(math, "roundDecimal", {Dynamic(1.23456), Dynamic(2)}).toFloat(), 1.23);
    // The target range runs backwards, from 100 down to 0; 50 is the middle of both ranges and
    // maps to itself.
    EXPECT_DOUBLE_EQ(
        call(math, "remapToRange", {Dynamic(50.0), Dynamic(0), Dynamic(100), Dynamic(100), Dynamic(0)}).toFloat(), 50);

    Dynamic color = cls("flixel.util.FlxColor");
    EXPECT_EQ(Reflect::field(color, "RED").toInt(), int(0xFFFF0000));
    // No alpha is given, and the colour comes out opaque.
    EXPECT_EQ(call(color, "fromRGB", {Dynamic(1), Dynamic(2), Dynamic(3)}).toInt(), int(0xFF010203));
    EXPECT_EQ(call(color, "fromString", {Dynamic("#00FF00")}).toInt(), int(0xFF00FF00));
    // Text that names no colour gives null, which a caller can tell apart from black or clear.
    EXPECT_TRUE(call(color, "fromString", {Dynamic("not a colour")}).isNull());

    Dynamic text = cls("StringTools");
    EXPECT_EQ(call(text, "trim", {Dynamic("  a b \t\n")}).toString(), "a b");
    EXPECT_EQ(call(text, "replace", {Dynamic("a-b-c"), Dynamic("-"), Dynamic("+")}).toString(), "a+b+c");
    // Replacing an empty string puts the new text between the characters, and not at either end.
    EXPECT_EQ(call(text, "replace", {Dynamic("abc"), Dynamic(""), Dynamic(",")}).toString(), "a,b,c");
    EXPECT_TRUE(call(text, "startsWith", {Dynamic("mods/x"), Dynamic("mods/")}).toBool());
    EXPECT_TRUE(call(text, "endsWith", {Dynamic("song.json"), Dynamic(".json")}).toBool());
    EXPECT_EQ(call(text, "lpad", {Dynamic("7"), Dynamic("0"), Dynamic(3)}).toString(), "007");
    EXPECT_EQ(call(text, "hex", {Dynamic(255), Dynamic(4)}).toString(), "00FF");
    // A negative number is written as its 32 bits, so -1 becomes eight Fs and not a minus sign
    // with a digit.
    EXPECT_EQ(call(text, "hex", {Dynamic(-1)}).toString(), "FFFFFFFF");
}

TEST_F(DisplayByName, FlickerBarAndShaderFilter) {
    Dynamic flicker = cls("flixel.effects.FlxFlicker");
    int done = 0;
    // The callback captures the counter by reference, so it has to run while this test is still
    // going; the 15 frames below see to that.
    Dynamic onDone = Dynamic::function(1, [&](std::vector<Dynamic>& a) {
        ++done;
        EXPECT_TRUE(Reflect::field(a.at(0), "object").isInstance());
        return Dynamic();
    });
    // Flickers for 0.2 seconds, switching every 0.05, and is told to end visible. The callback
    // comes last.
    call(flicker, "flicker", {dynamicOf(hero), Dynamic(0.2), Dynamic(0.05), Dynamic(true), Dynamic(true), onDone});
    EXPECT_TRUE(call(flicker, "isFlickering", {dynamicOf(hero)}).toBool());
    harness->step(15);
    // Exactly one call: the end of the flicker must not be reported again in the frames that
    // follow it.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(hero->visible);
    EXPECT_FALSE(call(flicker, "isFlickering", {dynamicOf(hero)}).toBool());

    // A bar made by name reading the sprite's alpha.
    Dynamic direction = Type::createEnum(Type::resolveEnum("flixel.ui.FlxBarFillDirection"), "LEFT_TO_RIGHT");
    // The arguments keep the order of the C++ constructor: position, direction, size, parent,
    // field name, then the range 0 to 1.
    Dynamic bar = create("flixel.ui.FlxBar", {Dynamic(0), Dynamic(100), direction, Dynamic(100), Dynamic(10),
                                              dynamicOf(hero), Dynamic("alpha"), Dynamic(0), Dynamic(1)});
    ASSERT_TRUE(bar.isInstance());
    call(bar, "createFilledBar", {Dynamic(int(0xFF0000FF)), Dynamic(int(0xFFFFFF00))});
    Reflect::setProperty(bar, "numDivisions", Dynamic(800));
    // The state receives the very object the Dynamic refers to, so the bar that is drawn is also
    // the one read by name below.
    harness->game().state()->add(dynamicShared<FlxBar>(bar));
    // Set before the step, because the bar reads its parent's field during the frame. Half of 100
    // pixels puts the edge at x 50, between the probes at 25 and 75.
    hero->alpha = 0.5;
    harness->step();
    EXPECT_DOUBLE_EQ(Reflect::field(bar, "percent").toFloat(), 50);
    EXPECT_TRUE(rgbNear(harness->pixel(25, 105), 0xFFFFFF00));
    EXPECT_TRUE(rgbNear(harness->pixel(75, 105), 0xFF0000FF));

    // A camera filter made by name from a script's shader.
    Dynamic shader = create("flixel.addons.display.FlxRuntimeShader",
                            {Dynamic("#pragma header\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }")});
    ASSERT_TRUE(shader.isInstance());
    Dynamic filter = create("openfl.filters.ShaderFilter", {shader});
    ASSERT_TRUE(filter.isInstance());
    // The filter has to keep the script's own shader object, so that later changes made through
    // the script's handle reach it.
    EXPECT_EQ(Reflect::field(filter, "shader").identity(), shader.identity());
    Dynamic list = Dynamic::array({filter});
    call(Reflect::field(cls("flixel.FlxG"), "camera"), "setFilters", {list});
    harness->step();
    // Neither the sprite nor the bar covers this spot and the background is black, so magenta
    // shows that the filter ran over the camera's whole picture.
    EXPECT_TRUE(rgbNear(harness->pixel(200, 150), 0xFFFF00FF));
}

TEST_F(DisplayByName, ClassesScriptsBindResolve) {
    for (const char* name :
         {"flixel.ui.FlxBar", "flixel.addons.effects.FlxTrail", "flixel.addons.display.FlxGridOverlay",
          "flixel.graphics.FlxGraphic", "openfl.display.BitmapData", "flixel.math.FlxMath", "flixel.util.FlxColor",
          "flixel.effects.FlxFlicker", "StringTools", "openfl.filters.ShaderFilter",
          "flixel.system.frontEnds.BitmapFrontEnd"})
        EXPECT_NE(Type::resolveClass(name), nullptr) << name;
    Dynamic grid = call(cls("flixel.addons.display.FlxGridOverlay"), "create",
                        {Dynamic(10), Dynamic(10), Dynamic(40), Dynamic(20)});
    // The cells are 10 wide and the whole grid 40, so this tells the two sizes apart.
    EXPECT_EQ(Reflect::field(grid, "frameWidth").toInt(), 40);
    Dynamic trail = create("flixel.addons.effects.FlxTrail",
                           {dynamicOf(hero), Dynamic(), Dynamic(4), Dynamic(24), Dynamic(0.3), Dynamic(0.069)});
    ASSERT_TRUE(trail.isInstance());
    // The length is 4 and the delay 24, so a mix-up of neighbouring arguments would show here.
    EXPECT_EQ(Reflect::field(trail, "delay").toInt(), 24);
}
