/*
 * Runs the frame maker on whole atlases and checks the frames, their bitmaps and the traced text.
 * Most tests go through build, which puts the documents and the sheet into a memory atlas,
 * captures the trace while the frames are made, and returns both. A refused atlas gives null
 * frames and a message, whereas a label that matches nothing gives an empty collection, so the
 * tests treat the two differently. The last test repeats the work from real files in a mod folder,
 * using the default lookup.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>

#include "AtlasFixture.h"
#include "Paths.h"
#include "support/TestGameFolder.h"
#include "support/TraceCapture.h"

using namespace atlasfix;

namespace {

// Colours are packed as alpha, red, green, blue from the high byte down: RED is opaque, BLUE has
// alpha 0x80.
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0x800000FF;

// The frames are null when the atlas was refused; output then holds the reason, which is why many
// assertions print it.
struct Built {
    std::shared_ptr<FlxFramesCollection> frames;
    std::string output;
};

// Labels left as nullopt ask for every label in the atlas, while an empty list asks for none.
Built build(const std::string& animationJson, const std::string& spritemapJson, std::shared_ptr<BitmapData> texture,
            const std::optional<std::vector<std::string>>& labels = std::nullopt) {
    MemoryAtlas atlas;
    atlas.put("char", animationJson, spritemapJson, std::move(texture));
    // The capture has to exist before construct runs, or the messages of the load would be missed.
    TraceCapture capture;
    Built b;
    b.frames = AtlasFrameMaker::construct("char", labels, false, atlas.sources());
    b.output = capture.text();
    return b;
}

std::vector<std::string> names(const FlxFramesCollection& c) {
    std::vector<std::string> n;
    for (auto& f : c.frames) n.push_back(f->name);
    return n;
}

// Gives the names the frame maker uses: sequence("a", 2) is a0, a1. A count of 0 gives an empty
// list.
std::vector<std::string> sequence(const std::string& label, int count) {
    std::vector<std::string> n;
    for (int i = 0; i < count; ++i) n.push_back(label + std::to_string(i));
    return n;
}

// The first list is taken by value, so it can be extended without touching the caller's.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 20 frames: idle from 0, sing from 8, a 2x2 piece on every frame.
std::string idleSing() {
    return animation(
        symbol("main", {layer("L", {frame(0, 8, {sprite("p")}, "idle"), frame(8, 12, {sprite("p")}, "sing")})}));
}
const std::string PIECE_MAP = spritemap({{"p", 0, 0, 2, 2}});
// Asked for anew by each build, so that no bitmap has to be kept as a global next to PIECE_MAP.
std::shared_ptr<BitmapData> pieceSheet() { return sheet(2, 2, {{{"p", 0, 0, 2, 2}, RED}}); }

TEST(AtlasFrameMaker, FramesAreNamedByLabelInTheOrderAsked) {
    struct Case {
        std::optional<std::vector<std::string>> labels;
        std::vector<std::string> expected;
    };
    // The frames follow the order of the request, not of the timeline: asking for sing, idle puts
    // the twelve sing frames first. An unknown label and an empty request both give a collection
    // without frames, not null.
    const Case cases[] = {
        {std::nullopt, concat(sequence("idle", 8), sequence("sing", 12))},
        {std::vector<std::string>{"sing"}, sequence("sing", 12)},
        {std::vector<std::string>{"sing", "idle"}, concat(sequence("sing", 12), sequence("idle", 8))},
        {std::vector<std::string>{"jump"}, {}},
        {std::vector<std::string>{}, {}},
    };
    for (const Case& c : cases) {
        Built b = build(idleSing(), PIECE_MAP, pieceSheet(), c.labels);
        ASSERT_TRUE(b.frames) << b.output;
        EXPECT_EQ(names(*b.frames), c.expected);
        EXPECT_EQ(b.frames->type, FlxFrameCollectionType::IMAGE);
    }
    Built all = build(idleSing(), PIECE_MAP, pieceSheet());
    // With no labels asked for, the trace lists those found in the atlas, in timeline order.
    EXPECT_NE(all.output.find("Creating: [idle,sing]"), std::string::npos) << all.output;
}

TEST(AtlasFrameMaker, TwoKeyframesRenderPixelForPixel) {
    // Frame 0: the red 4x4 piece at (1, 2). Frame 1: a symbol at (3, 0) holding the translucent
    // blue 2x3 piece, with a red offset of 255.
    auto texture = sheet(8, 4, {{{"r", 0, 0, 4, 4}, RED}, {{"b", 4, 0, 2, 3}, BLUE}});
    // The colour offset sits on the instance, not on the piece, so it has to be carried down into
    // the nested symbol when that is drawn.
    std::string tinted = instance("blue", 3, 0, R"(,"color":{"redOffset":255})");
    std::string doc =
        animation(symbol("main", {layer("L", {frame(0, 1, {sprite("r", 1, 2)}, "go"), frame(1, 1, {tinted})})}),
                  {symbol("blue", {layer("L", {frame(0, 1, {sprite("b")})})})});
    Built b = build(doc, spritemap({{"r", 0, 0, 4, 4}, {"b", 4, 0, 2, 3}}), texture);
    ASSERT_TRUE(b.frames) << b.output;
    ASSERT_EQ(names(*b.frames), (std::vector<std::string>{"go0", "go1"}));

    // The bitmap is w by h. The filled area runs from (x0, y0) up to but not including (x1, y1).
    struct Expect {
        int w, h;
        int x0, y0, x1, y1;
        uint32_t inside;
    };
    // Frame 0 holds a 4x4 piece at (1, 2) and so reaches 5x6. Frame 1 holds a 2x3 piece at (3, 0)
    // and reaches 5x3. The offset turns 0x800000FF into 0x80FF00FF: red is raised to full and
    // alpha stays 0x80.
    const Expect expect[] = {{5, 6, 1, 2, 5, 6, RED}, {5, 3, 3, 0, 5, 3, 0x80FF00FF}};
    for (int i = 0; i < 2; ++i) {
        const auto& f = b.frames->frames[size_t(i)];
        ASSERT_TRUE(f->parent && f->parent->bitmap());
        const BitmapData& bmp = *f->parent->bitmap();
        const Expect& e = expect[i];
        ASSERT_EQ(bmp.width(), e.w);
        ASSERT_EQ(bmp.height(), e.h);
        EXPECT_EQ(f->frame, FlxRect(0, 0, e.w, e.h));
        // Both frames report 5x6, the size of the label's first frame, although the second bitmap
        // is only 3 pixels high.
        EXPECT_EQ(f->sourceSize.x, 5);
        EXPECT_EQ(f->sourceSize.y, 6);
        EXPECT_EQ(f->offset.x, 0);
        EXPECT_FALSE(f->rotated());
        for (int y = 0; y < e.h; ++y)
            for (int x = 0; x < e.w; ++x) {
                bool in = x >= e.x0 && x < e.x1 && y >= e.y0 && y < e.y1;
                // Pixels outside the piece must be exactly 0, which catches smeared edges and tint
                // applied to empty space.
                EXPECT_EQ(bmp.getPixel32(x, y), in ? e.inside : 0u) << "frame " << i << " at " << x << "," << y;
            }
    }
    // Each frame has a graphic of its own; the collection sits on the sheet.
    EXPECT_NE(b.frames->frames[0]->parent, b.frames->frames[1]->parent);
    ASSERT_TRUE(b.frames->parent);
    // The collection's parent holds the very bitmap that was passed in, not a copy.
    EXPECT_EQ(b.frames->parent->bitmap(), texture);
}

TEST(AtlasFrameMaker, BitmapsReachFromTheOriginToTheFarEdgeOfTheContent) {
    auto texture = sheet(100, 50, {{{"w", 0, 0, 100, 50}, RED}});
    const std::string map = spritemap({{"w", 0, 0, 100, 50}});
    struct Case {
        const char* what;
        std::string element;
        int w, h;
    };
    // The third argument of matrix is the horizontal scale: 100 pixels times 1.007 is 100.7, and
    // the fraction is dropped to give 100.
    std::string stretched = R"({"SYMBOL_Instance":{"SYMBOL_name":"wide","Matrix3D":)" + matrix(0, 0, 1.007, 1) + "}}";
    // Size is measured from the origin, not from the content's left edge: x 10 plus 100 gives 110,
    // y -5 plus 50 gives 45. The last piece ends at x -100 and y -50, so nothing is left to show
    // and the bitmap shrinks to the smallest size, 1x1.
    const Case cases[] = {
        {"x 10..110, y -5..45", sprite("w", 10, -5), 110, 45},
        {"width 100.7", stretched, 100, 50},
        {"left of and above the origin only", sprite("w", -200, -100), 1, 1},
    };
    for (const Case& c : cases) {
        Built b = build(animation(symbol("main", {layer("L", {frame(0, 1, {c.element}, "x")})}),
                                  {symbol("wide", {layer("L", {frame(0, 1, {sprite("w")})})})}),
                        map, texture);
        ASSERT_TRUE(b.frames && b.frames->numFrames() == 1) << c.what << b.output;
        const BitmapData& bmp = *b.frames->frames[0]->parent->bitmap();
        EXPECT_EQ(bmp.width(), c.w) << c.what;
        EXPECT_EQ(bmp.height(), c.h) << c.what;
    }
    // The strip left of x 10 stays transparent.
    Built b = build(animation(symbol("main", {layer("L", {frame(0, 1, {sprite("w", 10, -5)}, "x")})})), map, texture);
    const BitmapData& bmp = *b.frames->frames[0]->parent->bitmap();
    // Columns 0 to 9 lie before the piece, so column 9 is empty and column 10 is the first red
    // one. Row 0 is already red because the piece starts above the origin.
    EXPECT_EQ(bmp.getPixel32(9, 0), 0u);
    EXPECT_EQ(bmp.getPixel32(10, 0), RED);

    // Stretched far past what a pixel index holds, the piece still covers its whole frame.
    const std::string vast = R"({"SYMBOL_Instance":{"SYMBOL_name":"wide","Matrix3D":)" + matrix(0, 0, 1e9, 1) + "}}";
    // A scale of 1e9 makes the 100 pixel piece 1e11 wide, more than a 32-bit integer can hold.
    Built far = build(animation(symbol("main", {layer("L", {frame(0, 1, {vast}, "x")})}),
                                {symbol("wide", {layer("L", {frame(0, 1, {sprite("w")})})})}),
                      map, texture);
    ASSERT_TRUE(far.frames && far.frames->numFrames() == 1) << far.output;
    const BitmapData& wide = *far.frames->frames[0]->parent->bitmap();
    // The width is held to 4096 instead of following the content.
    EXPECT_EQ(wide.width(), 4096);
    // The first and the last column are both checked, since coordinates that overflowed while
    // drawing could leave either end of the row empty.
    EXPECT_EQ(wide.getPixel32(0, 10), RED);
    EXPECT_EQ(wide.getPixel32(4095, 10), RED);
}

TEST(AtlasFrameMaker, EmptyFramesBecomeOneTransparentPixel) {
    // The keyframe lasts two frames and has no elements. Each frame still gets a bitmap, so code
    // that follows parent->bitmap() needs no special case.
    Built b = build(animation(symbol("main", {layer("L", {frame(0, 2, {}, "none")})})), PIECE_MAP, pieceSheet());
    ASSERT_TRUE(b.frames);
    ASSERT_EQ(b.frames->numFrames(), 2);
    for (auto& f : b.frames->frames) {
        const BitmapData& bmp = *f->parent->bitmap();
        EXPECT_EQ(bmp.width(), 1);
        EXPECT_EQ(bmp.height(), 1);
        EXPECT_EQ(bmp.getPixel32(0, 0), 0u);
        EXPECT_EQ(f->frame, FlxRect(0, 0, 1, 1));
    }
}

TEST(AtlasFrameMaker, LabelSizeComesFromItsFirstFrame) {
    auto texture = sheet(90, 60, {{{"big", 0, 0, 90, 60}, RED}});
    std::string doc =
        animation(symbol("main", {layer("L", {frame(0, 1, {sprite("small")}, "run"), frame(1, 1, {sprite("big")})})}));
    // The small sprite is declared as 80x60 on the same corner of the sheet as the 90x60 one, so
    // the two frames differ in width only.
    Built b = build(doc, spritemap({{"small", 0, 0, 80, 60}, {"big", 0, 0, 90, 60}}), texture);
    ASSERT_TRUE(b.frames && b.frames->numFrames() == 2);
    for (auto& f : b.frames->frames) {
        EXPECT_EQ(f->sourceSize.x, 80);
        EXPECT_EQ(f->sourceSize.y, 60);
    }
    // The frame's own rectangle still covers its whole bitmap; only sourceSize is taken from the
    // first frame.
    EXPECT_EQ(b.frames->frames[1]->frame, FlxRect(0, 0, 90, 60));
}

TEST(AtlasFrameMaker, LabelQuirksOfSharedFramesAndNames) {
    // Two labels on frame 0: the one first in label order reports no frames.
    std::string sameFrame = animation(symbol(
        "main", {layer("front", {frame(0, 3, {sprite("p")}, "second")}), layer("back", {frame(0, 3, {}, "first")})}));
    // A label runs up to the start of the next one. The back layer comes first in label order, so
    // "first" runs from 0 to 0 and has no frames, while "second" gets all three.
    Built shared = build(sameFrame, PIECE_MAP, pieceSheet());
    ASSERT_TRUE(shared.frames);
    EXPECT_EQ(names(*shared.frames), sequence("second", 3));

    // A name used twice: frames from its first use up to the next label.
    std::string twice =
        animation(symbol("main", {layer("L", {frame(0, 2, {sprite("p")}, "a"), frame(2, 3, {sprite("p")}, "b"),
                                              frame(5, 4, {sprite("p")}, "a")})}));
    // Here "a" starts at 0 and again at 5, with "b" at 2. The lookup by name stops at the first
    // "a", which ends where "b" begins, so the result is a0 and a1 and the later four frames are
    // not reached.
    Built dup = build(twice, PIECE_MAP, pieceSheet(), std::vector<std::string>{"a"});
    ASSERT_TRUE(dup.frames);
    EXPECT_EQ(names(*dup.frames), sequence("a", 2));

    // Label a of 12 frames and label a1: a10 and a11 are made twice, the first ones stay.
    auto texture = sheet(4, 4, {{{"p", 0, 0, 2, 2}, RED}, {{"q", 0, 0, 4, 4}, RED}});
    // Label "a" gives a0 to a11. Label "a1" gives "a1" plus 0 and "a1" plus 1, which are again a10
    // and a11.
    std::string clash =
        animation(symbol("main", {layer("L", {frame(0, 12, {sprite("p")}, "a"), frame(12, 2, {sprite("q")}, "a1")})}));
    Built c = build(clash, spritemap({{"p", 0, 0, 2, 2}, {"q", 0, 0, 4, 4}}), texture);
    ASSERT_TRUE(c.frames);
    EXPECT_EQ(names(*c.frames), sequence("a", 12));
    // The width shows which frame was kept: 2 comes from the piece under "a", 4 would come from
    // the one under "a1".
    EXPECT_EQ(c.frames->getByName("a11")->frame.width, 2);
}

TEST(AtlasFrameMaker, ByteOrderMarksInTheSheetIndexAreIgnored) {
    // These three bytes are the UTF-8 byte order mark, which a strict JSON parser would reject as
    // unexpected text before the first brace.
    std::string map = "\xEF\xBB\xBF" + PIECE_MAP;
    Built b = build(idleSing(), map, pieceSheet(), std::vector<std::string>{"idle"});
    ASSERT_TRUE(b.frames) << b.output;
    EXPECT_EQ(b.frames->numFrames(), 8);
    EXPECT_EQ(b.frames->frames[0]->parent->bitmap()->getPixel32(1, 1), RED);
}

TEST(AtlasFrameMaker, SplitAtlasIsRefusedWithItsMessage) {
    MemoryAtlas atlas;
    atlas.put("char", idleSing(), PIECE_MAP, pieceSheet());
    // The rest of the atlas is complete and loads in other tests, so this extra index file alone
    // causes the refusal.
    atlas.files["images/char/spritemap1.json"] = PIECE_MAP;
    TraceCapture capture;
    auto frames = AtlasFrameMaker::construct("char", std::nullopt, false, atlas.sources());
    std::string out = capture.text();
    EXPECT_FALSE(frames);
    // The whole output is compared: the message comes without the "Could not load" prefix of other
    // failures, and nothing else is traced.
    EXPECT_EQ(out, "Only Spritemaps made with Adobe Animate 2018 are supported\n");
}

TEST(AtlasFrameMaker, MalformedAtlasesGiveNoneAndSayWhy) {
    const std::string good = idleSing();
    // A document left as nullopt is not put into the atlas at all, which differs from one that is
    // present but unreadable.
    struct Case {
        const char* what;
        std::optional<std::string> animationJson;
        std::optional<std::string> spritemapJson;
        bool withSheet;
    };
    // The rows move from missing files, through text that is not JSON, to documents that parse but
    // break a rule. A symbol that contains itself belongs here because drawing it would never end.
    const Case cases[] = {
        {"no Animation.json", std::nullopt, PIECE_MAP, true},
        {"no spritemap.json", good, std::nullopt, true},
        {"no sheet", good, PIECE_MAP, false},
        {"Animation.json not JSON", std::string("{\"ANIMATION\":"), PIECE_MAP, true},
        {"spritemap.json not JSON", good, std::string("{]"), true},
        {"no ANIMATION", std::string(R"({"SYMBOL_DICTIONARY":{"Symbols":[]}})"), PIECE_MAP, true},
        {"null symbol", animation(symbol("main", {}), {"null"}), PIECE_MAP, true},
        {"no matrix",
         animation(symbol("main", {layer("L", {frame(0, 1, {R"({"SYMBOL_Instance":{"SYMBOL_name":"x"}})"}, "l")})})),
         PIECE_MAP, true},
        {"negative duration", animation(symbol("main", {layer("L", {frame(0, -1, {}, "l")})})), PIECE_MAP, true},
        {"unknown sprite", animation(symbol("main", {layer("L", {frame(0, 1, {sprite("nope")}, "l")})})), PIECE_MAP,
         true},
        {"symbol inside itself",
         animation(symbol("main", {layer("L", {frame(0, 1, {instance("loop")}, "l")})}),
                   {symbol("loop", {layer("L", {frame(0, 1, {instance("loop")})})})}),
         PIECE_MAP, true},
        {"sprite entry without SPRITE", good, std::string(R"({"ATLAS":{"SPRITES":[{"name":"p"}]}})"), true},
    };
    for (const Case& c : cases) {
        MemoryAtlas atlas;
        if (c.animationJson) atlas.files["images/char/Animation.json"] = *c.animationJson;
        if (c.spritemapJson) atlas.files["images/char/spritemap.json"] = *c.spritemapJson;
        // Images are looked up by a key without the "images/" folder and without an extension,
        // unlike the two JSON files.
        if (c.withSheet) atlas.images["char/spritemap"] = FlxGraphic::fromBitmapData(pieceSheet(), false, "", false);
        TraceCapture capture;
        auto frames = AtlasFrameMaker::construct("char", std::nullopt, false, atlas.sources());
        std::string out = capture.text();
        EXPECT_FALSE(frames) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this requires
        // the message to begin with the prefix.
        EXPECT_EQ(out.rfind("Could not load the atlas \"char\": ", 0), 0u) << c.what << ": " << out;
    }
}

// A timeline of many large frames would take gigabytes, one of many small frames seconds: either
// is refused once it passes its budget, before the game runs out of memory or time.
TEST(AtlasFrameMaker, AtlasesBeyondTheirBudgetGiveNoneAndSayWhy) {
    struct Case {
        const char* what;
        std::vector<std::string> elements;
        int frames;
        std::string problem;
    };
    // The 2x2 piece at (4000, 4000) needs a bitmap of 4002x4002, or 16016004 pixels. Two such
    // frames fit into 33554432 and the third does not, so the refusal comes long before frame
    // 65536. The second row has one frame too many, but as empty 1x1 bitmaps its frames stay far
    // below the pixel limit.
    const Case cases[] = {
        {"large frames", {sprite("p", 4000, 4000)}, 65536, "its frames need more than 33554432 pixels"},
        {"many frames", {}, 8193, "there are more than 8192 frames"},
    };
    for (const Case& c : cases) {
        Built b = build(animation(symbol("main", {layer("L", {frame(0, c.frames, c.elements, "idle")})})), PIECE_MAP,
                        pieceSheet());
        EXPECT_FALSE(b.frames) << c.what;
        EXPECT_NE(b.output.find("Could not load the atlas \"char\": " + c.problem + " (label \"idle\")"),
                  std::string::npos)
            << c.what << ": " << b.output;
    }
    // The longest atlas allowed still loads.
    Built longest =
        build(animation(symbol("main", {layer("L", {frame(0, 8192, {}, "idle")})})), PIECE_MAP, pieceSheet());
    // With 8192 frames the limit itself is still allowed; one more is refused above.
    ASSERT_TRUE(longest.frames) << longest.output;
    EXPECT_EQ(longest.frames->numFrames(), 8192);
}

// Through the game's asset lookup: the atlas lives in a mod folder on disk.

void writeSheetPng(const std::filesystem::path& path, const BitmapData& bmp) {
    // Four bytes per pixel, with the sizes widened before multiplying so that the product is not
    // computed in int.
    std::vector<uint8_t> rgba(size_t(bmp.width()) * size_t(bmp.height()) * 4);
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            uint32_t p = bmp.getPixel32(x, y);
            // Each pixel is repacked from a single ARGB number into the byte order R, G, B, A that
            // the PNG writer expects: 0xFFFF0000 becomes FF, 00, 00, FF.
            uint8_t* o = &rgba[(size_t(y) * size_t(bmp.width()) + size_t(x)) * 4];
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
            o[3] = uint8_t(p >> 24);
        }
    // The PNG writer only opens the file, so the folder has to exist first.
    std::filesystem::create_directories(path.parent_path());
    // The writer returns 0 on failure. Its last argument is the length of a row in bytes, four
    // times the width.
    ASSERT_NE(stbi_write_png(path.c_str(), bmp.width(), bmp.height(), 4, rgba.data(), bmp.width() * 4), 0);
}

TEST(AtlasFrameMaker, ReadsAnAtlasFolderFromTheModsFolder) {
    TestGameFolder folder;
    Paths::currentModDirectory.clear();
    folder.writeFile("mods/images/grim/Animation.json", idleSing());
    folder.writeFile("mods/images/grim/spritemap.json", PIECE_MAP);
    writeSheetPng(folder.root() / "mods/images/grim/spritemap.png", *pieceSheet());

    TraceCapture capture;
    // No labels and no sources are given, so this takes the defaults: every label, and the game's
    // own file lookup.
    auto frames = AtlasFrameMaker::construct("grim");
    std::string out = capture.text();
    ASSERT_TRUE(frames) << out;
    EXPECT_EQ(names(*frames), concat(sequence("idle", 8), sequence("sing", 12)));
    EXPECT_EQ(frames->frames[0]->parent->bitmap()->getPixel32(0, 0), RED);

    // A second sheet index, even only in the mod folder, refuses the atlas.
    folder.writeFile("mods/images/grim/spritemap1.json", PIECE_MAP);
    TraceCapture capture2;
    // The same name loaded a moment ago, so this also shows that construct looks at the folder
    // again instead of handing back the earlier result.
    EXPECT_FALSE(AtlasFrameMaker::construct("grim"));
    EXPECT_NE(capture2.text().find(AtlasFrameMaker::SPLIT_ATLAS_MESSAGE), std::string::npos);
}

}  // namespace
