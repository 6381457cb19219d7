#include "SongScore.h"

#include "Score.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

using score::midiOf;
using score::words;

namespace {

// "a*4" stands for four bars of pattern a; "|" only groups bars for the reader.
std::vector<std::string> expandSequence(const std::vector<std::string>& toks, const std::string& where) {
    std::vector<std::string> out;
    for (auto& t : toks) {
        if (t == "|") continue;
        auto star = t.find('*');
        if (star == std::string::npos) {
            out.push_back(t);
            continue;
        }
        int n = std::stoi(t.substr(star + 1));
        if (n <= 0 || n > 512) throw std::runtime_error(where + ": bad repeat " + t);
        for (int i = 0; i < n; ++i) out.push_back(t.substr(0, star));
    }
    return out;
}

void voiceOptions(SongVoice& v, const std::vector<std::string>& w, size_t from) {
    for (size_t i = from; i + 1 < w.size(); i += 2) {
        if (w[i] == "gain") v.gain = std::stod(w[i + 1]);
        else if (w[i] == "pan") v.pan = std::stod(w[i + 1]);
        else if (w[i] == "transpose") v.transpose = std::stoi(w[i + 1]);
    }
}

std::vector<std::string> splitBars(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '|') {
            out.push_back(cur);
            cur.clear();
        } else cur += c;
    }
    out.push_back(cur);
    for (auto& p : out) {
        auto a = p.find_first_not_of(' '), b = p.find_last_not_of(' ');
        p = a == std::string::npos ? "" : p.substr(a, b - a + 1);
    }
    return out;
}

}  // namespace

double SongScore::bpmAtBar(int bar) const {
    double b = bpm;
    for (auto& [at, value] : tempos)
        if (at <= bar) b = value;
    return b;
}

std::vector<double> SongScore::stepTimes() const {
    std::vector<double> t(static_cast<size_t>(bars * STEPS_PER_BAR + 1), 0.0);
    double now = 0;
    for (int bar = 0; bar < bars; ++bar) {
        double step = 60.0 / bpmAtBar(bar) / 4.0;
        for (int s = 0; s < STEPS_PER_BAR; ++s) {
            t[static_cast<size_t>(bar * STEPS_PER_BAR + s)] = now;
            now += step;
        }
    }
    t.back() = now;
    return t;
}

