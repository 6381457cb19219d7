#include "stages/StageFixture.h"

#include "Boyfriend.h"
#include "Character.h"
#include "CutsceneHandler.h"

#include "flixel/group/FlxSpriteGroup.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// A song of each built-in stage with the cast its chart names; the girlfriend is the one the
// song set-up picks for the stage (or the chart's, for the speaker's song).
struct Performance {
    std::string stage, song, player, opponent, girlfriend;
};

const std::vector<Performance>& performances() {
    static const std::vector<Performance> list = {
        {"stage", "Tutorial", "bf", "gf", ""},
        {"stage", "Dad Aduder", "bf", "dad", ""},
        {"spooky", "Spookeez", "bf", "spooky", ""},
        {"spooky", "Monster", "bf", "monster", ""},
        {"philly", "Pico", "bf", "pico", ""},
        {"limo", "Milf", "bf-car", "mom-car", ""},
        {"mall", "Cocoa", "bf-christmas", "parents-christmas", ""},
        {"mallEvil", "Winter Horrorland", "bf-christmas", "monster-christmas", ""},
        {"school", "Senpai", "bf-pixel", "senpai", ""},
        {"school", "Roses", "bf-pixel", "senpai-angry", ""},
        {"schoolEvil", "Thorns", "bf-pixel", "spirit", ""},
        {"tank", "Ugh", "bf", "tankman", ""},
        {"tank", "Stress", "bf", "tankman", "pico-speaker"},
    };
    return list;
}

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    double area() const { return w * h; }
    double centreX() const { return x + w / 2; }
};

double overlapArea(const Box& a, const Box& b) {
    const double w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Where the drawn pixels of a sprite's current frame land on the window: the frame's kept
// (trimmed) rectangle, placed as the sprite draws it, through the camera's scroll and zoom.
Box shownBox(const FlxSprite& s, const FlxCamera& camera) {
    const std::shared_ptr<FlxFrame>& f = s.frame();
    if (!f) return {};
    const double keptW = f->rotated() ? f->frame.height : f->frame.width;
    const double keptH = f->rotated() ? f->frame.width : f->frame.height;
    double left = f->offset.x;
    if (s.flipX != f->flipX) left = s.frameWidth - left - keptW;
    const FlxPoint p = s.getScreenPosition(&camera);
    const double ox = p.x - s.offset.x + s.origin.x, oy = p.y - s.offset.y + s.origin.y;
    const double x0 = ox + (left - s.origin.x) * s.scale.x, y0 = oy + (f->offset.y - s.origin.y) * s.scale.y;
    const double zoom = camera.effectiveZoom();
    return {(x0 - camera.viewOffsetX()) * zoom, (y0 - camera.viewOffsetY()) * zoom, keptW * std::fabs(s.scale.x) * zoom,
            keptH * std::fabs(s.scale.y) * zoom};
}

// The stage pictures, a quarter of their size, side by side: one row per song, the opponent's
// and the player's view in both qualities.
class ContactSheet {
public:
    static constexpr int SHRINK = 4, COLUMNS = 4;
    void add(const std::vector<uint32_t>& pixels, int width, int height) {
        const int w = width / SHRINK, h = height / SHRINK;
        tileW = w;
        tileH = h;
        tiles.emplace_back(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                tiles.back()[static_cast<size_t>(y) * w + x] =
                    pixels[static_cast<size_t>(y * SHRINK) * width + x * SHRINK];
    }
    bool write(const std::string& path) const {
        if (tiles.empty()) return false;
        const int rows = static_cast<int>((tiles.size() + COLUMNS - 1) / COLUMNS);
        const int gap = 4, W = COLUMNS * (tileW + gap), H = rows * (tileH + gap);
        std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4, 0x20);
        for (size_t i = 0; i < tiles.size(); ++i) {
            const int ox = static_cast<int>(i % COLUMNS) * (tileW + gap),
                      oy = static_cast<int>(i / COLUMNS) * (tileH + gap);
            for (int y = 0; y < tileH; ++y)
                for (int x = 0; x < tileW; ++x) {
                    const uint32_t p = tiles[i][static_cast<size_t>(y) * tileW + x];
                    uint8_t* o = &rgba[(static_cast<size_t>(oy + y) * W + ox + x) * 4];
                    o[0] = uint8_t(p >> 16);
                    o[1] = uint8_t(p >> 8);
                    o[2] = uint8_t(p);
                    o[3] = 0xff;
                }
        }
        return stbi_write_png(path.c_str(), W, H, 4, rgba.data(), W * 4) != 0;
    }

private:
    int tileW = 0, tileH = 0;
    std::vector<std::vector<uint32_t>> tiles;
};

}  // namespace

