/*
 * Checks how key bindings travel from the controls_v2 slot into ClientPrefs::keyBinds, and from
 * there to player one's controls and to the engine's sound keys. Most tests write a slot, run the
 * title screen's start-up order, then compare the three places. The binding lists keep their empty
 * slots, whereas the lists given to controls and sound have them removed. Bindings, players and
 * sound keys are shared state, so a test that simulates a second run has to reset the players
 * first.
 */
#include "SettingsFixture.h"

#include "engine/input/InputEvents.h"

using namespace input_events;

namespace {

// Builds the stored form of the bindings, a map from action name to codes. The codes are plain
// Dynamic values, so a test can also store something that is not a list.
Dynamic bindingMap(std::initializer_list<std::pair<const char*, Dynamic>> entries) {
    Dynamic map = Dynamic::map();
    for (const auto& [name, codes] : entries) map.asMap().set(Dynamic(name), codes);
    return map;
}

}  // namespace

class KeyBindingsTest : public SettingsTest {
protected:
    // The title screen's start-up order.
    void startTitle() {
        // The player has to exist before loadPrefs, because loaded bindings are passed on to
        // player one's controls.
        PlayerSettings::init();
        // The engine gets the title screen's lists before the load, so these stay in force when
        // the slot holds no usable bindings.
        sound.muteKeys = TitleState::muteKeys;
        sound.volumeDownKeys = TitleState::volumeDownKeys;
        sound.volumeUpKeys = TitleState::volumeUpKeys;
        rebindMain();
        ClientPrefs::loadPrefs();
    }
};

TEST_F(KeyBindingsTest, FirstStartKeepsTheBuiltInBindings) {
    const auto builtIn = ClientPrefs::keyBinds;
    startTitle();
    EXPECT_EQ(ClientPrefs::keyBinds, builtIn);
    EXPECT_EQ(sound.muteKeys, std::vector<int>{FlxKey::ZERO});
    EXPECT_EQ(sound.volumeDownKeys, (std::vector<int>{FlxKey::NUMPADMINUS, FlxKey::MINUS}));
    EXPECT_EQ(sound.volumeUpKeys, (std::vector<int>{FlxKey::NUMPADPLUS, FlxKey::PLUS}));
    EXPECT_EQ(TitleState::muteKeys, ClientPrefs::copyKey(builtIn.at("volume_mute")));
}

TEST_F(KeyBindingsTest, DefaultKeysKeepListsOfTheirOwn) {
    ClientPrefs::loadDefaultKeys();
    EXPECT_EQ(ClientPrefs::defaultKeys, ClientPrefs::keyBinds);
    // Changes a code inside the list instead of replacing the list, so the check fails if both
    // maps share one list.
    ClientPrefs::keyBinds["note_left"][0] = FlxKey::J;
    EXPECT_EQ(ClientPrefs::defaultKeys.at("note_left"), (std::vector<int>{FlxKey::A, FlxKey::LEFT}));
}

TEST_F(KeyBindingsTest, ASavedBindingReachesPlayerOne) {
    writeSlot("controls_v2", {{"customControls", bindingMap({{"reset", list({FlxKey::R, FlxKey::T})}})}});
    startTitle();
    EXPECT_EQ(ClientPrefs::keyBinds.at("reset"), (std::vector<int>{FlxKey::R, FlxKey::T}));
    EXPECT_EQ(ClientPrefs::keyBinds.at("accept"), (std::vector<int>{FlxKey::SPACE, FlxKey::ENTER}));
    EXPECT_EQ(ClientPrefs::keyBinds.size(), 17u);

    Controls& controls = *PlayerSettings::player1->controls;
    // T is the second code of the binding, so this shows that later codes work as well as the
    // first.
    frame({keyDown(SDLK_t, SDL_SCANCODE_T)});
    EXPECT_TRUE(controls.RESET());
    // A frame without events leaves T held down. RESET answers only on the frame of the press, so
    // it is false again.
    frame();
    EXPECT_FALSE(controls.RESET());
    // T is released in the same frame, so the new press can only come from R.
    frame({keyUp(SDLK_t, SDL_SCANCODE_T), keyDown(SDLK_r, SDL_SCANCODE_R)});
    EXPECT_TRUE(controls.RESET());
}

TEST_F(KeyBindingsTest, BindingsPersistAcrossRuns) {
    startTitle();
    ClientPrefs::keyBinds["note_up"] = {FlxKey::I, FlxKey::NONE};
    // This name is not among the built-in bindings, and its list has no empty second slot. Both
    // must survive the save and the load.
    ClientPrefs::keyBinds["taunt"] = {FlxKey::Y};
    ClientPrefs::saveSettings();

    restoreDefaults();
    PlayerSettings::reset();
    // Proves the defaults are really back, so the binding found after the next start must come
    // from the slot.
    ASSERT_EQ(ClientPrefs::keyBinds.count("taunt"), 0u);
    startTitle();
    EXPECT_EQ(ClientPrefs::keyBinds.at("note_up"), (std::vector<int>{FlxKey::I, FlxKey::NONE}));
    // Read back as stored: one code stays one code.
    EXPECT_EQ(ClientPrefs::keyBinds.at("taunt"), std::vector<int>{FlxKey::Y});
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::NOTE_UP, Device::Keys()),
              std::vector<int>{FlxKey::I});
    ClientPrefs::saveSettings();
    EXPECT_EQ(readSlot("controls_v2")["customControls"].asMap().get(Dynamic("taunt")).toString(), "[89]");
}

