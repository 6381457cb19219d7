// Walks the generated assets/ tree: atlases, sounds, manifests and the names the game looks up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <vorbis/vorbisfile.h>

namespace fs = std::filesystem;

namespace {

// Checks the generated files straight from disk, without the game's own loaders. Small helpers
// read a file, take a PNG's size from its header, collect files by extension and pull frame names
// out of an atlas, and the tests combine them. Read failures surface as empty strings or empty
// lists, so the tests guard against empty results before trusting a loop. Both roots are
// compile-time definitions: this one holds the generated output, while the content folder beside
// it holds the sources and lists that the output is compared with.
const fs::path ASSETS = GRIMTUNE_ASSETS_DIR;
const fs::path CONTENT = fs::path(GRIMTUNE_SOURCE_DIR) / "content";

// Binary mode keeps PNG bytes unchanged on platforms that translate line ends. A file that can't
// be opened yields an empty string, not an error, so callers have to notice that themselves.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads the size without decoding the picture. A PNG begins with an 8-byte signature, then a
// 4-byte chunk length and the chunk type at offset 12, which must be IHDR; width and height follow
// at 16 and 20. Hence the minimum of 24 bytes. On failure w and h keep the caller's values.
bool pngSize(const fs::path& p, int& w, int& h) {
    std::string d = readAll(p);
    if (d.size() < 24 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || d.compare(12, 4, "IHDR") != 0) return false;
    // PNG integers are big-endian: bytes 00 00 02 80 give 2 * 256 + 128 = 640. The casts to
    // unsigned char stop a byte of 0x80 or more from being sign-extended and spoiling the higher
    // bits.
    auto be = [&](size_t o) {
        return (static_cast<unsigned char>(d[o]) << 24) | (static_cast<unsigned char>(d[o + 1]) << 16) |
               (static_cast<unsigned char>(d[o + 2]) << 8) | static_cast<unsigned char>(d[o + 3]);
    };
    w = be(16);
    h = be(20);
    return true;
}

std::vector<fs::path> filesWithExtension(const std::string& ext) {
    std::vector<fs::path> out;
    for (auto& e : fs::recursive_directory_iterator(ASSETS))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    // Directory iteration has no specified order, so sorting keeps the order of failures the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> frameNames(const fs::path& xml) {
    pugi::xml_document doc;
    std::vector<std::string> names;
    // An unreadable atlas gives an empty list, which the caller turns into a failure by asserting
    // that names were found.
    if (!doc.load_file(xml.c_str())) return names;
    for (auto sub : doc.child("TextureAtlas").children("SubTexture"))
        names.push_back(sub.attribute("name").as_string());
    return names;
}

std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) {
        // Trims spaces at both ends but keeps those inside, and drops blank items: "a, b c ,,"
        // becomes "a" and "b c".
        auto a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
        if (a != std::string::npos) out.push_back(item.substr(a, b - a + 1));
    }
    return out;
}

// The size check comes first, so stepping back four characters from the end stays within the
// string. With prefix "A", "A0000" matches while "A bold0000" and "A000" don't.
bool hasFourDigitSuffix(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.end() - 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TEST(GeneratedAssets, EveryAtlasParsesAndItsFramesLieInsideTheSheet) {
    auto atlases = filesWithExtension(".xml");
    ASSERT_FALSE(atlases.empty());
    for (auto& xml : atlases) {
        SCOPED_TRACE(xml.string());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(xml.c_str()));
        auto root = doc.child("TextureAtlas");
        ASSERT_TRUE(root);
        fs::path png = xml.parent_path() / root.attribute("imagePath").as_string();
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(png, w, h)) << png;
        int count = 0;
        // Names must be unique within an atlas, because lookups by name couldn't tell two equal
        // frames apart.
        std::set<std::string> seen;
        for (auto sub : root.children("SubTexture")) {
            std::string name = sub.attribute("name").as_string();
            SCOPED_TRACE(name);
            EXPECT_TRUE(seen.insert(name).second) << "duplicate frame name";
            // The default of -1 makes a missing coordinate fail the checks below instead of
            // passing as 0.
            int x = sub.attribute("x").as_int(-1), y = sub.attribute("y").as_int(-1);
            int fw = sub.attribute("width").as_int(), fh = sub.attribute("height").as_int();
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_GT(fw, 0);
            EXPECT_GT(fh, 0);
            EXPECT_LE(x + fw, w);
            EXPECT_LE(y + fh, h);
            // The trimmed rectangle must sit inside the untrimmed frame.
            int fx = sub.attribute("frameX").as_int(), fy = sub.attribute("frameY").as_int();
            // Sparrow atlases store the trim offset as a negative number. With frameX -10 and
            // width 50, the visible part spans 10 to 60, so frameWidth must be at least 60. A
            // missing frameWidth reads as 0 and fails, since width is positive.
            EXPECT_LE(fx, 0);
            EXPECT_LE(fy, 0);
            EXPECT_LE(-fx + fw, sub.attribute("frameWidth").as_int());
            EXPECT_LE(-fy + fh, sub.attribute("frameHeight").as_int());
            ++count;
        }
        EXPECT_GT(count, 0);
    }
}

TEST(GeneratedAssets, EverySoundDecodes) {
    auto sounds = filesWithExtension(".ogg");
    ASSERT_FALSE(sounds.empty());
    for (auto& ogg : sounds) {
        SCOPED_TRACE(ogg.string());
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(ogg.c_str(), &vf), 0);
        vorbis_info* vi = ov_info(&vf, -1);
        EXPECT_EQ(vi->rate, 44100);
        long total = 0;
        char buf[8192];
        int section = 0;
        for (;;) {
            // Asks for little-endian, 16-bit, signed samples. The result is a byte count, 0 at the
            // end of the stream and negative on an error, so the whole file has to decode before
            // the loop ends.
            long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
            ASSERT_GE(n, 0) << "decode error";
            if (n == 0) break;
            total += n;
        }
        EXPECT_GT(total, 0);
        // Bytes become sample frames by dividing by two bytes per sample and by the channel count:
        // 176400 bytes of stereo are 44100 frames. That must equal the length the container
        // declares, which catches a truncated stream.
        EXPECT_EQ(total / (2 * vi->channels), ov_pcm_total(&vf, -1));
        ov_clear(&vf);
    }
}

