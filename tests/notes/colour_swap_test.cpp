#include "notes/NotesFixture.h"

#include "ColorSwap.h"

#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/FlxSprite.h"
#include "gfx/BitmapData.h"
#include "gfx/Renderer.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Swatches of 8 x 8 pixels, left to right.
const std::vector<uint32_t> SWATCHES = {
    0xFFC83C1E,  // orange
    0xFF28A0DC,  // sky blue
    0xFFFF0000,  // pure red
    0xFF643219,  // dark brown
    0x8064C832,  // half-transparent green
};
constexpr int SWATCH = 8;
constexpr int LEFT = 100;
constexpr int TOP = 100;

std::shared_ptr<BitmapData> swatchImage() {
    auto bitmap = std::make_shared<BitmapData>(SWATCH * int(SWATCHES.size()), SWATCH, true, 0);
    for (size_t i = 0; i < SWATCHES.size(); ++i)
        for (int y = 0; y < SWATCH; ++y)
            for (int x = 0; x < SWATCH; ++x) bitmap->setPixel32(int(i) * SWATCH + x, y, SWATCHES[i]);
    return bitmap;
}

uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8 |
           uint32_t(std::clamp(b, 0, 255));
}
int red(uint32_t c) { return int(c >> 16 & 0xFF); }
int green(uint32_t c) { return int(c >> 8 & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }

// How the sprite takes the shift: the shader object set as its shader, or worn (the shift carried in
// its vertices and drawn by the engine's colour-swap program).
enum class Path { SHADER, VERTICES };

class ColourSwapRender : public NotesTest {
protected:
    // The swatches drawn over a white backdrop with the given shift; the centre pixel of each.
    std::vector<uint32_t> render(double hue, double saturation, double brightness, Path path = Path::SHADER) {
        state().clear();
        auto backdrop = std::make_shared<FlxSprite>(LEFT - 10, TOP - 10);
        backdrop->makeGraphic(SWATCH * int(SWATCHES.size()) + 20, SWATCH + 20, 0xFFFFFFFF);
        state().add(backdrop);
        auto sprite = std::make_shared<FlxSprite>(LEFT, TOP);
        sprite->loadGraphic(swatchImage());
        sprite->antialiasing = false;
        auto swap = std::make_shared<ColorSwap>();
        swap->set_hue(hue);
        swap->set_saturation(saturation);
        swap->set_brightness(brightness);
        if (path == Path::SHADER) sprite->shader = swap->ensureShader();
        else swap->wear(*sprite);
        state().add(sprite);
        harness->step();
        std::vector<uint32_t> out;
        for (size_t i = 0; i < SWATCHES.size(); ++i)
            out.push_back(harness->pixel(LEFT + int(i) * SWATCH + SWATCH / 2, TOP + SWATCH / 2));
        return out;
    }
};

void expectSame(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(rgbNear(a[i], b[i], 2)) << what << ", swatch " << i;
}

}  // namespace

TEST_F(ColourSwapRender, NoShiftKeepsEveryColour) {
    const auto plain = render(0, 0, 0);
    for (size_t i = 0; i + 1 < SWATCHES.size(); ++i) EXPECT_TRUE(rgbNear(plain[i], SWATCHES[i], 2)) << i;
    // Half-transparent green over white.
    EXPECT_TRUE(rgbNear(plain[4], rgb(0xB1, 0xE3, 0x98), 3));
}

TEST_F(ColourSwapRender, HueIsPeriodic) {
    const auto zero = render(0, 0, 0);
    expectSame(render(1, 0, 0), zero, "hue 1 against 0");
    expectSame(render(-1, 0, 0), zero, "hue -1 against 0");
    expectSame(render(-0.25, 0, 0), render(0.75, 0, 0), "hue -0.25 against 0.75");
    // A third of a turn goes red -> green.
    EXPECT_TRUE(rgbNear(render(1.0 / 3, 0, 0)[2], rgb(0, 255, 0), 2));
}

