#include "SongSynth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "Rng.h"

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;
constexpr int RATE = SongSynth::RATE;

enum class Inst { Pad, Bass, Bell, Glass, Lead, Pluck, Chip, ChipBass, Tri, Vox, VoxHi, VoxLo, ChipVox, Organ };

Inst instrumentOf(const std::string& name, bool pixel) {
    static const std::map<std::string, Inst> table = {
        {"pad", Inst::Pad},         {"bass", Inst::Bass},   {"bell", Inst::Bell},   {"glass", Inst::Glass},
        {"lead", Inst::Lead},       {"pluck", Inst::Pluck}, {"chip", Inst::Chip},   {"chipbass", Inst::ChipBass},
        {"tri", Inst::Tri},         {"vox", Inst::Vox},     {"voxhi", Inst::VoxHi}, {"voxlo", Inst::VoxLo},
        {"chipvox", Inst::ChipVox}, {"organ", Inst::Organ}};
    auto it = table.find(name);
    if (it == table.end()) throw std::runtime_error("unknown instrument " + name);
    Inst i = it->second;
    if (!pixel) return i;
    // The pixel stages hear the same score on chip voices.
    switch (i) {
        case Inst::Bass:
        case Inst::Tri:
            return Inst::ChipBass;
        case Inst::Vox:
        case Inst::VoxHi:
        case Inst::VoxLo:
            return Inst::ChipVox;
        case Inst::ChipBass:
        case Inst::ChipVox:
            return i;
        default:
            return Inst::Chip;
    }
}

double hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

struct Env {
    double a, d, s, r;
    double at(double t, double held) const {
        auto part = [&](double tt) {
            if (tt < a) return tt / a;
            if (tt < a + d) return 1.0 - (1.0 - s) * (tt - a) / d;
            return s;
        };
        if (t < held) return part(t);
        double rt = t - held;
        return rt >= r ? 0.0 : part(held) * (1.0 - rt / r) * (1.0 - rt / r);
    }
};

Env envelopeOf(Inst i) {
    switch (i) {
        case Inst::Pad:
            return {0.3, 0.5, 0.75, 0.6};
        case Inst::Bass:
            return {0.006, 0.25, 0.6, 0.08};
        case Inst::Bell:
            return {0.002, 1.4, 0.0, 0.6};
        case Inst::Glass:
            return {0.01, 0.9, 0.15, 0.5};
        case Inst::Lead:
            return {0.02, 0.2, 0.75, 0.15};
        case Inst::Pluck:
            return {0.002, 0.35, 0.0, 0.1};
        case Inst::Chip:
            return {0.002, 0.08, 0.55, 0.04};
        case Inst::ChipBass:
            return {0.002, 0.05, 0.8, 0.03};
        case Inst::Organ:
            return {0.01, 0.1, 0.85, 0.08};
        case Inst::Vox:
        case Inst::VoxHi:
        case Inst::VoxLo:
            return {0.03, 0.12, 0.85, 0.09};
        case Inst::ChipVox:
            return {0.004, 0.1, 0.7, 0.05};
        default:
            return {0.005, 0.1, 0.7, 0.1};
    }
}

struct OnePole {
    double y = 0, k = 0;
    explicit OnePole(double cutoff = 1000) { set(cutoff); }
    void set(double cutoff) { k = 1.0 - std::exp(-TAU * std::min(cutoff, 20000.0) / RATE); }
    double run(double x) { return y += k * (x - y); }
};

// State-variable band-pass, one per formant of the singing voices.
struct Formant {
    double f = 0, q = 0, low = 0, band = 0;
    void set(double centre, double damping) {
        f = 2.0 * std::sin(PI * std::min(centre, RATE / 6.0) / RATE);
        q = damping;
    }
    double run(double x) {
        low += f * band;
        double high = x - low - q * band;
        band += f * high;
        return band;
    }
};

double frac(double p) { return p - std::floor(p); }
double saw(double p) { return 2.0 * frac(p) - 1.0; }
double square(double p, double w = 0.5) { return frac(p) < w ? 1.0 : -1.0; }
double triangle(double p) { return 4.0 * std::abs(frac(p) - 0.5) - 1.0; }

