// The cast and the pictures around the songs: character files against their sheets, the
// animations the game plays by name, health icons, story-menu characters and the named images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace {

// These paths come from macros the build must define. The files are read when the tests run, so
// the assets have to be in place by then.
const fs::path ASSETS = GRIMTUNE_ASSETS_DIR;
const fs::path CONTENT = fs::path(GRIMTUNE_SOURCE_DIR) / "content";

// A missing file gives an empty string and no error, so callers need a check of their own. Binary
// mode keeps the PNG bytes as they are on platforms that translate line ends.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads the size from the header without decoding the picture: after the 8-byte signature and a
// 4-byte length comes the IHDR tag at 12, then width at 16 and height at 20. On false, w and h are
// left as they were.
bool pngSize(const fs::path& p, int& w, int& h) {
    std::string d = slurp(p);
    if (d.size() < 24 || d.compare(12, 4, "IHDR") != 0) return false;
    // The numbers are stored high byte first. The casts matter where char is signed: the 0x96 in a
    // height of 150 would otherwise become -106 and spoil the result.
    auto be = [&](size_t o) {
        return (static_cast<unsigned char>(d[o]) << 24) | (static_cast<unsigned char>(d[o + 1]) << 16) |
               (static_cast<unsigned char>(d[o + 2]) << 8) | static_cast<unsigned char>(d[o + 3]);
    };
    w = be(16);
    h = be(20);
    return true;
}

// A sheet key as the game resolves it without a level: the shared library, then the loose files.
fs::path findImage(const std::string& key, const std::string& ext) {
    // The first hit wins, so a sheet present in both places is taken from shared. The extension is
    // appended as text, which leaves dots inside the key alone.
    for (fs::path root : {ASSETS / "shared", ASSETS})
        if (fs::is_regular_file(root / "images" / (key + ext))) return root / "images" / (key + ext);
    return {};
}

// An unreadable file and a sheet without frames both give an empty list, so one check for
// emptiness covers both. Names keep the order of the sheet.
std::vector<std::string> frames(const fs::path& xml) {
    pugi::xml_document doc;
    std::vector<std::string> names;
    if (!doc.load_file(xml.c_str())) return names;
    for (auto sub : doc.child("TextureAtlas").children("SubTexture"))
        names.push_back(sub.attribute("name").as_string());
    return names;
}

// Frames an animation gets by prefix, and how many of them carry exactly prefix + number: any
// other match is another animation's frame leaking in.
struct Match {
    int all = 0, own = 0;
};
// For the prefix "idle", the names idle0000, idle0001 and idle hey0000 give all = 3 and own = 2. A
// difference between the two means that a foreign frame would play along.
Match byPrefix(const std::vector<std::string>& names, const std::string& prefix) {
    Match m;
    for (auto& n : names) {
        if (n.compare(0, prefix.size(), prefix) != 0) continue;
        ++m.all;
        std::string rest = n.substr(prefix.size());
        // all_of is true for an empty range, so a frame named exactly like the prefix has to be
        // ruled out first.
        if (!rest.empty() &&
            std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            ++m.own;
    }
    return m;
}

std::vector<fs::path> jsonFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path());
    // The directory iterator promises no order; sorting keeps failures in the same order on all
    // machines.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(CastAssets, EveryNameTheScreensAskForExists) {
    std::istringstream list(slurp(CONTENT / "required-cast.txt"));
    std::string line;
    int checked = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind, key;
        // The key ends at white space, so in an atlas line the colon has to stand apart from it,
        // or it would become part of the file name.
        ls >> kind >> key;
        SCOPED_TRACE(line.substr(0, 120));
        if (kind == "file") {
            EXPECT_TRUE(fs::is_regular_file(ASSETS / key));
            ++checked;
            continue;
        }
        // An unknown kind stops the test, so a misspelt line cannot pass unchecked.
        ASSERT_EQ(kind, "atlas");
        auto names = frames(ASSETS / (key + ".xml"));
        ASSERT_FALSE(names.empty());
        std::stringstream wanted(line.substr(line.find(':') + 1));
        std::string prefix;
        while (std::getline(wanted, prefix, ',')) {
            // Leading spaces are cut, trailing ones stay part of the prefix. No entry may be
            // blank, since substr would then throw.
            prefix = prefix.substr(prefix.find_first_not_of(' '));
            EXPECT_GE(byPrefix(names, prefix).own, 3) << "\"" << prefix << "\"";
            ++checked;
        }
    }
    // An absent list reads as empty and would skip the loop altogether; the count turns that into
    // a failure.
    EXPECT_GT(checked, 100);
}