TEST_F(ColourSwapRender, SaturationMinusOneGivesTheLargestChannelInGrey) {
    const auto grey = render(0, -1, 0);
    for (size_t i = 0; i + 1 < SWATCHES.size(); ++i) {
        const uint32_t c = SWATCHES[i];
        const int top = std::max({red(c), green(c), blue(c)});
        EXPECT_TRUE(rgbNear(grey[i], rgb(top, top, top), 2)) << i;
    }
    // Saturation is clamped: pushing it far up gives the fully saturated colour of the same hue.
    const auto full = render(0, 5, 0);
    EXPECT_TRUE(rgbNear(full[3], rgb(0x64, 0x21, 0), 2));
}

TEST_F(ColourSwapRender, BrightnessScalesTheValue) {
    const auto black = render(0, 0, -1);
    for (size_t i = 0; i + 1 < SWATCHES.size(); ++i) EXPECT_TRUE(rgbNear(black[i], rgb(0, 0, 0), 1)) << i;
    // Black at half alpha over white: the alpha is kept.
    EXPECT_TRUE(rgbNear(black[4], rgb(0x7F, 0x7F, 0x7F), 3));

    const auto doubled = render(0, 0, 1);
    EXPECT_TRUE(rgbNear(doubled[3], rgb(0xC8, 0x64, 0x32), 2));
    // Channels saturate at full intensity.
    EXPECT_TRUE(rgbNear(doubled[0], rgb(255, 0x78, 0x3C), 2));
}

// The shift carried in the vertices looks as the shader object draws it, over the whole range of
// values the note colour page and scripts give.
TEST_F(ColourSwapRender, VerticesDrawAsTheShaderDoes) {
    struct Case {
        double hue, saturation, brightness;
    };
    const Case cases[] = {
        {0, 0, 0}, {1.0 / 3, 0, 0}, {-0.25, 0, 0}, {0.999, 0, 0}, {2.5, 0, 0},      {0, -1, 0},       {0, 0.6, 0},
        {0, 5, 0}, {0, 0, -1},      {0, 0, -0.35}, {0, 0, 1},     {0.1, -0.3, 0.4}, {-2.75, 1, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hue) + " " + std::to_string(c.saturation) + " " + std::to_string(c.brightness));
        const auto byShader = render(c.hue, c.saturation, c.brightness, Path::SHADER);
        const auto byVertices = render(c.hue, c.saturation, c.brightness, Path::VERTICES);
        expectSame(byVertices, byShader, "vertices against shader");
    }
}

// Sprites wearing different shifts of one sheet draw in one batch; a sprite whose shader object
// was taken by name draws with that shader, so what a script does to it shows.
TEST_F(ColourSwapRender, DifferentShiftsShareOneDrawUntilTheShaderIsTaken) {
    state().clear();
    auto image = swatchImage();
    std::vector<std::shared_ptr<ColorSwap>> swaps;
    for (int i = 0; i < 4; ++i) {
        auto sprite = std::make_shared<FlxSprite>(LEFT, TOP + 20 * i);
        sprite->loadGraphic(image);
        auto swap = std::make_shared<ColorSwap>();
        swap->set_hue(0.2 * i);
        swap->wear(*sprite);
        swaps.push_back(swap);
        state().add(sprite);
    }
    harness->step();
    const uint32_t together = Renderer::instance().stats().drawCalls;
    const uint32_t redBefore = harness->pixel(LEFT + 2 * SWATCH + SWATCH / 2, TOP + SWATCH / 2);

    auto one = std::make_shared<FlxSprite>(LEFT, TOP + 100);
    one->loadGraphic(image);
    state().add(one);
    harness->step();
    // A plain sprite of the same sheet takes another program: one more draw, not one per shift.
    EXPECT_EQ(Renderer::instance().stats().drawCalls, together + 1);

    Reflect::setPath(dynamicOf(swaps[0]), "shader.uTime.value",
                     Dynamic::array({Dynamic(1.0 / 3), Dynamic(0.0), Dynamic(0.0)}));
    harness->step();
    EXPECT_TRUE(rgbNear(redBefore, 0xFFFF0000, 2));
    EXPECT_TRUE(rgbNear(harness->pixel(LEFT + 2 * SWATCH + SWATCH / 2, TOP + SWATCH / 2), rgb(0, 255, 0), 2));
}

