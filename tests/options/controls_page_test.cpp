/*
 * Drives the key-binding page with simulated key presses and checks three places a binding shows
 * up: the live map in ClientPrefs, the text on the page and the stored save. The page's row and
 * column live in static members, so SetUp puts them and the key map back before a test opens
 * anything. The helper that rebinds works on the fixture's own page pointer, so a test assigns the
 * result of open() to it first.
 */
#include "OptionsFixture.h"

#include "Alphabet.h"
#include "AttachedText.h"
#include "options/ControlsSubState.h"

#include "input/FlxKey.h"

namespace {
class ControlsPage : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // Row 0 is a heading the selection cannot rest on, so 1 is the first usable row.
        ControlsSubState::curSelected = 1;
        ControlsSubState::curAlt = false;
        ClientPrefs::loadDefaultKeys();
    }
    std::shared_ptr<ControlsSubState> open() {
        auto page = openPage<ControlsSubState>("Controls");
        run(5);
        return page;
    }
    // Chooses the selected row and presses `key` as its new binding.
    void rebind(SDL_Keycode key) {
        // RETURN has to come first: it puts the page into its waiting mode, and only then is `key`
        // read as a binding rather than as navigation.
        tap(SDLK_RETURN);
        ASSERT_TRUE(page->rebindingKey);
        tap(key);
        ASSERT_FALSE(page->rebindingKey);
    }
    // `row` must be one the selection can stop on; DOWN passes over headings and blank rows, so
    // the loop would not end for one of those.
    void selectRow(int row) {
        while (ControlsSubState::curSelected != row) tap(SDLK_DOWN);
    }
    // Reads through a second FlxSave, so the result is what was stored and not the map in memory.
    // A failed bind or a missing map gives a null Dynamic.
    static Dynamic savedBinding(const char* action) {
        FlxSave reread;
        if (!reread.bind("controls_v2", "tunesmith42")) return Dynamic();
        const Dynamic map = reread.data["customControls"];
        return map.isMap() ? map.asMap().get(Dynamic(action)) : Dynamic();
    }
    std::shared_ptr<ControlsSubState> page;
};
}  // namespace

TEST_F(ControlsPage, RowsSectionsAndTheFirstSelection) {
    page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->optionShit.size(), 27u);
    EXPECT_EQ(page->optionShit[26][0], "Reset to Default Keys");
    // Only bindable rows have input texts, so these indices differ from row numbers: entry 0
    // belongs to row 1.
    ASSERT_EQ(page->grpInputs.size(), 17u);
    ASSERT_EQ(page->grpInputsAlt.size(), 17u);
    for (size_t i = 0; i < 17; ++i) {
        EXPECT_DOUBLE_EQ(double(page->grpInputs[i]->alpha), i == 0 ? 1.0 : 0.6) << i;
        EXPECT_DOUBLE_EQ(double(page->grpInputsAlt[i]->alpha), 0.6) << i;
    }
    EXPECT_EQ(page->grpInputs[0]->text, "A");
    EXPECT_EQ(page->grpInputsAlt[0]->text, "Left");
    EXPECT_EQ(page->grpInputs[10]->text, "BckSpc");
    EXPECT_EQ(page->grpInputsAlt[8]->text, "---");
    const auto& heading = page->grpOptions->members[0];
    EXPECT_DOUBLE_EQ(double(heading->alpha), 1.0);
    EXPECT_DOUBLE_EQ(page->grpOptions->members[1]->y, 300);
    EXPECT_NEAR(page->grpInputs[0]->x, page->grpOptions->members[1]->x + 400, 1e-6);

    // UP from row 1 passes the heading at 0 and wraps to 26; DOWN wraps back the same way.
    tap(SDLK_UP);
    EXPECT_EQ(ControlsSubState::curSelected, 26);
    tap(SDLK_DOWN);
    EXPECT_EQ(ControlsSubState::curSelected, 1);
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    EXPECT_EQ(ControlsSubState::curSelected, 7) << "the blank row and the heading are passed over";
}