SongScore SongScore::parse(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing song score " + file.string());
    SongScore s;
    s.folder = file.stem().string();
    s.title = s.folder;
    std::map<std::string, size_t> voiceIndex;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> patterns;
    std::vector<std::pair<std::string, std::vector<std::string>>> sequences;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = file.filename().string() + ":" + std::to_string(lineNo);
        auto hash = line.find('#');
        // '#' also spells sharps, so only a '#' at the start of a word starts a comment.
        while (hash != std::string::npos && hash > 0 && !std::isspace(static_cast<unsigned char>(line[hash - 1])))
            hash = line.find('#', hash + 1);
        if (hash != std::string::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        const std::string& k = w[0];
        try {
            if (k == "title")
                s.title = line.substr(line.find("title") + 6),
                s.title = s.title.substr(0, s.title.find_last_not_of(' ') + 1);
            else if (k == "chart") {
                for (size_t i = 1; i + 1 < w.size(); i += 2) {
                    if (w[i] == "player1") s.player1 = w[i + 1];
                    else if (w[i] == "player2") s.player2 = w[i + 1];
                    else if (w[i] == "gf") s.gfVersion = w[i + 1];
                    else if (w[i] == "stage") s.stage = w[i + 1];
                    else throw std::runtime_error("unknown chart key " + w[i]);
                }
            } else if (k == "speed") {
                for (int i = 0; i < 3; ++i) s.speeds[i] = std::stod(w.at(1 + static_cast<size_t>(i)));
            } else if (k == "bpm") s.bpm = std::stod(w.at(1));
            else if (k == "tempo") s.tempos.push_back({std::stoi(w.at(1)), std::stod(w.at(2))});
            else if (k == "pixel") s.pixel = true;
            else if (k == "speaker") s.speakerVoice = w.at(1);
            else if (k == "echo") {
                s.echoBeats = std::stod(w.at(1));
                s.echoFeedback = std::stod(w.at(2));
                s.echoMix = std::stod(w.at(3));
            } else if (k == "voice" || k == "sing") {
                // voice NAME INSTRUMENT [options] / sing NAME INSTRUMENT SIDE [options]
                SongVoice v;
                v.name = w.at(1);
                v.instrument = w.at(2);
                size_t from = 3;
                if (k == "sing") {
                    v.side = w.at(3);
                    if (v.side != "opponent" && v.side != "player")
                        throw std::runtime_error("a singer is opponent or player");
                    from = 4;
                }
                voiceOptions(v, w, from);
                voiceIndex[v.name] = s.voices.size();
                s.voices.push_back(v);
            } else if (k == "pat") {
                auto colon = line.find(':');
                if (colon == std::string::npos || w.size() < 3) throw std::runtime_error("pattern needs a colon");
                auto toks = words(line.substr(colon + 1));
                if (static_cast<int>(toks.size()) != STEPS_PER_BAR)
                    throw std::runtime_error("pattern length is not one bar");
                patterns[w[1]][w[2]] = toks;
            } else if (k == "seq") {
                auto colon = line.find(':');
                if (colon == std::string::npos) throw std::runtime_error("sequence needs a colon");
                auto bars = expandSequence(words(line.substr(colon + 1)), where);
                bool found = false;
                for (auto& [name, seq] : sequences)
                    if (name == w.at(1)) {
                        seq.insert(seq.end(), bars.begin(), bars.end());
                        found = true;
                    }
                if (!found) sequences.push_back({w.at(1), bars});
            } else if (k == "event") {
                // event BAR STEP Name|value 1|value 2
                SongEvent e;
                e.step = std::stoi(w.at(1)) * STEPS_PER_BAR + std::stoi(w.at(2));
                auto rest = line.substr(line.find(w.at(2), line.find(w.at(1)) + w.at(1).size()) + w.at(2).size());
                auto parts = splitBars(rest);
                e.name = parts.at(0);
                if (parts.size() > 1) e.value1 = parts[1];
                if (parts.size() > 2) e.value2 = parts[2];
                if (e.name.empty()) throw std::runtime_error("event without a name");
                s.events.push_back(e);
            } else {
                throw std::runtime_error("unknown line " + k);
            }
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(where + ": " + e.what());
        } catch (const std::exception& e) {
            throw std::runtime_error(where + ": bad value (" + e.what() + ")");
        }
    }
    s.bars = 0;
    for (auto& [voiceName, seq] : sequences) {
        if (!voiceIndex.count(voiceName))
            throw std::runtime_error(file.string() + ": sequence of unknown voice " + voiceName);
        SongVoice& v = s.voices[voiceIndex[voiceName]];
        bool drums = v.instrument == "drums";
        s.bars = std::max(s.bars, static_cast<int>(seq.size()));
        for (size_t bar = 0; bar < seq.size(); ++bar) {
            if (seq[bar] == "_") continue;
            auto pit = patterns[voiceName].find(seq[bar]);
            if (pit == patterns[voiceName].end())
                throw std::runtime_error(file.string() + ": no pattern " + seq[bar] + " for " + voiceName);
            for (int st = 0; st < STEPS_PER_BAR; ++st) {
                const std::string& t = pit->second[static_cast<size_t>(st)];
                int absStep = static_cast<int>(bar) * STEPS_PER_BAR + st;
                if (t == ".") continue;
                if (t == "-") {
                    // Holds the note that ends right here, also across a bar line.
                    if (!v.notes.empty() && !drums && v.notes.back().step + v.notes.back().length == absStep)
                        v.notes.back().length++;
                    continue;
                }
                std::stringstream parts(t);
                std::string part;
                if (drums) {
                    while (std::getline(parts, part, '+')) {
                        SongNote n;
                        n.step = absStep;
                        n.hit = part;
                        v.notes.push_back(n);
                    }
                } else {
                    SongNote n;
                    n.step = absStep;
                    while (std::getline(parts, part, '+'))
                        n.pitches.push_back(midiOf(part, file.string()) + v.transpose);
                    v.notes.push_back(n);
                }
            }
        }
    }
    if (s.bars == 0) throw std::runtime_error(file.string() + ": a song without bars");
    for (auto& [bar, value] : s.tempos)
        if (bar <= 0 || bar >= s.bars || value < 30 || value > 400)
            throw std::runtime_error(file.string() + ": bad tempo change");
    if (s.bpm < 30 || s.bpm > 400) throw std::runtime_error(file.string() + ": bad tempo");
    for (auto& e : s.events)
        if (e.step < 0 || e.step >= s.bars * STEPS_PER_BAR)
            throw std::runtime_error(file.string() + ": event " + e.name + " outside the song");
    std::sort(s.tempos.begin(), s.tempos.end());
    return s;
}
