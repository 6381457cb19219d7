#include "stages/StagesFixture.h"

#include "WiggleEffect.h"

#include "core/EnumInfo.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/FlxSprite.h"
#include "gfx/BitmapData.h"

#include <map>

#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;
constexpr uint32_t GREEN = 0xFF00FF00;
constexpr uint32_t YELLOW = 0xFFFFFF00;
constexpr int SIZE = 128;

Dynamic typeValue(const char* name) { return Type::createEnum(Type::resolveEnum("WiggleEffectType"), name); }

}  // namespace

class WiggleTest : public StagePiecesTest {
protected:
    // A 128 x 128 picture at the screen's top left: red over blue on the left half, green over
    // yellow on the right.
    std::shared_ptr<FlxSprite> quadrants() {
        auto s = std::make_shared<FlxSprite>(0, 0);
        s->makeGraphic(SIZE, SIZE, FlxColor(RED));
        auto bitmap = s->pixels();
        bitmap->fillRect(FlxRect(0, SIZE / 2, SIZE / 2, SIZE / 2), BLUE);
        bitmap->fillRect(FlxRect(SIZE / 2, 0, SIZE / 2, SIZE / 2), GREEN);
        bitmap->fillRect(FlxRect(SIZE / 2, SIZE / 2, SIZE / 2, SIZE / 2), YELLOW);
        s->antialiasing = false;
        s->scrollFactor.set(0, 0);
        state().add(s);
        return s;
    }

    std::vector<uint32_t> picture() {
        harness->step();
        std::vector<uint32_t> out;
        for (int y = 0; y < SIZE; y += 4)
            for (int x = 0; x < SIZE; x += 4) out.push_back(harness->pixel(x, y));
        return out;
    }
};

TEST_F(WiggleTest, SettingsReachTheShader) {
    WiggleEffect effect;
    EXPECT_EQ(effect.effectType, WiggleEffectType::DREAMY);
    EXPECT_FALSE(effect.shader->getIntArray("effectType").has_value());  // no value until a setter runs
    EXPECT_EQ(effect.shader->getFloatArray("uTime"), std::vector<double>{0.0});

    const char* names[] = {"DREAMY", "WAVY", "HEAT_WAVE_HORIZONTAL", "HEAT_WAVE_VERTICAL", "FLAG"};
    Dynamic byName = dynamicOf(std::make_shared<WiggleEffect>());
    auto* named = dynamicPtr<WiggleEffect>(byName);
    for (int i = 0; i < 5; ++i) {
        Reflect::setProperty(byName, "effectType", typeValue(names[i]));
        EXPECT_EQ(named->shader->getIntArray("effectType"), std::vector<int>{i}) << names[i];
        EXPECT_EQ(Type::enumConstructor(Reflect::field(byName, "effectType")), names[i]);
    }
    Reflect::setProperty(byName, "effectType", Dynamic());
    EXPECT_EQ(named->shader->getIntArray("effectType"), std::vector<int>{-1});
    EXPECT_TRUE(Reflect::field(byName, "effectType").isNull());

    Reflect::setProperty(byName, "waveSpeed", Dynamic(2.0));
    Reflect::setProperty(byName, "waveFrequency", Dynamic(3.0));
    Reflect::setProperty(byName, "waveAmplitude", Dynamic(0.1));
    EXPECT_EQ(named->shader->getFloatArray("uSpeed"), std::vector<double>{2.0});
    EXPECT_EQ(named->shader->getFloatArray("uFrequency"), std::vector<double>{3.0});
    EXPECT_EQ(named->shader->getFloatArray("uWaveAmplitude"), std::vector<double>{0.1});

    effect.update(0.5);
    effect.update(0.25);
    EXPECT_EQ(effect.shader->getFloatArray("uTime"), std::vector<double>{0.75});
    effect.setValue(10);
    effect.update(1);
    EXPECT_EQ(effect.shader->getFloatArray("uTime"), std::vector<double>{11.0});

    // Scripts reach the uniforms through the shader too.
    Dynamic time = Reflect::getPath(byName, "shader.uTime.value");
    ASSERT_TRUE(Reflect::isList(time));
    EXPECT_EQ(Reflect::length(time), 1u);
}

TEST_F(WiggleTest, WaveMovesThePicture) {
    auto sprite = quadrants();
    const std::vector<uint32_t> plain = picture();
    EXPECT_TRUE(rgbNear(harness->pixel(20, 40), RED));

    // A new effect displaces nothing whatever its clock.
    WiggleEffect effect;
    effect.setValue(3);
    sprite->shader = effect.shader;
    EXPECT_EQ(picture(), plain);

    // WAVY with no frequency moves every column by sin(t s) a: a quarter of the height at t = pi/2.
    effect.set_effectType(WiggleEffectType::WAVY);
    effect.set_waveFrequency(0);
    effect.set_waveSpeed(0);
    effect.set_waveAmplitude(0.25);
    EXPECT_EQ(picture(), plain);  // sin(0) a
    effect.set_waveSpeed(1);
    effect.setValue(std::numbers::pi / 2);
    picture();
    EXPECT_TRUE(rgbNear(harness->pixel(20, 20), RED));
    EXPECT_TRUE(rgbNear(harness->pixel(20, 40), BLUE));  // shows v + 0.25
    EXPECT_TRUE(rgbNear(harness->pixel(90, 40), YELLOW));

    // A sprite at half opacity is not faded by the wave.
    sprite->alpha = 0.5;
    picture();
    EXPECT_TRUE(rgbNear(harness->pixel(20, 40), BLUE));
    sprite->alpha = 1;

    // No pattern draws it undisplaced.
    effect.set_effectType(std::nullopt);
    EXPECT_EQ(picture(), plain);
}

TEST_F(WiggleTest, PatternsDependOnTheirOwnAxes) {
    auto sprite = quadrants();
    WiggleEffect effect;
    sprite->shader = effect.shader;
    effect.set_waveFrequency(2 * std::numbers::pi);
    effect.set_waveSpeed(0);
    effect.set_waveAmplitude(0.3);

    std::map<WiggleEffectType, std::vector<uint32_t>> shown;
    for (WiggleEffectType type :
         {WiggleEffectType::DREAMY, WiggleEffectType::WAVY, WiggleEffectType::HEAT_WAVE_HORIZONTAL,
          WiggleEffectType::HEAT_WAVE_VERTICAL, WiggleEffectType::FLAG}) {
        effect.set_effectType(type);
        shown[type] = picture();
    }
    for (auto& [a, pa] : shown)
        for (auto& [b, pb] : shown)
            if (a < b) {
                EXPECT_NE(pa, pb) << int(a) << " vs " << int(b);
            }

    // DREAMY shifts rows sideways by an amount set by the row: a quarter down by 0.3 of the
    // width, at the top hardly at all.
    effect.set_effectType(WiggleEffectType::DREAMY);
    picture();
    EXPECT_TRUE(rgbNear(harness->pixel(40, 32), GREEN));  // u 0.32 shows u 0.62
    EXPECT_TRUE(rgbNear(harness->pixel(40, 2), RED));     // u 0.32 shows u 0.35
    // HEAT_WAVE_HORIZONTAL shifts columns by their own u: a quarter across by 0.3, whatever the row.
    effect.set_effectType(WiggleEffectType::HEAT_WAVE_HORIZONTAL);
    picture();
    EXPECT_TRUE(rgbNear(harness->pixel(32, 2), GREEN));
    EXPECT_TRUE(rgbNear(harness->pixel(32, 100), YELLOW));
}
