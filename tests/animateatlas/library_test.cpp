/*
 * Checks how an animation document and a sheet index become a library, and what the library then
 * hands out. Reading turns the JSON into records or an error text; creating the library reverses
 * the layers, turns sheet sprites into symbol instances and fills the tables. Symbols and clips
 * are then made from those tables, and returned symbols wait in pools for reuse. Faults in a
 * document's structure stop the creation, while unknown sprites, cycles and too deep nesting are
 * found by the separate validate call.
 */
#include <gtest/gtest.h>

#include "AtlasFixture.h"
#include "animateatlas/LoopMode.h"
#include "animateatlas/SymbolType.h"
#include "animateatlas/displayobject/SpriteMovieClip.h"
#include "animateatlas/displayobject/SpriteSymbol.h"

using namespace atlasfix;

namespace {

const std::string EMPTY_MAP = spritemap({});
// A single layer with one frame and no elements, used wherever a test needs a valid main animation
// but does not look into it.
const std::string MAIN = symbol("main", {layer("L", {frame(0, 1)})});

TEST(AtlasLibrary, FrameRateFromMetadataWhenPositiveElse24) {
    struct Case {
        std::string metadata;
        double expected;
    };
    // Only a rate above zero is taken over. Zero and negative rates fall back to 24 as missing
    // ones do, and fractions such as 12.5 are kept.
    const Case cases[] = {
        {"", 24},
        {"null", 24},
        {R"({})", 24},
        {R"({"framerate":0})", 24},
        {R"({"framerate":-5})", 24},
        {R"({"framerate":30})", 30},
        {R"({"framerate":12.5})", 12.5},
    };
    for (const Case& c : cases) {
        auto lib = library(animation(MAIN, {}, c.metadata), EMPTY_MAP);
        EXPECT_EQ(lib->frameRate, c.expected) << c.metadata;
        // The clip has to start with the library's rate, fallback included.
        EXPECT_EQ(lib->createAnimation(false)->get_framerate(), c.expected) << c.metadata;
    }
}

TEST(AtlasLibrary, LayersAreHeldBackMostFirstAndReversedOnlyOnce) {
    // The document lists the front-most layer first. Drawing goes from back to front, so the
    // library turns L1, L2, L3 into L3, L2, L1.
    auto lib = library(animation(symbol("main", {layer("L1", {}), layer("L2", {}), layer("L3", {})})), EMPTY_MAP);
    auto data = lib->getSymbolData("main");
    ASSERT_TRUE(data);
    // Reads the record afresh on each call, so the same helper shows the order before and after
    // the second preprocessing.
    auto names = [&] {
        std::vector<std::string> n;
        for (auto& l : data->TIMELINE.LAYERS) n.push_back(l.Layer_name);
        return n;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"L3", "L2", "L1"}));
    EXPECT_TRUE(data->TIMELINE.sortedForRender);
    // The sortedForRender flag makes this second pass leave the order alone; without it the layers
    // would be flipped back to L1, L2, L3.
    lib->preprocessSymbolData(data);
    EXPECT_EQ(names(), (std::vector<std::string>{"L3", "L2", "L1"}));

    // The layer containers are named after the layers, in drawing order.
    auto clip = lib->createAnimation(false);
    ASSERT_EQ(clip->get_numLayers(), 3);
    EXPECT_EQ(clip->get_layers()[0]->name, "L3");
    EXPECT_EQ(clip->get_layers()[2]->name, "L1");
}

TEST(AtlasLibrary, SymbolTableHoldsDictionaryMainAndBitmapSymbol) {
    auto lib = library(animation(MAIN), EMPTY_MAP);
    // The two entries are the main animation and the built-in bitmap symbol; the dictionary of
    // this document is empty.
    EXPECT_EQ(lib->_symbolData.size(), 2u);
    EXPECT_TRUE(lib->hasSymbol("main"));
    EXPECT_TRUE(lib->hasSymbol(SpriteAnimationLibrary::BITMAP_SYMBOL_NAME));
    EXPECT_TRUE(lib->hasAnimation(SpriteAnimationLibrary::BITMAP_SYMBOL_NAME));
    // The bitmap symbol can be looked up but is left out of the list of names.
    EXPECT_EQ(lib->getAnimationNames(), (std::vector<std::string>{"main"}));

    // Same names: the main animation replaces a dictionary symbol, the built-in bitmap symbol a
    // document one.
    auto lib2 = library(animation(MAIN, {symbol("main", {layer("a", {}), layer("b", {})}),
                                         symbol("___atlas_sprite___", {layer("x", {frame(0, 3)})})}),
                        EMPTY_MAP);
    // The dictionary's "main" has two layers and the main animation one, so a count of 1 shows
    // which was kept.
    EXPECT_EQ(lib2->getSymbolData("main")->TIMELINE.LAYERS.size(), 1u);
    // The built-in symbol has no layers, while the document's own had one with a keyframe of three
    // frames.
    EXPECT_TRUE(lib2->getSymbolData("___atlas_sprite___")->TIMELINE.LAYERS.empty());
}

