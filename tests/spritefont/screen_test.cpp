#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Alphabet.h"
#include "SpriteFontFixture.h"
#include "TypedAlphabet.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"

namespace {

constexpr uint32_t NIGHT = 0xFF101426;
constexpr int CENTRED_Y = 310;
constexpr int TYPED_Y = 585;

class SpriteFontScreen : public FlxState {
public:
    std::shared_ptr<Alphabet> centred;
    std::shared_ptr<TypedAlphabet> typed;

    void create() override {
        setBgColor(NIGHT);
        add(std::make_shared<Alphabet>(40, 20, "Grimtune: bold (1-2)?", true));
        add(std::make_shared<Alphabet>(40, 96, "Normal: Upper, lower; ok?\n(0123456789) \"quotes\" & ~tilde~", false));
        centred = std::make_shared<Alphabet>(640, CENTRED_Y, "a centred\nblock of\nsprite text", true);
        centred->set_alignment(Alignment::CENTERED);
        add(centred);
        typed = std::make_shared<TypedAlphabet>(40, TYPED_Y, "this line is typed out letter by letter", 0.05);
        typed->sound = "";
        add(typed);
    }
};

bool isInk(uint32_t argb) {
    auto channel = [](uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
    return std::abs(channel(argb, 16) - channel(NIGHT, 16)) + std::abs(channel(argb, 8) - channel(NIGHT, 8)) +
               std::abs(channel(argb, 0) - channel(NIGHT, 0)) >
           40;
}

}  // namespace

// Draws both looks, a centred block and a typed line caught midway, writes the picture for a
// person to look at, and checks the two things a glance would: the block is centred on its x
// and the typed line shows only its first letters.
TEST(SpriteFontScreen, BothLooksCentredBlockAndTypedLineMidway) {
    GameHarness harness([] { return std::make_shared<FlxState>(); });
    LoadedAssets assets;
    auto screen = std::make_shared<SpriteFontScreen>();
    FlxG::switchState(screen);
    harness.step(2);
    ASSERT_EQ(FlxG::state().get(), screen.get());
    // Half the letters at 0.05 s each, one per three frames of 1/60 s.
    const int total = static_cast<int>(screen->typed->letters.size());
    for (int i = 0; i < 200 && screen->typed->_curLetter + 1 < total / 2; ++i) harness.step();
    ASSERT_EQ(screen->typed->_curLetter + 1, total / 2);
    harness.step();

    std::filesystem::create_directories(GRIMTUNE_TEST_OUTPUT_DIR);
    const std::string path = std::string(GRIMTUNE_TEST_OUTPUT_DIR) + "/spritefont_screen.png";
    ASSERT_TRUE(harness.writePng(path));
    std::cout << "sprite-font screen written to " << path << "\n";

    // Ink of the centred block's three rows.
    int left = harness.width(), right = -1;
    for (int y = CENTRED_Y; y < CENTRED_Y + 3 * 85; ++y)
        for (int x = 0; x < harness.width(); ++x)
            if (isInk(harness.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right) / 2.0, 640, 12) << "ink from " << left << " to " << right;

    // The typed line: ink up to the last shown letter, none where the hidden ones stand.
    const auto& firstHidden = *screen->typed->letters[static_cast<size_t>(total / 2)];
    int typedRight = -1;
    for (int y = TYPED_Y; y < TYPED_Y + 110 && y < harness.height(); ++y)
        for (int x = 0; x < harness.width(); ++x)
            if (isInk(harness.pixel(x, y))) typedRight = std::max(typedRight, x);
    EXPECT_GT(typedRight, 40);
    EXPECT_LT(typedRight, firstHidden.x);
}