// A key bound in one column leaves the other column of the same action; a key of another action
// is taken as it is; waiting more than five seconds gives up; BACK while waiting is a key like
// any other.
TEST_F(ControlsPage, RebindingMovesKeysBetweenColumnsAndTimesOut) {
    page = open();
    ASSERT_NE(page, nullptr);
    rebind(SDLK_j);
    EXPECT_EQ(ClientPrefs::keyBinds["note_left"], (std::vector<int>{FlxKey::J, FlxKey::LEFT}));
    EXPECT_EQ(page->grpInputs[0]->text, "J");
    EXPECT_EQ(justStarted("confirmMenu", 2), 1);

    tap(SDLK_RIGHT);
    EXPECT_TRUE(ControlsSubState::curAlt);
    rebind(SDLK_j);
    // The pair was {J, LEFT}; J goes into the second slot in place of LEFT, and the first slot,
    // which held J too, is emptied.
    EXPECT_EQ(ClientPrefs::keyBinds["note_left"], (std::vector<int>{FlxKey::NONE, FlxKey::J}));
    EXPECT_EQ(page->grpInputs[0]->text, "---");

    tap(SDLK_DOWN);
    rebind(SDLK_ESCAPE);
    EXPECT_EQ(ClientPrefs::keyBinds["note_down"], (std::vector<int>{FlxKey::S, FlxKey::ESCAPE}));
    EXPECT_EQ(hub->subState, page) << "BACK's key was taken as the binding";

    // The selected text is hidden while the page waits and comes back on timeout, with the pair
    // unchanged.
    tap(SDLK_RETURN);
    EXPECT_DOUBLE_EQ(double(page->grpInputsAlt[1]->alpha), 0);
    runFor(5.1);
    EXPECT_FALSE(page->rebindingKey);
    EXPECT_DOUBLE_EQ(double(page->grpInputsAlt[1]->alpha), 1);
    EXPECT_EQ(ClientPrefs::keyBinds["note_down"], (std::vector<int>{FlxKey::S, FlxKey::ESCAPE}));

    // The reset row restores every pair, with pairs of their own.
    tap(SDLK_UP);
    // From row 2 the first UP reaches row 1 and this one wraps to the reset row.
    tap(SDLK_UP);
    ASSERT_EQ(ControlsSubState::curSelected, 26);
    tap(SDLK_RETURN);
    EXPECT_EQ(ClientPrefs::keyBinds, ClientPrefs::defaultKeys);
    EXPECT_EQ(ControlsSubState::curSelected, 26);
    EXPECT_EQ(page->grpInputs[0]->text, "A");
    ClientPrefs::keyBinds["note_left"][0] = FlxKey::Q;
    EXPECT_EQ(ClientPrefs::defaultKeys["note_left"][0], FlxKey::A);
}

// A rebound menu key does nothing on the page; after BACK it drives every screen and is saved.
TEST_F(ControlsPage, ARebindingTakesEffectWhenThePageIsLeft) {
    page = open();
    ASSERT_NE(page, nullptr);
    selectRow(8);  // UI Down
    rebind(SDLK_k);
    EXPECT_EQ(ClientPrefs::keyBinds["ui_down"], (std::vector<int>{FlxKey::K, FlxKey::DOWN}));
    tap(SDLK_k);
    EXPECT_EQ(ControlsSubState::curSelected, 8) << "the page keeps the bindings it opened with";
    tap(SDLK_ESCAPE);
    ASSERT_EQ(hub->subState, nullptr);
    // 75 and 40 are the codes of K and Down, in column order.
    EXPECT_EQ(savedBinding("ui_down").toString(), "[75,40]");

    const int before = OptionsState::curSelected;
    tap(SDLK_k);
    EXPECT_EQ(OptionsState::curSelected, before + 1) << "K now moves the hub's selection down";
    tap(SDLK_s);
    EXPECT_EQ(OptionsState::curSelected, before + 1) << "and S no longer does";
    EXPECT_EQ(ControlsSubState::curSelected, 8);
}