TEST(AtlasLibrary, SheetSpriteElementsBecomeBitmapSymbolInstancesSharingTheRecord) {
    // An element with both keys is replaced by an instance built from the sheet sprite.
    std::string both =
        R"({"ATLAS_SPRITE_instance":{"name":"p","Position":{"x":1,"y":2}},"SYMBOL_Instance":{"SYMBOL_name":"x"}})";
    // The document is read in a separate step, so that the record can be held before the library
    // is made from it.
    AnimationRead read =
        readAnimationData(parse(animation(symbol("main", {layer("L", {frame(0, 1, {both, sprite("q")})})}))));
    ASSERT_TRUE(read.data) << read.error;
    // The pointer is copied here because the read data is moved into the library below. It is
    // compared there to show that the record was passed on and not rebuilt.
    auto original = read.data->ANIMATION->TIMELINE.LAYERS[0].Frames[0].elements[0].ATLAS_SPRITE_instance;
    ASSERT_TRUE(original);
    AtlasRead atlas = readAtlasData(parse(spritemap({{"p", 0, 0, 1, 1}, {"q", 0, 0, 1, 1}})));
    auto lib = SpriteAnimationLibrary::create(std::move(*read.data), *atlas.data, std::make_shared<BitmapData>(1, 1));

    const auto& elements = lib->getSymbolData("main")->TIMELINE.LAYERS[0].Frames[0].elements;
    ASSERT_EQ(elements.size(), 2u);
    for (const ElementData& e : elements) {
        // After the conversion an element carries only a symbol instance, so drawing code meets
        // one kind of element. In the first element the conversion also replaces the instance
        // named "x" that the document supplied.
        ASSERT_TRUE(e.SYMBOL_Instance);
        EXPECT_FALSE(e.ATLAS_SPRITE_instance);
        EXPECT_EQ(e.SYMBOL_Instance->SYMBOL_name, "___atlas_sprite___");
        EXPECT_EQ(e.SYMBOL_Instance->Instance_Name, "InstName");
        EXPECT_EQ(e.SYMBOL_Instance->symbolType, std::optional<std::string>("graphic"));
        EXPECT_EQ(e.SYMBOL_Instance->loop, std::optional<std::string>("loop"));
        // All converted sprites refer to the one shared identity matrix, which is why nothing may
        // change it.
        EXPECT_EQ(e.SYMBOL_Instance->Matrix3D, SpriteAnimationLibrary::STD_MATRIX3D_DATA);
    }
    EXPECT_EQ(elements[0].SYMBOL_Instance->bitmap, original);
    // With an identity matrix on the instance, the sprite's position remains in the bitmap record,
    // here y 2.
    EXPECT_EQ(elements[0].SYMBOL_Instance->bitmap->positionY, 2);
}

TEST(AtlasLibrary, AnimationNamesFilterCaseSensitivelyAndSortCaseInsensitively) {
    auto lib = library(animation(symbol("b", {}), {symbol("A", {}), symbol("a2", {})}), EMPTY_MAP);
    EXPECT_EQ(lib->getAnimationNames(), (std::vector<std::string>{"A", "a2", "b"}));
    // The filter tells "a" from "A", so the symbol "A" is left out although both names stand side
    // by side in the sorted list.
    EXPECT_EQ(lib->getAnimationNames("a"), (std::vector<std::string>{"a2"}));
}

TEST(AtlasLibrary, CreateAnimationSetsSmoothingFirstAndRefusesUnknownNames) {
    auto lib = library(animation(MAIN), EMPTY_MAP);
    try {
        // The first argument works in reverse: true turns smoothing off. It takes effect before
        // the name is looked up, so it remains in force although the call throws.
        lib->createAnimation(true, std::string("nope"));
        FAIL() << "expected a refusal";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Symbol not found: nope");
    }
    EXPECT_FALSE(lib->smoothing);
    auto clip = lib->createAnimation(false);
    // The flag belongs to the library, so this successful call with false switches it back on.
    EXPECT_TRUE(lib->smoothing);
    // Without a name, the clip shows the document's main animation.
    EXPECT_EQ(clip->get_symbolName(), "main");
}

