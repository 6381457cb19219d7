/*
 * Builds small atlases from JSON text and reaches them by string name, the way scripts do, then
 * compares each result with the same object reached through typed C++. Most checks compare
 * addresses, so a binding that handed out equal copies would fail. One test instead loads a
 * character from a temporary mod folder and walks dotted, indexed paths from it to its frames. The
 * last test writes to a static matrix that outlives the test and therefore has to be reset at its
 * end.
 */
#include <gtest/gtest.h>

#include "AtlasFixture.h"
#include "Character.h"
#include "Paths.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "animateatlas/displayobject/SpriteMovieClip.h"
#include "animateatlas/displayobject/SpriteSymbol.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "support/PngBytes.h"
#include "support/TestGameFolder.h"
#include "support/TraceCapture.h"

using namespace atlasfix;

namespace {

// Two layers, a label on each keyframe of the front one, a sheet sprite on the back one.
std::shared_ptr<SpriteAnimationLibrary> twoLayerLibrary() {
    // Layers are listed front first here, but the library holds them back first, so in the tests
    // index 0 is "back" and index 1 is "front". The front layer has two keyframes of two frames
    // each: "idle" covers frames 0 and 1, "run" covers 2 and 3.
    const std::string main = symbol("main", {layer("front", {frame(0, 2, {}, "idle"), frame(2, 2, {}, "run")}),
                                             layer("back", {frame(0, 4, {sprite("dot", 3, 4)})})});
    return library(animation(main), spritemap({{"dot", 0, 0, 2, 2}}));
}

// Turns typed pointers into plain addresses, so that EXPECT_EQ can set them against identity()
// whatever the record's type.
const void* addr(const void* p) { return p; }

// The object may also be a Dynamic around a ClassInfo, which is how the tests below call static
// methods. Leaving out args calls the method with no arguments.
Dynamic call(const Dynamic& object, const char* name, std::vector<Dynamic> args = {}) {
    return Reflect::callMethod(object, name, std::move(args));
}

}  // namespace

// Scripts and the character code reach the atlas records by name, and what they reach is the
// records themselves, not copies.
TEST(AtlasByName, SymbolRecordsAndLayersAreTheSymbolsOwn) {
    auto lib = twoLayerLibrary();
    auto clip = lib->createAnimation(false);
    const Dynamic symbol = dynamicOf(clip->symbol);

    // Read from the clip while getLayer is called on its symbol: equal identities below show that
    // both lead to the same containers.
    const Dynamic layers = Reflect::field(dynamicOf(clip), "layers");
    ASSERT_TRUE(Reflect::isList(layers));
    ASSERT_EQ(Reflect::length(layers), 2u);
    EXPECT_EQ(call(symbol, "getLayer", {Dynamic(1)}).identity(), layers.at(1).identity());
    EXPECT_EQ(Reflect::field(layers.at(0), "name").toString(), "back");
    // Index 2 is one past the last of the two layers; by name this gives null instead of throwing.
    EXPECT_TRUE(call(symbol, "getLayer", {Dynamic(2)}).isNull());

    const Dynamic front = call(symbol, "getLayerData", {Dynamic(1)});
    EXPECT_EQ(Reflect::field(front, "Layer_name").toString(), "front");
    EXPECT_EQ(front.identity(), addr(clip->symbol->getLayerData(1)));
    // Frame 3 is not the start of a keyframe. It falls in the one that starts at 2 and lasts 2
    // frames, so the record returned is "run" with index 2.
    const Dynamic keyframe = call(symbol, "getFrameData", {Dynamic(1), Dynamic(3)});
    EXPECT_EQ(Reflect::field(keyframe, "name").toString(), "run");
    EXPECT_EQ(Reflect::field(keyframe, "index").toInt(), 2);
    // The keyframe found by frame number is the very entry in the layer's Frames list, the second
    // one.
    EXPECT_EQ(Reflect::field(front, "Frames").at(1).identity(), keyframe.identity());

    // The converted sheet sprite: a bitmap-symbol instance with the identity matrix.
    const Dynamic back = call(symbol, "getLayerData", {Dynamic(0)});
    const Dynamic element = Reflect::field(Reflect::field(back, "Frames").at(0), "elements").at(0);
    const Dynamic instance = Reflect::field(element, "SYMBOL_Instance");
    EXPECT_EQ(Reflect::field(instance, "SYMBOL_name").toString(), "___atlas_sprite___");
    EXPECT_EQ(Reflect::field(Reflect::field(instance, "bitmap"), "name").toString(), "dot");
    EXPECT_EQ(Reflect::field(Reflect::field(instance, "Matrix3D"), "m00").toFloat(), 1);

    const Dynamic labels = call(symbol, "_getFrameLabels");
    ASSERT_EQ(labels.asArray().size(), 2u);
    EXPECT_EQ(Reflect::field(labels.at(1), "name").toString(), "run");
    const Dynamic cls(ClassInfo::byName("animateatlas.displayobject.SpriteSymbol"));
    // The labels are passed in reverse, "run" (frame 2) before "idle" (frame 0), so the comparison
    // is positive: the first argument belongs after the second.
    EXPECT_EQ(call(cls, "sortLabels", {labels.at(1), labels.at(0)}).toInt(), 1);
    EXPECT_EQ(call(symbol, "getTexture").identity(), addr(lib->_texture.get()));

    // Made by name from the same three things the library gives.
    const Dynamic made = Type::createInstance(
        ClassInfo::byName("animateatlas.displayobject.SpriteSymbol"),
        {call(dynamicOf(lib), "getSymbolData", {Dynamic("main")}), dynamicOf(lib), dynamicOf(lib->_texture)});
    ASSERT_TRUE(made.isInstance());
    EXPECT_EQ(Reflect::field(made, "numLayers").toInt(), 2);
    // The new symbol points at the library's record instead of keeping its own, so it sees the
    // already reversed and converted layers.
    EXPECT_EQ(Reflect::field(made, "_data").identity(), addr(lib->getSymbolData("main").get()));
}

