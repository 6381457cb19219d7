/*
 * Checks how SDL key events become key codes, names and per-frame states, and how listeners hear
 * them. Most tests pass built events straight to a keyboard and call its update to mark a frame,
 * so the order of events and updates is what each one is about. One test goes through SDL's real
 * queue, and another sets event timestamps by hand to check the age given to listeners. The
 * keyboard answers from two records: the ordinary queries, which the enabled switch and a reset
 * affect, and the keys as pressed, which they do not. Names and codes are checked against one
 * table of SDL keys.
 */
#include "InputEvents.h"

#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "sys/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace input_events;

namespace {

// sym depends on the keyboard layout and scancode on the key's position, and both are needed to
// choose the code. Several rows may share a code, such as the two shift keys with 16.
struct SdlKeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int code;
    const char* name;
};

// What each SDL key becomes, and the name the code goes by.
const SdlKeyCase SDL_KEY_CASES[] = {
    {SDLK_a, SDL_SCANCODE_A, 65, "A"},
    {SDLK_z, SDL_SCANCODE_Z, 90, "Z"},
    {SDLK_0, SDL_SCANCODE_0, 48, "ZERO"},
    {SDLK_7, SDL_SCANCODE_7, 55, "SEVEN"},
    {SDLK_9, SDL_SCANCODE_9, 57, "NINE"},
    {SDLK_RETURN, SDL_SCANCODE_RETURN, 13, "ENTER"},
    {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13, "ENTER"},
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8, "BACKSPACE"},
    {SDLK_TAB, SDL_SCANCODE_TAB, 9, "TAB"},
    {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16, "SHIFT"},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16, "SHIFT"},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17, "CONTROL"},
    {SDLK_RALT, SDL_SCANCODE_RALT, 18, "ALT"},
    {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20, "CAPSLOCK"},
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27, "ESCAPE"},
    {SDLK_SPACE, SDL_SCANCODE_SPACE, 32, "SPACE"},
    {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33, "PAGEUP"},
    {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34, "PAGEDOWN"},
    {SDLK_END, SDL_SCANCODE_END, 35, "END"},
    {SDLK_HOME, SDL_SCANCODE_HOME, 36, "HOME"},
    {SDLK_LEFT, SDL_SCANCODE_LEFT, 37, "LEFT"},
    {SDLK_UP, SDL_SCANCODE_UP, 38, "UP"},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39, "RIGHT"},
    {SDLK_DOWN, SDL_SCANCODE_DOWN, 40, "DOWN"},
    {SDLK_INSERT, SDL_SCANCODE_INSERT, 45, "INSERT"},
    {SDLK_DELETE, SDL_SCANCODE_DELETE, 46, "DELETE"},
    {SDLK_KP_0, SDL_SCANCODE_KP_0, 96, "NUMPADZERO"},
    {SDLK_KP_9, SDL_SCANCODE_KP_9, 105, "NUMPADNINE"},
    {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106, "NUMPADMULTIPLY"},
    {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107, "NUMPADPLUS"},
    {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109, "NUMPADMINUS"},
    {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 110, "NUMPADPERIOD"},
    {SDLK_F1, SDL_SCANCODE_F1, 112, "F1"},
    {SDLK_F12, SDL_SCANCODE_F12, 123, "F12"},
    {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186, "SEMICOLON"},
    {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187, "PLUS"},
    {SDLK_COMMA, SDL_SCANCODE_COMMA, 188, "COMMA"},
    {SDLK_MINUS, SDL_SCANCODE_MINUS, 189, "MINUS"},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190, "PERIOD"},
    {SDLK_SLASH, SDL_SCANCODE_SLASH, 191, "SLASH"},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192, "GRAVEACCENT"},
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 219, "LBRACKET"},
    {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 220, "BACKSLASH"},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 221, "RBRACKET"},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222, "QUOTE"},
    {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 301, "PRINTSCREEN"},
    // A layout whose key has no code of its own falls back to the key's US position.
    {0xE9 /* é */, SDL_SCANCODE_SLASH, 191, "SLASH"},
    {0xF6 /* ö */, SDL_SCANCODE_SEMICOLON, 186, "SEMICOLON"},
    // On an AZERTY layout the key in the US "Q" position types "a": the layout wins.
    {SDLK_a, SDL_SCANCODE_Q, 65, "A"},
};

