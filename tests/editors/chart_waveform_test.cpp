#include "editors/ChartTabsFixture.h"

#include "audio/AudioDecoder.h"
#include "audio/SoundBuffer.h"
#include "editors/WaveformSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "support/WavBytes.h"

#include <cmath>

namespace {

constexpr int RATE_HZ = 1000;  // one frame per ms keeps the cases readable
constexpr uint32_t BLUE = 0xFF0000FF;

PcmData pcm(int channels, std::vector<int16_t> samples, int rate = RATE_HZ) {
    PcmData data;
    data.channels = channels;
    data.sampleRate = rate;
    data.samples = std::move(samples);
    return data;
}

// A track's samples straight from its file, whatever the sound itself still holds.
PcmData decodedFile(const FlxSound& sound) {
    PcmData out;
    std::string error;
    EXPECT_TRUE(AudioDecoder::decodeFile(sound.buffer()->path(), out, error)) << error;
    return out;
}

bool isBlue(uint32_t argb) { return rgbNear(argb, BLUE, 8); }

class ChartWaveform : public ChartTabs {
protected:
    // How many pixels of the picture are the waveform's blue, within a rectangle of it.
    int bluePixels(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; ++x)
                if (isBlue(harness->pixel(x, y))) ++n;
        return n;
    }
    // Where the waveform's canvas stands on the picture.
    FlxPoint canvasOnScreen() const { return editor->waveformSprite->getScreenPosition(nullptr); }
};

}  // namespace

TEST(ChartWaveformData, SamplesReduceToTheExtremesOfEachRow) {
    using Lists = ChartingState::WaveLists;
    const double full = 32768 / 65535.0, top = 32767 / 65535.0, one = 1 / 65535.0;
    // 100 stereo frames: left 0x8000 then 0xFFFF, right 0x7FFF then 0; then 100 silent frames.
    std::vector<int16_t> stereo;
    for (int i = 0; i < 100; ++i) {
        stereo.push_back(i < 50 ? int16_t(-32768) : int16_t(-1));
        stereo.push_back(i < 50 ? int16_t(32767) : int16_t(0));
    }
    stereo.resize(400, 0);
    const auto track = pcm(2, stereo);

    const Lists rows = ChartingState::waveformData(&track, 0, 100, 1, std::nullopt, 2);
    EXPECT_EQ(rows, (Lists{{{full, one}, {0, 0}}, {{0, 0}, {top, 0}}})) << "0x8000 is -32768 / 65535";
    const Lists scaled = ChartingState::waveformData(&track, 50, 100, 2, std::nullopt, 1);
    EXPECT_EQ(scaled, (Lists{{{2 * one}, {0}}, {{0}, {0}}}));

    // A mono track gives the right side the left side's values.
    const auto mono = pcm(1, std::vector<int16_t>(100, int16_t(-16384)));
    const Lists m = ChartingState::waveformData(&mono, 0, 100, 1, std::nullopt, 4);
    EXPECT_EQ(m[1], m[0]);
    EXPECT_EQ(m[0][0], std::vector<double>(4, 16384 / 65535.0));

    // Given lists are added to, row by row: both tracks in one picture.
    const Lists twice = ChartingState::waveformData(&track, 0, 100, 1, rows, 2);
    EXPECT_EQ(twice, (Lists{{{2 * full, 2 * one}, {0, 0}}, {{0, 0}, {2 * top, 0}}}));

    // The walk ends with the track: a section past its end gives no rows, one across its end
    // only the rows it has samples for, and a section shorter in frames than its rows still
    // gives a row per frame rather than none.
    struct Case {
        double start, end;
        int rows;
        size_t length;
    };
    for (const Case& c :
         {Case{300, 500, 10, 0}, Case{150, 250, 10, 5}, Case{0, 10, 40, 40}, Case{0, 200, 1280, 1280}}) {
        const Lists l = ChartingState::waveformData(&track, c.start, c.end, 1, Lists{{{}, {}}, {{}, {}}}, c.rows);
        EXPECT_EQ(l[0][0].size(), c.length) << c.start << ".." << c.end << " over " << c.rows;
        EXPECT_LE(l[1][1].size(), size_t(c.rows));
    }
    EXPECT_EQ(ChartingState::waveformData(nullptr, 0, 100), (Lists{{{0}, {0}}, {{0}, {0}}}));
    const PcmData none = pcm(2, {});
    EXPECT_EQ(ChartingState::waveformData(&none, 0, 100), (Lists{{{0}, {0}}, {{0}, {0}}}));
}