TEST_F(NotesTest, OutlineMarksOnlyPixelsThreeTexelsFromInk) {
    auto bitmap = std::make_shared<BitmapData>(21, 21, true, 0);
    bitmap->setPixel32(10, 10, 0xFFFF0000);
    auto sprite = std::make_shared<FlxSprite>(LEFT, TOP);
    sprite->loadGraphic(bitmap);
    sprite->antialiasing = false;
    auto swap = std::make_shared<ColorSwap>();
    sprite->shader = swap->ensureShader();
    // Only a write by name turns the outline on.
    Reflect::setPath(dynamicOf(swap), "shader.awesomeOutline.value", Dynamic::array({Dynamic(true)}));
    EXPECT_EQ(swap->shader->getBoolArray("awesomeOutline"), std::vector<bool>{true});
    state().add(sprite);
    harness->step();

    struct Probe {
        int dx;
        int dy;
        uint32_t colour;
    };
    const uint32_t WHITE = 0xFFFFFFFF, BLACK = 0xFF000000, RED = 0xFFFF0000;
    const Probe probes[] = {
        {0, 0, RED},   {3, 0, WHITE},  {-3, 0, WHITE}, {0, 3, WHITE}, {0, -3, WHITE}, {1, 0, BLACK},
        {2, 0, BLACK}, {0, -2, BLACK}, {4, 0, BLACK},  {3, 3, BLACK}, {-3, 1, BLACK}, {0, 1, BLACK},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(rgbNear(harness->pixel(LEFT + 10 + p.dx, TOP + 10 + p.dy), p.colour, 2)) << p.dx << ", " << p.dy;
}

TEST_F(NotesTest, ColorSwapByName) {
    const ClassInfo* cls = Type::resolveClass("ColorSwap");
    ASSERT_TRUE(cls);
    std::vector<Dynamic> none;
    Dynamic made = cls->create(none);
    ColorSwap* swap = dynamicPtr<ColorSwap>(made);
    ASSERT_TRUE(swap);
    // The shader object is made when it is first asked for by name.
    EXPECT_EQ(swap->shader, nullptr);
    EXPECT_TRUE(Reflect::getPath(made, "shader").isInstance());
    ASSERT_NE(swap->shader, nullptr);
    EXPECT_EQ(swap->shader->getFloatArray("uTime"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(swap->shader->getBoolArray("awesomeOutline"), std::vector<bool>{false});

    const std::vector<std::string> fields = Reflect::fields(made);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + std::min<size_t>(4, fields.size())),
              (std::vector<std::string>{"shader", "hue", "saturation", "brightness"}));

    Reflect::setProperty(made, "hue", 0.5);
    Reflect::setProperty(made, "brightness", -0.25);
    EXPECT_EQ(swap->shader->getFloatArray("uTime"), (std::vector<double>{0.5, 0, -0.25}));
    // A plain write stores the number without touching the shader.
    Reflect::setField(made, "saturation", 0.75);
    EXPECT_DOUBLE_EQ(swap->saturation, 0.75);
    EXPECT_EQ(swap->shader->getFloatArray("uTime"), (std::vector<double>{0.5, 0, -0.25}));
    EXPECT_DOUBLE_EQ(Reflect::callMethod(made, "set_saturation", {Dynamic(0.125)}).toFloat(), 0.125);
    EXPECT_EQ(Reflect::length(Reflect::getPath(made, "shader.uTime.value")), 3u);
    EXPECT_DOUBLE_EQ(Reflect::getPath(made, "shader.uTime.value").at(1).toFloat(), 0.125);

    // A list a script shortened is lengthened again by the setters.
    Reflect::setPath(made, "shader.uTime.value", Dynamic::array({Dynamic(0.1)}));
    swap->set_brightness(0.5);
    EXPECT_EQ(swap->shader->getFloatArray("uTime"), (std::vector<double>{0.1, 0, 0.5}));
}
