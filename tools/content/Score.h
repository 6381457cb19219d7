#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A piece of music or a sound effect as written in content/: tempo, a grid of steps per bar,
// and voices whose bar patterns are arranged by a sequence line.
struct ScoreNote {
    int step = 0;                 // absolute step from the start
    int length = 1;               // in steps
    std::vector<double> pitches;  // MIDI numbers; drums use their hit name instead
    std::string hit;              // drum hit name ("k", "s", "h", ...) for drum voices
};

struct ScoreVoice {
    std::string name;
    std::string instrument;
    double gain = 0.5;
    double pan = 0;
    int transpose = 0;
    std::vector<ScoreNote> notes;
};

struct Score {
    std::string name;
    double bpm = 120;
    int stepsPerBar = 16;
    int bars = 1;
    bool loop = true;
    int channels = 2;
    double tailSeconds = 0;  // extra time after the last bar for sounds that do not loop
    double echoBeats = 0;    // echo delay in beats (0 = none)
    double echoFeedback = 0;
    double echoMix = 0;
    double level = 0.8;  // target peak
    std::vector<ScoreVoice> voices;

    double stepSeconds() const { return 60.0 / bpm * 4.0 / stepsPerBar; }
    double lengthSeconds() const { return stepSeconds() * stepsPerBar * bars; }

    static Score parse(const std::filesystem::path& file);
};

// The score format's own readers, shared by every score parser of the generator.
namespace score {
std::vector<std::string> words(const std::string& s);
// A note name with its octave ("C#4", "Eb2") as a MIDI number; `where` names the file in errors.
double midiOf(const std::string& token, const std::string& where);
}  // namespace score