TEST_F(ChartWaveform, TheBuiltInSongsWaveformIsDrawnBlueBesideTheGridFromTheChosenTrack) {
    // The tutorial's own tempo, five sections: its vocals start in section 4.
    openOn(chartOf(100, std::vector<Dynamic>(5, sectionOf(4, true))));
    ASSERT_NE(editor, nullptr);
    auto& canvas = *editor->waveformSprite;
    EXPECT_EQ(canvas.paintedRows(), 0) << "the options start off";
    showTab("Charting");
    for (int i = 0; i < 4; ++i) tap(SDLK_d);
    ASSERT_EQ(ChartingState::curSec, 4);

    tick(*editor->waveformUseInstrumental);
    EXPECT_EQ(canvas.canvasWidth(), 320);
    EXPECT_EQ(canvas.canvasHeight(), 640);
    EXPECT_GT(canvas.paintedRows(), 600) << "about one row per pixel of the section";
    // The tracks play from the device's buffers alone; the waveform reads their files again and
    // draws what they hold.
    EXPECT_FALSE(FlxG::sound->music->buffer()->samplesHeld());
    EXPECT_FALSE(editor->vocals->buffer()->samplesHeld());
    const PcmData instFile = decodedFile(*FlxG::sound->music);
    const auto inst = ChartingState::waveformData(&instFile, editor->sectionStartTime(), editor->sectionStartTime(1), 1,
                                                  std::nullopt, 640);
    EXPECT_EQ(editor->wavData[0][1], std::vector<double>(inst[0][1].begin(), inst[0][1].end()));
    run(2);
    keep("_instrumental");

    // On the picture: blue between the event column and the grid's right edge, centred on the
    // line between the two sides, nowhere else.
    const FlxPoint at = canvasOnScreen();
    const int top = std::max(0, int(at.y)), bottom = std::min(720, int(at.y) + 640);
    const int inside = bluePixels(int(at.x), top, int(at.x) + 320, bottom);
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(bluePixels(0, 0, int(at.x), 720), 0);
    EXPECT_EQ(bluePixels(int(at.x) + 320, 0, 1280, 720), 0);
    EXPECT_GT(bluePixels(int(at.x) + 150, top, int(at.x) + 170, bottom),
              bluePixels(int(at.x), top, int(at.x) + 20, bottom))
        << "the waveform spreads from the middle";

    // The voices' box turns the instrumental's off and draws the vocals instead.
    tick(*editor->waveformUseVoices);
    EXPECT_FALSE(editor->waveformUseInstrumental->checked());
    const PcmData voicesFile = decodedFile(*editor->vocals);
    const auto voices = ChartingState::waveformData(&voicesFile, editor->sectionStartTime(),
                                                    editor->sectionStartTime(1), 1, std::nullopt, 640);
    EXPECT_EQ(editor->wavData[1][1], voices[1][1]);
    EXPECT_NE(editor->wavData[1][1], inst[1][1]);
    run(2);
    EXPECT_GT(bluePixels(int(at.x), top, int(at.x) + 320, bottom), 500) << "the vocals sing in this section";
    keep("_voices");

    // Both off: the picture is cleared.
    tick(*editor->waveformUseVoices);
    EXPECT_EQ(canvas.paintedRows(), 0);
    run(2);
    EXPECT_EQ(bluePixels(0, 0, 1280, 720), 0);
}

TEST_F(ChartWaveform, AFullScaleSampleSpansItsHalfAndTheDeepestZoomIsDrawnWhereTheSongIs) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    // Four seconds at 44.1 kHz, mono: 0x8000 throughout, a full-scale negative sample.
    writeFile("mods/songs/wave-test/Inst.ogg", wavBytes(std::vector<int16_t>(4 * 44100, int16_t(-32768)), 1, 44100));
    Dynamic record = Dynamic::object();
    record.asObject().set("chart_waveformInst", Dynamic(true));
    FlxG::save.data = record;
    Dynamic chart = chartOf(150, {sectionOf(4, true), sectionOf(4, true)});
    chart.asObject().set("song", Dynamic("Wave Test"));
    openOn(chart);
    ASSERT_NE(editor, nullptr);
    auto& canvas = *editor->waveformSprite;
    ASSERT_EQ(canvas.paintedRows(), 640);

    // -32768 / 65535 of 320 / 1.12, halved, on each of the two sides a mono track fills: the
    // run reaches from x 17 to the centre at 160, and nothing lies right of it.
    for (int row : {0, 320, 639}) {
        EXPECT_EQ(canvas.pixelAt(16, row), WaveformSprite::CLEAR) << row;
        EXPECT_EQ(canvas.pixelAt(17, row), BLUE) << row;
        EXPECT_EQ(canvas.pixelAt(159, row), BLUE) << row;
        EXPECT_EQ(canvas.pixelAt(160, row), WaveformSprite::CLEAR) << row;
    }

    // At the deepest zoom the section is 15360 rows; where the song is, the picture is blue.
    for (int i = 0; i < 8; ++i) tap(SDLK_x);
    ASSERT_EQ(editor->curZoom, 10);
    EXPECT_EQ(canvas.canvasHeight(), 15360);
    EXPECT_EQ(canvas.paintedRows(), 15360);
    FlxG::sound->music->setTime(1300);
    run(3);
    const FlxPoint at = canvasOnScreen();
    ASSERT_LT(at.y, -10000) << "the camera is far down the section";
    EXPECT_TRUE(isBlue(harness->pixel(int(at.x) + 100, 300)));
    EXPECT_FALSE(isBlue(harness->pixel(int(at.x) + 200, 300)));
    keep("_deepest_zoom");

    // Turned off at the smallest zoom, then on again at the deepest: the canvas takes the
    // grid's new height, so the whole section is drawn, not the small canvas's first rows.
    showTab("Charting");
    for (int i = 0; i < 10; ++i) tap(SDLK_z);
    ASSERT_EQ(editor->curZoom, 0);
    EXPECT_EQ(canvas.canvasHeight(), 160);
    tick(*editor->waveformUseInstrumental);
    EXPECT_EQ(canvas.paintedRows(), 0);
    for (int i = 0; i < 10; ++i) tap(SDLK_x);
    tick(*editor->waveformUseInstrumental);
    EXPECT_EQ(canvas.canvasHeight(), 15360);
    EXPECT_EQ(canvas.paintedRows(), 15360);
}