// The steps build on each other: the pool and table checks need the "main" symbol, which the parse
// calls further down replace.
TEST(AtlasByName, LibraryTablesParsingAndFrameMaker) {
    auto lib = twoLayerLibrary();
    const Dynamic d = dynamicOf(lib);
    const Dynamic dot = call(d, "getSpriteData", {Dynamic("dot")});
    EXPECT_EQ(Reflect::field(dot, "w").toFloat(), 2);
    EXPECT_EQ(Reflect::mapEntry(Reflect::field(d, "_atlas"), "dot").identity(), dot.identity());
    EXPECT_TRUE(call(d, "getSpriteData", {Dynamic("none")}).isNull());
    EXPECT_EQ(Reflect::mapEntry(Reflect::field(d, "_symbolData"), "main").identity(),
              addr(lib->getSymbolData("main").get()));
    EXPECT_EQ(Reflect::field(d, "_texture").identity(), addr(lib->_texture.get()));
    // The pool is empty at first, so getSymbol makes a symbol and putSymbol stores it. That leaves
    // exactly one entry for the pool checks that follow.
    lib->putSymbol(lib->getSymbol("main"));
    EXPECT_EQ(call(d, "getSymbolPool", {Dynamic("main")}).asArray().size(), 1u);
    EXPECT_TRUE(Reflect::isList(Reflect::mapEntry(Reflect::field(d, "_symbolPool"), "main")));

    // Parsing again replaces the sprite table. Had "dot" been kept beside "a" and "b", the size
    // would be 3.
    call(d, "parseAtlasData", {parse(spritemap({{"a", 0, 0, 1, 1}, {"b", 1, 0, 1, 1}}))});
    EXPECT_EQ(lib->_atlas.size(), 2u);
    // The symbol table is replaced as well: the new document's main animation is "other", and
    // "main" is gone afterwards.
    call(d, "parseAnimationData", {parse(animation(symbol("other", {layer("L", {frame(0, 1)})})))});
    EXPECT_TRUE(lib->hasSymbol("other"));
    EXPECT_FALSE(lib->hasSymbol("main"));
    // Called by name, the parser reports a bad document by throwing, while
    // SpriteAnimationLibrary::create returns an error text.
    EXPECT_THROW(call(d, "parseAnimationData", {parse("{}")}), DynamicError);

    // The shared identity matrix reads as the identity and cannot be changed through its name.
    const Dynamic libraryClass(ClassInfo::byName("animateatlas.SpriteAnimationLibrary"));
    const Dynamic identity = Reflect::field(libraryClass, "STD_MATRIX3D_DATA");
    EXPECT_EQ(Reflect::field(identity, "m11").toFloat(), 1);
    // The write must neither throw nor land. Converted sheet sprites all share this one matrix, so
    // a script that changed it would move every one of them.
    Reflect::setField(identity, "m11", Dynamic(5.0));
    EXPECT_EQ(SpriteAnimationLibrary::STD_MATRIX3D_DATA->m11, 1);

    // Both sets reject null and are case-sensitive: "LOOP" is not the loop mode "loop".
    for (const char* set : {"animateatlas.JSONData.SymbolType", "animateatlas.JSONData.LoopMode"}) {
        const Dynamic values(ClassInfo::byName(set));
        EXPECT_FALSE(call(values, "isValid", {Dynamic()}).toBool()) << set;
        EXPECT_FALSE(call(values, "isValid", {Dynamic("LOOP")}).toBool()) << set;
    }
    EXPECT_TRUE(call(Dynamic(ClassInfo::byName("animateatlas.JSONData.SymbolType")), "isValid", {Dynamic("movieclip")})
                    .toBool());
    EXPECT_TRUE(
        call(Dynamic(ClassInfo::byName("animateatlas.JSONData.LoopMode")), "isValid", {Dynamic("playonce")}).toBool());

    // A fresh library is needed because the parse above removed "main" and its labels from the
    // first one. The "run" label covers frames 2 and 3, hence two frames.
    auto clip = twoLayerLibrary()->createAnimation(false);
    const Dynamic frames = call(Dynamic(ClassInfo::byName("animateatlas.AtlasFrameMaker")), "getFramesArray",
                                {dynamicOf(clip), Dynamic("run")});
    ASSERT_TRUE(frames.isArray());
    EXPECT_EQ(frames.asArray().size(), 2u);
}

