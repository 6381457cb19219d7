#include "characters/CharactersFixture.h"

#include "Character.h"
#include "animateatlas/AtlasFixture.h"

#include "core/Reflect.h"
#include "core/Type.h"

#include <cmath>

namespace {

// The sheet most fixtures use: an idle, the four sing directions and a "BF idle dance" run.
const char* SHEET = "characters/test";

std::string basics(const std::string& animations, const std::string& extra = "") {
    return R"("animations":[)" + animations +
           R"(],"image":"characters/test","position":[10,20],"camera_position":[30,40])" + extra;
}

// The sheet of the default character's own file, which stands in for missing and broken ones.
std::string defaultImage() {
    std::optional<std::string> text = FileSystem::getText("assets/characters/bf.json", FileKind::DATA);
    return text ? Json::parse(*text).value["image"].toString() : std::string("(no bf.json)");
}

}  // namespace

class CharacterFileTest : public CharactersTest {
protected:
    void SetUp() override {
        CharactersTest::SetUp();
        sparrowSheet(SHEET,
                     join(join(run("idle", 3, 301, 20), run("sing left", 2, 8, 8)), run("BF idle dance", 2, 6, 6)));
    }
};

// A name without a file anywhere, and names that could leave the characters folder, load the
// default character's file; the character keeps the name asked for.
TEST_F(CharacterFileTest, MissingAndUnsafeNamesLoadTheDefaultFile) {
    for (const std::string name : {"nobody-here", "../characters/dad", "mods/x", "/etc/passwd", ""}) {
        TraceCapture traces;
        Character c(0, 0, name);
        EXPECT_EQ(c.curCharacter, name);
        EXPECT_EQ(c.imageFile, defaultImage()) << name;
        EXPECT_TRUE(c.animation->exists("singLEFT")) << name;
    }
}

// A file whose sheet is missing: in a song the default character stands in, drawn, with one line
// naming the file and the sheet; the character editor keeps the file's own values to edit.
TEST_F(CharacterFileTest, AMissingSheetIsStoodInForExceptInTheEditor) {
    characterFile("nosheet", R"("animations":[)" + anim("idle", "idle") +
                                 R"(],"image":"characters/notthere","healthicon":"mine")");
    {
        TraceCapture traces;
        Character played(0, 0, "nosheet");
        EXPECT_EQ(played.curCharacter, "nosheet");
        EXPECT_EQ(played.imageFile, defaultImage());
        EXPECT_NE(played.frames(), nullptr);
        EXPECT_EQ(traces.text(), "mods/characters/nosheet.json: \"image\" names no sheet images/characters/notthere "
                                 "in mods, assets; \"bf\" stands in\n");
    }
    TraceCapture traces;
    Character edited(0, 0, "nosheet", false, true);
    EXPECT_EQ(edited.imageFile, "characters/notthere");
    EXPECT_EQ(edited.healthIcon, std::optional<std::string>("mine"));
    EXPECT_EQ(edited.frames(), nullptr);
    EXPECT_TRUE(traces.has("the character is edited without frames"));
}

TEST_F(CharacterFileTest, ModFolderFileWinsOverTheBuiltInOne) {
    characterFile("dad", basics(anim("idle", "idle")));
    Character modded(0, 0, "dad");
    EXPECT_EQ(modded.imageFile, SHEET);

    // The active mod's own folder comes before the common one.
    write("mods/pack/characters/dad.json", "{" + basics(anim("idle", "idle"), R"(,"healthicon":"packed")") + "}");
    Paths::currentModDirectory = "pack";
    Character packed(0, 0, "dad");
    EXPECT_EQ(packed.healthIcon, std::optional<std::string>("packed"));
}

// A file that is not a character file stands in for nothing: the default character is loaded
// instead, with one trace line naming the file.
TEST_F(CharacterFileTest, BrokenFilesGiveTheDefaultCharacterWithOneTrace) {
    const std::string cases[] = {"{\"animations\": [", "[1, 2]"};
    for (const std::string& text : cases) {
        write("mods/characters/broken.json", text);
        TraceCapture traces;
        Character c(0, 0, "broken");
        const std::string out = traces.text();
        EXPECT_EQ(c.curCharacter, "broken");
        EXPECT_EQ(c.imageFile, defaultImage()) << text;
        EXPECT_EQ(traces.lines(), 1) << text << "\n" << out;
        EXPECT_NE(out.find("mods/characters/broken.json"), std::string::npos) << out;
    }
}