class KeyboardTest : public ::testing::Test {
protected:
    FlxKeyboard keys;

    // Neither helper calls update, so a test decides itself which events fall into the same frame.
    void down(SDL_Keycode sym, SDL_Scancode sc, bool repeat = false) { keys.onEvent(keyDown(sym, sc, repeat)); }
    void up(SDL_Keycode sym, SDL_Scancode sc) { keys.onEvent(keyUp(sym, sc)); }
};

}  // namespace

TEST(FlxKeyTable, SdlKeysBecomeTheirCodesAndNames) {
    // From SDL keys to codes the mapping is many to one, but between codes and names it must hold
    // both ways: both Return and keypad Enter give 13, and 13 and "ENTER" lead back to each other.
    for (const SdlKeyCase& c : SDL_KEY_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlxKey::fromSdl(c.sym, c.scancode), c.code);
        EXPECT_EQ(FlxKey::toString(c.code).value_or("?"), c.name);
        EXPECT_EQ(FlxKey::fromString(c.name), c.code);
    }
}

TEST(FlxKeyTable, KeysWithoutCodeAreIgnored) {
    // SDL knows F13, but it has no code here, and the fallback to the US position finds none
    // either.
    EXPECT_EQ(FlxKey::fromSdl(SDLK_F13, SDL_SCANCODE_F13), FlxKey::NONE);
    EXPECT_EQ(FlxKey::fromSdl(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), FlxKey::NONE);
    // A scancode outside SDL's range is not trusted.
    EXPECT_EQ(FlxKey::fromSdl(0x1234, 100000), FlxKey::NONE);

    FlxKeyboard keys;
    keys.onEvent(keyDown(SDLK_F13, SDL_SCANCODE_F13));
    keys.update();
    EXPECT_EQ(keys.firstJustPressed(), FlxKey::NONE);
    // A key without a code must not even count as some key being down.
    EXPECT_FALSE(keys.pressed(FlxKey::ANY));
}

TEST(FlxKeyTable, NameMapHoldsExactlyTheNamedCodes) {
    const auto& names = FlxKey::toStringMap();
    // The count includes ANY but not NONE, which has no name.
    EXPECT_EQ(names.size(), 94u);
    EXPECT_EQ(names.count(FlxKey::NONE), 0u);
    EXPECT_EQ(names.at(FlxKey::ANY), "ANY");
    // These are gaps and edges of the numbering, such as 124 just after F12 and 300 and 302 on
    // either side of PRINTSCREEN.
    for (int code : {0, 7, 108, 111, 124, 185, 300, 302, -3}) EXPECT_FALSE(FlxKey::toString(code).has_value()) << code;
    // Reading every name back to its own code also proves that no two codes share a name.
    for (const auto& [code, name] : names) EXPECT_EQ(FlxKey::fromString(name), code) << name;
}

TEST(FlxKeyTable, NamesReadInAnyCaseButLookupIsExact) {
    EXPECT_EQ(FlxKey::fromString("space"), FlxKey::SPACE);
    EXPECT_EQ(FlxKey::fromString("Escape"), FlxKey::ESCAPE);
    // fromString gives NONE both for the word itself and for anything unknown. lookup tells them
    // apart: "NONE" gives a value, an unknown name gives empty.
    EXPECT_EQ(FlxKey::fromString("NONE"), FlxKey::NONE);
    EXPECT_EQ(FlxKey::fromString("nothing"), FlxKey::NONE);
    EXPECT_EQ(FlxKey::fromString(""), FlxKey::NONE);
    EXPECT_EQ(FlxKey::lookup("SPACE"), FlxKey::SPACE);
    EXPECT_FALSE(FlxKey::lookup("space").has_value());
    EXPECT_EQ(FlxKey::lookup("NONE"), FlxKey::NONE);
}