// A stored list keeps every code it holds, however many, through a load and the next save; each
// of them drives the action.
TEST_F(KeyBindingsTest, AStoredListKeepsAllItsCodes) {
    // The -1 stored below is FlxKey::NONE. It stays in keyBinds and in the saved list, but the
    // action gets only the three real keys.
    const std::vector<int> four = {FlxKey::SPACE, FlxKey::ENTER, FlxKey::Z, FlxKey::NONE};
    writeSlot("controls_v2",
              {{"customControls",
                bindingMap({{"accept", list({FlxKey::SPACE, FlxKey::ENTER, FlxKey::Z, -1})}, {"reset", list({})}})}});
    startTitle();
    EXPECT_EQ(ClientPrefs::keyBinds.at("accept"), four);
    // An empty stored list is a valid choice and replaces the built-in keys; it does not fall back
    // to them.
    EXPECT_TRUE(ClientPrefs::keyBinds.at("reset").empty());
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::ACCEPT, Device::Keys()),
              (std::vector<int>{FlxKey::SPACE, FlxKey::ENTER, FlxKey::Z}));
    frame({keyDown(SDLK_z, SDL_SCANCODE_Z)});
    EXPECT_TRUE(PlayerSettings::player1->controls->ACCEPT());

    ClientPrefs::saveSettings();
    const Dynamic saved = readSlot("controls_v2")["customControls"];
    EXPECT_EQ(saved.asMap().get(Dynamic("accept")).toString(), "[32,13,90,-1]");
    EXPECT_EQ(saved.asMap().get(Dynamic("reset")).toString(), "[]");
}

TEST_F(KeyBindingsTest, AnEmptySoundBindingLeavesTheEngineWithoutThatKey) {
    // Two empty slots leave no mute key at all. For volume_up, 80.9 is cut to 80, the code of P.
    writeSlot("controls_v2", {{"customControls",
                               bindingMap({{"volume_mute", list({-1, -1})}, {"volume_up", list({Dynamic(80.9)})}})}});
    startTitle();
    EXPECT_TRUE(TitleState::muteKeys.empty());
    EXPECT_TRUE(sound.muteKeys.empty());
    EXPECT_EQ(sound.volumeUpKeys, std::vector<int>{FlxKey::P});
    EXPECT_EQ(TitleState::volumeUpKeys, std::vector<int>{FlxKey::P});
    EXPECT_EQ(ClientPrefs::keyBinds.at("volume_mute"), (std::vector<int>{-1, -1}));
}

TEST_F(KeyBindingsTest, ReloadingKeepsTheGamepad) {
    // The pad must be connected before startTitle, since init is what hands connected pads to the
    // player.
    pads.connect(900, nullptr);
    startTitle();
    Controls& controls = *PlayerSettings::player1->controls;
    ClientPrefs::keyBinds["back"] = {FlxKey::B, FlxKey::NONE};
    ClientPrefs::reloadControls();
    // Reloading replaces the keyboard keys of the action and leaves its gamepad button in place.
    EXPECT_EQ(controls.getInputsFor(Control::BACK, Device::Keys()), std::vector<int>{FlxKey::B});
    EXPECT_EQ(controls.getInputsFor(Control::BACK, Device::Gamepad(0)), std::vector<int>{FlxGamepadInputID::B});
}

TEST_F(KeyBindingsTest, BadSavedBindingsAreIgnored) {
    const auto builtIn = ClientPrefs::keyBinds;
    // A list where the map should be makes the whole entry unusable, so every built-in binding
    // stays.
    writeSlot("controls_v2", {{"customControls", list({1, 2})}});
    startTitle();
    EXPECT_EQ(ClientPrefs::keyBinds, builtIn);
    // Not reloaded: the sound keys are still the ones the title screen gave the engine.
    EXPECT_EQ(sound.muteKeys, std::vector<int>{FlxKey::ZERO});

    // Here the map is valid and each entry is judged alone: text in place of a list keeps the
    // built-in keys, while a null inside a list becomes an empty slot.
    writeSlot("controls_v2",
              {{"customControls", bindingMap({{"accept", Dynamic("space")}, {"back", list({FlxKey::Q, Dynamic()})}})}});
    PlayerSettings::reset();
    startTitle();
    EXPECT_EQ(ClientPrefs::keyBinds.at("accept"), builtIn.at("accept"));
    // A slot that holds no number is empty, not key code 0.
    EXPECT_EQ(ClientPrefs::keyBinds.at("back"), (std::vector<int>{FlxKey::Q, FlxKey::NONE}));
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::BACK, Device::Keys()),
              std::vector<int>{FlxKey::Q});
}

TEST_F(KeyBindingsTest, CopyKeyDropsEmptySlots) {
    struct Case {
        std::vector<int> in;
        std::vector<int> out;
    };
    // Empty slots are dropped wherever they stand and the order of the rest is kept: -1, 48, -1
    // gives just 48.
    const Case cases[] = {
        {{82, -1}, {82}}, {{-1, -1}, {}}, {{-1, 48, -1}, {48}}, {{}, {}}, {{13, 27}, {13, 27}},
    };
    for (const Case& c : cases) {
        // The copy shows that copyKey returns a new list and leaves its argument as it was.
        const std::vector<int> before = c.in;
        EXPECT_EQ(ClientPrefs::copyKey(c.in), c.out);
        EXPECT_EQ(c.in, before);
    }
}