// A script reads an atlas character's frame sizes as getProperty walks a path: every frame of a
// label has the size of the label's first frame, while its own rectangle keeps its own size.
TEST(AtlasByName, AtlasCharacterFrameSizesReadAlongAScriptPath) {
    TestGameFolder folder;
    // This setting is shared by the whole process; clearing it keeps a value left by another test
    // from steering the lookup away from the files written below.
    Paths::currentModDirectory.clear();
    // The second keyframe has no label, so it still belongs to "run". The label thus spans two
    // frames of different size, 3x2 and 5x4.
    const std::string doc =
        animation(symbol("main", {layer("L", {frame(0, 1, {sprite("small")}, "run"), frame(1, 1, {sprite("big")})})}));
    folder.writeFile("mods/images/characters/grim/Animation.json", doc);
    folder.writeFile("mods/images/characters/grim/spritemap.json",
                     spritemap({{"small", 0, 0, 3, 2}, {"big", 0, 0, 5, 4}}));
    folder.writeFile("mods/images/characters/grim/spritemap.png", solidPng(5, 4, 0xFFFF0000));
    // The character's "idle" animation refers to the atlas by its label, "run".
    folder.writeFile("mods/characters/grim.json",
                     R"({"animations":[{"anim":"idle","name":"run","fps":24,"loop":false}],)"
                     R"("image":"characters/grim","position":[0,0],"camera_position":[0,0]})");
    TraceCapture traces;
    auto grim = std::make_shared<Character>(0, 0, "grim");
    // A failed load shows up as missing frames, with the reason in the trace, so this stops the
    // test before the paths below are walked.
    ASSERT_TRUE(grim->frames() && grim->frames()->numFrames() == 2) << traces.text();

    const Dynamic character = dynamicOf(grim);
    // Finds the holder of the path's last part first and then reads that part. The write further
    // down takes the same first step and ends in writePath.
    auto read = [&](const std::string& path) {
        return HostLookup::readPath(HostLookup::holderFrom(character, path, RhymbaLua::getVarInArray));
    };
    // Frame 1 is drawn from the 5x4 sprite, yet its sourceSize is 3x2, taken from frame 0. The
    // last row goes through the character's current frame instead of the collection.
    const struct {
        const char* path;
        double value;
    } sizes[] = {
        {"frames.frames[0].sourceSize.x", 3},
        {"frames.frames[0].sourceSize.y", 2},
        {"frames.frames[1].sourceSize.x", 3},
        {"frames.frames[1].sourceSize.y", 2},
        {"frames.frames[1].frame.width", 5},
        {"frames.frames[1].frame.height", 4},
        {"frame.sourceSize.x", 3},
    };
    for (const auto& c : sizes) EXPECT_EQ(read(c.path).toFloat(), c.value) << c.path;
    // The name is the label followed by the position within the label, counted from 0.
    EXPECT_EQ(read("frames.frames[1].name").toString(), "run1");

    // The frame reached by name is the collection's own: a write lands in it.
    const Dynamic second = read("frames.frames[1]");
    EXPECT_EQ(second.identity(), addr(grim->frames()->frames[1].get()));
    // This comes after the table of sizes, which still expects 3 for the value overwritten here.
    HostLookup::writePath(HostLookup::holderFrom(character, "frames.frames[1].sourceSize.x", RhymbaLua::getVarInArray),
                          Dynamic(7.0));
    EXPECT_EQ(grim->frames()->frames[1]->sourceSize.x, 7);
}

