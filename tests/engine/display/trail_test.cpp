#include <gtest/gtest.h>

#include <memory>

#include "DisplayScene.h"
#include "flixel/FlxSprite.h"
#include "flixel/effects/FlxTrail.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"

namespace {

// Three 10x10 frames side by side: red, green, blue.
std::shared_ptr<FlxGraphic> stripGraphic() {
    auto bitmap = std::make_shared<BitmapData>(30, 10, true, 0xFFFF0000);
    bitmap->fillRect(FlxRect(10, 0, 10, 10), 0xFF00FF00);
    bitmap->fillRect(FlxRect(20, 0, 10, 10), 0xFF0000FF);
    return FlxGraphic::fromBitmapData(bitmap, true, "", false);
}

}  // namespace

// The evil school's trail: 4 images, a record every 24 updates, alpha 0.3 then 0.069 less each.
TEST(FlxTrailRecords, ImagesCopyTheTargetNewestFirst) {
    std::shared_ptr<FlxSprite> target;
    std::shared_ptr<FlxTrail> trail;
    auto h = startScene([&](FlxState& state) {
        state.setBgColor(0xFF000000);
        target = std::make_shared<FlxSprite>(100, 50);
        target->loadGraphic(stripGraphic(), true, 10, 10);
        target->offset.set(2, 3);
        trail = std::make_shared<FlxTrail>(target, nullptr, 4, 24, 0.3, 0.069);
        state.add(trail);
        state.add(target);
    });
    ASSERT_EQ(trail->members().size(), 4u);
    const double alphas[4] = {0.3, 0.231, 0.162, 0.093};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(double(trail->members()[size_t(i)]->alpha), alphas[i], 1e-9);
        EXPECT_FALSE(trail->members()[size_t(i)]->exists);
    }

    h->step(23);
    EXPECT_FALSE(trail->members()[0]->exists);
    target->setFrame(target->frames()->getByIndex(1));
    target->angle = 30;
    target->scale.set(2, 1.5);
    target->flipX = true;
    h->step();  // the 24th update records
    FlxSprite& first = *trail->members()[0];
    EXPECT_TRUE(first.exists);
    EXPECT_FALSE(trail->members()[1]->exists);
    EXPECT_DOUBLE_EQ(first.x, 98);
    EXPECT_DOUBLE_EQ(first.y, 47);
    EXPECT_EQ(first.frame(), target->frame());
    EXPECT_DOUBLE_EQ(first.angle, 30);
    EXPECT_DOUBLE_EQ(first.scale.x, 2);
    EXPECT_DOUBLE_EQ(first.scale.y, 1.5);
    EXPECT_TRUE(first.flipX);

    auto greenFrame = target->frame();
    target->x = 200;
    target->setFrame(target->frames()->getByIndex(2));
    target->flipX = false;
    h->step(24);
    EXPECT_DOUBLE_EQ(trail->members()[0]->x, 198);
    EXPECT_EQ(trail->members()[0]->frame(), target->frame());
    EXPECT_FALSE(trail->members()[0]->flipX);
    // The earlier record moved one image back.
    EXPECT_DOUBLE_EQ(trail->members()[1]->x, 98);
    EXPECT_EQ(trail->members()[1]->frame(), greenFrame);
    EXPECT_TRUE(trail->members()[1]->flipX);

    // After more records than images, the oldest fall off.
    h->step(24 * 4);
    for (auto& image : trail->members()) EXPECT_DOUBLE_EQ(image->x, 198);
}

// An image is drawn where the target was, with its frame and alpha, under the target.
TEST(FlxTrailRecords, ImagesDrawBehindTheTarget) {
    std::shared_ptr<FlxSprite> target;
    auto h = startScene([&](FlxState& state) {
        state.setBgColor(0xFF000000);
        target = std::make_shared<FlxSprite>(20, 20);
        target->loadGraphic(stripGraphic(), true, 10, 10);
        state.add(std::make_shared<FlxTrail>(target, nullptr, 2, 1, 0.5, 0.25));
        state.add(target);
    });
    h->step();
    target->x = 40;
    target->setFrame(target->frames()->getByIndex(2));
    h->step();
    // Newest image (alpha 0.5) at the new place under the target, the older one (0.25) at the old.
    EXPECT_TRUE(rgbNear(h->pixel(45, 25), 0xFF0000FF));
    EXPECT_TRUE(rgbNear(h->pixel(25, 25), 0xFF400000));
}