TEST_F(KeyboardTest, JustPressedOnlyOnTheFirstFrameJustReleasedOnTheLast) {
    struct Frame {
        bool pressed, justPressed, justReleased;
    };
    down(SDLK_SPACE, SDL_SCANCODE_SPACE);
    // The state is visible before the next frame begins, as listeners between frames need it.
    EXPECT_TRUE(keys.justPressed(FlxKey::SPACE));

    // The first update must keep the press as just pressed, although it was already visible before
    // that frame; the second update ends it. Taking a repeat for a new press would turn
    // justPressed true again in the second or third row.
    const Frame held[] = {{true, true, false}, {true, false, false}, {true, false, false}};
    for (const Frame& f : held) {
        keys.update();
        EXPECT_EQ(keys.pressed(FlxKey::SPACE), f.pressed);
        EXPECT_EQ(keys.justPressed(FlxKey::SPACE), f.justPressed);
        EXPECT_EQ(keys.justReleased(FlxKey::SPACE), f.justReleased);
        // Auto-repeat while held changes nothing.
        down(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
    }
    up(SDLK_SPACE, SDL_SCANCODE_SPACE);
    // justReleased lasts one frame, while released stays true in both.
    const Frame released[] = {{false, false, true}, {false, false, false}};
    for (const Frame& f : released) {
        keys.update();
        EXPECT_EQ(keys.pressed(FlxKey::SPACE), f.pressed);
        EXPECT_EQ(keys.justPressed(FlxKey::SPACE), f.justPressed);
        EXPECT_EQ(keys.justReleased(FlxKey::SPACE), f.justReleased);
        EXPECT_TRUE(keys.released(FlxKey::SPACE));
    }
}

// Both shift keys give code 16. When the left one goes up the right one still holds the code, so a
// plain flag per code would release it too early; the release has to wait for the last key.
TEST_F(KeyboardTest, SharedCodeStaysDownUntilTheLastKeyIsUp) {
    down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    down(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
    keys.update();
    up(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    keys.update();
    EXPECT_TRUE(keys.pressed(FlxKey::SHIFT));
    EXPECT_FALSE(keys.justReleased(FlxKey::SHIFT));
    up(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
    keys.update();
    EXPECT_TRUE(keys.justReleased(FlxKey::SHIFT));
}

// The order of events is Z, Enter, A, but the answer follows the codes: 13 comes before 65 and 90.
// Once Enter is up, the lowest held code is 65.
TEST_F(KeyboardTest, FirstKeyInCodeOrder) {
    EXPECT_EQ(keys.firstJustPressed(), FlxKey::NONE);
    down(SDLK_z, SDL_SCANCODE_Z);
    down(SDLK_RETURN, SDL_SCANCODE_RETURN);
    down(SDLK_a, SDL_SCANCODE_A);
    keys.update();
    EXPECT_EQ(keys.firstJustPressed(), FlxKey::ENTER);
    EXPECT_EQ(keys.firstPressed(), FlxKey::ENTER);
    up(SDLK_RETURN, SDL_SCANCODE_RETURN);
    keys.update();
    EXPECT_EQ(keys.firstJustPressed(), FlxKey::NONE);
    EXPECT_EQ(keys.firstPressed(), FlxKey::A);
    EXPECT_EQ(keys.firstJustReleased(), FlxKey::ENTER);
}

TEST_F(KeyboardTest, AnyOfAListAndAnyKey) {
    down(SDLK_DOWN, SDL_SCANCODE_DOWN);
    keys.update();
    EXPECT_TRUE(keys.anyJustPressed({FlxKey::S, FlxKey::DOWN}));
    EXPECT_FALSE(keys.anyJustPressed({FlxKey::W, FlxKey::UP}));
    // An empty list matches nothing.
    EXPECT_FALSE(keys.anyJustPressed(std::vector<int>{}));
    // NONE in a list of bindings stands for an empty slot: it neither matches nor stops the other
    // codes from matching.
    std::vector<int> bound{FlxKey::NONE, FlxKey::DOWN};
    EXPECT_TRUE(keys.anyPressed(bound));
    EXPECT_TRUE(keys.anyPressed({FlxKey::ANY}));
    EXPECT_TRUE(keys.pressed(FlxKey::ANY));
    EXPECT_FALSE(keys.pressed(FlxKey::NONE));
    // NONE reads as just released although no key went up, so a caller that may pass it cannot
    // take this answer as a real release.
    EXPECT_TRUE(keys.justReleased(FlxKey::NONE));
    // Codes outside the table answer false rather than reading past it.
    EXPECT_FALSE(keys.pressed(5000));
    EXPECT_FALSE(keys.pressed(-7));
}

TEST_F(KeyboardTest, ByNameExactUpperCaseOnly) {
    down(SDLK_SPACE, SDL_SCANCODE_SPACE);
    keys.update();
    // There are three answers: true, false for a known name whose state does not hold, and empty
    // for a name that is unknown or in the wrong case.
    EXPECT_EQ(keys.checkByName("SPACE", FlxInputState::JUST_PRESSED), std::optional<bool>(true));
    EXPECT_EQ(keys.checkByName("ENTER", FlxInputState::PRESSED), std::optional<bool>(false));
    EXPECT_EQ(keys.checkByName("ANY", FlxInputState::PRESSED), std::optional<bool>(true));
    EXPECT_EQ(keys.checkByName("NONE", FlxInputState::PRESSED), std::optional<bool>(false));
    EXPECT_FALSE(keys.checkByName("space", FlxInputState::PRESSED).has_value());
    EXPECT_FALSE(keys.checkByName("reset", FlxInputState::PRESSED).has_value());
    EXPECT_TRUE(keys.justPressed("SPACE"));
    // The query that returns a plain bool cannot report an unknown name, so it answers false.
    EXPECT_FALSE(keys.justPressed("space"));
}

TEST_F(KeyboardTest, DisabledRecordsNoPressButReleases) {
    down(SDLK_a, SDL_SCANCODE_A);
    keys.update();
    keys.enabled = false;
    // Switching off hides held keys at once, without an update.
    EXPECT_FALSE(keys.pressed(FlxKey::A));
    // The press of B is dropped for good, but the release of A is still recorded. Without that, A
    // would look held after switching on again, with no key-up left to clear it.
    down(SDLK_b, SDL_SCANCODE_B);
    up(SDLK_a, SDL_SCANCODE_A);
    keys.update();
    keys.enabled = true;
    keys.update();
    EXPECT_FALSE(keys.pressed(FlxKey::A));
    EXPECT_FALSE(keys.pressed(FlxKey::B));
}

TEST_F(KeyboardTest, ResetReleasesEverything) {
    down(SDLK_a, SDL_SCANCODE_A);
    down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    keys.update();
    keys.reset();
    EXPECT_FALSE(keys.pressed(FlxKey::ANY));
    // A reset is not a release: the keys just stop being down, with no just-released state for the
    // game to react to.
    EXPECT_FALSE(keys.justReleased(FlxKey::A));
    // A fresh press after the reset is a press again.
    down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    // Shift never went up, yet this press counts as new. The reset must therefore also forget
    // which physical keys hold a code, or the press would be taken for one already held.
    keys.update();
    EXPECT_TRUE(keys.justPressed(FlxKey::SHIFT));
}

// What the switch and a reset hide from the state queries, the keys as pressed keep: a press
// made while switched off or before a reset is heard, and so is its release.
TEST_F(KeyboardTest, TheKeysAsPressedHearWhatTheSwitchAndAResetHide) {
    const struct {
        const char* what;
        bool offBeforeThePress;
        bool resetAfterIt;
    } cases[] = {
        {"switched off", true, false},
        {"reset", false, true},
        {"switched off and reset", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own keyboard, since the switch and held keys would carry over from
        // the one before.
        FlxKeyboard board;
        board.enabled = !c.offBeforeThePress;
        board.onEvent(keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
        // The reset falls between the press and the update, so the ordinary queries lose the press
        // before any frame has shown it.
        if (c.resetAfterIt) board.reset();
        board.update();
        EXPECT_FALSE(board.pressed(FlxKey::ESCAPE));
        // The keys as pressed age by frames like the ordinary ones: just pressed after the first
        // update, only pressed after the second.
        EXPECT_TRUE(board.checkAsPressed(FlxKey::ESCAPE, FlxInputState::JUST_PRESSED));
        board.update();
        EXPECT_TRUE(board.checkAsPressed(FlxKey::ESCAPE, FlxInputState::PRESSED));
        EXPECT_FALSE(board.checkAsPressed(FlxKey::ESCAPE, FlxInputState::JUST_PRESSED));
        // The switch goes on before the release, so the missing justReleased below comes from the
        // lost press and not from a keyboard that is off.
        board.enabled = true;
        board.onEvent(keyUp(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
        board.update();
        EXPECT_TRUE(board.checkAsPressed(FlxKey::ESCAPE, FlxInputState::JUST_RELEASED));
        EXPECT_FALSE(board.justReleased(FlxKey::ESCAPE)) << "the queries saw no press to release";
        EXPECT_FALSE(board.checkAsPressed(FlxKey::NONE, FlxInputState::PRESSED));
        // CODE_LIMIT answers false even for RELEASED, a state an idle key would be in.
        EXPECT_FALSE(board.checkAsPressed(FlxKey::CODE_LIMIT, FlxInputState::RELEASED));
    }
}

TEST_F(KeyboardTest, PreventDefaultKeysAreKept) {
    EXPECT_FALSE(keys.isDefaultPrevented(FlxKey::TAB));
    keys.preventDefaultKeys = {FlxKey::TAB};
    EXPECT_TRUE(keys.isDefaultPrevented(FlxKey::TAB));
    EXPECT_FALSE(keys.isDefaultPrevented(FlxKey::ENTER));
}

TEST_F(KeyboardTest, ListenersHearEventsInOrderWithTheKeyAlreadyJustPressed) {
    std::vector<std::string> log;
    // Listeners run inside onEvent, before any update, so the log fills while events are passed
    // in. The key states are set before the call, which is why a listener already sees "just".
    keys.addKeyDownListener([&](const FlxKeyEvent& e) {
        log.push_back("down " + std::to_string(e.keyCode) + (e.repeat ? " repeat" : "") +
                      (keys.justPressed(e.keyCode) ? " just" : ""));
    });
    keys.addKeyUpListener([&](const FlxKeyEvent& e) {
        log.push_back("up " + std::to_string(e.keyCode) + (keys.justReleased(e.keyCode) ? " just" : ""));
    });
    down(SDLK_d, SDL_SCANCODE_D);
    down(SDLK_LEFT, SDL_SCANCODE_LEFT);
    keys.update();
    keys.update();
    // The two updates have aged the first press, so the repeat is heard without "just". F13 below
    // has no code and leaves no entry.
    down(SDLK_d, SDL_SCANCODE_D, true);
    up(SDLK_d, SDL_SCANCODE_D);
    down(SDLK_F13, SDL_SCANCODE_F13);
    const std::vector<std::string> expected{"down 68 just", "down 37 just", "down 68 repeat", "up 68 just"};
    EXPECT_EQ(log, expected);
}

TEST_F(KeyboardTest, ListenerRemovalAndAdditionDuringDispatch) {
    std::vector<std::string> log;
    // The handles are declared ahead because the listeners capture them by reference, and they are
    // filled in only when the later listeners are added.
    FlxListenerHandle second;
    FlxListenerHandle self;
    keys.addKeyDownListener([&](const FlxKeyEvent&) {
        log.push_back("first");
        // Removing one not yet called this time, and adding one, while the list is walked.
        keys.removeKeyDownListener(second);
        // This runs on every call of the first listener, so each key press adds one more.
        keys.addKeyDownListener([&](const FlxKeyEvent&) { log.push_back("added"); });
    });
    second = keys.addKeyDownListener([&](const FlxKeyEvent&) { log.push_back("second"); });
    self = keys.addKeyDownListener([&](const FlxKeyEvent&) {
        log.push_back("self");
        keys.removeKeyDownListener(self);
    });
    down(SDLK_a, SDL_SCANCODE_A);
    // The second listener was removed before its turn and is skipped, the new one waits for the
    // next event, and the third can remove itself while running.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "self"}));
    log.clear();
    down(SDLK_b, SDL_SCANCODE_B);
    // The first listener adds another one during this press as well, but only the one from the
    // press before is heard.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
    // Removing answers false for a handle already removed, for an empty handle, and for one that
    // the other list gave out.
    EXPECT_FALSE(keys.removeKeyDownListener(second));
    EXPECT_FALSE(keys.removeKeyDownListener(FlxListenerHandle{}));
    EXPECT_FALSE(keys.removeKeyUpListener(self));
}

TEST_F(KeyboardTest, EventsThroughSdlQueue) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Events left in the queue from earlier would be polled along with the press.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event press = keyDown(SDLK_w, SDL_SCANCODE_W);
    SDL_Event release = keyUp(SDLK_w, SDL_SCANCODE_W);
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    SDL_Event e;
    while (SDL_PollEvent(&e)) keys.onEvent(e);
    // The press is polled and updated before the release is pushed, so each falls into its own
    // frame and can be seen.
    keys.update();
    EXPECT_TRUE(keys.justPressed(FlxKey::W));
    ASSERT_EQ(SDL_PushEvent(&release), 1);
    while (SDL_PollEvent(&e)) keys.onEvent(e);
    keys.update();
    EXPECT_TRUE(keys.justReleased(FlxKey::W));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A press waits in the queue until the next frame polls it; listeners learn how long, so a hit
// can be judged at the moment the key went down. The manual clock of tests has no such gap.
TEST_F(KeyboardTest, ListenersLearnHowLongAKeyWaitedInTheQueue) {
    std::vector<double> ages;
    keys.addKeyDownListener([&](const FlxKeyEvent& e) { ages.push_back(e.ageMs); });
    keys.addKeyUpListener([&](const FlxKeyEvent& e) { ages.push_back(e.ageMs); });
    struct Case {
        Uint32 timestampBack;  // ms before now that SDL stamped the event; 0 = no stamp
        // With the manual clock on, the age must be 0 even though the event carries a stamp 30 ms
        // old.
        bool manualClock;
        double expected;
    };
    const Case cases[] = {
        {30, false, 30},
        {0, false, 0},
        {30, true, 0},
        // Older than any frame could be: a wrapped or foreign stamp, taken as just in.
        {5000, false, 0},
    };
    for (const Case& c : cases) {
        // The clock mode is not part of the fixture, so it is set for each row and put back after
        // the loop.
        Clock::setManual(c.manualClock);
        SDL_Event press = keyDown(SDLK_w, SDL_SCANCODE_W);
        SDL_Event release = keyUp(SDLK_w, SDL_SCANCODE_W);
        const Uint32 now = SDL_GetTicks();
        // Uint32 subtraction wraps: if SDL has been running for less than 5000 ms, that row gets a
        // very large stamp instead of a negative one.
        press.key.timestamp = release.key.timestamp = c.timestampBack == 0 ? 0 : now - c.timestampBack;
        ages.clear();
        keys.onEvent(press);
        keys.onEvent(release);
        // One age from the press and one from the release. Without this check, the loop below
        // would pass on an empty list.
        ASSERT_EQ(ages.size(), 2u);
        // Real time runs on between reading the ticks and the listener call, so the age may be off
        // by up to 2 ms.
        for (double age : ages) EXPECT_NEAR(age, c.expected, 2.0) << c.timestampBack << " manual " << c.manualClock;
    }
    Clock::setManual(false);
}