// Vowel formants (Hz) a, o, e, u, i: the singers change vowel from note to note like syllables.
constexpr double VOWELS[5][3] = {
    {730, 1090, 2440}, {570, 840, 2410}, {530, 1840, 2480}, {440, 1020, 2240}, {390, 1990, 2550}};

std::vector<float> renderNote(Inst inst, double midi, double held, int vowel, uint64_t seed) {
    Env env = envelopeOf(inst);
    if (env.s == 0) held = std::max(held, env.a + env.d);
    double total = held + env.r;
    size_t n = static_cast<size_t>(total * RATE);
    std::vector<float> out(n);
    double f = hz(midi);
    Rng rng(seed);
    double ph[3] = {rng.uniform(), rng.uniform(), rng.uniform()};
    OnePole lp(2600), lp2(1800);
    Formant fm[3];
    double shift = inst == Inst::VoxHi ? 1.12 : inst == Inst::VoxLo ? 0.88 : 1.0;
    for (int k = 0; k < 3; ++k) fm[k].set(VOWELS[vowel % 5][k] * shift, 0.14 + 0.04 * k);
    const double dt = 1.0 / RATE;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) * dt;
        double amp = env.at(t, held);
        double v = 0;
        switch (inst) {
            case Inst::Pad: {
                static constexpr double detune[3] = {1.0, 1.0046, 0.9954};
                for (int k = 0; k < 3; ++k) {
                    ph[k] += f * detune[k] * dt;
                    v += saw(ph[k]);
                }
                lp.set(900 + 500 * std::sin(t * 0.9));
                v = lp2.run(lp.run(v / 3.0));
                break;
            }
            case Inst::Bass:
                ph[0] += f * dt;
                ph[1] += f * 0.5 * dt;
                lp.set(500 + 2500 * std::exp(-t * 14));
                v = lp.run(0.7 * triangle(ph[0]) + 0.35 * square(ph[1]));
                break;
            case Inst::Bell:
            case Inst::Glass: {
                double ratio = inst == Inst::Bell ? 3.5 : 2.0;
                ph[0] += f * dt;
                ph[1] += f * ratio * dt;
                double index = (inst == Inst::Bell ? 2.2 : 1.1) * std::exp(-t * 3.0);
                v = std::sin(TAU * ph[0] + index * std::sin(TAU * ph[1])) +
                    0.25 * std::sin(TAU * ph[0] * 2.0) * std::exp(-t * 5);
                break;
            }
            case Inst::Lead: {
                double vib = t > 0.15 ? 1.0 + 0.004 * std::sin(TAU * 5.5 * t) : 1.0;
                ph[0] += f * vib * dt;
                ph[1] += f * vib * 1.003 * dt;
                v = lp.run(0.6 * square(ph[0], 0.3) + 0.4 * saw(ph[1]));
                break;
            }
            case Inst::Pluck:
                ph[0] += f * dt;
                ph[1] += f * 1.005 * dt;
                lp.set(300 + 5000 * std::exp(-t * 9));
                v = lp.run(saw(ph[0]) + 0.5 * saw(ph[1]));
                break;
            case Inst::Chip:
                ph[0] += f * dt;
                v = 0.6 * square(ph[0], 0.5);
                break;
            case Inst::ChipBass:
                ph[0] += f * dt;
                v = std::round(triangle(ph[0]) * 7.5) / 7.5;
                break;
            case Inst::ChipVox: {
                double vib = t > 0.1 ? 1.0 + 0.01 * std::sin(TAU * 6.0 * t) : 1.0;
                ph[0] += f * vib * dt;
                v = 0.55 * square(ph[0], 0.25 + 0.1 * (vowel % 3));
                break;
            }
            case Inst::Organ:
                ph[0] += f * dt;
                v = 0.6 * std::sin(TAU * ph[0]) + 0.3 * std::sin(TAU * ph[0] * 2) + 0.15 * std::sin(TAU * ph[0] * 3);
                break;
            case Inst::Vox:
            case Inst::VoxHi:
            case Inst::VoxLo: {
                // A glottal buzz shaped by three formants, scooped up into the note with a late vibrato.
                double scoop = std::pow(2.0, -0.6 / 12.0 * std::exp(-t * 30));
                double vib = 1.0 + 0.006 * std::min(1.0, std::max(0.0, (t - 0.12) * 4)) * std::sin(TAU * 5.2 * t);
                ph[0] += f * scoop * vib * dt;
                double src = 0.75 * saw(ph[0]) + 0.25 * square(ph[0], 0.18);
                if (t < 0.03) src += 0.6 * (rng.uniform() * 2 - 1) * (1 - t / 0.03);
                v = 1.1 * (fm[0].run(src) + 0.55 * fm[1].run(src) + 0.22 * fm[2].run(src));
                break;
            }
            case Inst::Tri:
                ph[0] += f * dt;
                v = triangle(ph[0]);
                break;
        }
        out[i] = static_cast<float>(v * amp);
    }
    return out;
}

