#include "OptionsFixture.h"

#include "Alphabet.h"
#include "options/NoteOffsetState.h"

#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"
#include "flixel/ui/FlxBar.h"
#include "input/FlxMouse.h"

namespace {
class Calibration : public OptionsTest {
protected:
    void open() {
        openHub();
        chooseEntry("Adjust Delay and Combo");
        runFor(1.5);
        screen = current<NoteOffsetState>();
        ASSERT_NE(screen, nullptr);
        run(1);
    }
    void press(std::initializer_list<SDL_Keycode> keys) {
        for (SDL_Keycode k : keys) harness->keyDown(k);
        run(1);
        for (SDL_Keycode k : keys) harness->keyUp(k);
        run(1);
    }
    std::shared_ptr<NoteOffsetState> screen;
};
}  // namespace

// Combo mode: the keys move the rating and the digits from the anchor, SHIFT by ten, the mouse
// drags either (the digits where both lie), RESET puts them back.
TEST_F(Calibration, ComboOffsetsByKeysAndMouse) {
    open();
    EXPECT_TRUE(screen->onComboMenu);
    EXPECT_TRUE(FlxG::mouse->visible());
    EXPECT_EQ(screen->changeModeText->text(), "< COMBO OFFSET (PRESS ACCEPT TO SWITCH) >");
    EXPECT_DOUBLE_EQ(screen->rating->x, 408);
    EXPECT_DOUBLE_EQ(screen->comboNums->x, 358);

    press({SDLK_RIGHT});
    press({SDLK_LSHIFT, SDLK_UP});
    press({SDLK_LEFT, SDLK_RIGHT});
    press({SDLK_a});
    press({SDLK_w});
    EXPECT_EQ(ClientPrefs::comboOffset, (std::vector<int>{1, 10, -1, 1}));
    EXPECT_DOUBLE_EQ(screen->rating->x, 409);
    EXPECT_DOUBLE_EQ(screen->comboNums->x, 357);
    EXPECT_EQ(screen->dumbTexts->members[1]->text(), "[1, 10]");
    EXPECT_EQ(screen->dumbTexts->members[3]->text(), "[-1, 1]");

    tap(SDLK_r);
    EXPECT_EQ(ClientPrefs::comboOffset, (std::vector<int>{0, 0, 0, 0}));

    // A click beside both sprites starts no drag.
    harness->mouseButton(5, 700, SDL_BUTTON_LEFT, true);
    run(1);
    EXPECT_FALSE(screen->holdingObjectType.has_value());
    harness->mouseButton(5, 700, SDL_BUTTON_LEFT, false);
    run(1);

    // Dragging the rating up by 30 pixels.
    const int x = static_cast<int>(screen->rating->x + 5);
    const int y = static_cast<int>(screen->rating->y + 5);
    harness->mouseMove(x, y);
    run(1);
    harness->mouseButton(x, y, SDL_BUTTON_LEFT, true);
    run(1);
    ASSERT_TRUE(screen->holdingObjectType.has_value());
    EXPECT_FALSE(*screen->holdingObjectType);
    harness->mouseMove(x, y - 30);
    run(1);
    harness->mouseButton(x, y - 30, SDL_BUTTON_LEFT, false);
    run(1);
    EXPECT_EQ(ClientPrefs::comboOffset, (std::vector<int>{0, 30, 0, 0}));
    EXPECT_FALSE(screen->holdingObjectType.has_value());
}

// Delay mode: presses step from the stored delay within 0..500, a hold runs at 100 ms per second,
// the beat effects follow the delay; BACK returns to a new hub, which saves.
TEST_F(Calibration, DelayStepsHoldsAndIsSavedThroughTheHub) {
    ClientPrefs::noteOffset = 20;
    open();
    tap(SDLK_RETURN);
    ASSERT_FALSE(screen->onComboMenu);
    EXPECT_FALSE(FlxG::mouse->visible());
    EXPECT_TRUE(screen->timeBar->visible);
    EXPECT_FALSE(screen->rating->visible);

    tap(SDLK_RIGHT);
    EXPECT_EQ(ClientPrefs::noteOffset, 21);
    EXPECT_EQ(screen->timeTxt->text(), "Current offset: 21 ms");
    hold(SDLK_RIGHT, 1.5);
    EXPECT_NEAR(ClientPrefs::noteOffset, 22 + 100, 3);
    tap(SDLK_r);
    EXPECT_EQ(ClientPrefs::noteOffset, 0);
    tap(SDLK_LEFT);
    EXPECT_EQ(ClientPrefs::noteOffset, 0) << "the delay stays at its lower bound";
    screen->barPercent = 499;
    screen->updateNoteDelay();
    hold(SDLK_RIGHT, 1.5);
    EXPECT_EQ(ClientPrefs::noteOffset, 500);
    EXPECT_DOUBLE_EQ(screen->timeBar->value(), 500) << "the bar reads barPercent";

    ClientPrefs::comboOffset = {4, 3, 2, 1};
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(FlxG::mouse->visible());
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("freakyMenu"));
    runFor(1.5);
    ASSERT_NE(current<OptionsState>(), nullptr);
    EXPECT_EQ(savedSetting("noteOffset").toInt(), 500);
    EXPECT_EQ(savedSetting("comboOffset").toString(), "[4,3,2,1]");
}

// At 128 beats per minute a beat lasts 468.75 ms; the camera bump and the "Beat Hit!" text of a
// beat 2, 6, 10 ... come as much later as the delay says.
TEST_F(Calibration, TheBeatEffectsFollowTheDelay) {
    for (int delay : {0, 300}) {
        SCOPED_TRACE(delay);
        ClientPrefs::noteOffset = delay;
        open();
        tap(SDLK_RETURN);
        ASSERT_FALSE(screen->onComboMenu);
        int bump = screen->curBeat + 2;
        while (bump % 4 != 2) ++bump;
        const double at = bump * 468.75 + delay;
        while (FlxG::sound->music->time() < at - 40) run(1);
        EXPECT_LT(screen->lastBeatHit, bump);
        EXPECT_LT(double(screen->beatText->alpha), 0.2);
        while (FlxG::sound->music->time() < at + 40) run(1);
        EXPECT_EQ(screen->lastBeatHit, bump);
        EXPECT_GT(FlxG::camera->zoom, 1.05);
        EXPECT_GT(double(screen->beatText->alpha), 0.8);
        harness.reset();
    }
}
