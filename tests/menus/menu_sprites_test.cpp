#include "MenusFixture.h"

#include "CheckboxThingie.h"
#include "MenuCharacter.h"
#include "MenuItem.h"

#include "flixel/animation/FlxAnimation.h"

namespace {
class MenuSprites : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        start<FlxState>();
    }
    // A sprite on the running screen, updated by the frame loop like the menus' own.
    template <class T> std::shared_ptr<T> place(std::shared_ptr<T> sprite) {
        FlxG::state()->add(sprite);
        return sprite;
    }
    static std::string animName(const FlxSprite& s) { return s.animation->name(); }
};

const char* const PLAIN_FILE = R"({"image": "Menu_BF", "idle_anim": "M BF Idle", "confirm_anim": "%C",
  "scale": %S, "position": [100, -20], "flipX": true})";

std::string menuFile(const std::string& confirm, const std::string& scale) {
    std::string text = PLAIN_FILE;
    text.replace(text.find("%C"), 2, confirm);
    text.replace(text.find("%S"), 2, scale);
    return text;
}
}  // namespace

TEST_F(MenuSprites, MenuCharacterEmptyNameHidesAndTheSameNameReloadsNothing) {
    auto character = place(std::make_shared<MenuCharacter>(0, "bf"));
    EXPECT_TRUE(character->visible);
    EXPECT_TRUE(character->hasConfirmAnimation);
    EXPECT_EQ(animName(*character), "idle");

    character->changeCharacter("");
    EXPECT_FALSE(character->visible);
    EXPECT_EQ(character->character.value_or("?"), "");
    EXPECT_FALSE(character->hasConfirmAnimation);
    character->changeCharacter("");
    EXPECT_FALSE(character->visible);

    character->changeCharacter("bf");
    EXPECT_TRUE(character->visible);
    EXPECT_TRUE(character->hasConfirmAnimation);

    // No argument means "bf", the name it already shows: nothing is reset.
    character->changeCharacter(std::nullopt);
    EXPECT_TRUE(character->hasConfirmAnimation);
}

TEST_F(MenuSprites, MenuCharacterFileKeysShapeTheSprite) {
    struct Case {
        const char* name;
        std::string confirm;
        std::string scale;
        bool confirmAnimation;
        double scaleAfter;
    };
    const Case cases[] = {
        {"confirm of its own, scale 1", "M BF HEY", "1", true, 1},
        {"confirm equal to idle", "M BF Idle", "1", false, 1},
        {"empty confirm", "", "1", false, 1},
        {"confirm missing from the sheet", "M BF Gone", "1", false, 1},
        {"half scale", "M BF HEY", "0.5", true, 0.5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "probe" + std::to_string(n++);
        writeFile("mods/images/menucharacters/" + name + ".json", menuFile(c.confirm, c.scale));
        auto character = place(std::make_shared<MenuCharacter>(0, name));
        EXPECT_EQ(character->hasConfirmAnimation, c.confirmAnimation);
        EXPECT_DOUBLE_EQ(character->scale.x, c.scaleAfter);
        EXPECT_DOUBLE_EQ(character->scale.y, c.scaleAfter);
        // The file's position replaces whatever the hit-box update worked out.
        EXPECT_DOUBLE_EQ(character->offset.x, 100);
        EXPECT_DOUBLE_EQ(character->offset.y, -20);
        EXPECT_TRUE(character->flipX);
    }
}

TEST_F(MenuSprites, MenuCharacterFallsBackToBfAndPrefersTheModFile) {
    auto missing = place(std::make_shared<MenuCharacter>(0, "nobody"));
    EXPECT_EQ(missing->character.value_or(""), "nobody");
    EXPECT_TRUE(missing->visible);
    EXPECT_TRUE(missing->hasConfirmAnimation);  // bf's file
    ASSERT_NE(missing->frame(), nullptr);

    // A name that tries to leave the character folder finds no file, like a missing one.
    auto escaping = place(std::make_shared<MenuCharacter>(0, "../../weeks/week1"));
    EXPECT_TRUE(escaping->hasConfirmAnimation);

    writeFile("mods/images/menucharacters/bf.json", menuFile("M BF Idle", "1"));
    auto modded = place(std::make_shared<MenuCharacter>(0, "bf"));
    EXPECT_FALSE(modded->hasConfirmAnimation);
    EXPECT_DOUBLE_EQ(modded->offset.x, 100);

    // A file that is not JSON hides the character instead of showing stale frames.
    writeFile("mods/images/menucharacters/broken.json", "{ not json");
    auto broken = place(std::make_shared<MenuCharacter>(0, "broken"));
    EXPECT_FALSE(broken->visible);
}

TEST_F(MenuSprites, MenuItemGlidesToItsRowAndBlinksInFrames) {
    struct Case {
        double targetY;
        double settled;
    };
    for (const Case& c : {Case{0, 480}, Case{1, 600}, Case{-2, 240}}) {
        auto title = place(std::make_shared<MenuItem>(0, 0, "week1"));
        title->targetY = c.targetY;
        run(1, 0.1);  // a long frame moves straight to the row
        EXPECT_DOUBLE_EQ(title->y, c.settled);
    }

    // Made right after a 0.1 s frame, the cycle is one frame long and the title is cyan at rest.
    auto slow = place(std::make_shared<MenuItem>(0, 0, "week1"));
    EXPECT_EQ(slow->fakeFramerate, 1);
    run(1);
    EXPECT_EQ(uint32_t(slow->color), 0xFF33FFFFu);

    auto title = place(std::make_shared<MenuItem>(0, 0, "week1"));
    EXPECT_EQ(title->fakeFramerate, 6);
    ASSERT_NE(title->frame(), nullptr);
    run(3);
    EXPECT_EQ(title->flashingInt, 0);
    EXPECT_EQ(uint32_t(title->color), 0xFFFFFFFFu);

    title->startFlashing();
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        run(1);
        seen += uint32_t(title->color) == 0xFF33FFFFu ? 'C' : 'W';
    }
    // flashingInt 1..12: white at 1-2, cyan at 3-5, white at 6-8, cyan at 9-11, white at 12.
    EXPECT_EQ(seen, "WWCCCWWWCCCW");
}