// A file without a list of animations is still the character's own: its sheet, and the one idle
// cut from "BF idle dance". A list of the wrong kind reads as none, with one trace line.
TEST_F(CharacterFileTest, AFileWithoutAnimationsKeepsItsOwnSheetAndOneIdle) {
    const struct {
        std::string text;
        int traces;
    } cases[] = {{R"({"image":"characters/test"})", 0},
                 {R"({"animations":{"idle":1},"image":"characters/test"})", 1},
                 {R"({"animations":"idle","image":"characters/test","healthicon":"own"})", 1}};
    for (const auto& c : cases) {
        write("mods/characters/bare.json", c.text);
        TraceCapture traces;
        Character bare(0, 0, "bare");
        EXPECT_EQ(bare.curCharacter, "bare");
        EXPECT_EQ(bare.imageFile, SHEET) << c.text;
        EXPECT_EQ(bare.animation->getNameList(), std::vector<std::string>{"idle"}) << c.text;
        ASSERT_NE(bare.animation->curAnim(), nullptr) << c.text;
        EXPECT_EQ(bare.animation->curAnim()->numFrames(), 2) << c.text;
        EXPECT_EQ(traces.lines(), c.traces) << c.text << "\n" << traces.text();
    }
}

TEST_F(CharacterFileTest, KeysTakeTheirDefaultsWhenAbsentOrShort) {
    characterFile("plain", R"("animations":[],"image":"characters/test","healthbar_colors":[1,2])");
    Character c(0, 0, "plain");
    EXPECT_EQ(c.jsonScale, 0);
    EXPECT_EQ(c.healthColorArray, (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(c.healthIcon, std::nullopt);
    EXPECT_EQ(c.singDuration, 0);
    EXPECT_FALSE(c.flipX);
    EXPECT_EQ(c.positionArray, (std::vector<double>{0, 0}));
    // An empty list gives the one idle cut from "BF idle dance".
    EXPECT_EQ(c.animation->getNameList(), std::vector<std::string>{"idle"});
    ASSERT_NE(c.animation->curAnim(), nullptr);
    EXPECT_EQ(c.animation->curAnim()->numFrames(), 2);
    EXPECT_EQ(c.animation->curAnim()->frameRate(), 24);
    EXPECT_FALSE(c.animation->curAnim()->looped);

    characterFile("full",
                  basics(anim("idle", "idle"),
                         R"(,"healthicon":"dad","healthbar_colors":[9,8,7],"sing_duration":6.1,"flip_x":true)"));
    Character f(0, 0, "full");
    EXPECT_EQ(f.healthIcon, std::optional<std::string>("dad"));
    EXPECT_EQ(f.healthColorArray, (std::vector<int>{9, 8, 7}));
    EXPECT_DOUBLE_EQ(f.singDuration, 6.1);
    EXPECT_EQ(f.positionArray, (std::vector<double>{10, 20}));
    EXPECT_EQ(f.cameraPosition, (std::vector<double>{30, 40}));
    EXPECT_TRUE(f.flipX);
    EXPECT_TRUE(f.originalFlipX);
}

TEST_F(CharacterFileTest, AnimationEntriesAsRead) {
    characterFile("entries", basics(anim("idle", "idle", R"(,"indices":[],"offsets":[5])") + "," +
                                    R"({"anim":"slow","name":"idle","fps":23.9,"loop":0.5,"indices":[2,0]},)" +
                                    R"({"anim":"loops","name":"idle","fps":12,"loop":2,"offsets":[-3,4]})"));
    Character c(0, 0, "entries");
    FlxAnimation* idle = c.animation->getByName("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->numFrames(), 3);  // built from its prefix
    EXPECT_EQ(c.animOffsets.count("idle"), 0u);
    FlxAnimation* slow = c.animation->getByName("slow");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->frameRate(), 23);
    EXPECT_FALSE(slow->looped);
    EXPECT_EQ(slow->numFrames(), 2);
    FlxAnimation* loops = c.animation->getByName("loops");
    ASSERT_NE(loops, nullptr);
    EXPECT_TRUE(loops->looped);
    EXPECT_EQ(c.animOffsets["loops"], (std::vector<double>{-3, 4}));

    // The list keeps each entry's keys as the file gave them.
    ASSERT_EQ(c.animationsArray.size(), 3u);
    EXPECT_TRUE(c.animationsArray[0].indices && c.animationsArray[0].indices->empty());
    EXPECT_FALSE(c.animationsArray[1].offsets);
    const Dynamic written = DynamicConvert<CharacterAnimation>::toDynamic(c.animationsArray[1]);
    EXPECT_EQ(Json::stringify(written), R"({"indices":[2,0],"fps":23,"anim":"slow","loop":false,"name":"idle"})");
}

// Sheet size rules: exactly 1 leaves the sheet alone, 0 or absent too (and is stored), any other
// factor sizes the width to the first frame's width times it, cut to whole pixels.
TEST_F(CharacterFileTest, ScaleRules) {
    struct Case {
        std::string scaleKey;
        double jsonScale;
        double width;
        double scale;
    };
    const Case cases[] = {
        {R"(,"scale":1)", 1, 301, 1},
        {R"(,"scale":0)", 0, 301, 1},
        {"", 0, 301, 1},
        {R"(,"scale":0.5)", 0.5, 150, 150.0 / 301},
        {R"(,"scale":-2)", -2, 301, 1},
        {R"(,"scale":2)", 2, 602, 2},
    };
    for (const Case& k : cases) {
        characterFile("scaled", basics(anim("idle", "idle"), k.scaleKey));
        Character c(0, 0, "scaled");
        EXPECT_EQ(c.jsonScale, k.jsonScale) << k.scaleKey;
        EXPECT_DOUBLE_EQ(c.width, k.width) << k.scaleKey;
        EXPECT_DOUBLE_EQ(c.scale.x, k.scale) << k.scaleKey;
        EXPECT_DOUBLE_EQ(c.scale.y, k.scale) << k.scaleKey;
    }
}

// Decided from the stored offsets only.
TEST_F(CharacterFileTest, MissAnimationsCountByTheirOffsets) {
    struct Case {
        std::string animations;
        bool expected;
    };
    const Case cases[] = {
        {anim("idle", "idle"), false},
        {anim("singUPmiss", "sing left"), false},
        {anim("singUPmiss", "no such frames", R"(,"offsets":[1,2])"), true},
        {anim("singRIGHTmiss", "sing left", R"(,"offsets":[1])"), false},
        {anim("singLEFTmiss", "sing left", R"(,"offsets":[0,0])"), true},
    };
    for (const Case& k : cases) {
        characterFile("misses", basics(k.animations));
        Character c(0, 0, "misses");
        EXPECT_EQ(c.hasMissAnimations, k.expected) << k.animations;
    }
    // The prefix without frames made no animation, yet its offset is kept.
    characterFile("misses", basics(anim("singUPmiss", "no such frames", R"(,"offsets":[1,2])")));
    Character c(0, 0, "misses");
    EXPECT_FALSE(c.animation->exists("singUPmiss"));
    EXPECT_EQ(c.animOffsets["singUPmiss"], (std::vector<double>{1, 2}));
}

TEST_F(CharacterFileTest, FlipAndSmoothing) {
    characterFile("flipped", basics(anim("idle", "idle"), R"(,"flip_x":true)"));
    Character opponent(0, 0, "flipped");
    Character player(0, 0, "flipped", true);
    EXPECT_TRUE(opponent.flipX);
    EXPECT_FALSE(player.flipX);
    EXPECT_TRUE(player.originalFlipX);
    EXPECT_TRUE(player.antialiasing);

    characterFile("blocky", basics(anim("idle", "idle"), R"(,"no_antialiasing":true)"));
    Character blocky(0, 0, "blocky");
    EXPECT_FALSE(blocky.antialiasing);
    EXPECT_TRUE(blocky.noAntialiasing);

    ClientPrefs::globalAntialiasing = false;
    Character unsmoothed(0, 0, "flipped");
    EXPECT_FALSE(unsmoothed.antialiasing);
    EXPECT_FALSE(unsmoothed.noAntialiasing);
}

TEST_F(CharacterFileTest, PackerSheet) {
    packerSheet("characters/packed", join(run("idle", 4, 5, 7, 0xFF00FF00), run("singUP", 2, 9, 3)));
    characterFile("packed", R"("animations":[)" + anim("idle", "idle") + "," + anim("singUP", "singUP") +
                                R"(],"image":"characters/packed","position":[0,0],"camera_position":[0,0])");
    Character c(0, 0, "packed");
    ASSERT_NE(c.animation->getByName("idle"), nullptr);
    EXPECT_EQ(c.animation->getByName("idle")->numFrames(), 4);
    EXPECT_EQ(c.animation->getByName("singUP")->numFrames(), 2);
    EXPECT_EQ(c.frameWidth, 5);
    EXPECT_EQ(c.getPixel32(4, 6), 0xFF00FF00u);
}

// An Animate atlas folder wins over a packer description of the same name; its labels become
// frames through the atlas reader.
TEST_F(CharacterFileTest, AnimateAtlasWinsOverPacker) {
    using namespace atlasfix;
    const std::string doc = animation(
        symbol("main", {layer("L", {frame(0, 3, {sprite("p")}, "idle"), frame(3, 2, {sprite("p", 1, 1)}, "sing")})}));
    write("mods/images/characters/atlas/Animation.json", doc);
    write("mods/images/characters/atlas/spritemap.json", spritemap({{"p", 0, 0, 2, 2}}));
    write("mods/images/characters/atlas/spritemap.png", png(2, 2, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}));
    packerSheet("characters/atlas", run("idle", 1));
    characterFile("atlas", R"("animations":[)" + anim("idle", "idle") + "," + anim("singLEFT", "sing") +
                               R"(],"image":"characters/atlas","position":[0,0],"camera_position":[0,0])");
    TraceCapture traces;
    Character c(0, 0, "atlas");
    ASSERT_NE(c.animation->getByName("idle"), nullptr) << traces.text();
    EXPECT_EQ(c.animation->getByName("idle")->numFrames(), 3);
    EXPECT_EQ(c.animation->getByName("singLEFT")->numFrames(), 2);
    EXPECT_EQ(c.getPixel32(0, 0), 0xFF0000FFu);
}

// Scripts create characters by name and reach their fields and methods the same way.
TEST_F(CharacterFileTest, ReachableByName) {
    characterFile("named", basics(anim("idle", "idle", R"(,"offsets":[2,3])")));
    Dynamic made =
        Type::createInstance(Type::resolveClass("Character"), {Dynamic(1.0), Dynamic(2.0), Dynamic("named")});
    ASSERT_TRUE(made.isInstance());
    EXPECT_EQ(Reflect::getProperty(made, "curCharacter").toString(), "named");
    EXPECT_EQ(Reflect::getProperty(made, "danceEveryNumBeats").toInt(), 2);
    EXPECT_EQ(Reflect::getProperty(Reflect::getProperty(made, "animationsArray").at(0), "anim").toString(), "idle");
    Reflect::callMethod(made, "addOffset", {Dynamic("idle"), Dynamic(7.0)});
    Reflect::callMethod(made, "playAnim", {Dynamic("idle"), Dynamic(true)});
    EXPECT_EQ(Reflect::getProperty(Reflect::getProperty(made, "offset"), "x").toFloat(), 7);
    EXPECT_EQ(Reflect::getProperty(Reflect::getProperty(made, "offset"), "y").toFloat(), 0);
    EXPECT_EQ(Reflect::getProperty(Dynamic(Type::resolveClass("Character")), "DEFAULT_CHARACTER").toString(), "bf");
}
