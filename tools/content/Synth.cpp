/*
 * Turns a score into float samples, interleaved when there are two channels. Each voice is
 * rendered note by note into its own mono buffer by the pitched or the drum generator, then panned
 * into shared left and right buffers. Echo, scaling to the requested level and the closing fade
 * follow in that order, so the level accounts for the echo. In a looping score, whatever rings
 * past the end is folded back onto the start. Noise and starting phases come from seeds built from
 * the score's name and a running note count, so they stay tied to the score.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "Rng.h"

namespace {

constexpr double TAU = 6.283185307179586;

// Note 69 is 440 Hz and 12 steps double the frequency, so 81 gives 880. Fractional notes work too.
double hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Attack, decay and release are times in seconds; `s` is the level held between decay and release.
struct Env {
    double a, d, s, r;
    // Amplitude at time t for a note held `held` seconds.
    double at(double t, double held) const {
        auto sustainPart = [&](double tt) {
            if (tt < a) return tt / a;
            if (tt < a + d) return 1.0 - (1.0 - s) * (tt - a) / d;
            return s;
        };
        if (t < held) return sustainPart(t);
        // The release starts from the level actually reached, so a note let go early does not
        // jump. For the bass (0.006, 0.25, 0.6, 0.08) held 0.131 s that level is 0.8, and halfway
        // through the release the squared curve gives 0.8 * 0.25 = 0.2.
        double level = sustainPart(held);
        double rt = t - held;
        return rt >= r ? 0.0 : level * (1.0 - rt / r) * (1.0 - rt / r);
    }
};

// One-pole low-pass. `y` carries over from sample to sample, so each filter stage and each note
// needs its own instance, run once per sample in order. Subtracting the output from the input
// leaves the high part, which the drums use.
struct OnePole {
    double y = 0;
    double run(double x, double cutoff) {
        // For a positive cutoff k lies between 0 and 1, so the output moves towards the input and
        // never past it.
        double k = 1.0 - std::exp(-TAU * std::min(cutoff, 20000.0) / Synth::RATE);
        y += k * (x - y);
        return y;
    }
};

// The wave functions take phase in cycles, not radians, and use just its fraction, so callers may
// let it grow. A saw at 0.25 gives -0.5.
double saw(double ph) { return 2.0 * (ph - std::floor(ph)) - 1.0; }
double square(double ph, double width = 0.5) { return (ph - std::floor(ph)) < width ? 1.0 : -1.0; }
double triangle(double ph) {
    // Starts at its peak: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
    double p = ph - std::floor(ph);
    return 4.0 * std::abs(p - 0.5) - 1.0;
}

// Renders one pitched note of an instrument into `out` (mono) starting at sample `start`,
// wrapping at `wrap` when wrap > 0.
void pitched(const std::string& inst, double midi, double held, std::vector<float>& out, long start, long wrap,
             uint64_t seed) {
    double f = hz(midi);
    // This default serves "tri"; an unknown name throws at the end of the chain, before any sample
    // is written.
    Env env{0.005, 0.1, 0.7, 0.1};
    if (inst == "pad") env = {0.35, 0.5, 0.75, 0.9};
    else if (inst == "bass") env = {0.006, 0.25, 0.6, 0.08};
    else if (inst == "bell") env = {0.002, 1.4, 0.0, 0.6};
    else if (inst == "lead") env = {0.02, 0.2, 0.75, 0.18};
    else if (inst == "pluck") env = {0.002, 0.35, 0.0, 0.1};
    else if (inst == "chip") env = {0.002, 0.08, 0.55, 0.04};
    else if (inst == "chipbass") env = {0.002, 0.05, 0.8, 0.03};
    else if (inst == "miss") env = {0.003, 0.22, 0.0, 0.05};
    else if (inst == "glass") env = {0.01, 0.9, 0.15, 0.7};
    else if (inst != "tri") throw std::runtime_error("unknown instrument " + inst);
    // An instrument with no sustain rings through its whole decay however short the note is. The
    // length must be worked out before `held` is raised, or the decay would count twice. A pluck
    // held 0.1 s renders 0.1 + 0.1 + 0.35 = 0.55 s, and `held` becomes 0.352.
    double total = held + env.r + (env.s == 0 ? env.d : 0);
    if (env.s == 0) held = std::max(held, env.a + env.d);
    long n = static_cast<long>(total * Synth::RATE);
    OnePole lp, lp2;
    Rng rng(seed);
    double ph[3] = {rng.uniform(), rng.uniform(), rng.uniform()};
    // At 440 Hz the two outer saws sit about 2 Hz above and below the middle one, which makes the
    // pad beat slowly.
    double detune[3] = {1.0, 1.0046, 0.9954};
    double mod = 0;
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / Synth::RATE;
        double amp = env.at(t, held);
        double v = 0;
        if (inst == "pad") {
            for (int k = 0; k < 3; ++k) {
                ph[k] += f * detune[k] / Synth::RATE;
                v += saw(ph[k]);
            }
            v = lp2.run(lp.run(v / 3.0, 900 + 500 * std::sin(t * 0.9)), 1800);
        } else if (inst == "bass") {
            ph[0] += f / Synth::RATE;
            ph[1] += f * 0.5 / Synth::RATE;
            v = lp.run(0.7 * triangle(ph[0]) + 0.35 * square(ph[1]), 500 + 2500 * std::exp(-t * 14));
        } else if (inst == "bell" || inst == "glass") {
            double ratio = inst == "bell" ? 3.5 : 2.0;
            ph[1] += f * ratio / Synth::RATE;
            ph[0] += f / Synth::RATE;
            // The modulation fades faster than the note, so the tone starts bright and settles
            // towards a plain sine.
            double index = (inst == "bell" ? 2.2 : 1.1) * std::exp(-t * 3.0);
            v = std::sin(TAU * ph[0] + index * std::sin(TAU * ph[1]));
            v += 0.25 * std::sin(TAU * ph[0] * 2.0) * std::exp(-t * 5);
        } else if (inst == "lead") {
            // The vibrato changes the phase increment rather than the phase, so the wave stays
            // continuous when it sets in at 0.15 s.
            double vib = t > 0.15 ? 1.0 + 0.004 * std::sin(TAU * 5.5 * t) : 1.0;
            ph[0] += f * vib / Synth::RATE;
            ph[1] += f * vib * 1.003 / Synth::RATE;
            v = lp.run(0.6 * square(ph[0], 0.3) + 0.4 * saw(ph[1]), 2600);
        } else if (inst == "pluck") {
            ph[0] += f / Synth::RATE;
            ph[1] += f * 1.005 / Synth::RATE;
            v = lp.run(saw(ph[0]) + 0.5 * saw(ph[1]), 300 + 5000 * std::exp(-t * 9));
        } else if (inst == "chip") {
            ph[0] += f / Synth::RATE;
            v = 0.6 * square(ph[0], 0.5);
        } else if (inst == "chipbass") {
            ph[0] += f / Synth::RATE;
            // Rounds the triangle to coarse steps: 0.5 becomes 3.75, then 4, then 0.533.
            v = std::round(triangle(ph[0]) * 7.5) / 7.5;
        } else if (inst == "miss") {
            // A note that sags and buzzes: the sound of a fumbled press.
            double bend = std::pow(2.0, -1.2 * t / 0.25);
            // After 0.25 s the pitch has dropped 1.2 octaves, from 440 Hz to about 192.
            ph[0] += f * bend / Synth::RATE;
            mod += 31.0 / Synth::RATE;
            v = lp.run(saw(ph[0]) * (0.8 + 0.2 * square(mod)), 1400);
        } else {  // tri
            ph[0] += f / Synth::RATE;
            v = triangle(ph[0]);
        }
        long idx = start + i;
        // With a wrap of 1000, sample 15 of a note starting at 990 lands on 5. Without wrapping,
        // the first index past the end stops the note, as later ones lie further out.
        if (wrap > 0) idx %= wrap;
        else if (idx >= static_cast<long>(out.size())) break;
        out[static_cast<size_t>(idx)] += static_cast<float>(v * amp);
    }
}

// Each branch picks a length and a per-sample `voice`. The voices advance the phase, filters and
// random numbers by reference, so they must be called exactly once per sample, in order.
void drum(const std::string& hit, std::vector<float>& out, long start, long wrap, uint64_t seed) {
    Rng rng(seed);
    double len = 0.3;
    std::function<double(double)> voice;
    OnePole lp, hp;
    double ph = 0;
    if (hit == "k") {
        len = 0.45;
        voice = [&](double t) {
            double f = 45 + 110 * std::exp(-t * 28);
            ph += f / Synth::RATE;
            return std::sin(TAU * ph) * std::exp(-t * 7.5) + (t < 0.004 ? 0.4 * (rng.uniform() * 2 - 1) : 0);
        };
    } else if (hit == "s") {
        len = 0.3;
        voice = [&](double t) {
            ph += 190.0 / Synth::RATE;
            double noise = rng.uniform() * 2 - 1;
            double body = noise - lp.run(noise, 900);
            return 0.55 * body * std::exp(-t * 13) + 0.5 * std::sin(TAU * ph) * std::exp(-t * 25);
        };
    } else if (hit == "h" || hit == "o") {
        len = hit == "h" ? 0.07 : 0.35;
        double decay = hit == "h" ? 60 : 9;
        // `decay` is captured by value because it goes out of scope with this branch, while
        // `voice` is called after it.
        voice = [&, decay](double t) {
            double noise = rng.uniform() * 2 - 1;
            return 0.4 * (noise - lp.run(noise, 6500)) * std::exp(-t * decay);
        };
    } else if (hit == "c") {
        len = 0.25;
        voice = [&](double t) {
            double noise = rng.uniform() * 2 - 1;
            // Three 10 ms bursts, each loud for its first half, then a decaying tail.
            double bursts = t < 0.03 ? (std::fmod(t, 0.01) < 0.005 ? 1.0 : 0.3) : std::exp(-(t - 0.03) * 18);
            double band = lp.run(noise, 2500);
            return 0.9 * (band - hp.run(band, 800)) * bursts;
        };
    } else if (hit == "x" || hit == "y") {
        // Clock ticks: x high, y low.
        len = 0.05;
        double f = hit == "x" ? 1800 : 1100;
        voice = [&, f](double t) {
            ph += f / Synth::RATE;
            return std::sin(TAU * ph) * std::exp(-t * 90);
        };
    } else if (hit == "t") {
        // A low tom for fills.
        len = 0.35;
        voice = [&](double t) {
            double f = 95 + 60 * std::exp(-t * 20);
            ph += f / Synth::RATE;
            return 0.8 * std::sin(TAU * ph) * std::exp(-t * 9);
        };
    } else if (hit == "n") {
        // A soft noise swell for the start of a phrase.
        len = 0.6;
        voice = [&](double t) {
            double noise = rng.uniform() * 2 - 1;
            // The swell falls to zero at 0.6 s, exactly the length set above.
            double env = t < 0.45 ? t / 0.45 : std::max(0.0, 1 - (t - 0.45) / 0.15);
            return 0.25 * lp.run(noise, 3000) * env;
        };
    } else {
        throw std::runtime_error("unknown drum hit " + hit);
    }
    long n = static_cast<long>(len * Synth::RATE);
    for (long i = 0; i < n; ++i) {
        long idx = start + i;
        if (wrap > 0) idx %= wrap;
        else if (idx >= static_cast<long>(out.size())) break;
        out[static_cast<size_t>(idx)] += static_cast<float>(voice(static_cast<double>(i) / Synth::RATE));
    }
}

}  // namespace

std::vector<float> Synth::render(const Score& score) {
    const double stepSec = score.stepSeconds();
    const long loopLen = static_cast<long>(std::llround(score.lengthSeconds() * RATE));
    const long total = score.loop ? loopLen : loopLen + static_cast<long>(score.tailSeconds * RATE);
    const long wrap = score.loop ? loopLen : 0;
    std::vector<float> left(static_cast<size_t>(total), 0.f), right(static_cast<size_t>(total), 0.f);
    uint64_t seed = 1;
    // The cast keeps the hash the same whether char is signed or not. "ab" gives (131 + 97) * 131
    // + 98 = 29966.
    for (char c : score.name) seed = seed * 131 + static_cast<unsigned char>(c);
    for (const auto& v : score.voices) {
        std::vector<float> mono(static_cast<size_t>(total), 0.f);
        for (const auto& n : v.notes) {
            // Rounded from the step each time, so rounding errors do not add up over a long piece.
            long start = static_cast<long>(std::llround(n.step * stepSec * RATE));
            ++seed;
            // Notes of a chord share one seed and so the same starting phases. Pitched notes are
            // held for 95% of their length, which leaves a small gap before a repeat.
            if (v.instrument == "drums") drum(n.hit, mono, start, wrap, seed);
            else
                for (double p : n.pitches) pitched(v.instrument, p, n.length * stepSec * 0.95, mono, start, wrap, seed);
        }
        // Equal-power panning: the centre gives each side 0.707 of the gain and the squares always
        // add up to gain squared. `pan` must stay within -1 to 1, or a square root goes negative.
        double gl = v.gain * std::sqrt(0.5 * (1 - v.pan)), gr = v.gain * std::sqrt(0.5 * (1 + v.pan));
        for (long i = 0; i < total; ++i) {
            left[static_cast<size_t>(i)] += static_cast<float>(mono[static_cast<size_t>(i)] * gl);
            right[static_cast<size_t>(i)] += static_cast<float>(mono[static_cast<size_t>(i)] * gr);
        }
    }
    if (score.echoBeats > 0) {
        // Ping-pong echo; a looping piece runs it round the loop a few times so that the echoes
        // of the last bar already sound at the start.
        long delay = static_cast<long>(score.echoBeats * 60.0 / score.bpm * RATE);
        std::vector<float> dl(static_cast<size_t>(total), 0.f), dr(static_cast<size_t>(total), 0.f);
        int passes = score.loop ? 4 : 1;
        // Each pass overwrites the delay buffers instead of adding to them; what it reads across
        // the loop point is left from the pass before.
        for (int p = 0; p < passes; ++p)
            for (long i = 0; i < total; ++i) {
                long j = i - delay;
                float fl = 0, fr = 0;
                if (j >= 0 || score.loop) {
                    // C++ keeps the sign in %, so -3 % 10 is -3; adding the total and taking %
                    // again gives 7.
                    size_t jj = static_cast<size_t>((j % total + total) % total);
                    // Each side reads the other's buffer, which makes the echo change sides. With
                    // feedback 0.4, a left sample of 1 enters as 0.5, returns on the right as 0.2,
                    // then on the left as 0.08.
                    fl = dr[jj];
                    fr = dl[jj];
                }
                if (!score.loop && j < 0) {
                    fl = fr = 0;
                }
                dl[static_cast<size_t>(i)] =
                    static_cast<float>(left[static_cast<size_t>(i)] * 0.5 + fl * score.echoFeedback);
                dr[static_cast<size_t>(i)] =
                    static_cast<float>(right[static_cast<size_t>(i)] * 0.5 + fr * score.echoFeedback);
            }
        for (long i = 0; i < total; ++i) {
            left[static_cast<size_t>(i)] += static_cast<float>(dl[static_cast<size_t>(i)] * score.echoMix);
            right[static_cast<size_t>(i)] += static_cast<float>(dr[static_cast<size_t>(i)] * score.echoMix);
        }
    }
    // The small starting value avoids a division by zero for a silent score. As the loudest sample
    // sets the scale, voice gains matter only relative to each other: a peak of 2.5 at level 0.8
    // scales by 0.32.
    float peak = 1e-6f;
    for (long i = 0; i < total; ++i)
        peak = std::max({peak, std::abs(left[static_cast<size_t>(i)]), std::abs(right[static_cast<size_t>(i)])});
    double g = score.level / peak;
    std::vector<float> out(static_cast<size_t>(total * score.channels));
    for (long i = 0; i < total; ++i) {
        // Any count other than 1 is written as two interleaved samples, so `channels` must be 1 or
        // 2.
        if (score.channels == 1)
            out[static_cast<size_t>(i)] =
                static_cast<float>((left[static_cast<size_t>(i)] + right[static_cast<size_t>(i)]) * 0.5 * g);
        else {
            out[static_cast<size_t>(2 * i)] = static_cast<float>(left[static_cast<size_t>(i)] * g);
            out[static_cast<size_t>(2 * i + 1)] = static_cast<float>(right[static_cast<size_t>(i)] * g);
        }
    }
    if (!score.loop) {
        // Short fade at the very end so a sound never stops on a click.
        long fade = std::min(total, static_cast<long>(0.01 * RATE));
        for (long i = 0; i < fade; ++i) {
            // `i` counts back from the end, so the very last frame is multiplied by zero. Loops
            // skip this, since a fade would leave a dip at the loop point.
            double k = static_cast<double>(i) / fade;
            for (int c = 0; c < score.channels; ++c)
                out[static_cast<size_t>((total - 1 - i) * score.channels + c)] *= static_cast<float>(k);
        }
    }
    return out;
}
