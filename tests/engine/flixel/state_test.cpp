/*
 * Drives state switching and sub-states through whole frames, and checks what was created,
 * updated, drawn and destroyed. Named states write their create and destroy calls into one shared
 * journal, which shows the order of events across several state objects. Requests to switch,
 * reset, open or close take effect as frames run, so a test makes the request, calls step() and
 * then looks at the result. Two coloured blocks and a half-transparent fill make it visible on
 * screen which layers were drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxSubState.h"
#include "support/GameHarness.h"

namespace {

constexpr int W = 320;
constexpr int H = 180;

// The list lives as long as the program and is shared by all tests here, so a test that compares
// it must clear it before starting its game.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Records create/update/destroy into the journal under its name.
class NamedState : public FlxState {
public:
    explicit NamedState(std::string name) : name_(std::move(name)) {}
    void create() override { journal().push_back(name_ + ".create"); }
    void update(double elapsed) override {
        // Counted before the base class runs, so a derived update that calls this first already
        // sees the current frame in the count.
        ++updates;
        FlxState::update(elapsed);
    }
    void destroy() override {
        journal().push_back(name_ + ".destroy");
        FlxState::destroy();
    }
    int updates = 0;

private:
    std::string name_;
};

class SwitchTwiceState : public NamedState {
public:
    SwitchTwiceState() : NamedState("first") {}
    void update(double elapsed) override {
        NamedState::update(elapsed);
        // Asks during the first update only. The first request passes a finished object and the
        // second a factory, so both forms compete for the same switch.
        if (updates == 1) {
            FlxG::switchState(std::make_shared<NamedState>("second"));
            FlxG::switchState(FlxStateFactory([] { return std::make_shared<NamedState>("third"); }));
        }
    }
};

std::shared_ptr<FlxSprite> block(double x, double y, FlxColor c) {
    auto s = std::make_shared<FlxSprite>(x, y);
    s->makeGraphic(40, 40, c);
    return s;
}

class Backdrop : public NamedState {
public:
    Backdrop() : NamedState("backdrop") {}
    void create() override {
        // Keeps the journal entry that the reset test expects from each new instance.
        NamedState::create();
        setBgColor(0xFF000000);
        add(block(20, 20, 0xFFFF0000));
    }
};

class Overlay : public FlxSubState {
public:
    // The fill is black at about half opacity, so whatever is drawn below shows at half
    // brightness.
    Overlay() : FlxSubState(0x80000000) {}
    void create() override { add(block(200, 20, 0xFF00FF00)); }
    void update(double elapsed) override {
        ++updates;
        FlxSubState::update(elapsed);
    }
    int updates = 0;
};

}  // namespace

TEST(StateSwitching, TheLastRequestInAFrameWins) {
    journal().clear();
    auto h = GameHarness::start<SwitchTwiceState>(W, H);
    h->step();  // first updates and asks twice
    h->step();  // the switch lands at this frame's start
    auto* current = dynamic_cast<NamedState*>(FlxG::state().get());
    ASSERT_NE(current, nullptr);
    // "second" is missing from the journal because the later request replaced it before its create
    // was called. The old state is destroyed before the new one is created.
    EXPECT_EQ(journal(), (std::vector<std::string>{"first.create", "first.destroy", "third.create"}));
    EXPECT_EQ(current->updates, 1);
}

TEST(StateSwitching, ResetStateMakesAFreshInstanceThroughTheFactory) {
    journal().clear();
    auto h = GameHarness::start<Backdrop>(W, H);
    // Holding the old state keeps its memory in use, so the new instance cannot get the same
    // address and make the comparison below misleading.
    auto before = FlxG::state();
    FlxG::resetState();
    h->step();
    EXPECT_NE(FlxG::state(), before);
    EXPECT_NE(dynamic_cast<Backdrop*>(FlxG::state().get()), nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string>{"backdrop.create", "backdrop.destroy", "backdrop.create"}));
}

TEST(SubStates, PersistentDrawShowsTheStateUnderTheSubState) {
    struct Case {
        bool persistentDraw;
        uint32_t underneath;  // the state's red block seen through the half-black fill
    };
    // When the parent is drawn, its red FF comes through the fill at about 80. Otherwise there is
    // nothing red under the fill and the pixel is black.
    for (const Case& c : {Case{true, 0xFF800000}, Case{false, 0xFF000000}}) {
        SCOPED_TRACE(c.persistentDraw);
        auto h = GameHarness::start<Backdrop>(W, H);
        auto state = FlxG::state();
        state->persistentDraw = c.persistentDraw;
        auto overlay = std::make_shared<Overlay>();
        state->openSubState(overlay);
        h->step();
        EXPECT_EQ(state->subState, overlay);
        EXPECT_TRUE(rgbNear(h->pixel(40, 40), c.underneath, 4));
        // The overlay's own block is drawn over its fill, so it keeps full brightness in both
        // cases.
        EXPECT_TRUE(rgbNear(h->pixel(220, 40), 0xFF00FF00));
        EXPECT_TRUE(rgbNear(h->pixel(120, 120), 0xFF000000));
    }
}

TEST(SubStates, ParentUpdatesOnlyWithPersistentUpdate) {
    for (bool persistent : {false, true}) {
        auto h = GameHarness::start<Backdrop>(W, H);
        auto* state = dynamic_cast<Backdrop*>(FlxG::state().get());
        state->persistentUpdate = persistent;
        auto overlay = std::make_shared<Overlay>();
        state->openSubState(overlay);
        // The sub-state opens within the first of the three frames and is updated in that same
        // frame, so its count is 3 in both cases.
        h->step(3);
        // The frame that opens the sub-state still updates the parent.
        EXPECT_EQ(state->updates, persistent ? 3 : 1);
        EXPECT_EQ(overlay->updates, 3);
    }
}

TEST(SubStates, CloseRunsTheCallbackAndDestroysTheSubState) {
    auto h = GameHarness::start<Backdrop>(W, H);
    auto state = FlxG::state();
    // The test keeps its own reference, so the overlay can still be inspected after the state has
    // let go of it.
    auto overlay = std::make_shared<Overlay>();
    bool closed = false;
    overlay->closeCallback = [&] { closed = true; };
    state->openSubState(overlay);
    h->step();
    overlay->close();
    h->step();
    EXPECT_TRUE(closed);
    EXPECT_EQ(state->subState, nullptr);
    EXPECT_TRUE(overlay->destroyed());
    EXPECT_EQ(overlay->parentState(), nullptr);
    // Full red shows that the fill is gone as well, not just the sub-state pointer.
    EXPECT_TRUE(rgbNear(h->pixel(40, 40), 0xFFFF0000));
}

TEST(SubStates, OpenThenCloseInOneFrameOpensNothing) {
    auto h = GameHarness::start<Backdrop>(W, H);
    auto state = FlxG::state();
    state->openSubState(std::make_shared<Overlay>());
    // Opening is only a request until the next frame, so closing before the step cancels it.
    state->closeSubState();
    h->step();
    EXPECT_EQ(state->subState, nullptr);
}

TEST(SubStates, SubStatesNest) {
    auto h = GameHarness::start<Backdrop>(W, H);
    auto state = FlxG::state();
    auto first = std::make_shared<Overlay>();
    auto second = std::make_shared<Overlay>();
    state->openSubState(first);
    h->step();
    // The first overlay is already open here and acts as the parent of the second. The second
    // opens and updates in the first of the next two frames, which makes its count 2.
    first->openSubState(second);
    h->step(2);
    EXPECT_EQ(first->subState, second);
    EXPECT_EQ(second->parentState(), first.get());
    // Each fill halves the red: FF becomes 80, then 40.
    EXPECT_EQ(second->updates, 2);
    // Two half-black fills over red.
    EXPECT_TRUE(rgbNear(h->pixel(40, 40), 0xFF400000, 4));
}