TEST(GeneratedAssets, TitleTempoMatchesTheMenuMusic) {
    auto layout = nlohmann::json::parse(readAll(ASSETS / "images/gfDanceTitle.json"));
    std::istringstream score(readAll(CONTENT / "music/freakyMenu.txt"));
    double bpm = 0;
    int bars = 0, steps = 16;
    std::string line;
    while (std::getline(score, line)) {
        std::istringstream ls(line);
        std::string k;
        ls >> k;
        if (k == "bpm") ls >> bpm;
        if (k == "steps") ls >> steps;
        if (k == "seq") {
            std::string rest = line.substr(line.find(':') + 1), tok;
            std::istringstream bars_(rest);
            int n = 0;
            while (bars_ >> tok) ++n;
            // Bars are the space-separated tokens after the colon, and the longest sequence
            // decides the length of the loop.
            bars = std::max(bars, n);
        }
    }
    ASSERT_GT(bpm, 0);
    EXPECT_DOUBLE_EQ(layout.at("bpm").get<double>(), bpm);
    // The loop is a whole number of bars at that tempo, so the beat clock stays on the music.
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen((ASSETS / "music/freakyMenu.ogg").c_str(), &vf), 0);
    // Four beats to the bar: 8 bars at 120 bpm are 32 beats, or 16 seconds, or 705600 samples. The
    // tolerance of one sample covers rounding to a whole sample count.
    double expected = bars * 4 * 60.0 / bpm * 44100;
    EXPECT_NEAR(static_cast<double>(ov_pcm_total(&vf, -1)), expected, 1.0);
    ov_clear(&vf);
}

TEST(GeneratedAssets, EveryRequiredNameExists) {
    std::istringstream list(readAll(CONTENT / "required-assets.txt"));
    std::string line;
    int checked = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind, key;
        ls >> kind >> key;
        SCOPED_TRACE(line.substr(0, 120));
        // A "file" entry names a path with its extension and needs no colon. Other kinds give an
        // atlas key without extension, then a colon and a comma-separated list of names.
        if (kind == "file") {
            EXPECT_TRUE(fs::is_regular_file(ASSETS / key)) << key;
            ++checked;
            continue;
        }
        auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos);
        auto wanted = splitList(line.substr(colon + 1));
        ASSERT_TRUE(fs::is_regular_file(ASSETS / (key + ".png"))) << key;
        auto names = frameNames(ASSETS / (key + ".xml"));
        ASSERT_FALSE(names.empty()) << key;
        for (auto& w : wanted) {
            bool found = false;
            for (auto& n : names) {
                // "frames" wants the exact name, "glyphs" the name plus exactly four digits, and
                // any other kind accepts whatever starts with the name.
                if (kind == "frames") found = found || n == w;
                else if (kind == "glyphs") found = found || hasFourDigitSuffix(n, w);
                else found = found || n.rfind(w, 0) == 0;
            }
            EXPECT_TRUE(found) << key << " has no frames for \"" << w << "\"";
            ++checked;
        }
    }
    // Guards against a missing or nearly empty list, which would otherwise pass with nothing
    // checked.
    EXPECT_GT(checked, 100);
}

TEST(GeneratedAssets, ManifestsListExactlyTheFilesPresent) {
    const std::vector<std::string> libs = {"videos", "songs", "shared", "week2", "week3",
                                           "week4",  "week5", "week6",  "week7", "default"};
    std::set<std::string> libraryFolders(libs.begin(), libs.end());
    // The game reads the manifests beside its assets folder.
    const fs::path manifests = ASSETS.parent_path() / "manifest";
    std::set<std::string> written;
    for (auto& e : fs::directory_iterator(manifests)) written.insert(e.path().filename().string());
    // Equal counts together with the lookup of each library below prove that the folder holds
    // these manifests and no stray entry.
    EXPECT_EQ(written.size(), libs.size());
    EXPECT_FALSE(fs::exists(ASSETS / "manifest"));
    for (auto& lib : libs) {
        SCOPED_TRACE(lib);
        EXPECT_TRUE(written.count(lib + ".json"));
        auto doc = nlohmann::json::parse(readAll(manifests / (lib + ".json")));
        EXPECT_EQ(doc.at("name"), lib);
        // The default library sits at the top of the assets folder, so its root is empty; the
        // others are rooted in the folder of their own name.
        EXPECT_EQ(doc.at("root"), lib == "default" ? "" : lib);
        std::vector<std::string> listed = doc.at("files").get<std::vector<std::string>>();
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        fs::path root = lib == "default" ? ASSETS : ASSETS / lib;
        std::vector<std::string> present;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            std::string rel = fs::relative(it->path(), root).generic_string();
            // Library folders lie inside the default library's root but belong to their own
            // manifests. Turning off recursion is needed as well as skipping the entry, or the
            // iterator would still descend and list their files twice.
            if (lib == "default" && it.depth() == 0 && it->is_directory() && libraryFolders.count(rel)) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file()) present.push_back(rel);
        }
        std::sort(present.begin(), present.end());
        // Both lists are sorted, so one comparison finds missing files, extra files and duplicate
        // entries alike.
        EXPECT_EQ(listed, present);
    }
}