TEST_F(MenuSprites, CheckboxRestsOrTransitionsAndFollowsItsLabel) {
    auto ticked = place(std::make_shared<CheckboxThingie>(0, 0, true));
    EXPECT_EQ(animName(*ticked), "checked");
    EXPECT_DOUBLE_EQ(ticked->offset.x, 3);
    EXPECT_DOUBLE_EQ(ticked->offset.y, 12);
    EXPECT_LT(ticked->width, ticked->frameWidth);

    auto box = place(std::make_shared<CheckboxThingie>(10, 20, false));
    EXPECT_EQ(animName(*box), "unchecked");
    box->set_daValue(true);
    EXPECT_EQ(animName(*box), "checking");
    EXPECT_DOUBLE_EQ(box->offset.x, 34);
    run(1);
    const int frame = box->animation->curAnim()->curFrame();
    box->set_daValue(true);  // on its way already: not restarted
    EXPECT_EQ(box->animation->curAnim()->curFrame(), frame);

    box->set_daValue(false);  // interrupts at once
    EXPECT_EQ(animName(*box), "unchecking");
    EXPECT_DOUBLE_EQ(box->offset.x, 25);
    EXPECT_DOUBLE_EQ(box->offset.y, 28);
    runFor(2);
    EXPECT_EQ(animName(*box), "unchecked");
    EXPECT_DOUBLE_EQ(box->offset.y, 2);

    // Without a tracker it stays put; with one it sits 130 left and 30 below and copies alpha.
    EXPECT_DOUBLE_EQ(box->x, 10);
    auto label = place(std::make_shared<FlxSprite>(500, 300));
    label->alpha = 0.6;
    box->sprTracker = label;
    run(1);
    EXPECT_DOUBLE_EQ(box->x, 370);
    EXPECT_DOUBLE_EQ(box->y, 330);
    EXPECT_NEAR(double(box->alpha), 0.6, 1e-9);
    box->copyAlpha = false;
    box->alpha = 1;
    run(1);
    EXPECT_DOUBLE_EQ(double(box->alpha), 1);
}