// The symbol's sheet scratch values read as the rectangle and point of the last copy; the shared
// matrix reads as the last element matrix set and takes a whole matrix by name.
TEST(AtlasByName, SymbolScratchValues) {
    const std::string main = symbol("main", {layer("L", {frame(0, 1, {sprite("dot", 3, 4)})})});
    // The sprite lies at (1, 2) on the sheet and measures 2x3, while it is placed at (3, 4). The
    // different numbers tell the sheet rectangle from the position.
    auto lib = library(animation(main), spritemap({{"dot", 1, 2, 2, 3}}), std::make_shared<BitmapData>(4, 6, true, 0));
    auto clip = lib->createAnimation(false);
    clip->symbol->set_currentFrame(0);
    // The layer's child is the symbol made for the converted sheet sprite; the cast gives null if
    // the child is of another type.
    auto shown = std::dynamic_pointer_cast<SpriteSymbol>(clip->symbol->getLayer(0)->getChildAt(0));
    ASSERT_TRUE(shown);

    const Dynamic symbol = dynamicOf(shown);
    const Dynamic rect = Reflect::field(symbol, "_tempRect");
    // The rectangle is the symbol's own member and not a copy. It holds the region on the sheet,
    // so x and y are 1 and 2, not 3 and 4.
    EXPECT_EQ(rect.identity(), addr(&shown->tempRect()));
    EXPECT_EQ(Reflect::field(rect, "x").toFloat(), 1);
    EXPECT_EQ(Reflect::field(rect, "y").toFloat(), 2);
    EXPECT_EQ(Reflect::field(rect, "width").toFloat(), 2);
    EXPECT_EQ(Reflect::field(rect, "height").toFloat(), 3);
    const Dynamic point = Reflect::field(symbol, "_zeroPoint");
    EXPECT_EQ(Reflect::field(point, "x").toFloat(), 0);
    EXPECT_EQ(Reflect::field(point, "y").toFloat(), 0);

    const Dynamic cls(ClassInfo::byName("animateatlas.displayobject.SpriteSymbol"));
    const Dynamic scratch = Reflect::field(cls, "sMatrix");
    EXPECT_EQ(scratch.identity(), addr(&SpriteSymbol::sMatrix));
    EXPECT_EQ(Reflect::field(scratch, "a").toFloat(), 1);
    // Writing one field by name goes straight into the static matrix.
    Reflect::setField(scratch, "tx", Dynamic(9.0));
    EXPECT_EQ(SpriteSymbol::sMatrix.tx, 9);
    auto other = std::make_shared<Matrix>(2, 0, 0, 2, 5, 6);
    // sMatrix is an object and not a pointer, so assigning it by name has to carry the values
    // over: a becomes 2 and ty becomes 6.
    Reflect::setField(cls, "sMatrix", dynamicOf(other));
    EXPECT_EQ(SpriteSymbol::sMatrix.a, 2);
    EXPECT_EQ(SpriteSymbol::sMatrix.ty, 6);
    // The matrix is static, so without this reset a later test in the same process would start
    // with the scale and offset set above.
    SpriteSymbol::sMatrix.identity();
}
