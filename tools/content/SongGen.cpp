// The playable songs: for every score in content/songs/, its two tracks (songs library), its
// charts for the three difficulties, its events file and, for the speaker's song, the speaker's
// own chart (data/<song>/).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "AssetTree.h"
#include "Generators.h"
#include "OggEncoder.h"
#include "SongScore.h"
#include "SongSynth.h"

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

// Bumped whenever the synthesis changes, so cached tracks of an older synthesiser are not reused.
constexpr int SYNTH_VERSION = 2;

// maxPriority is the highest priorityOf() value a difficulty keeps, so each level holds all notes
// of the one below.
struct Difficulty {
    const char* name;
    const char* suffix;
    int maxPriority;
};
// The order matters: writeCharts uses the same index to pick from the score's speeds.
constexpr Difficulty DIFFICULTIES[3] = {{"easy", "-easy", 0}, {"normal", "", 1}, {"hard", "-hard", 2}};

// A file that cannot be opened gives an empty string, which the cache lookup below treats as a
// miss.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Hashes byte by byte and relies on unsigned overflow wrapping. Mixing in the version at the end
// gives an unchanged score a new key when the version is raised.
uint64_t fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h ^ static_cast<uint64_t>(SYNTH_VERSION);
}

// Milliseconds rounded to three decimals: 0.1234567 s becomes 123.457.
double ms(double seconds) { return std::round(seconds * 1000.0 * 1000.0) / 1000.0; }

// Notes on the beat stay on every difficulty, eighths from normal on, sixteenths only on hard; a
// long held note counts as an eighth so that easy still has its holds.
int priorityOf(const SongNote& n) {
    // Step 8 gives 0, step 6 gives 1 and step 5 gives 2. A length of four or more caps the value
    // at 1, so such a note on step 5 appears from normal on.
    int p = n.step % 4 == 0 ? 0 : n.step % 2 == 0 ? 1 : 2;
    if (n.length >= 4) p = std::min(p, 1);
    return p;
}

struct ChartNote {
    int step;
    bool player;
    int direction;
    double sustainMs;
    int priority;
};

