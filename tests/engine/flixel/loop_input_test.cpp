// Input as the game's own frame loop delivers it: events queued in SDL, drained by the event
// loop before the frame's update.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "input/FlxTextInput.h"
#include "support/GameHarness.h"
#include "sys/Application.h"
#include "sys/Clipboard.h"
#include "sys/Clock.h"

namespace {

// A screen that hands its update to the test.
class ProbeState : public FlxState {
public:
    std::function<void(double)> onUpdate;
    void update(double elapsed) override {
        // The base update runs first, so the test's callback sees the state after its regular
        // update.
        FlxState::update(elapsed);
        if (onUpdate) onUpdate(elapsed);
    }
};

struct Probe {
    std::unique_ptr<GameHarness> harness;
    std::shared_ptr<ProbeState> state;
};

Probe startProbe() {
    Probe p;
    // The harness gets a factory, not a state, so the factory leaves the state it makes in this
    // shared slot. The lambda holds its own pointer to the slot, which therefore outlives
    // startProbe.
    auto made = std::make_shared<std::shared_ptr<ProbeState>>();
    p.harness = std::make_unique<GameHarness>(
        [made] {
            *made = std::make_shared<ProbeState>();
            return *made;
        },
        320, 180);
    // Relies on the factory having run while the harness was built; otherwise this would be null.
    p.state = *made;
    return p;
}

SDL_Event windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event has a fixed-size buffer. SDL_strlcpy cuts longer text to fit and always ends it
    // with a zero, so the texts used here must be short.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

struct Field : FlxTextReceiver {
    std::string text;
    // Appends instead of replacing, so the final text shows every piece the field was given, in
    // order.
    void onTextInput(std::string_view typed) override { text += typed; }
};

}  // namespace

TEST(FrameLoopInput, ATapInsideOneFrameIsAPressThenARelease) {
    Probe p = startProbe();
    std::vector<std::string> log;
    // The listeners record the events themselves, while seen samples the key's state once per
    // update. A tap can thus be checked both as two events and as a run of frames.
    FlxG::keys->addKeyDownListener([&](const FlxKeyEvent& e) { log.push_back("down " + std::to_string(e.keyCode)); });
    FlxG::keys->addKeyUpListener([&](const FlxKeyEvent& e) { log.push_back("up " + std::to_string(e.keyCode)); });
    struct Seen {
        bool pressed, justPressed, justReleased;
    };
    std::vector<Seen> seen;
    p.state->onUpdate = [&](double) {
        seen.push_back(
            {FlxG::keys->pressed(FlxKey::A), FlxG::keys->justPressed(FlxKey::A), FlxG::keys->justReleased(FlxKey::A)});
    };
    p.harness->step();
    // Drops the sample of the warm-up frame, so seen[0] belongs to the frame that gets the tap.
    seen.clear();

    p.harness->keyDown(SDLK_a);
    p.harness->keyUp(SDLK_a);
    p.harness->step(3);
    // 65 is the engine's code for the key, not SDL's 97 for SDLK_a. Each event is reported once.
    EXPECT_EQ(log, (std::vector<std::string>{"down 65", "up 65"}));
    // Both events are queued before the first frame, yet the release shows one frame later: frame
    // 0 is pressed, frame 1 just released, frame 2 idle. Applying both at once would hide the tap
    // from code that polls the key.
    const Seen expected[] = {{true, true, false}, {false, false, true}, {false, false, false}};
    // Asserted, because the loop below indexes three entries.
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].pressed, expected[i].pressed) << "frame " << i;
        EXPECT_EQ(seen[i].justPressed, expected[i].justPressed) << "frame " << i;
        EXPECT_EQ(seen[i].justReleased, expected[i].justReleased) << "frame " << i;
    }

    // Two taps of different keys in one frame: both are presses of that frame.
    seen.clear();
    bool both = false;
    p.state->onUpdate = [&](double) {
        // Both keys are tested inside one update, so presses spread over two frames would not set
        // the flag.
        if (FlxG::keys->justPressed(FlxKey::A) && FlxG::keys->justPressed(FlxKey::S)) both = true;
    };
    p.harness->keyDown(SDLK_a);
    p.harness->keyUp(SDLK_a);
    p.harness->keyDown(SDLK_s);
    p.harness->keyUp(SDLK_s);
    p.harness->step();
    EXPECT_TRUE(both);
}

TEST(FrameLoopInput, AClickInsideOneFrameIsAClick) {
    Probe p = startProbe();
    std::vector<bool> justPressed, justReleased;
    p.state->onUpdate = [&](double) {
        justPressed.push_back(FlxG::mouse->justPressed());
        justReleased.push_back(FlxG::mouse->justReleased());
    };
    // As with the keys, press and release are queued together, and the release must wait for the
    // second frame.
    p.harness->mouseButton(10, 10, SDL_BUTTON_LEFT, true);
    p.harness->mouseButton(10, 10, SDL_BUTTON_LEFT, false);
    p.harness->step(2);
    EXPECT_EQ(justPressed, (std::vector<bool>{true, false}));
    EXPECT_EQ(justReleased, (std::vector<bool>{false, true}));
}