TEST(CastAssets, EveryCharacterFileMatchesItsSheet) {
    auto files = jsonFiles(ASSETS / "characters");
    ASSERT_GE(files.size(), 20u);
    for (auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto doc = nlohmann::json::parse(slurp(file));
        std::string image = doc.at("image");
        fs::path xml = findImage(image, ".xml");
        ASSERT_FALSE(xml.empty()) << image;
        // The key may contain folders. They are already in the path of the XML, so only its last
        // part is used to find the picture beside it.
        ASSERT_TRUE(fs::is_regular_file(xml.parent_path() / (fs::path(image).filename().string() + ".png")));
        auto names = frames(xml);
        ASSERT_EQ(doc.at("position").size(), 2u);
        ASSERT_EQ(doc.at("camera_position").size(), 2u);
        ASSERT_EQ(doc.at("healthbar_colors").size(), 3u);
        std::set<std::string> anims;
        for (auto& a : doc.at("animations")) {
            std::string name = a.at("anim"), prefix = a.at("name");
            SCOPED_TRACE(name);
            EXPECT_TRUE(anims.insert(name).second) << "twice";
            Match m = byPrefix(names, prefix);
            EXPECT_GE(m.own, 3) << "\"" << prefix << "\" moves on fewer than three frames";
            // Frames are picked by prefix alone, so one animation name that begins with another's
            // would mix both.
            EXPECT_EQ(m.all, m.own) << "\"" << prefix << "\" also takes another animation's frames";
            for (auto& i : a.value("indices", nlohmann::json::array())) {
                char num[16];
                // Frame numbers have four digits in the sheet: index 7 has to exist as the prefix
                // followed by 0007.
                std::snprintf(num, sizeof num, "%04d", i.get<int>());
                EXPECT_NE(std::find(names.begin(), names.end(), prefix + num), names.end());
            }
            ASSERT_EQ(a.at("offsets").size(), 2u);
            if (name == "firstDeath") {
                // The game-over camera starts following on this animation's 13th frame.
                EXPECT_GE(m.own, 13);
            }
        }
        // A character rests by swaying left and right or by an idle animation. Death figures and
        // the shooting one have neither and are recognised by their own first animation.
        bool dances = anims.count("danceLeft") && anims.count("danceRight");
        EXPECT_TRUE(dances || anims.count("idle") || anims.count("firstDeath") || anims.count("shoot1"))
            << "no idle step";
        // Each count is 0 or 1, so equality means both halves of the dance or none.
        EXPECT_EQ(anims.count("danceLeft"), anims.count("danceRight"));
        std::string icon = doc.at("healthicon");
        EXPECT_TRUE(fs::is_regular_file(ASSETS / "images/icons" / (icon + ".png")) ||
                    fs::is_regular_file(ASSETS / "images/icons" / ("icon-" + icon + ".png")))
            << "icon " << icon;
    }
}

