#include "SongMenusFixture.h"

#include "gfx/text/GlyphAtlas.h"
#include "support/PngBytes.h"

#include <fstream>
#include <string>
#include <vector>

// The menus' texts drawn from their looks' cut glyph pages show what whole pages show, pixel for
// pixel. Free play centres its difficulty on a half pixel when the text's width is odd, and the
// flashing-lights warning sits a half pixel down when its height is: there a screen pixel's centre
// lies on the edge between two texels. The screen is held still (frames of no time) and drawn
// once from the cut pages, then from whole pages of the same looks.
namespace {
class GlyphPages : public SongMenusTest {
protected:
    void TearDown() override {
        GlyphAtlas::keepWholePages(false);
        SongMenusTest::TearDown();
    }

    void expectCutPagesDrawAsWholeOnes(const std::string& screen) {
        run(1, 0.0);
        const std::vector<uint32_t> cut = harness->pixels();
        run(1, 0.0);
        ASSERT_EQ(harness->pixels(), cut) << "the screen holds still";
        GlyphAtlas::keepWholePages(true);
        run(1, 0.0);
        GlyphAtlas::keepWholePages(false);
        const std::vector<uint32_t>& whole = harness->pixels();
        int differing = 0, firstX = -1, firstY = -1;
        const int w = harness->width();
        for (size_t i = 0; i < cut.size(); ++i) {
            if (cut[i] == whole[i]) continue;
            if (differing++ == 0) firstX = int(i % size_t(w)), firstY = int(i / size_t(w));
        }
        EXPECT_EQ(differing, 0) << screen << ": first at " << firstX << ", " << firstY;
        if (HasFailure()) {
            std::string path = harness->dumpPicture("-whole");
            path.replace(path.rfind("-whole"), 6, "-cut");
            std::ofstream(path, std::ios::binary) << pngBytes(w, harness->height(), cut);
        }
    }
};
}  // namespace

TEST_F(GlyphPages, TheFlashingLightsWarningDrawsAsFromWholePages) {
    start<TitleState>();
    run(2);
    auto warning = current<FlashingState>();
    ASSERT_NE(warning, nullptr);
    expectCutPagesDrawAsWholeOnes("flashing-lights warning");
}

TEST_F(GlyphPages, FreePlayDrawsAsFromWholePages) {
    auto menu = openFromMainMenu<FreeplayState>(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->diffText->text(), "< NORMAL >");
    // Past the score's count-up and the colour's fade, so that frames of no time change nothing.
    runFor(2.0);
    expectCutPagesDrawAsWholeOnes("free play");
}