class StageFramingTest : public StageTest {
protected:
    // The song's chart with the opponent's section first and the player's second (2.4 s each at
    // 100 BPM), in the mods folder so it is read before the built-in one.
    PlayState& startPerformance(const Performance& p, bool lowQuality) {
        if (!PlayerSettings::player1) PlayerSettings::init();
        ClientPrefs::lowQuality = lowQuality;
        const std::string folder = Paths::formatToSongPath(p.song);
        std::string sections;
        for (int i = 0; i < 6; ++i)
            sections += std::string(i ? "," : "") + R"({"sectionNotes": [], "lengthInSteps": 16, "mustHitSection": )" +
                        (i % 2 ? "true" : "false") + "}";
        harness->folder().writeFile("mods/data/" + folder + "/" + folder + ".json",
                                    R"({"song": {"song": ")" + p.song + R"(", "bpm": 100, "speed": 1,
            "needsVoices": false, "player1": ")" +
                                        p.player + R"(", "player2": ")" + p.opponent + R"(", "gfVersion": ")" +
                                        p.girlfriend + R"(", "stage": ")" + p.stage +
                                        R"(", "validScore": true, "events": [],
            "notes": [)" + sections + "]}}");
        FileSystem::invalidateCache();
        const JsonResult chart = Song::loadFromJson(folder, folder);
        EXPECT_TRUE(chart.ok()) << chart.error;
        PlayState::SONG = chart.value;
        PlayState::isStoryMode = false;
        PlayState::seenCutscene = false;
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        harness->step();
        return play();
    }

    // Plays on until the song clock reaches `ms`.
    void playUntil(PlayState&, double ms) {
        for (int i = 0; i < 60 * 20 && Conductor::songPosition < ms; ++i) harness->step();
    }

    // The singers on the window as the camera shows them now: each within it (hair and hats may
    // reach a little above the top), apart, the girlfriend behind both and between them.
    void checkFraming(PlayState& ps, const std::string& what) {
        ASSERT_TRUE(ps.dad && ps.boyfriend && ps.camGame) << what;
        const FlxCamera& cam = *ps.camGame;
        const Box singers[2] = {shownBox(*ps.dad, cam), shownBox(*ps.boyfriend, cam)};
        const char* names[2] = {"opponent", "player"};
        for (int i = 0; i < 2; ++i) {
            const Box& b = singers[i];
            const std::string where = what + " " + names[i] + " [" + std::to_string(int(b.x)) + ", " +
                                      std::to_string(int(b.y)) + ", " + std::to_string(int(b.w)) + " x " +
                                      std::to_string(int(b.h)) + "]";
            EXPECT_GT(b.area(), 0) << where;
            EXPECT_GE(b.x, 0) << where;
            EXPECT_LE(b.right(), 1280) << where;
            EXPECT_GE(b.y, -0.1 * b.h) << where;
            EXPECT_LE(b.bottom(), 720) << where;
        }
        const double shared = overlapArea(singers[0], singers[1]);
        EXPECT_LE(shared, 0.1 * std::min(singers[0].area(), singers[1].area())) << what << ": the singers overlap";
        const int gfAt = ps.indexOf(ps.gfGroup);
        EXPECT_LT(gfAt, ps.indexOf(ps.dadGroup)) << what;
        EXPECT_LT(gfAt, ps.indexOf(ps.boyfriendGroup)) << what;
        if (ps.gf && ps.gf->visible) {
            const double g = shownBox(*ps.gf, cam).centreX();
            EXPECT_GT(g, std::min(singers[0].centreX(), singers[1].centreX())) << what << ": girlfriend not between";
            EXPECT_LT(g, std::max(singers[0].centreX(), singers[1].centreX())) << what << ": girlfriend not between";
        }
    }
};

// Every built-in stage in both qualities, with the camera as the song moves it: once it has
// settled on the opponent, and once on the player. One song a test, so the stages run side by side.
class StageFramingCast : public StageFramingTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(StageFramingCast, StandsOnScreenApartWithTheGirlfriendBehind) {
    const Performance& p = performances()[GetParam()];
    const std::string name = p.stage + "-" + Paths::formatToSongPath(p.song);
    ContactSheet sheet;
    for (bool low : {false, true}) {
        const std::string what = p.stage + " (" + p.song + (low ? ", low quality)" : ")");
        PlayState& ps = startPerformance(p, low);
        ASSERT_EQ(PlayState::curStage, p.stage);
        playUntil(ps, 2200);
        checkFraming(ps, what + " on the opponent");
        sheet.add(harness->pixels(), harness->width(), harness->height());
        harness->dumpPicture("-" + name + "-dad");
        playUntil(ps, 4600);
        checkFraming(ps, what + " on the player");
        sheet.add(harness->pixels(), harness->width(), harness->height());
        harness->dumpPicture("-" + name + "-bf");
    }
    const char* env = std::getenv("GRIMTUNE_TEST_OUTPUT_DIR");
    const std::filesystem::path dir = env != nullptr ? env : GRIMTUNE_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(sheet.write((dir / ("stages-framing-" + name + ".png")).string()));
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageFramingCast, ::testing::Range<size_t>(0, performances().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const Performance& p = performances()[info.param];
                             std::string name = p.stage + "_" + p.song;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The war week's first opening looks at the captain while he talks: the one who then sings,
// standing where he sings, seen from his head in the upper half of the picture down past his
// belt.
TEST_F(StageFramingTest, TheFirstWarOpeningFramesTheTalkingCaptain) {
    PlayState& ps = startStage("tank", false, "Ugh", true);
    std::shared_ptr<CutsceneHandler> cutscene;
    for (const auto& member : ps.members)
        if (auto r = std::dynamic_pointer_cast<CutsceneHandler>(member)) cutscene = r;
    ASSERT_NE(cutscene, nullptr);
    ASSERT_FALSE(cutscene->objects.empty());
    harness->step(100);
    const Box talker = shownBox(*cutscene->objects[0], *ps.camGame);
    harness->dumpPicture("-ugh");
    EXPECT_GE(talker.x, 0);
    EXPECT_LE(talker.right(), 1280);
    EXPECT_GE(talker.y, 0) << "his head is in the picture";
    EXPECT_LT(talker.y, 0.5 * 720) << "he stands in the picture, not below it";
    EXPECT_GT(720 - talker.y, 0.6 * talker.h) << "most of him is seen";
    // He stands where the captain then sings.
    const Box singer = shownBox(*ps.dad, *ps.camGame);
    EXPECT_NEAR(talker.bottom(), singer.bottom(), 0.1 * singer.h);
    EXPECT_NEAR(talker.centreX(), singer.centreX(), 0.25 * singer.w);
}
