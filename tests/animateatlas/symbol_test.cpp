/*
 * Checks animation symbols from their JSON description to what ends up on the display list. Small
 * helpers build that JSON as text, clipOf loads it through the fixture's library and hands back a
 * movie clip, and the tests drive either the clip or its main symbol and read back frames, labels,
 * children or pixels. Frame lookup, stepping and labels come first, then the children built from a
 * keyframe's elements, and last the access by property name. Each test makes its own clips, so no
 * playback state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "AtlasFixture.h"
#include "animateatlas/displayobject/SpriteMovieClip.h"
#include "animateatlas/displayobject/SpriteSymbol.h"

using namespace atlasfix;

namespace {

const std::string EMPTY_MAP = spritemap({});

// A main timeline of n frames on one layer, one keyframe per frame, optionally labelled.
std::string timeline(int n, const std::map<int, std::string>& labels = {}, const std::string& name = "main") {
    std::vector<std::string> frames;
    for (int i = 0; i < n; ++i) {
        auto it = labels.find(i);
        // A frame missing from the map gets an empty name, which must count as no label:
        // timeline(3) is later expected to report no labels at all.
        frames.push_back(frame(i, 1, {}, it == labels.end() ? "" : it->second));
    }
    return symbol(name, {layer("L", frames)});
}

// The caller gets the clip without the library that made it. Tests that look into the symbol pools
// call library() themselves and keep the result.
std::shared_ptr<SpriteMovieClip> clipOf(const std::string& animationJson, const std::string& map = EMPTY_MAP,
                                        std::shared_ptr<BitmapData> texture = nullptr) {
    return library(animationJson, map, texture)->createAnimation(true);
}

// A symbol without layers reports none, still lasts one frame, and offers itself as the single
// entry of get_layers(), so code walking the layers finds something to draw into.
TEST(AtlasSymbol, FrameCountIsTheLongestLayerAndAtLeastOne) {
    auto none = clipOf(animation(symbol("main", {})));
    EXPECT_EQ(none->get_numLayers(), 0);
    EXPECT_EQ(none->get_numFrames(), 1);
    ASSERT_EQ(none->get_layers().size(), 1u);
    EXPECT_EQ(none->get_layers()[0], none->symbol.get());

    auto empty = clipOf(animation(symbol("main", {layer("L", {})})));
    EXPECT_EQ(empty->get_numFrames(), 1);

    // First keyframe at 3, lasting 2 and 4: nine frames; the longest layer counts.
    auto nine = clipOf(animation(symbol("main", {layer("A", {frame(3, 2), frame(5, 4)}), layer("B", {frame(0, 5)})})));
    // Layer A ends at 5 + 4 = 9 and B at 5. Adding up A's durations would give 6, so the gap
    // before its first keyframe has to count.
    EXPECT_EQ(nine->get_numFrames(), 9);
}

// A covers frames 0 to 2 and B 3 to 4, the end being exclusive. The pointers themselves are
// compared: frames inside one keyframe must yield the same FrameData object. A frame past the end,
// a negative frame and an unknown layer all give null.
TEST(AtlasSymbol, KeyframeLookupByInterval) {
    auto clip = clipOf(animation(symbol("main", {layer("L", {frame(0, 3, {}, "A"), frame(3, 2, {}, "B")})})));
    SpriteSymbol& s = *clip->symbol;
    const FrameData* a = s.getFrameData(0, 0);
    const FrameData* b = s.getFrameData(0, 3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, std::optional<std::string>("A"));
    EXPECT_EQ(b->name, std::optional<std::string>("B"));
    for (int f : {1, 2}) EXPECT_EQ(s.getFrameData(0, f), a) << f;
    EXPECT_EQ(s.getFrameData(0, 4), b);
    EXPECT_EQ(s.getFrameData(0, 5), nullptr);
    EXPECT_EQ(s.getFrameData(0, -1), nullptr);
    EXPECT_EQ(s.getFrameData(1, 0), nullptr);
}

TEST(AtlasSymbol, OverlappingKeyframesLetTheLaterOneWin) {
    // A covers 0..5, B (later in the list) 2..3, C 4..1003, D (zero length) nothing.
    auto clip = clipOf(animation(symbol("main", {layer("L", {frame(0, 6, {}, "A"), frame(2, 2, {}, "B"),
                                                             frame(4, 1000, {}, "C"), frame(1, 0, {}, "D")})})));
    SpriteSymbol& s = *clip->symbol;
    struct Case {
        int frame;
        const char* keyframe;
    };
    // Frame 1 stays with A although D starts there, because D has no length. Frame 5 lies in both
    // A and C and goes to C, the later entry. 1004 is 4 + 1000, the first frame nobody covers.
    const Case cases[] = {{0, "A"}, {1, "A"}, {2, "B"}, {3, "B"}, {4, "C"}, {5, "C"}, {1003, "C"}, {1004, nullptr}};
    for (const Case& c : cases) {
        const FrameData* f = s.getFrameData(0, c.frame);
        // Null is handled on its own branch because a std::string must not be built from a null
        // pointer.
        if (c.keyframe == nullptr) EXPECT_EQ(f, nullptr) << c.frame;
        else ASSERT_TRUE(f && f->name == std::optional<std::string>(c.keyframe)) << c.frame;
    }
}

// Negative values wrap in all three modes, and playonce clamps only what lies past the end. With
// 10 frames, -11 leaves remainder -1, which becomes 9; INT_MIN leaves -8, which becomes 2. Both
// int limits are in the table because negating or adding before taking the remainder could
// overflow.
TEST(AtlasSymbol, FrameRuleWrapsLoopsAndClampsPlayOnce) {
    auto clip = clipOf(animation(timeline(10)));
    SpriteSymbol& s = *clip->symbol;
    struct Case {
        const char* mode;
        int value;
        int frame;
    };
    const Case cases[] = {
        {"loop", 10, 0},      {"loop", -1, 9},      {"loop", 23, 3},        {"loop", -10, 0},
        {"loop", INT_MIN, 2}, {"loop", INT_MAX, 7}, {"singleframe", 23, 3}, {"playonce", 15, 9},
        {"playonce", -1, 9},  {"playonce", -11, 9}, {"playonce", 4, 4},     {"playonce", INT_MIN, 2},
    };
    for (const Case& c : cases) {
        // The mode is set before the frame because the setter applies the rule of the current
        // mode: 15 set under loop would already have become 5 before playonce could clamp it to 9.
        s.set_loopMode(c.mode);
        s.set_currentFrame(c.value);
        EXPECT_EQ(s.get_currentFrame(), c.frame) << c.mode << " " << c.value;
    }
    // The mode is still playonce here, left by the last row of the table.
    EXPECT_EQ(s.set_currentFrame(-1), 9);  // the value after the wrap toward positive

    s.set_loopMode("playonce");
    s.set_currentFrame(9);
    s.nextFrame();
    EXPECT_EQ(s.get_currentFrame(), 9);
    // Stepping back from 0 asks for -1, which wraps to 9 even in playonce; only the forward
    // direction stops at the end.
    s.set_currentFrame(0);
    s.prevFrame();
    EXPECT_EQ(s.get_currentFrame(), 9);

    // In singleframe neither direction moves the frame. The steps are uneven, one forward and two
    // back, so steps that did move could not cancel out and hide it.
    s.set_loopMode("singleframe");
    s.set_currentFrame(4);
    s.nextFrame();
    s.prevFrame();
    s.prevFrame();
    EXPECT_EQ(s.get_currentFrame(), 4);
}

// A refused value must throw before anything is stored. FAIL() is reached when the setter accepts
// the value, and the messages are compared word for word. Names are case-sensitive: "Graphic" is
// refused while "graphic" is the type the clip already has.
TEST(AtlasSymbol, SettersRefuseUnknownModesAndKeepTheOldValue) {
    auto clip = clipOf(animation(timeline(2)));
    clip->set_loopMode("playonce");
    try {
        clip->set_loopMode("bounce");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid loop mode: bounce");
    }
    EXPECT_EQ(clip->get_loopMode(), "playonce");
    try {
        clip->set_type("Graphic");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid symbol type: Graphic");
    }
    EXPECT_EQ(clip->get_type(), "graphic");
    // The layers exist once the clip has been created, so asking for them again is a logic error.
    EXPECT_THROW(clip->symbol->createLayers(), std::logic_error);
}

// One nextFrame on a main symbol of type movieclip moves it two frames, 0 to 2. In singleframe one
// of the two steps is held back and the other still counts, so the same call goes from 2 to 3.
TEST(AtlasSymbol, MovieClipSymbolAdvancesTwicePerOwnStep) {
    auto clip = clipOf(animation(timeline(10)));
    clip->set_type("movieclip");
    clip->symbol->nextFrame();
    EXPECT_EQ(clip->get_currentFrame(), 2);
    clip->set_loopMode("singleframe");
    clip->symbol->nextFrame();
    EXPECT_EQ(clip->get_currentFrame(), 3);
}

// The current label is the last one at or before the frame, so frame 5 still belongs to "idle".
// The next label wraps round: after "run" comes "idle" again. An unknown name gives frame -1.
TEST(AtlasSymbol, LabelsInTimelineOrder) {
    auto clip = clipOf(animation(timeline(20, {{0, "idle"}, {10, "run"}})));
    EXPECT_EQ(clip->getFrameLabels(), (std::vector<std::string>{"idle", "run"}));
    clip->set_currentFrame(5);
    EXPECT_EQ(clip->get_currentLabel(), std::optional<std::string>("idle"));
    EXPECT_EQ(clip->symbol->getNextLabel(), std::optional<std::string>("run"));
    EXPECT_EQ(clip->symbol->getNextLabel(std::string("run")), std::optional<std::string>("idle"));
    clip->set_currentFrame(10);
    EXPECT_EQ(clip->get_currentLabel(), std::optional<std::string>("run"));
    EXPECT_EQ(clip->getFrame("jump"), -1);
    clip->set_currentLabel("run");
    EXPECT_EQ(clip->get_currentFrame(), 10);

    auto late = clipOf(animation(timeline(8, {{4, "late"}})));
    // Frame 0 lies before the only label, yet that label is reported and not an empty result.
    EXPECT_EQ(late->get_currentLabel(), std::optional<std::string>("late"));

    // Same frame on two layers: layer 0 (the back-most, last in the file) first. One name used
    // twice: the earlier frame.
    auto two = clipOf(animation(symbol("main", {layer("front", {frame(0, 2, {}, "onFront"), frame(2, 8, {}, "dup")}),
                                                layer("back", {frame(0, 8, {}, "onBack"), frame(8, 2, {}, "dup")})})));
    EXPECT_EQ(two->getFrameLabels(), (std::vector<std::string>{"onBack", "onFront", "dup", "dup"}));
    EXPECT_EQ(two->getFrame("dup"), 2);

    auto none = clipOf(animation(timeline(3)));
    // Without labels both lookups return an empty optional, so callers have to test the result
    // before using it.
    EXPECT_FALSE(none->get_currentLabel());
    EXPECT_FALSE(none->symbol->getNextLabel());
    EXPECT_TRUE(none->getFrameLabels().empty());
}

// Time adds up in frameElapsed and whole frame lengths are taken off it. At 24 frames a second one
// frame lasts about 41.67 ms: 42 makes one step and leaves 0.33, while 20 and then 21 make none
// and keep 41. Going back, -100 makes two steps, from 0 to 8, and leaves about -16.67. A rate of
// zero or below neither moves nor collects time.
TEST(AtlasMovieClip, TimeDrivenSteps) {
    struct Case {
        std::optional<double> framerate;
        std::vector<int> deltas;
        int frame;        // from frame 0 of 10, looping
        double leftover;  // frameElapsed afterwards
    };
    const double d24 = 1000.0 / 24;
    const Case cases[] = {
        {std::nullopt, {42}, 1, 42 - d24},
        {std::nullopt, {41}, 0, 41},
        {std::nullopt, {-100}, 8, -100 + 2 * d24},
        {std::nullopt, {20, 21}, 0, 41},
        {12.0, {84}, 1, 84 - 1000.0 / 12},
        {0.0, {1000}, 0, 0},
        {-5.0, {1000}, 0, 0},
    };
    for (const Case& c : cases) {
        auto clip = clipOf(animation(timeline(10)));
        // Rows without a rate run on the clip's own default, which the expected values take to be
        // 24.
        if (c.framerate) clip->set_framerate(*c.framerate);
        for (int d : c.deltas) clip->update(d);
        EXPECT_EQ(clip->get_currentFrame(), c.frame);
        EXPECT_NEAR(clip->frameElapsed, c.leftover, 1e-9);
    }
    auto clip = clipOf(animation(timeline(10), {}, R"({"framerate":30})"));
    // A rate set by hand wins over the 30 given in the animation's metadata.
    clip->set_framerate(12);
    EXPECT_EQ(clip->get_framerate(), 12);
}

// Drawing: child symbols per element, reused, pooled and given frames.

std::string twoPieces() { return spritemap({{"p", 0, 0, 2, 2}, {"q", 2, 0, 2, 2}}); }

// A child keeps its slot as long as the element there names the same symbol. From a, b to a, a the
// first child stays and b goes to the pool under its name; from a, a to a the surplus second child
// is pooled. The library is held in lib so that its pools can be read.
TEST(AtlasDrawing, ChildSlotsAreReusedReplacedAndPooled) {
    auto lib = library(animation(symbol("main", {layer("L", {frame(0, 1, {instance("a"), instance("b")}),
                                                             frame(1, 1, {instance("a"), instance("a")}),
                                                             frame(2, 1, {instance("a")})})}),
                                 {symbol("a", {layer("L", {frame(0, 1)})}), symbol("b", {layer("L", {frame(0, 1)})})}),
                       twoPieces());
    auto clip = lib->createAnimation(true);
    SpriteSymbol& main = *clip->symbol;
    // Setting the frame is enough to build the children; no update() is needed before counting
    // them.
    main.set_currentFrame(0);
    ASSERT_EQ(main.numChildren(), 2);
    auto a0 = main.getChildAt(0);
    auto b0 = std::dynamic_pointer_cast<SpriteSymbol>(main.getChildAt(1));
    ASSERT_TRUE(b0);
    EXPECT_EQ(b0->get_symbolName(), "b");

    main.set_currentFrame(1);
    EXPECT_EQ(main.getChildAt(0), a0);
    EXPECT_NE(main.getChildAt(1), b0);
    EXPECT_EQ(b0->parent(), nullptr);
    ASSERT_EQ(lib->getSymbolPool("b").size(), 1u);
    EXPECT_EQ(lib->getSymbolPool("b")[0], b0);

    auto a1 = std::dynamic_pointer_cast<SpriteSymbol>(main.getChildAt(1));
    main.set_currentFrame(2);
    EXPECT_EQ(main.numChildren(), 1);
    ASSERT_EQ(lib->getSymbolPool("a").size(), 1u);
    EXPECT_EQ(lib->getSymbolPool("a")[0], a1);

    // Back to frame 0: the pooled b comes back.
    main.set_currentFrame(0);
    EXPECT_EQ(main.getChildAt(1), b0);
}

// Slots follow the position in the element list. The empty element "{}" uses up slot 1 without
// touching the child left there by frame 0, so the last b lands in slot 2.
TEST(AtlasDrawing, ElementWithoutInstanceLeavesItsSlot) {
    auto lib = library(animation(symbol("main", {layer("L", {frame(0, 1, {instance("a"), instance("a"), instance("a")}),
                                                             frame(1, 1, {instance("b"), "{}", instance("b")})})}),
                                 {symbol("a", {}), symbol("b", {})}),
                       twoPieces());
    auto clip = lib->createAnimation(true);
    SpriteSymbol& main = *clip->symbol;
    main.set_currentFrame(0);
    auto middle = main.getChildAt(1);
    main.set_currentFrame(1);
    ASSERT_EQ(main.numChildren(), 3);
    EXPECT_EQ(main.getChildAt(1), middle);
    EXPECT_EQ(std::dynamic_pointer_cast<SpriteSymbol>(main.getChildAt(0))->get_symbolName(), "b");
    EXPECT_EQ(std::dynamic_pointer_cast<SpriteSymbol>(main.getChildAt(2))->get_symbolName(), "b");
}

TEST(AtlasDrawing, GraphicChildFrameByLoopMode) {
    // firstFrame 2 on a 4-frame child, the parent 3 frames into the keyframe.
    struct Case {
        const char* loop;
        int frame;
    };
    // The child is asked for 2 + 3 = 5. Looping over 4 frames gives 1, playonce stops at 3, and
    // singleframe ignores the parent's progress and stays on 2.
    const Case cases[] = {{"loop", 1}, {"playonce", 3}, {"singleframe", 2}};
    for (const Case& c : cases) {
        // The text starts with a comma because it is appended to fields the instance already has.
        std::string extra = R"(,"symbolType":"graphic","firstFrame":2,"loop":")" + std::string(c.loop) + "\"";
        auto clip =
            clipOf(animation(symbol("main", {layer("L", {frame(0, 1), frame(1, 5, {instance("child", 0, 0, extra)})})}),
                             {timeline(4, {}, "child")}));
        clip->set_currentFrame(4);
        auto child = std::dynamic_pointer_cast<SpriteSymbol>(clip->symbol->getChildAt(0));
        ASSERT_TRUE(child) << c.loop;
        EXPECT_EQ(child->get_currentFrame(), c.frame) << c.loop;
    }
}

TEST(AtlasDrawing, ColourKeysAreReadAsSpelled) {
    struct Case {
        std::string color;
        ColorTransform expected;
    };
    ColorTransform half;
    half.redMultiplier = 0.5;
    ColorTransform offsets;
    offsets.alphaOffset = -10;
    offsets.greenOffset = 20;
    // Capitals matter key by key: RedMultiplier and AlphaOffset are read with a capital,
    // greenOffset without one. The other spellings are ignored, so the alphaOffset of 99 must not
    // replace -10.
    const Case cases[] = {
        {R"({"RedMultiplier":0.5})", half},
        {R"({"redMultiplier":0.5})", ColorTransform()},
        {R"({"AlphaOffset":-10,"greenOffset":20,"alphaOffset":99})", offsets},
    };
    for (const Case& c : cases) {
        auto clip = clipOf(
            animation(symbol("main", {layer("L", {frame(0, 1, {instance("s", 0, 0, ",\"color\":" + c.color)})})}),
                      {symbol("s", {})}));
        clip->set_currentFrame(0);
        clip->symbol->update();
        auto child = clip->symbol->getChildAt(0);
        ASSERT_TRUE(child);
        const ColorTransform& t = child->colorTransform;
        EXPECT_EQ(t.redMultiplier, c.expected.redMultiplier) << c.color;
        EXPECT_EQ(t.greenMultiplier, c.expected.greenMultiplier) << c.color;
        EXPECT_EQ(t.alphaMultiplier, c.expected.alphaMultiplier) << c.color;
        EXPECT_EQ(t.greenOffset, c.expected.greenOffset) << c.color;
        EXPECT_EQ(t.alphaOffset, c.expected.alphaOffset) << c.color;
    }
}

// Runs update() first so that the children match the current frame. The result is null when the
// first child is not a symbol, so callers assert it before use.
std::shared_ptr<SpriteSymbol> firstChild(SpriteMovieClip& clip) {
    clip.symbol->update();
    return std::dynamic_pointer_cast<SpriteSymbol>(clip.symbol->getChildAt(0));
}

TEST(AtlasDrawing, SheetPiecesArePlacedCopiedOnceAndClippedToTheSheet) {
    auto texture = sheet(8, 8, {});
    // A turned piece 4 wide at (10, 20) sits at x 10, y 24, turned -90 degrees.
    auto turned = clipOf(animation(symbol("main", {layer("L", {frame(0, 2, {sprite("r", 10, 20)})})})),
                         spritemap({{"r", 0, 0, 4, 2, true}}), texture);
    auto piece = firstChild(*turned);
    ASSERT_TRUE(piece && piece->bitmap());
    // The matrix maps a sheet point (x, y) to (y + 10, 24 - x). The 4 by 2 piece thus fills x 10
    // to 12 and y 20 to 24: its upper left corner stays at (10, 20), which is why the width of 4
    // is added to y.
    const Matrix& m = piece->bitmap()->matrix();
    EXPECT_EQ(m.a, 0);
    EXPECT_EQ(m.b, -1);
    EXPECT_EQ(m.c, 1);
    EXPECT_EQ(m.d, 0);
    EXPECT_EQ(m.tx, 10);
    EXPECT_EQ(m.ty, 24);
    EXPECT_EQ(piece->getChildAt(0), piece->bitmap());

    // The same piece on the next frame copies nothing.
    auto pixels = piece->bitmap()->bitmapData;
    turned->set_currentFrame(1);
    EXPECT_EQ(firstChild(*turned)->bitmap()->bitmapData, pixels);

    // A rectangle reaching past the sheet is cut at its edge.
    auto big = clipOf(animation(symbol("main", {layer("L", {frame(0, 1, {sprite("huge")})})})),
                      spritemap({{"huge", 6, 5, 100000, 100000}}), texture);
    auto hugePiece = firstChild(*big);
    ASSERT_TRUE(hugePiece && hugePiece->bitmap());
    // From (6, 5) an 8 by 8 sheet has 8 - 6 = 2 columns and 8 - 5 = 3 rows left. Without the cut
    // the copy would ask for 100000 by 100000 pixels.
    EXPECT_EQ(hugePiece->bitmap()->bitmapData->width(), 2);
    EXPECT_EQ(hugePiece->bitmap()->bitmapData->height(), 3);
}

TEST(AtlasDrawing, UnknownSpritesAndBitmapsOnOrdinarySymbolsDrawNothing) {
    auto texture = sheet(4, 4, {{{"p", 0, 0, 4, 4}, 0xFFFF0000}});
    auto unknown = clipOf(animation(symbol("main", {layer("L", {frame(0, 1, {sprite("zz")})})})),
                          spritemap({{"p", 0, 0, 4, 4}}), texture);
    auto piece = firstChild(*unknown);
    ASSERT_TRUE(piece);
    // The unknown sprite still gets a symbol in its slot, but that symbol stays empty and adds
    // nothing to the bounds.
    EXPECT_EQ(piece->numChildren(), 0);
    EXPECT_TRUE(unknown->contentBounds().isEmpty());

    // "s" has a layer; the bitmap on its instance is ignored and stepping walks only symbols.
    std::string withBitmap = R"(,"bitmap":{"name":"p","Position":{"x":0,"y":0}},"symbolType":"movieclip")";
    auto clip = clipOf(animation(symbol("main", {layer("L", {frame(0, 3, {instance("s", 0, 0, withBitmap)})})}),
                                 {symbol("s", {layer("L", {frame(0, 2, {sprite("p")})})})}),
                       spritemap({{"p", 0, 0, 4, 4}}), texture);
    auto s = firstChild(*clip);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->bitmap());
    clip->symbol->nextFrame();
    clip->symbol->prevFrame();
    // The one child comes from the symbol's own layer. A bitmap taken from the instance would show
    // up here as a second child.
    EXPECT_EQ(s->numChildren(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SpriteSymbol>(s->getChildAt(0)));
}

TEST(AtlasDrawing, FiltersChangeNothing) {
    auto texture = sheet(2, 2, {{{"p", 0, 0, 2, 2}, 0xFF00FF00}});
    // Draws the 2 by 2 piece at (1, 1) on a clear 4 by 4 picture. The free pixel on each side is
    // where a blur or glow would spill, so comparing all pixels would reveal one.
    auto render = [&](const std::string& extra) {
        auto clip = clipOf(animation(symbol("main", {layer("L", {frame(0, 1, {instance("s", 1, 1, extra)})})}),
                                     {symbol("s", {layer("L", {frame(0, 1, {sprite("p")})})})}),
                           spritemap({{"p", 0, 0, 2, 2}}), texture);
        clip->symbol->update();
        BitmapData out(4, 4, true, 0);
        clip->drawInto(out);
        return out.pixelVector();
    };
    EXPECT_EQ(render(R"(,"filters":{"BlurFilter":{"blurX":4,"blurY":4,"quality":1},"GlowFilter":{}})"), render(""));
}

}  // namespace

#include "core/Reflect.h"

namespace {

// Property access by name has to go through the setters and not write fields directly: a label
// moves the frame to 10, 23 wraps to 3 on 20 frames, and a bad loop mode throws through Reflect
// unchanged.
TEST(AtlasMovieClip, ReachableByName) {
    auto clip = clipOf(animation(timeline(20, {{0, "idle"}, {10, "run"}})));
    Dynamic d = dynamicOf(clip);
    Reflect::setProperty(d, "currentLabel", Dynamic("run"));
    EXPECT_EQ(Reflect::getProperty(d, "currentFrame").toInt(), 10);
    Reflect::setProperty(d, "currentFrame", Dynamic(23));
    EXPECT_EQ(clip->get_currentFrame(), 3);
    EXPECT_EQ(Reflect::getProperty(d, "currentLabel").toString(), "idle");
    Reflect::setProperty(d, "framerate", Dynamic(12.0));
    EXPECT_EQ(clip->get_framerate(), 12);
    EXPECT_THROW(Reflect::setProperty(d, "loopMode", Dynamic("bounce")), std::invalid_argument);
    // From here on this variable hides the fixture's symbol() helper.
    Dynamic symbol = Reflect::getProperty(d, "symbol");
    EXPECT_EQ(Reflect::getProperty(symbol, "symbolName").toString(), "main");
    EXPECT_EQ(Reflect::getProperty(symbol, "numFrames").toInt(), 20);
}

}  // namespace