// Voices without a side give no chart notes. The result is ordered by step, and notes on the same
// step stay in voice order.
std::vector<ChartNote> chartNotes(const SongScore& s, const std::vector<double>& times) {
    std::vector<ChartNote> out;
    for (const auto& v : s.voices) {
        if (v.side.empty()) continue;
        for (const auto& n : v.notes) {
            std::vector<int> dirs;
            for (double p : n.pitches) {
                // Pitch modulo 4 picks the direction, and repeats within a chord are dropped: 60,
                // 64 and 67 give 0, 0 and 3, so two arrows.
                int d = static_cast<int>(std::lround(p)) % 4;
                if (std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
            }
            double sustain = 0;
            // Holds begin at three steps and last until the start of the note's final step: with
            // steps of 125 ms, length 4 sustains 375 ms. The index is capped for notes that run
            // past the last time.
            if (n.length >= 3) {
                size_t last = std::min(times.size() - 1, static_cast<size_t>(n.step + n.length - 1));
                sustain = ms(times[last] - times[static_cast<size_t>(n.step)]);
            }
            for (int d : dirs) out.push_back({n.step, v.side == "player", d, sustain, priorityOf(n)});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ChartNote& a, const ChartNote& b) { return a.step < b.step; });
    return out;
}

// Which side a bar follows: the one that sings more of it; a bar where nobody sings keeps the
// side of the bar before.
std::vector<bool> barSides(const SongScore& s, const std::vector<ChartNote>& notes) {
    // Counts notes of all priorities, so the three difficulties share the same sides. Bars follow
    // the opponent until the counts first differ, and a tie keeps the side before, just as silence
    // does.
    std::vector<int> player(static_cast<size_t>(s.bars), 0), opponent(static_cast<size_t>(s.bars), 0);
    for (auto& n : notes) (n.player ? player : opponent)[static_cast<size_t>(n.step / SongScore::STEPS_PER_BAR)]++;
    std::vector<bool> mustHit(static_cast<size_t>(s.bars), false);
    bool last = false;
    for (size_t b = 0; b < mustHit.size(); ++b) {
        if (player[b] != opponent[b]) last = player[b] > opponent[b];
        mustHit[b] = last;
    }
    return mustHit;
}

ojson sectionsOf(const SongScore& s, const std::vector<double>& times, const std::vector<ChartNote>& notes,
                 const std::vector<bool>& mustHit, int maxPriority) {
    ojson sections = ojson::array();
    for (int bar = 0; bar < s.bars; ++bar) {
        ojson sec;
        ojson rows = ojson::array();
        bool hit = mustHit[static_cast<size_t>(bar)];
        for (auto& n : notes) {
            if (n.step / SongScore::STEPS_PER_BAR != bar || n.priority > maxPriority) continue;
            // Columns 0 to 3 belong to the side the bar follows, 4 to 7 to the other. The player's
            // direction 2 is column 2 in a player's bar and 6 in an opponent's, so the columns are
            // right only together with this bar's mustHitSection.
            int column = n.direction + (n.player == hit ? 0 : 4);
            rows.push_back(ojson::array({ms(times[static_cast<size_t>(n.step)]), column, n.sustainMs, ""}));
        }
        double bpm = s.bpmAtBar(bar);
        // Bar 0 never marks a change; a later bar does when its tempo differs from the bar before.
        bool change = bar > 0 && bpm != s.bpmAtBar(bar - 1);
        sec["sectionNotes"] = rows;
        sec["sectionBeats"] = 4;
        sec["typeOfSection"] = 0;
        sec["mustHitSection"] = hit;
        sec["gfSection"] = false;
        sec["bpm"] = bpm;
        sec["changeBPM"] = change;
        sec["altAnim"] = false;
        sections.push_back(sec);
    }
    return sections;
}

ojson chartOf(const SongScore& s, ojson sections, double speed) {
    ojson song;
    song["song"] = s.title;
    song["notes"] = std::move(sections);
    song["events"] = ojson::array();
    song["bpm"] = s.bpm;
    song["needsVoices"] = true;
    song["arrowSkin"] = "";
    song["splashSkin"] = "noteSplashes";
    song["player1"] = s.player1;
    song["player2"] = s.player2;
    song["gfVersion"] = s.gfVersion;
    song["speed"] = speed;
    song["stage"] = s.stage;
    song["validScore"] = true;
    ojson doc;
    doc["song"] = std::move(song);
    return doc;
}

std::string text(const ojson& doc) { return doc.dump(1, '\t') + "\n"; }

// Times, notes and sides are worked out once and shared, so the three charts differ just in the
// notes kept and the speed.
void writeCharts(GenContext& ctx, const SongScore& s) {
    const auto times = s.stepTimes();
    const auto notes = chartNotes(s, times);
    const auto mustHit = barSides(s, notes);
    size_t counts[3] = {0, 0, 0};
    for (auto& n : notes)
        for (int d = 0; d < 3; ++d)
            if (n.priority <= DIFFICULTIES[d].maxPriority) counts[d]++;
    // The counts are cumulative. With 10 easy notes, 20 hard ones pass and 19 throw, before any
    // chart of this song is written.
    if (counts[0] == 0 || counts[2] < 2 * counts[0])
        throw std::runtime_error("song " + s.folder + ": hard needs at least twice the notes of easy (" +
                                 std::to_string(counts[2]) + " against " + std::to_string(counts[0]) + ")");
    for (int d = 0; d < 3; ++d) {
        auto doc = chartOf(s, sectionsOf(s, times, notes, mustHit, DIFFICULTIES[d].maxPriority), s.speeds[d]);
        ctx.tree.writeText("default", "data/" + s.folder + "/" + s.folder + DIFFICULTIES[d].suffix + ".json",
                           text(doc));
    }
    // The older text dialogue of a song, when it has one: ":speaker:line" per line.
    const fs::path dialogue = ctx.content / "dialogue" / (s.folder + ".txt");
    if (fs::exists(dialogue))
        ctx.tree.copyFile("default", "data/" + s.folder + "/" + s.folder + "Dialogue.txt", dialogue);
    if (!s.events.empty()) {
        // Events that share a time share a row, in the order the score gives them.
        ojson rows = ojson::array();
        std::map<int, size_t> rowOfStep;
        std::vector<SongEvent> sorted = s.events;
        std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.step < b.step; });
        for (auto& e : sorted) {
            auto it = rowOfStep.find(e.step);
            if (it == rowOfStep.end()) {
                // The size before the push is the new row's index. Events at steps 32, 0, 32 sort
                // to 0, 32, 32 and make two rows, the second holding two events.
                rowOfStep[e.step] = rows.size();
                rows.push_back(ojson::array({ms(times[static_cast<size_t>(e.step)]), ojson::array()}));
                it = rowOfStep.find(e.step);
            }
            rows[it->second][1].push_back(ojson::array({e.name, e.value1, e.value2}));
        }
        ojson song;
        song["events"] = rows;
        ojson doc;
        doc["song"] = song;
        ctx.tree.writeText("default", "data/" + s.folder + "/events.json", text(doc));
    }
    if (!s.speakerVoice.empty()) {
        // The speaker shoots on the hits of one band voice; the column picks the side a soldier
        // runs in from and the shot's direction.
        const SongVoice* voice = nullptr;
        for (auto& v : s.voices)
            if (v.name == s.speakerVoice) voice = &v;
        if (!voice) throw std::runtime_error("song " + s.folder + ": no speaker voice " + s.speakerVoice);
        ojson sections = ojson::array();
        for (int bar = 0; bar < s.bars; ++bar) {
            ojson rows = ojson::array();
            int i = 0;
            for (auto& n : voice->notes) {
                // Pitched notes have no hit name and pass; of the drum hits just "s" and "k"
                // count.
                if (n.step / SongScore::STEPS_PER_BAR != bar || (!n.hit.empty() && n.hit != "s" && n.hit != "k"))
                    continue;
                // i counts the accepted notes and restarts with each bar. In bar 0, hits on steps
                // 0, 4 and 8 give columns 0, 3 and 2 (0+0, 2+1 and 4+2, modulo 4).
                int column = (n.step / 2 + i++ + bar) % 4;
                rows.push_back(ojson::array({ms(times[static_cast<size_t>(n.step)]), column, 0, ""}));
            }
            ojson sec;
            sec["sectionNotes"] = rows;
            sec["sectionBeats"] = 4;
            sec["typeOfSection"] = 0;
            sec["mustHitSection"] = true;
            sec["gfSection"] = false;
            sec["bpm"] = s.bpmAtBar(bar);
            sec["changeBPM"] = false;
            sec["altAnim"] = false;
            sections.push_back(sec);
        }
        auto doc = chartOf(s, sections, s.speeds[1]);
        ctx.tree.writeText("default", "data/" + s.folder + "/picospeaker.json", text(doc));
    }
}

