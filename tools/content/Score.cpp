/*
 * Turns a line-based text score into voices holding timed notes. Reading happens in two passes:
 * the first stores settings, voices, patterns and sequences, and the second expands the sequences
 * into notes through the patterns. Because of this, a sequence may stand above the voice and
 * patterns it names. Malformed or unknown input ends in an exception, not a partial score.
 */
#include "Score.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace score {

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Converts a note name to a MIDI number, with C4 as 60. Accidentals add up before the octave is
// applied: F#3 is 4 * 12 + 6 = 54, and Cb4 is 60 - 1 = 59. The where text only serves the error
// messages.
double midiOf(const std::string& token, const std::string& where) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (token.empty() || !base.count(static_cast<char>(std::toupper(token[0]))))
        throw std::runtime_error(where + ": bad note " + token);
    int n = base.at(static_cast<char>(std::toupper(token[0])));
    size_t i = 1;
    // The first letter is already consumed, so a 'b' here is a flat and not the note B.
    while (i < token.size() && (token[i] == '#' || token[i] == 'b')) {
        n += token[i] == '#' ? 1 : -1;
        ++i;
    }
    if (i >= token.size()) throw std::runtime_error(where + ": note without octave " + token);
    int octave = std::stoi(token.substr(i));
    return (octave + 1) * 12 + n;
}

}  // namespace score

using score::midiOf;
using score::words;

// Missing arguments surface as the out_of_range thrown by at, and bad numbers as the exceptions of
// stoi and stod.
Score Score::parse(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing score " + file.string());
    Score s;
    s.name = file.stem().string();
    // Holds positions, not pointers, because the voices vector may move its elements as it grows.
    std::map<std::string, size_t> voiceIndex;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> patterns;
    std::vector<std::pair<std::string, std::vector<std::string>>> sequences;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = file.filename().string() + ":" + std::to_string(lineNo);
        // In "C#4 # lead" the first '#' follows a letter and is passed over, while the second
        // follows a space and cuts the line.
        auto hash = line.find('#');
        // '#' also spells sharps, so only a '#' at the start of a word starts a comment.
        while (hash != std::string::npos && hash > 0 && !std::isspace(static_cast<unsigned char>(line[hash - 1])))
            hash = line.find('#', hash + 1);
        if (hash != std::string::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        const std::string& k = w[0];
        if (k == "bpm") s.bpm = std::stod(w.at(1));
        else if (k == "steps") s.stepsPerBar = std::stoi(w.at(1));
        else if (k == "loop") s.loop = w.at(1) == "yes";
        else if (k == "mono") s.channels = 1;
        else if (k == "tail") s.tailSeconds = std::stod(w.at(1));
        else if (k == "level") s.level = std::stod(w.at(1));
        else if (k == "echo") {
            s.echoBeats = std::stod(w.at(1));
            s.echoFeedback = std::stod(w.at(2));
            s.echoMix = std::stod(w.at(3));
        } else if (k == "voice") {
            // voice NAME INSTRUMENT [gain G] [pan P] [transpose T]
            ScoreVoice v;
            v.name = w.at(1);
            v.instrument = w.at(2);
            for (size_t i = 3; i + 1 < w.size(); i += 2) {
                if (w[i] == "gain") v.gain = std::stod(w[i + 1]);
                else if (w[i] == "pan") v.pan = std::stod(w[i + 1]);
                else if (w[i] == "transpose") v.transpose = std::stoi(w[i + 1]);
            }
            voiceIndex[v.name] = s.voices.size();
            s.voices.push_back(v);
        } else if (k == "pat") {
            // pat VOICE LABEL : tokens (one token per step; "." rest, "-" holds the previous note)
            auto colon = line.find(':');
            if (colon == std::string::npos || w.size() < 3) throw std::runtime_error(where + ": pattern needs a colon");
            auto toks = words(line.substr(colon + 1));
            // Compares with the step count known at this point, so the steps line belongs above
            // the patterns.
            if (static_cast<int>(toks.size()) != s.stepsPerBar)
                throw std::runtime_error(where + ": pattern length is not one bar");
            // Labels are kept per voice, so two voices can use the same label; repeating one
            // within a voice replaces the earlier pattern.
            patterns[w[1]][w[2]] = toks;
        } else if (k == "seq") {
            auto colon = line.find(':');
            if (colon == std::string::npos) throw std::runtime_error(where + ": sequence needs a colon");
            sequences.push_back({w.at(1), words(line.substr(colon + 1))});
        } else {
            throw std::runtime_error(where + ": unknown line " + k);
        }
    }
    s.bars = 0;
    for (auto& [voiceName, seq] : sequences) {
        if (!voiceIndex.count(voiceName))
            throw std::runtime_error(file.string() + ": sequence of unknown voice " + voiceName);
        ScoreVoice& v = s.voices[voiceIndex[voiceName]];
        bool drums = v.instrument == "drums";
        // The longest sequence sets the length of the score, silent bars included.
        s.bars = std::max(s.bars, static_cast<int>(seq.size()));
        for (size_t bar = 0; bar < seq.size(); ++bar) {
            if (seq[bar] == "_") continue;  // a silent bar
            // A voice without patterns gets an empty map here, so the search fails and the error
            // below is thrown.
            auto pit = patterns[voiceName].find(seq[bar]);
            if (pit == patterns[voiceName].end())
                throw std::runtime_error(file.string() + ": no pattern " + seq[bar] + " for " + voiceName);
            const auto& toks = pit->second;
            for (int st = 0; st < s.stepsPerBar; ++st) {
                const std::string& t = toks[static_cast<size_t>(st)];
                // With 16 steps per bar, step 5 of bar 2, counting from 0, is 2 * 16 + 5 = 37.
                int absStep = static_cast<int>(bar) * s.stepsPerBar + st;
                if (t == ".") continue;
                if (t == "-") {
                    // The last note may come from an earlier bar, so a hold at the start of a bar
                    // carries it over the bar line. Drum hits are not lengthened, and a hold
                    // before the first note does nothing.
                    if (!v.notes.empty() && !drums) v.notes.back().length++;
                    continue;
                }
                std::stringstream parts(t);
                std::string part;
                if (drums) {
                    // Each drum name becomes its own note, so "a+b" gives two notes on the same
                    // step.
                    while (std::getline(parts, part, '+')) {
                        ScoreNote n;
                        n.step = absStep;
                        n.hit = part;
                        v.notes.push_back(n);
                    }
                } else {
                    ScoreNote n;
                    n.step = absStep;
                    // A chord stays one note with several pitches: C4+E4+G4 gives 60, 64 and 67
                    // before transposing, and a following hold lengthens them together.
                    while (std::getline(parts, part, '+'))
                        n.pitches.push_back(midiOf(part, file.string()) + v.transpose);
                    v.notes.push_back(n);
                }
            }
        }
    }
    // A score without sequences, or with only empty ones, still counts as one bar.
    if (s.bars == 0) s.bars = 1;
    return s;
}