TEST(AtlasLibrary, PoolsHandOutLastReturnedFirst) {
    auto lib = library(animation(MAIN, {symbol("s", {layer("L", {frame(0, 4)})})}), EMPTY_MAP);
    // Nothing has been returned yet, so both calls make a new symbol.
    auto s1 = lib->getSymbol("s");
    auto s2 = lib->getSymbol("s");
    ASSERT_TRUE(s1 && s2);
    ASSERT_NE(s1, s2);
    // Moves the symbol off frame 0, so that the check after its reuse can tell whether it was
    // rewound.
    s1->set_currentFrame(3);
    lib->putSymbol(s1);
    lib->putSymbol(s2);
    // Returned in the order s1, s2 and handed out as s2, s1: the pool works as a stack.
    EXPECT_EQ(lib->getSymbol("s"), s2);
    auto back = lib->getSymbol("s");
    EXPECT_EQ(back, s1);
    EXPECT_EQ(back->get_currentFrame(), 0);
    // Both pooled symbols are in use again, so the pool is empty and a third one is made.
    auto fresh = lib->getSymbol("s");
    EXPECT_NE(fresh, s1);
    EXPECT_NE(fresh, s2);
    // An unknown name gives null here, while createAnimation throws for it.
    EXPECT_FALSE(lib->getSymbol("unknown"));
}

TEST(AtlasLibrary, ValueSetsAcceptExactlyTheirThreeTexts) {
    struct Case {
        const char* value;
        bool symbolType;
        bool loopMode;
    };
    // No text belongs to both sets. Case and spacing count: "Graphic" and "play once" are refused
    // by both.
    const Case cases[] = {
        {"graphic", true, false},     {"movieclip", true, false},  {"button", true, false},
        {"Graphic", false, false},    {"loop", false, true},       {"playonce", false, true},
        {"singleframe", false, true}, {"play once", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolType::isValid(c.value), c.symbolType) << c.value;
        EXPECT_EQ(LoopMode::isValid(c.value), c.loopMode) << c.value;
    }
}

TEST(AtlasLibrary, MalformedDocumentsGiveAMessageAndNoLibrary) {
    const std::string goodMap = spritemap({{"p", 0, 0, 1, 1}});
    struct Case {
        const char* what;
        std::string animationJson;
        std::string spritemapJson;
    };
    // Each row breaks one rule and keeps the other document valid. Among the numbers, 1e12 is
    // beyond the 32-bit limit of 2147483647 by itself. In the overflowing timeline each duration
    // just fits, but the second keyframe starts at 1, so its end would pass the limit.
    const Case cases[] = {
        {"not an object", "[1,2]", goodMap},
        {"no ANIMATION", R"({"SYMBOL_DICTIONARY":{"Symbols":[]}})", goodMap},
        {"no SYMBOL_DICTIONARY", R"({"ANIMATION":)" + MAIN + "}", goodMap},
        {"no Symbols", R"({"ANIMATION":)" + MAIN + R"(,"SYMBOL_DICTIONARY":{}})", goodMap},
        {"Symbols not a list", R"({"ANIMATION":)" + MAIN + R"(,"SYMBOL_DICTIONARY":{"Symbols":3}})", goodMap},
        {"null symbol", animation(MAIN, {"null"}), goodMap},
        {"no TIMELINE", animation(R"({"SYMBOL_name":"main"})"), goodMap},
        {"no LAYERS", animation(R"({"SYMBOL_name":"main","TIMELINE":{}})"), goodMap},
        {"null layer", animation(symbol("main", {"null"})), goodMap},
        {"no Frames", animation(symbol("main", {R"({"Layer_name":"L"})"})), goodMap},
        {"null keyframe", animation(symbol("main", {layer("L", {"null"})})), goodMap},
        {"no elements", animation(symbol("main", {layer("L", {R"({"index":0,"duration":1})"})})), goodMap},
        {"null element", animation(symbol("main", {layer("L", {frame(0, 1, {"null"})})})), goodMap},
        {"no matrix",
         animation(symbol("main", {layer("L", {frame(0, 1, {R"({"SYMBOL_Instance":{"SYMBOL_name":"x"}})"})})})),
         goodMap},
        {"sprite without Position",
         animation(symbol("main", {layer("L", {frame(0, 1, {R"({"ATLAS_SPRITE_instance":{"name":"p"}})"})})})),
         goodMap},
        {"negative duration", animation(symbol("main", {layer("L", {frame(0, -3)})})), goodMap},
        {"negative index", animation(symbol("main", {layer("L", {frame(-2, 3)})})), goodMap},
        {"duration beyond 32 bits",
         animation(symbol("main", {layer("L", {R"({"index":0,"duration":1e12,"elements":[]})"})})), goodMap},
        {"overflowing timeline", animation(symbol("main", {layer("L", {frame(0, 2147483647), frame(1, 2147483647)})})),
         goodMap},
        {"text duration", animation(symbol("main", {layer("L", {R"({"index":0,"duration":"4","elements":[]})"})})),
         goodMap},
        {"null sprite entry", animation(MAIN), R"({"ATLAS":{"SPRITES":[null]}})"},
        {"sprite entry without SPRITE", animation(MAIN), R"({"ATLAS":{"SPRITES":[{}]}})"},
        {"SPRITES not a list", animation(MAIN), R"({"ATLAS":{"SPRITES":{}}})"},
    };
    for (const Case& c : cases) {
        // This form of create reports a bad document through the result and does not throw, so the
        // loop can go on to the next row.
        auto made = SpriteAnimationLibrary::create(parse(c.animationJson), parse(c.spritemapJson),
                                                   std::make_shared<BitmapData>(1, 1));
        EXPECT_FALSE(made.library) << c.what;
        EXPECT_FALSE(made.error.empty()) << c.what;
    }
}

