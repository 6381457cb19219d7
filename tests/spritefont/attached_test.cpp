/*
 * Checks sprites and texts that follow another sprite, their tracker: update() copies its position
 * plus an offset and, depending on flags, its angle, alpha and visibility. The tests set up a
 * follower directly, run one update and compare the numbers. The tracker is held weakly, so a
 * follower does not keep it alive and simply stays put once it is gone. The last test sets the
 * same fields by name, where a value that is no sprite empties the tracker.
 */
#include "SpriteFontFixture.h"

#include <string>
#include <vector>

#include "AttachedSprite.h"
#include "AttachedText.h"
#include "core/ClassInfo.h"
#include "core/DynamicConvert.h"
#include "core/Reflect.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/group/FlxSpriteGroup.h"

TEST_F(SpriteFontTest, AttachedSpriteFromASheetPlaysIdle) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        AttachedSprite s("alphabet", "a bold", std::nullopt, loop);
        ASSERT_NE(s.animation->curAnim(), nullptr);
        // The animation is called "idle" whatever prefix it was built from; the prefix shows only
        // in the frame names.
        EXPECT_EQ(s.animation->curAnim()->name, "idle");
        EXPECT_DOUBLE_EQ(s.animation->curAnim()->frameRate(), 24);
        EXPECT_EQ(s.animation->curAnim()->looped, loop);
        // rfind with position 0 is a starts-with test. Frame names carry a number after the
        // prefix, so they cannot be compared whole.
        EXPECT_EQ(s.animation->frameName().rfind("a bold", 0), 0u);
        EXPECT_DOUBLE_EQ(s.scrollFactor.x, 0);
        EXPECT_DOUBLE_EQ(s.scrollFactor.y, 0);
    }
}

TEST_F(SpriteFontTest, AttachedSpriteFromAFileShowsTheStillImage) {
    // An empty or unknown library name must not leave the sprite without its image.
    for (const char* library : {"", "week3", "no-such-library"}) {
        SCOPED_TRACE(library);
        AttachedSprite s("menuBG", std::nullopt, std::string(library));
        EXPECT_EQ(s.animation->curAnim(), nullptr);
        EXPECT_GT(s.frameWidth, 100);
        EXPECT_EQ(s.numFrames(), 1);
    }
    AttachedSprite empty;
    EXPECT_EQ(empty.frames(), nullptr);
}

// Each case: how the follower is set up, what the tracker does, what the follower shows after
// one update.
TEST_F(SpriteFontTest, FollowersCopyWhatTheirFlagsSay) {
    struct Seen {
        double x, y, angle, alpha;
        bool visible;
    };
    // Each value differs from a fresh sprite's default, so a property that was not copied shows
    // up.
    auto tracker = std::make_shared<FlxSprite>(200, 100);
    tracker->angle = 30;
    tracker->alpha = 0.6;
    tracker->visible = false;
    tracker->scrollFactor.set(0.5, 0.25);

    auto sprite = std::make_shared<AttachedSprite>();
    sprite->sprTracker = tracker;
    sprite->xAdd = 10;
    sprite->yAdd = -5;
    sprite->angleAdd = 10;
    sprite->alphaMult = 0.5;
    // Expected from the tracker: 200 + 10, 100 - 5, 30 + 10 degrees and 0.6 * 0.5. The tracker is
    // hidden but the sprite stays visible, because copyVisible is off by default here.
    sprite->update(0.016);
    EXPECT_DOUBLE_EQ(sprite->x, 210);
    EXPECT_DOUBLE_EQ(sprite->y, 95);
    EXPECT_DOUBLE_EQ(sprite->angle, 40);
    EXPECT_NEAR(sprite->alpha, 0.3, 1e-12);
    EXPECT_TRUE(sprite->visible);
    EXPECT_DOUBLE_EQ(sprite->scrollFactor.x, 0.5);
    EXPECT_DOUBLE_EQ(sprite->scrollFactor.y, 0.25);

    sprite->copyVisible = true;
    sprite->copyAngle = false;
    sprite->copyAlpha = false;
    // Values the tracker would not give: copying would bring back 40 degrees and an alpha of 0.3.
    sprite->angle = 5;
    sprite->alpha = 1;
    sprite->update(0.016);
    EXPECT_FALSE(sprite->visible);
    EXPECT_DOUBLE_EQ(sprite->angle, 5);
    EXPECT_DOUBLE_EQ(sprite->alpha, 1);

    // The defaults of a text differ: it copies visibility but not alpha. So it is hidden with the
    // tracker while its alpha stays 1, and its letters are moved and hidden along with it.
    auto text = std::make_shared<AttachedText>("ab", 15, 25);
    text->sprTracker = tracker;
    text->angle = 3;
    text->update(0.016);
    EXPECT_DOUBLE_EQ(text->x, 215);
    EXPECT_DOUBLE_EQ(text->y, 125);
    EXPECT_DOUBLE_EQ(text->letters[0]->x, 215);
    EXPECT_FALSE(text->visible);
    EXPECT_FALSE(text->letters[1]->visible);
    EXPECT_DOUBLE_EQ(text->alpha, 1);
    EXPECT_DOUBLE_EQ(text->angle, 3);
    text->copyAlpha = true;
    text->update(0.016);
    // The tracker's alpha arrives as it is, without a factor.
    EXPECT_NEAR(text->alpha, 0.6, 1e-12);

    // Without a tracker the follower stays as it was last placed.
    sprite->sprTracker.reset();
    // A sprite still following would now move to 0 + 10 = 10.
    tracker->x = 0;
    sprite->update(0.016);
    EXPECT_DOUBLE_EQ(sprite->x, 210);
    EXPECT_DOUBLE_EQ(sprite->scrollFactor.x, 0.5);
    auto untracked = std::make_shared<AttachedSprite>();
    untracked->update(0.016);
    EXPECT_DOUBLE_EQ(untracked->scrollFactor.x, 0);
}