TEST(CastAssets, CharactersCarryTheAnimationsTheGamePlaysOnThem) {
    const std::vector<std::string> sing = {"singLEFT", "singDOWN", "singUP", "singRIGHT"};
    const std::vector<std::string> miss = {"singLEFTmiss", "singDOWNmiss", "singUPmiss", "singRIGHTmiss"};
    const std::vector<std::string> death = {"firstDeath", "deathLoop", "deathConfirm"};
    const std::vector<std::string> dance = {"danceLeft", "danceRight"};
    struct Case {
        std::string character;
        std::vector<std::vector<std::string>> sets;
    };
    // A character that is not listed here is not checked for names by this test. A new animation
    // the game plays by name belongs in the row of whoever performs it.
    const std::vector<Case> cases = {
        {"bf", {sing, miss, {"idle", "hey", "scared", "bfCatch"}}},
        {"bf-car", {sing, miss, {"idle"}}},
        {"bf-christmas", {sing, miss, {"idle", "hey"}}},
        {"bf-pixel", {sing, miss, {"idle"}}},
        {"bf-holding-gf", {sing, miss, {"idle", "bfCatch"}}},
        {"gf", {dance, sing, {"cheer", "scared", "hairBlow", "hairFall", "sad"}}},
        {"gf-christmas", {dance, {"cheer"}}},
        {"gf-car", {dance}},
        {"gf-pixel", {dance}},
        {"gf-tankmen", {dance, {"sad"}}},
        {"pico-speaker", {{"shoot1", "shoot2", "shoot3", "shoot4"}}},
        {"bf-dead", {death}},
        {"bf-pixel-dead", {death}},
        {"bf-holding-gf-dead", {death}},
        {"dad", {sing, {"idle"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.character);
        auto doc = nlohmann::json::parse(slurp(ASSETS / "characters" / (c.character + ".json")));
        std::map<std::string, nlohmann::json> anims;
        for (auto& a : doc.at("animations")) anims[a.at("anim")] = a;
        for (auto& set : c.sets)
            for (auto& name : set) EXPECT_TRUE(anims.count(name)) << name;
        // Asking count() first matters because operator[] on a map would insert an empty entry.
        if (anims.count("singLEFTmiss")) {
            // Only miss entries with two offsets make the game use them.
            EXPECT_EQ(anims["singLEFTmiss"].at("offsets").size(), 2u);
        }
        if (anims.count("deathLoop")) {
            EXPECT_TRUE(anims["deathLoop"].at("loop").get<bool>());
        }
        if (c.character.find("pixel") != std::string::npos) {
            EXPECT_TRUE(doc.at("no_antialiasing").get<bool>());
        }
    }
}

TEST(CastAssets, EveryCharacterAnimationMoves) {
    // Frames with the same picture share one rectangle of the sheet; an animation whose frames
    // all share one stands still.
    for (auto& file : jsonFiles(ASSETS / "characters")) {
        auto doc = nlohmann::json::parse(slurp(file));
        fs::path xml = findImage(doc.at("image"), ".xml");
        pugi::xml_document sheet;
        ASSERT_TRUE(sheet.load_file(xml.c_str())) << xml;
        for (auto& a : doc.at("animations")) {
            std::string prefix = a.at("name");
            // Collects the corner of each rectangle as text, for example "0,128". Equality is all
            // that counts, so the numbers need no parsing. Three frames sharing one corner leave a
            // single entry and fail.
            std::set<std::string> pictures;
            for (auto sub : sheet.child("TextureAtlas").children("SubTexture")) {
                std::string name = sub.attribute("name").as_string();
                if (name.compare(0, prefix.size(), prefix) == 0)
                    pictures.insert(std::string(sub.attribute("x").as_string()) + "," + sub.attribute("y").as_string());
            }
            EXPECT_GE(pictures.size(), 2u) << file.filename().string() << " " << a.at("anim").get<std::string>();
        }
    }
}

// Each icon is 300 by 150, two faces side by side. All entries of the folder are read as PNG, so a
// file of another kind in there ends the test.
TEST(CastAssets, HealthIconsAreTwoSquareFaces) {
    int count = 0;
    for (auto& e : fs::directory_iterator(ASSETS / "images/icons")) {
        SCOPED_TRACE(e.path().filename().string());
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(e.path(), w, h));
        EXPECT_EQ(w, 2 * h);
        EXPECT_EQ(h, 150);
        ++count;
    }
    EXPECT_GE(count, 10);
}

TEST(CastAssets, StoryMenuCharactersMatchTheirSheets) {
    auto files = jsonFiles(ASSETS / "images/menucharacters");
    ASSERT_GE(files.size(), 3u);
    for (auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto doc = nlohmann::json::parse(slurp(file));
        std::string image = doc.at("image");
        auto names = frames(ASSETS / "images/menucharacters" / (image + ".xml"));
        ASSERT_FALSE(names.empty()) << image;
        std::string idle = doc.at("idle_anim"), confirm = doc.at("confirm_anim");
        EXPECT_GE(byPrefix(names, idle).own, 3);
        EXPECT_EQ(byPrefix(names, idle).all, byPrefix(names, idle).own);
        // The confirm animation is optional, and a character may reuse its idle for it, which has
        // been checked above.
        if (!confirm.empty() && confirm != idle) {
            EXPECT_GE(byPrefix(names, confirm).own, 3);
        }
        EXPECT_EQ(doc.at("position").size(), 2u);
        // The height check below compares sheet pixels with screen pixels, which holds only at
        // scale 1.
        EXPECT_EQ(doc.at("scale"), 1);
        // The band of the story menu is 386 pixels high, starting 14 above the characters.
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(ASSETS / "images/menucharacters" / (image + ".png"), w, h));
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_file((ASSETS / "images/menucharacters" / (image + ".xml")).c_str()));
        for (auto sub : xml.child("TextureAtlas").children("SubTexture")) {
            // The limit is 386 - 14 = 372. A trimmed frame carries its full height in frameHeight;
            // where that is missing, the height of the rectangle is the full one.
            EXPECT_LE(sub.attribute("frameHeight").as_int(sub.attribute("height").as_int()), 372);
        }
    }
}

