#include "characters/CharactersFixture.h"

#include "HealthIcon.h"

#include "core/Reflect.h"
#include "core/Type.h"

// Two faces side by side, each half the image's width; the offsets come from the frame width.
TEST_F(CharactersTest, IconFramesAndOffsetsFromTheImageSize) {
    struct Case {
        int w, h;
        int frameW, frameH;
        double offset;
    };
    // The offset is (frame width - 150) / 2 on both axes: 360 / 2 = 180 gives 15, and 100 / 2 = 50
    // gives -50. An odd width is halved downwards, 301 to 150. That case is 100 high yet expects
    // 0, so the height plays no part.
    const Case cases[] = {
        {360, 180, 180, 180, 15}, {300, 150, 150, 150, 0}, {301, 100, 150, 100, 0}, {100, 150, 50, 150, -50}};
    for (const Case& k : cases) {
        const std::string name = "sized" + std::to_string(k.w);
        write("mods/images/icons/" + name + ".png", halves(k.w, k.h, 0xFF112233, 0xFF445566));
        HealthIcon icon(name);
        EXPECT_EQ(icon.frameWidth, k.frameW) << k.w;
        EXPECT_EQ(icon.frameHeight, k.frameH) << k.w;
        EXPECT_EQ(icon.numFrames(), 2) << k.w;
        EXPECT_EQ(icon.iconOffsets, (std::vector<double>{k.offset, k.offset})) << k.w;
        EXPECT_EQ(icon.offset.x, k.offset);
        EXPECT_EQ(icon.offset.y, k.offset);
        ASSERT_NE(icon.animation->curAnim(), nullptr);
        EXPECT_EQ(icon.animation->curAnim()->name, name);
        // Rate 0 keeps the two faces from playing as an animation; a face is picked by setting the
        // current frame.
        EXPECT_EQ(icon.animation->curAnim()->frameRate(), 0);
        EXPECT_EQ(icon.scrollFactor.x, 0);
        EXPECT_EQ(icon.scrollFactor.y, 0);
    }
}

TEST_F(CharactersTest, IconFallsBackToTheFace) {
    write("mods/images/icons/plainname.png", halves(200, 100, 0xFF00FF00, 0xFF0000FF));
    write("mods/images/icons/icon-prefixed.png", halves(200, 100, 0xFFFF0000, 0xFF0000FF));
    struct Case {
        std::string name;
        // Zero can serve as the marker because the expected colours are opaque and so never 0.
        uint32_t leftPixel;  // 0: the face icon
        bool traced;
    };
    // An image is found under the bare name or with "icon-" in front. The last two names contain a
    // slash and are refused with a trace, even though "../icons/plainname" would lead to an image
    // that exists. An unknown plain name gets the face without that trace.
    const Case cases[] = {
        {"plainname", 0xFF00FF00, false}, {"prefixed", 0xFFFF0000, false}, {"nobody", 0, false},
        {"../icons/plainname", 0, true},  {"sub/plainname", 0, true},
    };
    const uint32_t face = Paths::image("icons/icon-face")->bitmap()->getPixel32(75, 75);
    for (const Case& k : cases) {
        TraceCapture traces;
        HealthIcon icon(k.name);
        // The name asked for is kept even when the face is shown in its place.
        EXPECT_EQ(icon.getCharacter(), k.name);
        if (k.leftPixel) {
            EXPECT_EQ(icon.getPixel32(50, 50), k.leftPixel) << k.name;
        } else {
            EXPECT_EQ(icon.frameWidth, 150) << k.name;
            EXPECT_EQ(icon.getPixel32(75, 75), face) << k.name;
        }
        EXPECT_EQ(traces.text().find("cannot name an icon") != std::string::npos, k.traced) << k.name << traces.text();
    }
}

// Not even the face: the icon shows nothing, and says so.
TEST_F(CharactersTest, IconWithNoImageAtAllStaysEmpty) {
    Assets::reset();
    TraceCapture traces;
    HealthIcon icon("nobody");
    EXPECT_NE(traces.text().find("no usable image for the icon of \"nobody\""), std::string::npos) << traces.text();
    EXPECT_EQ(icon.numFrames(), 0);
    EXPECT_EQ(icon.getCharacter(), "nobody");
    // Scaling, the hitbox update and two steps in a running state have no expectations of their
    // own: they must simply get through with zero frames.
    icon.scale.set(1.2, 1.2);
    icon.updateHitbox();
    state().add(std::make_shared<HealthIcon>("nobody"));
    harness->step(2);
}

TEST_F(CharactersTest, IconSmoothingMirroringAndRepeats) {
    HealthIcon pixel("bf-pixel");
    EXPECT_FALSE(pixel.antialiasing);
    HealthIcon smooth("bf");
    EXPECT_TRUE(smooth.antialiasing);
    // Decided by the name asked for, also when the face stands in.
    HealthIcon missing("nobody-pixel");
    EXPECT_FALSE(missing.antialiasing);

    HealthIcon player("bf", true);
    EXPECT_TRUE(player.animation->curAnim()->flipX);
    EXPECT_FALSE(smooth.animation->curAnim()->flipX);

    // The name already shown reloads nothing; an empty name on a new icon loads nothing.
    auto before = player.frames();
    player.changeIcon("bf");
    EXPECT_EQ(player.frames(), before);
    HealthIcon empty("");
    EXPECT_EQ(empty.numFrames(), 0);
    EXPECT_EQ(empty.getCharacter(), "");
}

TEST_F(CharactersTest, IconFollowsItsTrackerAndKeepsItsOffset) {
    write("mods/images/icons/wide.png", halves(360, 180, 0xFF112233, 0xFF445566));
    auto tracker = std::make_shared<FlxSprite>(100, 200);
    tracker->makeGraphic(300, 40);
    auto icon = std::make_shared<HealthIcon>("wide");
    icon->sprTracker = tracker;
    state().add(icon);
    harness->step();
    // The icon sits 12 past the tracker's right edge, 100 + 300 + 12 = 412, and 30 above its top,
    // 200 - 30 = 170.
    EXPECT_EQ(icon->x, 412);
    EXPECT_EQ(icon->y, 170);

    icon->scale.set(1.2, 1.2);
    icon->updateHitbox();
    // 180 * 1.2 = 216. Flixel's usual recentring would make the offset -(216 - 180) / 2 = -18, so
    // 15 shows that the icon puts its own offset back.
    EXPECT_DOUBLE_EQ(icon->width, 216);
    EXPECT_EQ(icon->offset.x, 15);
    EXPECT_EQ(icon->offset.y, 15);
    // Called by name the icon's own version runs too.
    icon->offset.set(0, 0);
    Reflect::callMethod(dynamicOf(icon), "updateHitbox");
    EXPECT_EQ(icon->offset.x, 15);
}

TEST_F(CharactersTest, OldIconSwaps) {
    HealthIcon icon("bf-old");
    EXPECT_TRUE(icon.isOldIcon);
    // The swap works in both directions and keeps the flag and the name in step.
    icon.swapOldIcon();
    EXPECT_FALSE(icon.isOldIcon);
    EXPECT_EQ(icon.getCharacter(), "bf");
    icon.swapOldIcon();
    EXPECT_TRUE(icon.isOldIcon);
    EXPECT_EQ(icon.getCharacter(), "bf-old");

    Dynamic made = Type::createInstance(Type::resolveClass("HealthIcon"), {Dynamic("dad"), Dynamic(true)});
    EXPECT_EQ(Reflect::getProperty(made, "char").toString(), "dad");
    EXPECT_TRUE(Reflect::getProperty(made, "isPlayer").toBool());
}