TEST_F(SpriteFontTest, AttachedTextIsScaledAndNotAMenuItem) {
    // The 4 and 5 are the offsets from a tracker, not a position on the screen, and 0.7 is handed
    // on to each letter.
    AttachedText t("abc", 4, 5, true, 0.7);
    EXPECT_DOUBLE_EQ(t.scaleX, 0.7);
    EXPECT_DOUBLE_EQ(t.scaleY, 0.7);
    EXPECT_FALSE(t.isMenuItem);
    EXPECT_DOUBLE_EQ(t.offsetX, 4);
    EXPECT_DOUBLE_EQ(t.offsetY, 5);
    EXPECT_TRUE(t.copyVisible);
    EXPECT_FALSE(t.copyAlpha);
    for (const auto& l : t.letters) EXPECT_DOUBLE_EQ(l->scale.x, 0.7);
}

TEST_F(SpriteFontTest, TrackerWrittenByNameMustBeASprite) {
    auto sprite = std::make_shared<AttachedSprite>();
    auto tracker = std::make_shared<AttachedText>("x");
    Dynamic d = dynamicOf(sprite);
    Reflect::setField(d, "xAdd", Dynamic(12.5));
    EXPECT_DOUBLE_EQ(sprite->xAdd, 12.5);
    // A valid tracker is set first, so the null below shows that the wrong value cleared it and
    // was not just ignored.
    sprite->sprTracker = tracker;
    Reflect::setField(d, "sprTracker", Dynamic("not a sprite"));
    EXPECT_EQ(sprite->sprTracker.lock(), nullptr);
    Dynamic t = dynamicOf(tracker);
    Reflect::setField(t, "offsetY", Dynamic(-3));
    EXPECT_DOUBLE_EQ(tracker->offsetY, -3);

    // A follower of any kind of sprite is found through the sprite classes' own registration.
    if (!ClassInfo::of<FlxSprite>()->registered() || !ClassInfo::of<FlxSpriteGroup>()->registered())
        GTEST_SKIP() << "FlxSprite / FlxSpriteGroup are not reachable by name yet";
    // A text is a group of sprites and is accepted as a tracker; reading the field back by name
    // gives the same object.
    Reflect::setField(d, "sprTracker", dynamicOf(tracker));
    EXPECT_EQ(sprite->sprTracker.lock(), tracker);
    EXPECT_EQ(dynamicPtr<AttachedText>(Reflect::field(d, "sprTracker")), tracker.get());
    // The two now track each other. As both links are weak, this makes no ownership cycle.
    Reflect::setField(t, "sprTracker", d);
    EXPECT_EQ(tracker->sprTracker.lock(), sprite);
}