TEST(AtlasLibrary, AtlasWithoutSpritesIsEmptyNotAnError) {
    // The sheet index may lack ATLAS, lack SPRITES or have an empty list; all three count as a
    // sheet without sprites. A SPRITES entry of the wrong type is still refused, as the table
    // above shows.
    for (const char* map : {R"({})", R"({"ATLAS":{}})", R"({"ATLAS":{"SPRITES":[]}})"}) {
        auto made =
            SpriteAnimationLibrary::create(parse(animation(MAIN)), parse(map), std::make_shared<BitmapData>(1, 1));
        ASSERT_TRUE(made.library) << map << ": " << made.error;
        EXPECT_TRUE(made.library->_atlas.empty());
        // Looking up a sprite that does not exist gives a null pointer, which callers have to
        // check.
        EXPECT_EQ(made.library->getSpriteData("p"), nullptr);
    }
}

TEST(AtlasLibrary, ValidationFindsUnknownSpritesCyclesAndDeepNesting) {
    const std::string map = spritemap({{"p", 0, 0, 1, 1}});
    // An empty text means that nothing is wrong.
    EXPECT_EQ(library(animation(symbol("main", {layer("L", {frame(0, 1, {sprite("p")})})})), map)->validate(), "");
    // The library itself is still created with an unknown sprite name; only validate reports it.
    EXPECT_NE(library(animation(symbol("main", {layer("L", {frame(0, 1, {sprite("zz")})})})), map)->validate(), "");
    // main -> a -> b -> a
    auto cyclic = library(animation(symbol("main", {layer("L", {frame(0, 1, {instance("a")})})}),
                                    {symbol("a", {layer("L", {frame(0, 1, {instance("b")})})}),
                                     symbol("b", {layer("L", {frame(0, 1, {instance("a")})})})}),
                          map);
    // The cycle does not pass through main, so comparing each symbol with the root alone would
    // miss it.
    EXPECT_NE(cyclic->validate().find("contains itself"), std::string::npos);

    std::vector<std::string> chain;
    // Each symbol holds an instance of the next, s0 of s1 and so on, with no name repeated. The
    // chain goes past MAX_SYMBOL_DEPTH without being a cycle, so only a depth check can report it.
    for (int i = 0; i < MAX_SYMBOL_DEPTH + 2; ++i)
        chain.push_back(
            symbol("s" + std::to_string(i), {layer("L", {frame(0, 1, {instance("s" + std::to_string(i + 1))})})}));
    auto deep = library(animation(symbol("main", {layer("L", {frame(0, 1, {instance("s0")})})}), chain), map);
    EXPECT_NE(deep->validate().find("deep"), std::string::npos);
}

}  // namespace
