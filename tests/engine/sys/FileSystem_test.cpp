/*
 * Exercises FileSystem and Assets on real folders created under the system's temporary directory.
 * The fixture builds a fresh folder for each test and drops the cached listings, since FileSystem
 * and Assets keep state for the whole process. Most of the checks concern how a path is matched:
 * exact name first, then component by component without regard to case, with limits on what may be
 * deleted and on where links in mods/ may lead. AssetsTest adds library manifests on top and looks
 * files up by library, id and type. Tests that use relative paths change the working directory and
 * must put it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "sys/Assets.h"
#include "sys/FileSystem.h"

namespace fs = std::filesystem;

namespace {

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together give every test its own folder. Whatever an
        // earlier run left under the same name is removed before the folder is made.
        root = fs::temp_directory_path() / ("grimtune-fs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        FileSystem::invalidateCache();
    }
    // Loaded libraries and their manifest paths outlive a test, so they are reset for the next
    // one.
    void TearDown() override {
        fs::remove_all(root);
        Assets::reset();
    }
    // Writes with a plain stream, behind FileSystem's back, so listings it has already kept do not
    // learn of the file. Binary mode keeps line endings as given.
    void write(const std::string& relative, const std::string& text) {
        fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string at(const std::string& relative) const { return (root / relative).string(); }

    fs::path root;
};

TEST_F(FolderTest, LookupsFallBackToCaseInsensitiveComponents) {
    write("Mods/MyMod/Data/Song.JSON", "song");
    struct Case {
        const char* path;
        bool found;
    };
    // Each folder on the way may differ in case, not just the file name. Backslashes count as
    // separators, and a folder exists just as a file does.
    const Case cases[] = {
        {"Mods/MyMod/Data/Song.JSON", true},
        {"mods/mymod/data/song.json", true},
        {"MODS\\mymod\\DATA\\song.json", true},
        {"mods/mymod/data/other.json", false},
        {"mods/mymod/data", true},
    };
    for (const Case& c : cases) EXPECT_EQ(FileSystem::exists(at(c.path)), c.found) << c.path;
    EXPECT_EQ(FileSystem::getText(at("mods/MYMOD/data/song.json"), FileKind::TEXT), "song");
    EXPECT_TRUE(FileSystem::isDirectory(at("mods/mymod")));
    EXPECT_FALSE(FileSystem::isDirectory(at("mods/mymod/data/song.json")));
}

TEST_F(FolderTest, TextOfNothingOrAFolderIsNothing) {
    // An empty file is real content: it must read as an empty string, while a folder, a missing
    // file and an empty path give no value at all.
    write("a/file.txt", "");
    EXPECT_FALSE(FileSystem::getText("", FileKind::TEXT).has_value());
    EXPECT_FALSE(FileSystem::getText(at("a"), FileKind::TEXT).has_value());
    EXPECT_FALSE(FileSystem::getText(at("a/missing.txt"), FileKind::TEXT).has_value());
    EXPECT_EQ(FileSystem::getText(at("a/file.txt"), FileKind::TEXT), "");
}

TEST_F(FolderTest, TextComesBackByteForByte) {
    // Larger than any read block, with the bytes a text mode would change or a C string would cut.
    std::string bytes;
    // The test for 7 comes before the one for 5, so index 0 and 35 give a zero byte, 5 a carriage
    // return and 1 the letter b.
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i % 7 == 0 ? '\0' : i % 5 == 0 ? '\r' : 'a' + i % 26);
    bytes += "\r\n\x1a\xff";
    write("big/chart.json", bytes);
    EXPECT_EQ(FileSystem::getText(at("big/chart.json"), FileKind::CHART), bytes);
    EXPECT_EQ(FileSystem::getBytes(at("big/chart.json"), FileKind::CHART),
              std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(FolderTest, ListingsAreSortedCaseInsensitively) {
    // Ignoring case puts b.txt before B2.txt, because the dot sorts before the digit 2. A plain
    // byte order would put B2.txt ahead of a1.txt.
    for (const char* name : {"b.txt", "A.txt", "c.txt", "B2.txt", "a1.txt"}) write(std::string("list/") + name, "x");
    std::vector<std::string> expected = {"A.txt", "a1.txt", "b.txt", "B2.txt", "c.txt"};
    EXPECT_EQ(FileSystem::readDirectory(at("list")), expected);
    EXPECT_EQ(FileSystem::readDirectory(at("LIST")), expected);
    EXPECT_TRUE(FileSystem::readDirectory(at("missing")).empty());
}

TEST_F(FolderTest, OwnWritesAreSeenByTheFallback) {
    write("cache/Keep.txt", "1");
    // The failed lookups matter: they give FileSystem the chance to keep a listing without the new
    // file, which saveContent then has to bring up to date.
    EXPECT_FALSE(FileSystem::exists(at("cache/new.txt")));
    EXPECT_FALSE(FileSystem::exists(at("cache/NEW.TXT")));
    ASSERT_TRUE(FileSystem::saveContent(at("cache/New.txt"), "fresh"));
    EXPECT_EQ(FileSystem::getText(at("cache/NEW.TXT"), FileKind::TEXT), "fresh");
    // A write through a differently cased name replaces the existing file instead of adding a twin.
    ASSERT_TRUE(FileSystem::saveContent(at("cache/keep.TXT"), "2"));
    // The replaced file keeps the name it already had on disk, Keep.txt, and not the spelling used
    // for the write.
    EXPECT_EQ(FileSystem::readDirectory(at("cache")), (std::vector<std::string>{"Keep.txt", "New.txt"}));
    EXPECT_EQ(FileSystem::getText(at("cache/Keep.txt"), FileKind::TEXT), "2");
}

// A name matched in a kept listing whose file has gone since (deleted, or renamed to another case
// by another program) is looked up in the folder as it is now.
TEST_F(FolderTest, TheFallbackFindsWhatTheFolderHoldsNow) {
    write("kept/Gone.lua", "x");
    write("kept/Moved.lua", "x");
    // These lookups use the wrong case on purpose, so that the names are matched through a folder
    // listing before the files change.
    ASSERT_TRUE(FileSystem::exists(at("kept/gone.lua")));
    ASSERT_TRUE(FileSystem::exists(at("kept/moved.lua")));
    // Deleting and renaming through std::filesystem stands in for another program, as FileSystem
    // is not told of either change.
    fs::remove(root / "kept/Gone.lua");
    fs::rename(root / "kept/Moved.lua", root / "kept/MOVED.LUA");
    EXPECT_FALSE(FileSystem::exists(at("kept/gone.lua")));
    EXPECT_FALSE(FileSystem::getText(at("kept/gone.lua"), FileKind::SCRIPT).has_value());
    // The result is the name now on disk, not the one requested or the one listed before.
    EXPECT_EQ(FileSystem::resolve(at("kept/moved.lua")), root / "kept/MOVED.LUA");
}

TEST_F(FolderTest, RemoveDeletesOnlyFilesTheGameDoesNotShipInsideItsFolder) {
    fs::path game = root / "game";
    write("game/mods/notes/a.txt", "a");
    write("game/mods/notes/B.txt", "b");
    write("game/assets/data/keep.txt", "k");
    write("outside.txt", "o");
    fs::create_directories(game / "mods/empty");
    std::error_code ec;
    // Gives mods/ a link that leads back out to the folder above the game, for the case that tries
    // to delete through it.
    fs::create_directory_symlink(root, game / "mods/away", ec);
    ASSERT_FALSE(ec) << ec.message();
    // Kept in a named string because the table stores only the pointer from c_str().
    const std::string absolute = (root / "outside.txt").string();
    // The working directory belongs to the whole process. It serves as the game folder here and is
    // restored at the end, before TearDown deletes the tree.
    const fs::path before = fs::current_path();
    fs::current_path(game);
    struct Case {
        const char* path;
        bool removed;
        const char* gone;  // the file that must be gone, or that must stay
    };
    // The refusals come first and the two real deletions last. Refused are missing files, folders,
    // anything in assets/ however it is spelled, and paths that leave the game by "..", by a link
    // or by being absolute. Separators and case are matched as in lookups, so b.TXT deletes B.txt.
    const Case cases[] = {
        {"", false, nullptr},
        {"mods/notes/missing.txt", false, nullptr},
        {"mods/empty", false, "mods/empty"},
        {"assets/data/keep.txt", false, "assets/data/keep.txt"},
        {"ASSETS/data/keep.txt", false, "assets/data/keep.txt"},
        {"./assets/data/keep.txt", false, "assets/data/keep.txt"},
        {"mods/../assets/data/keep.txt", false, "assets/data/keep.txt"},
        {"../outside.txt", false, "../outside.txt"},
        {"mods/away/outside.txt", false, "../outside.txt"},
        {absolute.c_str(), false, "../outside.txt"},
        {"mods\\notes\\a.txt", true, "mods/notes/a.txt"},
        {"mods/notes/b.TXT", true, "mods/notes/B.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystem::remove(c.path), c.removed) << c.path;
        if (c.gone != nullptr) {
            EXPECT_EQ(fs::exists(game / c.gone), !c.removed) << c.path;
        }
    }
    EXPECT_TRUE(FileSystem::readDirectory("mods/notes").empty());
    fs::current_path(before);
}

// A mod's file counts only where it really is: a link in mods/ that leads out of the game folder's
// real mods/ and assets/ is a missing file to every read, test and listing, one trace line naming
// it. The folders themselves may be links (a packaged install, the tests' assets), and links that
// stay inside them work.
TEST_F(FolderTest, ModLinksOutOfTheGameFoldersAreMissing) {
    write("built/assets/data/a.txt", "asset");
    write("install/mods/notes/own.txt", "own");
    write("install/mods/songs/tune.ogg", "OggS");
    write("outside/secret.txt", "secret");
    write("outside/folder/deep.txt", "deep");
    const fs::path game = root / "game";
    fs::create_directories(game);
    // The game's own two folders are links here, so the borders that count are their targets,
    // built/assets and install/mods.
    fs::create_directory_symlink(root / "built/assets", game / "assets");
    fs::create_directory_symlink(root / "install/mods", game / "mods");
    const fs::path mods = root / "install/mods";
    // The first three links lead outside, one of them to a file that does not exist. The next
    // three end inside mods or assets, two of them by way of the game/assets link.
    fs::create_symlink(root / "outside/secret.txt", mods / "notes/out.txt");
    fs::create_directory_symlink(root / "outside", mods / "away");
    fs::create_symlink(root / "outside/gone.txt", mods / "dangling.txt");
    fs::create_symlink(mods / "notes/own.txt", mods / "inner.txt");
    fs::create_symlink(game / "assets/data/a.txt", mods / "asset.txt");
    fs::create_directory_symlink(game / "assets/data", mods / "data");
    // A relative link is resolved from the folder that really holds it: from install/mods, two
    // levels up is the test's root, so this one leads outside as well.
    fs::create_symlink("../../outside/secret.txt", mods / "relative.txt");
    const fs::path before = fs::current_path();
    fs::current_path(game);
    // Relative lookups now start from a new working directory, so earlier listings are dropped.
    FileSystem::invalidateCache();

    struct Case {
        std::string path;
        const char* text;  // null: missing
    };
    // Other case, a leading "./" and an absolute spelling must not get round the rule for mods.
    // The last row names the outside file directly, not through mods/, and is therefore readable.
    const Case cases[] = {
        {"mods/notes/own.txt", "own"},
        {"mods/inner.txt", "own"},
        {"mods/asset.txt", "asset"},
        {"mods/data/a.txt", "asset"},
        {"assets/data/a.txt", "asset"},
        {"mods/notes/out.txt", nullptr},
        {"MODS/Notes/OUT.txt", nullptr},
        {"./mods/notes/out.txt", nullptr},
        {(game / "mods/notes/out.txt").string(), nullptr},
        {"mods/away/secret.txt", nullptr},
        {"mods/away/folder/deep.txt", nullptr},
        {"mods/dangling.txt", nullptr},
        {"mods/relative.txt", nullptr},
        {(root / "outside/secret.txt").string(), "secret"},  // not a mod's file
    };
    ::testing::internal::CaptureStdout();
    // Every way of asking must agree: a link that leads outside does not exist, does not resolve
    // and gives neither text nor bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileSystem::exists(c.path), c.text != nullptr);
        EXPECT_EQ(FileSystem::resolve(c.path).has_value(), c.text != nullptr);
        const std::optional<std::string> text = FileSystem::getText(c.path, FileKind::TEXT);
        EXPECT_EQ(text, c.text ? std::optional<std::string>(c.text) : std::nullopt);
        EXPECT_EQ(FileSystem::getBytes(c.path, FileKind::TEXT).has_value(), c.text != nullptr);
    }
    EXPECT_FALSE(FileSystem::isDirectory("mods/away"));
    EXPECT_TRUE(FileSystem::isDirectory("mods/data"));
    // away, dangling.txt and relative.txt are left out of the listing, while links that stay
    // inside are listed like ordinary entries.
    EXPECT_EQ(FileSystem::readDirectory("mods"),
              (std::vector<std::string>{"asset.txt", "data", "inner.txt", "notes", "songs"}));
    EXPECT_EQ(FileSystem::readDirectory("mods/notes"), std::vector<std::string>{"own.txt"});
    EXPECT_TRUE(FileSystem::readDirectory("mods/away").empty());
    const std::string traced = ::testing::internal::GetCapturedStdout();
    const std::string line = "FileSystem: \"mods/notes/out.txt\" leads out of the game folders; treated as missing\n";
    const size_t first = traced.find(line);
    // The loop asks for this path several times over, so finding the line once and not a second
    // time shows that the notice is not repeated.
    EXPECT_NE(first, std::string::npos) << traced;
    EXPECT_EQ(traced.find(line, first + 1), std::string::npos) << "one line, however often it is asked";
    EXPECT_NE(traced.find("\"mods/away\" leads out"), std::string::npos) << traced;
    fs::current_path(before);
}

class AssetsTest : public FolderTest {
protected:
    // The base setup must run first, as write() needs the root folder. The manifests here cover a
    // good library, one that is not JSON, and by omission libraries without a manifest.
    void SetUp() override {
        FolderTest::SetUp();
        write("manifest/default.json",
              R"({"name": "default", "root": "", "files": ["images/logo.png", "data/list.txt"]})");
        write(
            "manifest/shared.json",
            R"({"name": "shared", "root": "shared", "files": ["images/x.png", "sounds/hit.ogg", "data/a.json", "../../escape.txt"]})");
        write("manifest/week2.json", "not json");
        write("assets/images/logo.png", "PNG");
        write("assets/data/list.txt", "one\ntwo");
        write("assets/shared/images/x.png", "XPNG");
        write("assets/shared/sounds/hit.ogg", "OGG");
        write("assets/shared/data/a.json", "{}");
        // This is where ../../escape.txt leads from assets/shared. The file really exists, so when
        // the lookup fails it is because the path is refused.
        write("escape.txt", "secret");
        // Redirects every default library to the test's manifest folder, including those such as
        // week3 for which no manifest was written.
        for (const std::string& name : Assets::defaultLibraryNames())
            Assets::setLibraryPath(name, root / "manifest" / (name + ".json"));
    }
};

TEST_F(AssetsTest, LookupsByIdAndType) {
    ASSERT_TRUE(Assets::loadLibrary("default").ok());
    ASSERT_TRUE(Assets::loadLibrary("shared").ok());
    struct Case {
        const char* id;
        AssetType type;
        bool found;
    };
    // The id before the colon picks the library, and an id without one is looked up in the default
    // library, so a file that exists on disk is still not found through the wrong one. The type
    // has to suit the file: a picture also counts as BINARY but not as TEXT, and an ogg file
    // passes as MUSIC. week3 was never loaded, so nothing in it is found.
    const Case cases[] = {
        {"assets/images/logo.png", AssetType::IMAGE, true},
        {"assets/images/logo.png", AssetType::TEXT, false},
        {"assets/images/logo.png", AssetType::BINARY, true},
        {"shared:assets/shared/images/x.png", AssetType::IMAGE, true},
        {"shared:assets/shared/sounds/hit.ogg", AssetType::MUSIC, true},
        {"shared:assets/shared/data/a.json", AssetType::TEXT, true},
        {"assets/shared/images/x.png", AssetType::IMAGE, false},
        {"shared:assets/images/logo.png", AssetType::IMAGE, false},
        {"week3:assets/week3/images/x.png", AssetType::IMAGE, false},
        {"shared:../../escape.txt", AssetType::TEXT, false},
        {"shared:assets/shared/../../escape.txt", AssetType::TEXT, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Assets::exists(c.id, c.type), c.found) << c.id;
    EXPECT_EQ(Assets::getText("assets/data/list.txt", FileKind::TEXT), "one\ntwo");
    // Four bytes are the length of "XPNG", the content written in the setup.
    EXPECT_EQ(Assets::getBytes("shared:assets/shared/images/x.png", FileKind::PICTURE)->size(), 4u);
    EXPECT_EQ(Assets::getPath("shared:assets/shared/images/x.png"), root / "assets" / "shared" / "images/x.png");
    EXPECT_FALSE(Assets::getText("shared:assets/shared/missing.txt", FileKind::TEXT).has_value());
}

TEST_F(AssetsTest, LoadingReportsErrorsAsValues) {
    std::vector<std::string> seen;
    // Reduces each outcome to one string, the library's name or the error, so order and content
    // can be compared together.
    auto record = [&](const LibraryLoadResult& r) { seen.push_back(r.ok() ? r.library->name() : r.error); };
    Assets::loadLibrary("shared", record);
    Assets::loadLibrary("nope", record);
    Assets::loadLibrary("week2", record);
    Assets::loadLibrary("week3", record);
    // The count is checked straight after the calls, so each callback must have run by the time
    // loadLibrary returns.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "shared");
    EXPECT_EQ(seen[1], "There is no asset library with an ID of \"nope\"");
    // rfind with position 0 tests for a prefix, which leaves the detail after it free to vary. A
    // missing manifest, as for week3, is reported with the same opening as one that cannot be
    // parsed.
    EXPECT_EQ(seen[2].rfind("Cannot parse asset manifest for library \"week2\"", 0), 0u) << seen[2];
    EXPECT_EQ(seen[3].rfind("Cannot parse asset manifest for library \"week3\"", 0), 0u) << seen[3];
    EXPECT_TRUE(Assets::hasLibrary("shared"));
    EXPECT_FALSE(Assets::hasLibrary("week2"));
    EXPECT_EQ(Assets::libraryPaths().size(), 10u);

    // The starting text shows whether the callback ran at all. One unknown library is reported,
    // yet default is still loaded.
    std::string preloadError = "unset";
    Assets::preload({"default", "nope"}, [&](const std::string& e) { preloadError = e; });
    EXPECT_EQ(preloadError, "There is no asset library with an ID of \"nope\"");
    EXPECT_TRUE(Assets::hasLibrary("default"));
}

}  // namespace