// Draws nothing itself: it checks that the pictures lie in the output folder, so whatever writes
// them has to run earlier.
TEST(CastAssets, ContactSheetsAreWrittenForAPersonToLookAt) {
    const fs::path sheets = GRIMTUNE_TEST_OUTPUT_DIR;
    for (auto& file : jsonFiles(ASSETS / "characters")) {
        std::string name = file.stem().string();
        EXPECT_TRUE(fs::is_regular_file(sheets / "characters" / (name + ".png"))) << name;
    }
    for (const char* s : {"cast.png", "hud.png", "hud-pixel.png", "story-menu.png"})
        EXPECT_TRUE(fs::is_regular_file(sheets / s)) << s;
}

// Charts and weeks name characters, icons and menu pictures by name; a name without a file
// would quietly fall back to the default character or face.
TEST(CastAssets, EveryChartAndWeekNamesCastThatExists) {
    // The folder may be absent, and the iterator would throw on it.
    if (fs::is_directory(ASSETS / "data"))
        for (auto& e : fs::recursive_directory_iterator(ASSETS / "data")) {
            if (e.path().extension() != ".json") continue;
            // Parsing without exceptions lets files that are not charts lie in the same folder.
            // The discarded test has to come before the value is searched for a song.
            auto doc = nlohmann::json::parse(slurp(e.path()), nullptr, false);
            if (doc.is_discarded() || !doc.contains("song") || !doc["song"].is_object()) continue;
            SCOPED_TRACE(fs::relative(e.path(), ASSETS).string());
            const auto& song = doc["song"];
            for (const char* key : {"player1", "player2", "gfVersion"}) {
                // A chart may leave a role out; the empty default then means there is no name to
                // look up.
                std::string name = song.value(key, "");
                if (name.empty()) continue;
                EXPECT_TRUE(fs::is_regular_file(ASSETS / "characters" / (name + ".json"))) << key << " " << name;
            }
        }
    for (auto& file : jsonFiles(ASSETS / "weeks")) {
        SCOPED_TRACE(file.filename().string());
        auto doc = nlohmann::json::parse(slurp(file));
        // The title picture is found by the name of the week file, not by a field inside it.
        EXPECT_TRUE(fs::is_regular_file(ASSETS / "images/storymenu" / (file.stem().string() + ".png")));
        for (auto& c : doc.value("weekCharacters", nlohmann::json::array())) {
            std::string name = c;
            // An empty name leaves that place on the menu without a character and needs no file.
            if (!name.empty()) {
                EXPECT_TRUE(fs::is_regular_file(ASSETS / "images/menucharacters" / (name + ".json"))) << name;
            }
        }
        std::string bg = doc.value("weekBackground", "");
        if (!bg.empty()) {
            EXPECT_TRUE(fs::is_regular_file(ASSETS / "images/menubackgrounds" / ("menu_" + bg + ".png"))) << bg;
        }
        for (auto& row : doc.value("songs", nlohmann::json::array())) {
            // A song row is an array with the icon in second place; at() throws if the row is too
            // short. As for characters, the icon file may be named with or without "icon-".
            std::string icon = row.at(1);
            EXPECT_TRUE(fs::is_regular_file(ASSETS / "images/icons" / (icon + ".png")) ||
                        fs::is_regular_file(ASSETS / "images/icons" / ("icon-" + icon + ".png")))
                << icon;
        }
    }
}
