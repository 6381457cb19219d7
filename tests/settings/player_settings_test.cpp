/*
 * Checks how PlayerSettings::init creates players from the number of connected gamepads and which
 * inputs each one gets. The first player takes the keyboard and pad 0, and a second exists only
 * from two pads up, without keyboard inputs. Players are static and survive repeated calls to
 * init, so tests call reset when they need new ones. Pads have to be connected before init, which
 * is the step that adds them.
 */
#include "SettingsFixture.h"

#include "core/ClassInfo.h"
#include "input/FlxGamepad.h"
#include "support/TraceCapture.h"

class PlayerSettingsTest : public SettingsTest {
protected:
    // Instance ids start at 800 and differ from the pad ids 0, 1, 2 that the controls use. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void connectPads(int count) {
        for (int i = 0; i < count; ++i) ASSERT_NE(pads.connect(800 + i, nullptr), nullptr);
        ASSERT_EQ(pads.numActiveGamepads(), count);
    }

    // Counts keyboard inputs over all digital actions. Zero means the controls can be driven by
    // other devices only.
    static size_t keyboardInputs(const Controls& c) {
        size_t n = 0;
        for (const auto& action : c.digitalActions)
            for (const auto& input : action->inputs) n += input->device == FlxInputDevice::KEYBOARD ? 1 : 0;
        return n;
    }
};

TEST_F(PlayerSettingsTest, PlayersForZeroToThreeGamepads) {
    struct Case {
        int pads;
        int players;
        std::vector<int> player1Pads;
    };
    // There is always a first player, even with no pad, and a third pad does not create a third
    // player.
    const Case cases[] = {
        {0, 1, {}},
        {1, 1, {0}},
        {2, 2, {0}},
        {3, 2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pads) + " gamepads");
        // Without the reset, init would keep the players of the previous case.
        PlayerSettings::reset();
        // Walks a copy of the list, because disconnecting a pad changes the active pads during the
        // loop.
        for (FlxGamepad* pad : std::vector<FlxGamepad*>(pads.getActiveGamepads())) pads.disconnect(pad->instanceId());
        connectPads(c.pads);

        PlayerSettings::init();
        EXPECT_EQ(PlayerSettings::numPlayers, c.players);
        ASSERT_NE(PlayerSettings::player1, nullptr);
        EXPECT_EQ(PlayerSettings::player1->id, 0);
        EXPECT_EQ(PlayerSettings::player1->controls->name, "player0");
        EXPECT_EQ(PlayerSettings::player1->controls->gamepadsAdded, c.player1Pads);
        EXPECT_EQ(PlayerSettings::player1->controls->keyboardScheme, KeyboardScheme::Solo());
        EXPECT_GT(keyboardInputs(*PlayerSettings::player1->controls), 0u);
        if (c.pads >= 2) {
            ASSERT_NE(PlayerSettings::player2, nullptr);
            const Controls& second = *PlayerSettings::player2->controls;
            EXPECT_EQ(PlayerSettings::player2->id, 1);
            EXPECT_EQ(second.name, "player1");
            EXPECT_EQ(second.gamepadsAdded, std::vector<int>{1});
            EXPECT_EQ(keyboardInputs(second), 0u);
            EXPECT_EQ(second.getInputsFor(Control::ACCEPT, Device::Gamepad(1)),
                      (std::vector<int>{FlxGamepadInputID::A, FlxGamepadInputID::START}));
        } else EXPECT_EQ(PlayerSettings::player2, nullptr);
        // A third pad is never added to anyone.
        EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::ACCEPT, Device::Gamepad(2)),
                  std::vector<int>{});
    }
}

TEST_F(PlayerSettingsTest, LaterInitsKeepTheHoldersAndAddThePadsAgain) {
    PlayerSettings::init();
    // Read again after the reset below, so this copy has to keep the old holder alive.
    const auto first = PlayerSettings::player1;
    PlayerSettings::init();
    EXPECT_EQ(PlayerSettings::player1, first);
    EXPECT_EQ(PlayerSettings::numPlayers, 1);

    connectPads(1);
    PlayerSettings::init();
    PlayerSettings::init();
    // Each init adds pad 0 again without checking for it, so two calls list it twice while the
    // player stays the same.
    EXPECT_EQ(first->controls->gamepadsAdded, (std::vector<int>{0, 0}));

    PlayerSettings::reset();
    EXPECT_EQ(PlayerSettings::player1, nullptr);
    EXPECT_EQ(PlayerSettings::numPlayers, 0);
    PlayerSettings::init();
    EXPECT_NE(PlayerSettings::player1, first);
    EXPECT_NE(PlayerSettings::player1->controls, first->controls);
    EXPECT_EQ(PlayerSettings::numPlayers, 1);
}

TEST_F(PlayerSettingsTest, AMissingGamepadIsSkippedNotRaised) {
    connectPads(2);
    // The first pad leaves: one pad is counted, but there is none at id 0.
    pads.disconnect(800);
    // The remaining pad keeps id 1. The count says one pad, so init asks for id 0 and finds
    // nothing there.
    ASSERT_EQ(pads.numActiveGamepads(), 1);
    ASSERT_EQ(pads.getByID(0), nullptr);

    // Has to start before init, or the message would not be captured.
    TraceCapture capture;
    EXPECT_NO_THROW(PlayerSettings::init());
    const std::string out = capture.text();
    EXPECT_NE(out.find("Unexpected null gamepad. id:0"), std::string::npos) << out;
    ASSERT_NE(PlayerSettings::player1, nullptr);
    // Player one is still created and simply has no pad. The pad at id 1 is not used in its place.
    EXPECT_TRUE(PlayerSettings::player1->controls->gamepadsAdded.empty());
    EXPECT_EQ(PlayerSettings::player2, nullptr);
}

TEST_F(PlayerSettingsTest, SchemeOnAHolderClearsOnlyTheKeyboard) {
    connectPads(1);
    PlayerSettings::init();
    // The None scheme removes the keyboard inputs only, so BACK still answers to the pad's B
    // button.
    PlayerSettings::player1->setKeyboardScheme(KeyboardScheme::None());
    EXPECT_EQ(keyboardInputs(*PlayerSettings::player1->controls), 0u);
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::BACK, Device::Gamepad(0)),
              std::vector<int>{FlxGamepadInputID::B});
}

TEST_F(PlayerSettingsTest, ReachableByName) {
    PlayerSettings::init();
    const ClassInfo* cls = ClassInfo::of<PlayerSettings>();
    Dynamic player;
    ASSERT_TRUE(Reflect::readStatic(cls, "player1", player));
    EXPECT_EQ(Reflect::fields(player), (std::vector<std::string>{"id", "controls"}));
    // Paths go through the player into its controls. The list is empty because no pad was
    // connected before init.
    EXPECT_EQ(Reflect::getPath(player, "controls.gamepadsAdded").toString(), "[]");
    EXPECT_EQ(Reflect::getPath(player, "controls.keyboardScheme").toString(), "KeyboardScheme.Solo");
    // A number is no set of controls: the player keeps theirs.
    const auto controls = PlayerSettings::player1->controls;
    // The refused write throws, and the check after it makes sure the old controls were not
    // dropped on the way.
    EXPECT_THROW(Reflect::setField(player, "controls", Dynamic(3)), EmptyingRefused);
    EXPECT_EQ(PlayerSettings::player1->controls, controls);
}
