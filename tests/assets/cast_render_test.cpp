// The cast drawn by the real engine from the generated files: each character of a line-up is
// built from its character file as the game builds one, placed at the fallback stage's spots,
// and the composed picture is read back. The pictures are kept for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Paths.h"

#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "sys/Assets.h"

namespace {

struct Placed {
    std::string name;
    std::shared_ptr<FlxSprite> sprite;
};

// Builds the sprite the way a character is built: sheet, animations by prefix, size factor,
// smoothing, mirroring on the player side, and the file's position added to the spot.
std::shared_ptr<FlxSprite> buildCharacter(const std::string& name, double spotX, double spotY, bool player) {
    std::ifstream in(std::string("assets/characters/") + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str());
    auto sprite = std::make_shared<FlxSprite>(0, 0);
    sprite->setFrames(Paths::getSparrowAtlas(doc.at("image").get<std::string>()));
    for (auto& a : doc.at("animations"))
        sprite->animation->addByPrefix(a.at("anim"), a.at("name"), a.at("fps").get<int>(), a.at("loop").get<bool>());
    double scale = doc.at("scale");
    if (scale != 1) {
        sprite->setGraphicSize(static_cast<int>(sprite->frameWidth * scale));
        sprite->updateHitbox();
    }
    sprite->antialiasing = !doc.at("no_antialiasing").get<bool>();
    sprite->flipX = doc.at("flip_x").get<bool>() != player;
    sprite->x = spotX + doc.at("position")[0].get<double>();
    sprite->y = spotY + doc.at("position")[1].get<double>();
    sprite->animation->play(sprite->animation->getByName("danceRight") ? "danceRight" : "idle");
    return sprite;
}

}  // namespace

class CastRender : public ::testing::Test {
protected:
    void SetUp() override {
        harness = GameHarness::start<FlxState>();
        Assets::reset();
        Assets::init();
        Assets::loadLibrary("shared");
        Paths::setCurrentLevel("shared");
        harness->step();
    }
    void TearDown() override {
        harness.reset();
        Assets::reset();
        Paths::currentLevel.reset();
    }
    std::unique_ptr<GameHarness> harness;
};

// The lowest row of the picture in a band around x (wide enough for a pair standing apart)
// that is not the backdrop's colour.
int lowestInk(GameHarness& h, int x, uint32_t backdrop) {
    for (int y = h.height() - 1; y >= 0; --y)
        for (int dx = -48; dx <= 48; dx += 4) {
            int px = std::clamp(x + dx, 0, h.width() - 1);
            if (!rgbNear(h.pixel(px, y), backdrop, 8)) return y;
        }
    return -1;
}

TEST_F(CastRender, LineUpsStandOnTheFloorOfTheStage) {
    struct Case {
        std::string opponent, girlfriend, player;
    };
    const std::vector<Case> cases = {{"dad", "gf", "bf"},
                                     {"senpai", "gf-pixel", "bf-pixel"},
                                     {"mom-car", "gf-car", "bf-car"},
                                     {"parents-christmas", "gf-christmas", "bf-christmas"},
                                     {"tankman", "pico-speaker", "bf-holding-gf"}};
    const uint32_t backdrop = 0xFF2E6B3A;
    for (auto& c : cases) {
        SCOPED_TRACE(c.opponent + " / " + c.girlfriend + " / " + c.player);
        auto& state = *FlxG::state();
        state.clear();
        FlxG::camera->bgColor = FlxColor(backdrop);
        FlxG::camera->zoom = 0.7;
        FlxG::camera->focusOn(FlxPoint(600, 460));
        // The fallback stage's spots.
        std::vector<Placed> cast = {{c.girlfriend, buildCharacter(c.girlfriend, 400, 130, false)},
                                    {c.opponent, buildCharacter(c.opponent, 100, 100, false)},
                                    {c.player, buildCharacter(c.player, 770, 100, true)}};
        for (auto& p : cast) state.add(p.sprite);
        harness->step(3);
        harness->dumpPicture("-" + c.player);
        std::vector<int> feet;
        for (auto& p : cast) {
            SCOPED_TRACE(p.name);
            const FlxSprite& s = *p.sprite;
            // World to screen through the camera's zoom about the view centre.
            const double zoom = FlxG::camera->zoom;
            const double cx = s.x + s.width / 2 - FlxG::camera->scroll.x;
            const int sx = static_cast<int>(640 + (cx - 640) * zoom);
            feet.push_back(lowestInk(*harness, sx, backdrop));
            EXPECT_GT(feet.back(), 300) << "nothing drawn low enough at x " << sx;
        }
        // The opponent and the player share the floor line; the girlfriend sits further back.
        EXPECT_NEAR(feet[1], feet[2], 8);
        EXPECT_LT(feet[0], feet[2] - 25);
    }
}