std::vector<float> renderHit(const std::string& hit, uint64_t seed) {
    Rng rng(seed);
    double len;
    if (hit == "k") len = 0.45;
    else if (hit == "s") len = 0.3;
    else if (hit == "h") len = 0.07;
    else if (hit == "o") len = 0.35;
    else if (hit == "c") len = 0.25;
    else if (hit == "x" || hit == "y") len = 0.05;
    else if (hit == "t") len = 0.35;
    else if (hit == "n") len = 0.6;
    else if (hit == "z") len = 1.2;  // crash
    else throw std::runtime_error("unknown drum hit " + hit);
    size_t n = static_cast<size_t>(len * RATE);
    std::vector<float> out(n);
    OnePole lp(900), hp(800), band(2500), air(6500);
    double ph = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        double noise = rng.uniform() * 2 - 1;
        double v = 0;
        if (hit == "k") {
            ph += (45 + 110 * std::exp(-t * 28)) / RATE;
            v = std::sin(TAU * ph) * std::exp(-t * 7.5) + (t < 0.004 ? 0.4 * noise : 0);
        } else if (hit == "s") {
            ph += 190.0 / RATE;
            v = 0.55 * (noise - lp.run(noise)) * std::exp(-t * 13) + 0.5 * std::sin(TAU * ph) * std::exp(-t * 25);
        } else if (hit == "h" || hit == "o") {
            v = 0.4 * (noise - air.run(noise)) * std::exp(-t * (hit == "h" ? 60 : 9));
        } else if (hit == "z") {
            v = 0.35 * (noise - air.run(noise)) * std::exp(-t * 3.2);
        } else if (hit == "c") {
            double bursts = t < 0.03 ? (std::fmod(t, 0.01) < 0.005 ? 1.0 : 0.3) : std::exp(-(t - 0.03) * 18);
            double b = band.run(noise);
            v = 0.9 * (b - hp.run(b)) * bursts;
        } else if (hit == "x" || hit == "y") {
            ph += (hit == "x" ? 1800.0 : 1100.0) / RATE;
            v = std::sin(TAU * ph) * std::exp(-t * 90);
        } else if (hit == "t") {
            ph += (95 + 60 * std::exp(-t * 20)) / RATE;
            v = 0.8 * std::sin(TAU * ph) * std::exp(-t * 9);
        } else {
            double e = t < 0.45 ? t / 0.45 : std::max(0.0, 1 - (t - 0.45) / 0.15);
            v = 0.25 * band.run(noise) * e;
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

void mixInto(std::vector<float>& lr, const std::vector<float>& mono, size_t start, double gl, double gr) {
    size_t frames = lr.size() / 2;
    for (size_t i = 0; i < mono.size() && start + i < frames; ++i) {
        lr[2 * (start + i)] += static_cast<float>(mono[i] * gl);
        lr[2 * (start + i) + 1] += static_cast<float>(mono[i] * gr);
    }
}

void echo(std::vector<float>& lr, double delaySec, double feedback, double mix) {
    size_t frames = lr.size() / 2, delay = static_cast<size_t>(delaySec * RATE);
    if (delay == 0 || delay >= frames) return;
    std::vector<float> dl(frames, 0.f), dr(frames, 0.f);
    for (size_t i = 0; i < frames; ++i) {
        float fl = i >= delay ? dr[i - delay] : 0.f, fr = i >= delay ? dl[i - delay] : 0.f;
        dl[i] = static_cast<float>(lr[2 * i] * 0.5 + fl * feedback);
        dr[i] = static_cast<float>(lr[2 * i + 1] * 0.5 + fr * feedback);
    }
    for (size_t i = 0; i < frames; ++i) {
        lr[2 * i] += static_cast<float>(dl[i] * mix);
        lr[2 * i + 1] += static_cast<float>(dr[i] * mix);
    }
}

}  // namespace

SongSynth::Tracks SongSynth::render(const SongScore& score) {
    const std::vector<double> times = score.stepTimes();
    const double tail = 1.5;
    const size_t frames = static_cast<size_t>((times.back() + tail) * RATE);
    Tracks out;
    out.inst.assign(frames * 2, 0.f);
    out.voices.assign(frames * 2, 0.f);
    uint64_t seed = 1;
    for (char c : score.folder) seed = seed * 131 + static_cast<unsigned char>(c);

    std::map<std::string, std::vector<float>> hits;
    std::map<std::tuple<int, int, long, int>, std::vector<float>> notes;
    for (const auto& v : score.voices) {
        std::vector<float>& target = v.side.empty() ? out.inst : out.voices;
        double gl = v.gain * std::sqrt(0.5 * (1 - v.pan)), gr = v.gain * std::sqrt(0.5 * (1 + v.pan));
        bool drums = v.instrument == "drums";
        Inst inst = drums ? Inst::Tri : instrumentOf(v.instrument, score.pixel);
        if (inst == Inst::Pad && score.pixel) gl *= 0.5, gr *= 0.5;
        int syllable = 0;
        for (const auto& n : v.notes) {
            size_t start = static_cast<size_t>(std::llround(times[static_cast<size_t>(n.step)] * RATE));
            if (drums) {
                auto it = hits.find(n.hit);
                if (it == hits.end()) it = hits.emplace(n.hit, renderHit(n.hit, seed + hits.size() * 7919)).first;
                mixInto(target, it->second, start, gl, gr);
                continue;
            }
            size_t endStep = std::min(times.size() - 1, static_cast<size_t>(n.step + n.length));
            double held = (times[endStep] - times[static_cast<size_t>(n.step)]) * 0.95;
            long heldKey = std::lround(held * 1000);
            int vowel = v.side.empty() ? 0 : (syllable++ * 3 + n.step) % 5;
            for (double p : n.pitches) {
                auto key =
                    std::make_tuple(static_cast<int>(inst), static_cast<int>(std::lround(p * 100)), heldKey, vowel);
                auto it = notes.find(key);
                if (it == notes.end())
                    it = notes.emplace(key, renderNote(inst, p, heldKey / 1000.0, vowel, seed + notes.size())).first;
                mixInto(target, it->second, start, gl, gr);
            }
        }
    }
    if (score.echoBeats > 0) {
        double delay = score.echoBeats * 60.0 / score.bpm;
        echo(out.inst, delay, score.echoFeedback, score.echoMix);
        echo(out.voices, delay, score.echoFeedback, score.echoMix * 0.6);
    }
    // One gain for both tracks, from the peak of the two played together.
    float peak = 1e-6f;
    for (size_t i = 0; i < out.inst.size(); ++i) peak = std::max(peak, std::abs(out.inst[i] + out.voices[i]));
    float g = static_cast<float>(0.85 / peak);
    size_t fade = static_cast<size_t>(0.5 * RATE);
    for (size_t i = 0; i < frames; ++i) {
        float k = i + fade >= frames ? static_cast<float>(frames - i) / static_cast<float>(fade) : 1.f;
        for (int c = 0; c < 2; ++c) {
            out.inst[2 * i + c] *= g * k;
            out.voices[2 * i + c] *= g * k;
        }
    }
    return out;
}