// One song's work. The score, hash and paths are set before the threads start; inst and voices are
// filled by one worker and read after the join.
struct SongJob {
    SongScore score;
    uint64_t hash = 0;
    fs::path cacheInst, cacheVoices;
    std::vector<uint8_t> inst, voices;
};

}  // namespace

void generateSongs(GenContext& ctx) {
    fs::path dir = ctx.content / "songs";
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    // Directory order is unspecified; sorting fixes each song's index, from which its Ogg serials
    // are derived.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no songs in " + dir.string());
    // Tracks are kept beside the output folder, keyed by the score's text, so that a rebuild only
    // synthesises the songs whose score changed.
    fs::path cache = ctx.tree.root().parent_path() / "content-cache" / "songs";
    fs::create_directories(cache);
    std::vector<SongJob> jobs;
    for (auto& f : files) {
        SongJob j;
        j.score = SongScore::parse(f);
        j.hash = fnv1a(readAll(f));
        char tag[32];
        std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(j.hash));
        j.cacheInst = cache / (j.score.folder + "-" + tag + "-Inst.ogg");
        j.cacheVoices = cache / (j.score.folder + "-" + tag + "-Voices.ogg");
        jobs.push_back(std::move(j));
    }
    // Each index is handed out once, so a worker has jobs[i] and errors[i] to itself and needs no
    // lock. Neither vector may be resized while the workers run.
    std::atomic<size_t> next{0};
    std::vector<std::string> errors(jobs.size());
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            SongJob& j = jobs[i];
            try {
                // A hit needs both tracks present and not empty; otherwise both are rendered
                // again.
                if (fs::exists(j.cacheInst) && fs::exists(j.cacheVoices)) {
                    std::string a = readAll(j.cacheInst), b = readAll(j.cacheVoices);
                    j.inst.assign(a.begin(), a.end());
                    j.voices.assign(b.begin(), b.end());
                    if (!j.inst.empty() && !j.voices.empty()) continue;
                }
                auto tracks = SongSynth::render(j.score);
                // Two serials per song, so that no two tracks of a run share one.
                int serial = 0x53470000 + static_cast<int>(i) * 2;
                j.inst = OggEncoder::encode(tracks.inst, 2, SongSynth::RATE, 0.2f, serial);
                j.voices = OggEncoder::encode(tracks.voices, 2, SongSynth::RATE, 0.1f, serial + 1);
                // Written under a temporary name first so that an interrupted run leaves no half file.
                for (auto [path, bytes] : {std::pair{&j.cacheInst, &j.inst}, std::pair{&j.cacheVoices, &j.voices}}) {
                    fs::path tmp = *path;
                    tmp += ".part";
                    std::ofstream(tmp, std::ios::binary)
                        .write(reinterpret_cast<const char*>(bytes->data()),
                               static_cast<std::streamsize>(bytes->size()));
                    // The tracks are renamed one at a time; a run cut off in between leaves one,
                    // which the lookup counts as a miss.
                    fs::rename(tmp, *path);
                }
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the program, so its text is
                // kept and thrown again after the join.
                errors[i] = j.score.folder + ": " + e.what();
            }
        }
    };
    // hardware_concurrency() may return 0, hence the lower bound of one.
    unsigned nThreads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < nThreads; ++t) workers.emplace_back(work);
    for (auto& w : workers) w.join();
    // The first failing song in sorted order stops the run before any track or chart goes to the
    // tree.
    for (auto& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
    for (auto& j : jobs) {
        ctx.tree.writeBytes("songs", j.score.folder + "/Inst.ogg", j.inst.data(), j.inst.size());
        ctx.tree.writeBytes("songs", j.score.folder + "/Voices.ogg", j.voices.data(), j.voices.size());
        writeCharts(ctx, j.score);
    }
    // Old cached tracks of scores that changed since are dropped.
    std::vector<fs::path> keep;
    for (auto& j : jobs) keep.push_back(j.cacheInst), keep.push_back(j.cacheVoices);
    // Reached when all songs have succeeded. Whatever is not in the list is removed, leftover
    // .part files included.
    for (auto& e : fs::directory_iterator(cache))
        if (std::find(keep.begin(), keep.end(), e.path()) == keep.end()) fs::remove(e.path());
}
