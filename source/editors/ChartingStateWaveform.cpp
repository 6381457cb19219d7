// The chart editor's waveform: the instrumental's or the vocals' samples of the shown section,
// reduced to one row of extremes per pixel row of the grid and drawn beside the note columns.

#include "editors/ChartingState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Conductor.h"
#include "audio/SoundBuffer.h"
#include "editors/ChartingStateInternal.h"
#include "editors/WaveformSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"

namespace {

// Full scale reads as about 0.5: the samples are divided by 65535, not 32768.
constexpr double SAMPLE_SCALE = 65535.0;

void shape(ChartingState::WaveLists& lists) {
    lists.resize(2);
    for (auto& side : lists) side.resize(2);
}

void addAt(std::vector<double>& list, size_t row, double value) {
    if (list.size() <= row) list.resize(row + 1, 0.0);
    list[row] += value;
}

const PcmData* samplesOf(const std::shared_ptr<FlxSound>& sound, ChartingState::WaveSource& kept) {
    const std::shared_ptr<SoundBuffer> buffer = sound ? sound->buffer() : nullptr;
    if (!buffer || buffer->empty()) {
        kept = {};
        return nullptr;
    }
    // One ask per track: a file that cannot be read again is not read again each section.
    if (kept.buffer.lock() != buffer) {
        kept.buffer = buffer;
        kept.samples = buffer->pcm();
    }
    return kept.samples.get();
}

}  // namespace

ChartingState::WaveLists ChartingState::waveformData(const PcmData* buffer, double startTime, double endTime,
                                                     double multiply, std::optional<WaveLists> lists, int rows) {
    if (!buffer || buffer->frames() == 0) return {{{0}, {0}}, {{0}, {0}}};
    WaveLists out = lists ? std::move(*lists) : WaveLists{{{0}, {0}}, {{0}, {0}}};
    shape(out);

    const double perMs = buffer->sampleRate / 1000.0;
    const int channels = buffer->channels;
    const int64_t frames = buffer->frames();
    const double span = (endTime - startTime) * perMs;
    if (rows <= 0 || !(span > 0) || !std::isfinite(span) || !std::isfinite(startTime)) return out;
    const double first = std::trunc(startTime * perMs);
    const double perRow = span / rows;
    const int16_t* samples = buffer->samples.data();
    const size_t stride = size_t(channels);

    // Each row covers its own share of the section, so the picture keeps to the grid's time at
    // every zoom, and the walk ends with the section or the track, whichever ends first.
    for (int row = 0; row < rows; ++row) {
        const double from = first + std::floor(row * perRow);
        double to = first + std::floor((row + 1) * perRow);
        if (to <= from) to = from + 1;
        if (from >= double(frames)) break;
        const int64_t a = int64_t(std::max(0.0, from)), b = int64_t(std::min(double(frames), to));
        int lmin = 0, lmax = 0, rmin = 0, rmax = 0;
        const int16_t* p = samples + size_t(std::max<int64_t>(a, 0)) * stride;
        const int64_t n = std::max<int64_t>(0, b - a);
        if (channels >= 2) {
            for (int64_t i = 0; i < n; ++i, p += stride) {
                lmin = std::min<int>(lmin, p[0]);
                lmax = std::max<int>(lmax, p[0]);
                rmin = std::min<int>(rmin, p[1]);
                rmax = std::max<int>(rmax, p[1]);
            }
        } else {
            for (int64_t i = 0; i < n; ++i, p += stride) {
                lmin = std::min<int>(lmin, p[0]);
                lmax = std::max<int>(lmax, p[0]);
            }
            rmin = lmin;
            rmax = lmax;
        }
        const size_t r = size_t(row);
        addAt(out[0][0], r, -lmin / SAMPLE_SCALE * multiply);
        addAt(out[0][1], r, lmax / SAMPLE_SCALE * multiply);
        addAt(out[1][0], r, -rmin / SAMPLE_SCALE * multiply);
        addAt(out[1][1], r, rmax / SAMPLE_SCALE * multiply);
    }
    return out;
}

void ChartingState::updateWaveform() {
    if (!waveformSprite || !gridBG) return;
    const int width = int(GRID_SIZE * 8), height = int(gridBG->height);
    // A canvas left from another grid (the zoom or the beats changed while nothing was drawn)
    // would cut the new drawing short.
    if (waveformPrinted || waveformSprite->canvasWidth() != width || waveformSprite->canvasHeight() != height)
        waveformSprite->remake(width, height);
    waveformPrinted = false;

    const bool fromInst = ChartingOptions::savedOption("chart_waveformInst");
    const bool fromVoices = ChartingOptions::savedOption("chart_waveformVoices");
    if (!fromInst && !fromVoices) return;

    shape(wavData);
    for (auto& side : wavData)
        for (auto& kind : side) kind.clear();

    const int steps = int(std::floor(getSectionBeats() * 4 + 0.5));
    const double st = sectionStartTime();
    const double et = st + steps * Conductor::stepCrochet;
    const int rows = std::min(height, WaveformSprite::MAX_ROWS);
    if (fromInst) {
        if (const PcmData* inst = samplesOf(FlxG::sound ? FlxG::sound->music : nullptr, waveInst))
            wavData = waveformData(inst, st, et, 1, std::move(wavData), rows);
    }
    if (fromVoices) {
        if (const PcmData* voices = samplesOf(vocals, waveVoices))
            wavData = waveformData(voices, st, et, 1, std::move(wavData), rows);
    }

    const double gSize = GRID_SIZE * 8, hSize = int(gSize * 0.5);
    size_t drawn = 0;
    for (const auto& side : wavData)
        for (const auto& kind : side) drawn = std::max(drawn, kind.size());
    auto part = [&](const std::vector<double>& list, size_t i) {
        const double v = i < list.size() ? list[i] : 0.0;
        return std::clamp(v * (gSize / 1.12), -hSize, hSize) / 2;
    };
    for (size_t i = 0; i < drawn; ++i) {
        const double lmin = part(wavData[0][0], i), lmax = part(wavData[0][1], i);
        const double rmin = part(wavData[1][0], i), rmax = part(wavData[1][1], i);
        waveformSprite->fillRow(int(i), hSize - (lmin + rmin), (lmin + rmin) + (lmax + rmax), 0xFF0000FF);
    }
    waveformPrinted = true;
}