TEST(FrameLoopInput, WheelNotchesReachTheMouseForOneFrame) {
    Probe p = startProbe();
    std::vector<int> wheel;
    p.state->onUpdate = [&](double) { wheel.push_back(FlxG::mouse->wheel()); };
    p.harness->mouseWheel(1);
    p.harness->mouseWheel(2);
    p.harness->step();
    p.harness->mouseWheel(-1);
    p.harness->step(2);
    // The notches queued before one frame add up, 1 + 2 = 3. The last frame had no wheel event and
    // must read 0, not keep the -1.
    EXPECT_EQ(wheel, (std::vector<int>{3, -1, 0}));
}

TEST(FrameLoopInput, TypedTextGoesToTheFocusedFieldOnly) {
    Probe p = startProbe();
    Field first, second;
    FlxTextInput& input = FlxTextInput::instance();
    // Nothing has the focus, so this text is dropped. It must not be saved up for the field
    // focused next, which ends with only its own two letters.
    p.harness->push(textEvent("lost"));
    p.harness->step();
    EXPECT_EQ(first.text, "");
    EXPECT_FALSE(SDL_IsTextInputActive());

    input.focus(&first);
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Text as the layout made it: capitals and accented letters arrive as typed.
    p.harness->push(textEvent("H"));
    p.harness->push(textEvent("\xC3\xA9"));
    // The queued text has to be drained before the focus moves, because pushing an event does not
    // yet deliver it to a field.
    p.harness->step();
    input.focus(&second);
    p.harness->push(textEvent("!"));
    p.harness->step();
    input.blur(&first);  // not focused: changes nothing
    EXPECT_EQ(input.focused(), &second);
    // The shared input object holds a pointer to the focused field, and both fields are locals of
    // this test, so the last one is blurred before they go away.
    input.blur(&second);
    p.harness->push(textEvent("x"));
    p.harness->step();
    EXPECT_EQ(first.text, "H\xC3\xA9");
    EXPECT_EQ(second.text, "!");
    EXPECT_EQ(input.focused(), nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST(FrameLoopInput, ClipboardTextRoundTrips) {
    Probe p = startProbe();
    // The line break and the two-byte UTF-8 letter must both come back unchanged.
    const std::string text = "line one\nline \xC3\xA9 two";
    ASSERT_TRUE(Clipboard::setText(text));
    EXPECT_EQ(Clipboard::getText(), text);
    ASSERT_TRUE(Clipboard::setText(""));
    EXPECT_EQ(Clipboard::getText(), "");
}

// The loop itself, paced by the engine clock (manual here, so pacing moves it exactly).
TEST(FrameLoopInput, LosingTheFocusLowersTheFrameRateUntilItReturns) {
    Probe p = startProbe();
    FlxGame& game = p.harness->game();
    game.focusLostFramerate = 20;
    const bool autoPause = FlxG::autoPause;
    // Losing the focus should only slow the game here. A pause could stop the updates that count
    // frames, and the exit at frame 9 would not be reached.
    FlxG::autoPause = false;
    std::vector<double> intervals;
    std::vector<int> rates;
    double last = Clock::seconds();
    int frame = 0;
    p.state->onUpdate = [&](double) {
        const double now = Clock::seconds();
        intervals.push_back(now - last);
        last = now;
        // Packs both rates into one number: 60 * 1000 + 60 = 60060, so one comparison covers
        // update and draw.
        rates.push_back(FlxG::updateFramerate * 1000 + FlxG::drawFramerate);
        ++frame;
        // Pushed during frame 3, the event is read at the start of frame 4, whose wait is then
        // 1/20 s, so frame 5 is the first late one. The return pushed in frame 6 is read in frame
        // 7, and frame 8 is on time again.
        if (frame == 3) p.harness->push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        if (frame == 6) p.harness->push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        // Ends game.run(), which keeps looping until an exit is requested.
        if (frame == 9) Application::requestExit(0);
    };
    game.run();
    FlxG::autoPause = autoPause;
    ASSERT_EQ(intervals.size(), 9u);
    // Frame 1 follows the harness's own start. A focus change seen at the start of a frame paces
    // the wait for the next one: frames 5 to 7 came at the lowered rate.
    for (size_t i = 1; i < intervals.size(); ++i) {
        // intervals[i] is the wait before frame i + 1, so i from 4 to 6 means frames 5 to 7.
        const double expected = (i >= 4 && i <= 6) ? 1.0 / 20 : 1.0 / 60;
        EXPECT_NEAR(intervals[i], expected, 1e-9) << "frame " << i + 1;
    }
    for (int r : rates) EXPECT_EQ(r, 60060) << "the game's own rates stay";
    EXPECT_TRUE(game.focused());

    // A focus-lost rate above the game's own does not speed the game up.
    game.focusLostFramerate = 120;
    p.harness->push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    p.harness->step();
    // The lower of the two rates holds: 60 against 120 stays 60.
    EXPECT_EQ(game.currentFramerate(), 60);
    p.harness->push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    p.harness->step();
}
