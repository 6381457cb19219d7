/*
 * Checks how Paths turns asset names into file paths, which copy of a file wins when mods and
 * built-in libraries both have one, and when cached graphics and sounds are let go. Most tests lay
 * out mod files with write and built-in assets with library, set the level or active mod, then
 * compare the path, contents or cache key that comes back. The level, the active mod, the global
 * mods and the tracked assets are static state in Paths, so the steps inside a test build on one
 * another and can't be reordered freely. Where a refusal or fallback should be reported, a
 * TraceCapture created before the calls collects the text to search.
 */
#include "paths/PathsFixture.h"
#include "support/PngHeader.h"

#include "Paths.h"

#include "audio/SoundBuffer.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"

#include <algorithm>
#include <filesystem>

namespace {

// Counts repeats, because the lists checked with it differ on them: localTrackedAssets gains an
// entry per request, while dumpExclusions must hold a key once.
long countOf(const std::vector<std::string>& list, const std::string& value) {
    return std::count(list.begin(), list.end(), value);
}

}  // namespace

// --- song folder names ---------------------------------------------------------------------------

TEST(FormatToSongPath, OnlyTheFirstOfEachCharacterSetChanges) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Every space becomes a dash, but just the first & or : does, and just the first of . ' ? is
    // dropped. In "Don't Stop: Now?" the apostrophe uses up that one removal, so the ? stays, and
    // the colon and the space after it give two dashes: "dont-stop--now?".
    const Case cases[] = {
        {"Tea Time", "tea-time"},
        {"Don't Stop: Now?", "dont-stop--now?"},
        {"Wait... What?", "wait..-what?"},
        {"A B&C.d", "a-b-cd"},
        {"A&B&C", "a-b&c"},
        {"what?!", "what!"},
        {"x:y:z", "x-y:z"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::formatToSongPath(c.name), c.expected) << c.name;
}

// --- the one path check --------------------------------------------------------------------------

TEST(PathConfinement, NamesAreOneComponentAndKeysStayInside) {
    struct Case {
        const char* name;
        const char* key;
        const char* expected;
    };
    // An empty result means refused. An empty name leaves out the mod folder level, while a name
    // with either kind of slash is refused because it would be more than one component. In keys,
    // ".." counts only as a whole component, so "..x" and "x.." are ordinary names.
    const Case cases[] = {
        {"", "images/x.png", "mods/images/x.png"},
        {"MyMod", "images/x.png", "mods/MyMod/images/x.png"},
        {"MyMod", "", "mods/MyMod/"},
        {"..", "images/x.png", ""},
        {".", "images/x.png", ""},
        {"a/b", "images/x.png", ""},
        {"a\\b", "images/x.png", ""},
        {"", "../outside.txt", ""},
        {"", "data/../../outside.txt", ""},
        {"", "data\\..\\..\\outside.txt", ""},
        {"", "/etc/passwd", ""},
        {"", "\\etc\\passwd", ""},
        {"", "data/..x/ok", "mods/data/..x/ok"},
        {"", "data/x..", "mods/data/x.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::confine("mods/", c.name, c.key), c.expected) << c.name << " | " << c.key;
    // The explicit length of 3 keeps the NUL and the b in the string. The table above holds const
    // char*, which would end at the NUL and test the harmless name "a" instead.
    EXPECT_EQ(Paths::confine("mods/", "", std::string("a\0b", 3)), "");
    EXPECT_EQ(Paths::confine("mods/", std::string("a\0b", 3), "x"), "");
}

// Paths a script names count from the game folder and must end inside mods/ (reads: or assets/),
// with the links on the way followed.
TEST_F(PathsFixture, ScriptPathsStayInModsOrAssetsWithLinksFollowed) {
    namespace fs = std::filesystem;
    write("outside/secret.txt", "secret");
    write("mods/notes/a.txt", "a");
    // The link targets are absolute because a relative target would be resolved from the folder
    // that holds the link, not from the game folder.
    fs::create_directory_symlink(fs::current_path() / "outside", "mods/out");
    fs::create_symlink(fs::current_path() / "outside" / "secret.txt", "mods/notes/secret.txt");
    // The target doesn't exist, so a check that looks just at existing files would miss it, yet
    // writing through the link would create a file outside mods/.
    fs::create_symlink(fs::current_path() / "outside" / "none.txt", "mods/notes/dangling.txt");
    fs::create_directory_symlink(fs::current_path() / "mods" / "notes", "mods/inner");
    struct Case {
        // A std::string rather than const char*, since one case carries an embedded NUL.
        std::string path;
        bool write;
        bool read;
    };
    // The new.txt row names a file that doesn't exist yet and must still pass, or scripts could
    // not create files. An absolute path is refused even when it leads into mods/, and modsx/
    // shows that the folder name is compared whole, not as a prefix. The length 17 is the 16
    // characters of the path plus the NUL.
    const Case cases[] = {
        {"mods/notes/a.txt", true, true},
        {"mods/notes/new.txt", true, true},
        {"mods/", true, true},
        {"mods/inner/a.txt", true, true},  // a link that stays inside
        {"assets/data/x.txt", false, true},
        {"outside/secret.txt", false, false},
        {"mods/../outside/secret.txt", false, false},
        {(fs::current_path() / "mods/notes/a.txt").string(), false, false},
        {"/etc/passwd", false, false},
        {"mods/out/secret.txt", false, false},
        {"mods/notes/secret.txt", false, false},
        {"mods/notes/dangling.txt", false, false},
        {std::string("mods/notes/a.txt\0", 17), false, false},
        {"modsx/a.txt", false, false},
        {"MODS\\notes\\a.txt", true, true},           // the folder found as the game finds it
        {"mods/notes/../notes/a.txt", false, false},  // a ".." is refused even when it stays
        {"", false, false},
    };
    TraceCapture traces;
    for (const Case& c : cases) {
        // The second argument chooses the access: false asks for writing, true for reading, which
        // also admits assets/. Just empty or not empty is compared, not the resolved path.
        EXPECT_EQ(!Paths::confineScriptPath(c.path, false).empty(), c.write) << c.path;
        EXPECT_EQ(!Paths::confineScriptPath(c.path, true).empty(), c.read) << c.path;
    }
}

TEST_F(PathsFixture, ContentPathsNeverReachOutsideTheGameFolders) {
    // Two files share a name, one beside mods/ and one inside it, so the text that comes back
    // tells which of them was reached.
    write("outside.txt", "secret");
    write("mods/outside.txt", "inside");
    library("default", {{"data/ok.txt", "ok"}});

    TraceCapture traces;
    EXPECT_FALSE(Paths::getTextFromFile("../outside.txt"));
    EXPECT_FALSE(Paths::getTextFromFile("data/../../outside.txt"));
    EXPECT_FALSE(Paths::fileExists("../outside.txt", AssetType::TEXT));
    // A refused key gives an empty path here, not the usual fallback path under mods/ or assets/.
    EXPECT_EQ(Paths::modFolders("../outside.txt"), "");
    EXPECT_EQ(Paths::getPath("../outside.txt"), "");

    // An active mod folder written by a script that climbs out is no folder at all.
    Paths::currentModDirectory = "..";
    // Used as it stands, ".." would lead to mods/../outside.txt and return "secret". Getting
    // "inside" shows the lookup went on to the loose mods/ folder.
    EXPECT_EQ(*Paths::getTextFromFile("outside.txt"), "inside");
    Paths::currentModDirectory = "../..";
    EXPECT_EQ(Paths::modFolders("outside.txt"), "mods/outside.txt");
    Paths::currentModDirectory = "";

    // A level name from a stage file that climbs out finds nothing in the libraries.
    Paths::setCurrentLevel("../x");
    // The bad level is skipped and the lookup ends at the default path, whereas naming the same
    // library explicitly in the next check gives an empty path.
    EXPECT_EQ(Paths::getPath("data/ok.txt"), "assets/data/ok.txt");
    EXPECT_EQ(Paths::getLibraryPathForce("a.txt", "../x"), "");
    // A refused library still yields a sound object, an empty one, so callers can use the result
    // without a null check.
    EXPECT_TRUE(Paths::returnSound("sounds", "x", "../lib")->empty());
    EXPECT_TRUE(traces.has("treated as missing"));
}

// --- resolution order ---------------------------------------------------------------------------

TEST_F(PathsFixture, GetPathSearchesTheLevelThenSharedThenLoose) {
    // both.png is in two libraries so that the order between them shows; sharedOnly.png is in one,
    // so finding it from week3 proves the second step of the search.
    library("shared", {{"images/both.png", png(1, 1)}, {"images/sharedOnly.png", png(1, 1)}});
    library("week3", {{"images/both.png", png(1, 1)}});

    EXPECT_EQ(Paths::getPath("images/sharedOnly.png", AssetType::IMAGE), "assets/images/sharedOnly.png")
        << "no level yet: the libraries are not asked";

    Paths::setCurrentLevel("Week3");
    // The level is stored in lower case, which is what lets "Week3" match the library registered
    // as week3.
    EXPECT_EQ(*Paths::currentLevel, "week3");
    EXPECT_EQ(Paths::getPath("images/both.png", AssetType::IMAGE), "week3:assets/week3/images/both.png");
    EXPECT_EQ(Paths::getPath("images/sharedOnly.png", AssetType::IMAGE), "shared:assets/shared/images/sharedOnly.png");
    // When no library has the file, the default path is returned anyway, so a non-empty result
    // from getPath doesn't prove that the file exists.
    EXPECT_EQ(Paths::getPath("images/none.png", AssetType::IMAGE), "assets/images/none.png");
    EXPECT_EQ(Paths::getPath("images/both.png", AssetType::TEXT), "assets/images/both.png") << "the type must match";

    Paths::setCurrentLevel("shared");
    EXPECT_EQ(Paths::getPath("images/both.png", AssetType::IMAGE), "shared:assets/shared/images/both.png");

    struct Case {
        // Filled while the table is being built, so every call runs with the level still set to
        // "shared".
        std::string got;
        const char* expected;
    };
    // week9 is not registered in this test, yet its path is built: a library named explicitly goes
    // straight into the result without a search. Asking for "default" gives the plain assets/ form
    // with no library prefix.
    const Case cases[] = {
        {Paths::getLibraryPath("a.txt"), "assets/a.txt"},
        {Paths::getLibraryPath("a.txt", "default"), "assets/a.txt"},
        {Paths::getLibraryPath("a.txt", "shared"), "shared:assets/shared/a.txt"},
        {Paths::getPath("a.txt", AssetType::TEXT, "week9"), "week9:assets/week9/a.txt"},
        {Paths::getPreloadPath(), "assets/"},
        {Paths::json("song/song"), "assets/data/song/song.json"},
        {Paths::txt("introText"), "assets/data/introText.txt"},
        {Paths::shaderFragment("glow"), "assets/shaders/glow.frag"},
        {Paths::lua("scripts/x"), "assets/scripts/x.lua"},
        {Paths::mods(), "mods/"},
        {Paths::video("intro"), "assets/videos/intro.mp4"},
        {Paths::font("vcr.ttf"), "assets/fonts/vcr.ttf"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(PathsFixture, ModFoldersPrefersTheActiveModThenGlobalModsInOrder) {
    // The files overlap in pairs: ab.png is in A and B, bc.png is in B and C. Each pair settles
    // one step of the order, active mod A before global B, then B before global C.
    write("mods/A/images/a.png", "x");
    write("mods/A/images/ab.png", "x");
    write("mods/B/images/ab.png", "x");
    write("mods/B/images/bc.png", "x");
    write("mods/C/images/bc.png", "x");
    write("mods/C/images/c.png", "x");
    write("mods/images/loose.png", "x");
    Paths::currentModDirectory = "A";
    Paths::globalMods = {"B", "C"};

    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"images/ab.png", "mods/A/images/ab.png"},   {"images/bc.png", "mods/B/images/bc.png"},
        {"images/c.png", "mods/C/images/c.png"},     {"images/loose.png", "mods/images/loose.png"},
        {"images/none.png", "mods/images/none.png"},
    };
    // none.png exists nowhere and still gets its loose mods/ path, so callers have to test for
    // existence themselves.
    for (const Case& c : cases) EXPECT_EQ(Paths::modFolders(c.key), c.expected) << c.key;

    // fileExists asks the active mod and the loose content, never the global mods.
    EXPECT_TRUE(Paths::fileExists("images/a.png", AssetType::IMAGE));
    EXPECT_TRUE(Paths::fileExists("images/loose.png", AssetType::IMAGE));
    EXPECT_FALSE(Paths::fileExists("images/c.png", AssetType::IMAGE));
    // With true as the third argument the mods are left out; a.png exists just in mod A, so the
    // answer turns to false.
    EXPECT_FALSE(Paths::fileExists("images/a.png", AssetType::IMAGE, true));

    Paths::currentModDirectory = "";
    // With no active mod, the copy in B, the first global mod, wins over the one in A.
    EXPECT_EQ(Paths::modFolders("images/ab.png"), "mods/B/images/ab.png");
    Paths::globalMods.clear();
    EXPECT_EQ(Paths::modFolders("images/ab.png"), "mods/images/ab.png");
}

TEST_F(PathsFixture, VideoAndFontTakeTheModFileOnlyWhenItExists) {
    write("mods/M/videos/intro.mp4", "v");
    write("mods/fonts/vcr.ttf", "f");
    EXPECT_EQ(Paths::font("vcr.ttf"), "mods/fonts/vcr.ttf");
    // The video belongs to mod M, which isn't active yet, so the built-in path is given. The font
    // above is loose in mods/ and needs no active mod.
    EXPECT_EQ(Paths::video("intro"), "assets/videos/intro.mp4");
    Paths::currentModDirectory = "M";
    EXPECT_EQ(Paths::video("intro"), "mods/M/videos/intro.mp4");
}

TEST_F(PathsFixture, GetTextFromFileReadsModsThenLooseThenLibraries) {
    library("default", {{"data/a.txt", "loose a"}});
    library("shared", {{"data/s.txt", "shared s"}});
    write("mods/M/data/a.txt", "mod a");
    // Writing the inner file also makes mods/data/folder a real directory, which the folder check
    // near the end needs.
    write("mods/data/folder/inner.txt", "x");
    Paths::setCurrentLevel("shared");

    EXPECT_EQ(*Paths::getTextFromFile("data/a.txt"), "loose a");
    Paths::currentModDirectory = "M";
    EXPECT_EQ(*Paths::getTextFromFile("data/a.txt"), "mod a");
    // The second argument skips the mods, so the built-in text returns although mod M is still
    // active.
    EXPECT_EQ(*Paths::getTextFromFile("data/a.txt", true), "loose a");
    EXPECT_EQ(*Paths::getTextFromFile("data/s.txt"), "shared s");
    EXPECT_FALSE(Paths::getTextFromFile("data/none.txt"));
    // Existence also answers for folders; a folder is never read as text.
    EXPECT_FALSE(Paths::getTextFromFile("data/folder"));
    EXPECT_FALSE(Paths::getTextFromFile(""));
}

// --- mod folders on disk and global mods ---------------------------------------------------------

TEST_F(PathsFixture, GetModDirectoriesListsFoldersThatAreNotContentFolders) {
    write("mods/images/x.png", "x");
    write("mods/Images/x.png", "x");
    write("mods/beta/pack.json", "");
    write("mods/Alpha/pack.json", "");
    write("mods/readme.txt", "x");
    // The order ignores case; plain byte order would put "Images" before "beta". Content folder
    // names are matched with case, so images is left out while Images is listed as a mod. This
    // needs a case-sensitive file system, because elsewhere the two would be one folder.
    EXPECT_EQ(Paths::getModDirectories(), (std::vector<std::string>{"Alpha", "beta", "Images"}));
}

TEST_F(PathsFixture, PushGlobalModsTakesEnabledModsThatRunGlobally) {
    write("mods/G1/pack.json", R"({"runsGlobally": true})");
    // The number 1 counts as true for runsGlobally, but the string "true" in the Text mod does
    // not.
    write("mods/G2/pack.json", R"({"runsGlobally": 1})");
    write("mods/Off/pack.json", R"({"runsGlobally": true})");
    write("mods/Local/pack.json", R"({"runsGlobally": false})");
    write("mods/Empty/pack.json", "");
    write("mods/Broken/pack.json", "{runsGlobally");
    write("mods/Text/pack.json", R"({"runsGlobally": "true"})");
    // Covers line endings, stray blanks, a disabled mod, a listed mod with no folder, a line
    // without a flag and a name that climbs out. Of the two G2 lines just one may count.
    write("modsList.txt",
          "G1|1\r\n  Off|0 \nLocal|1\nEmpty|1\nBroken|1\nMissing|1\nText|1\nG2|1|x\nG2| 1\nnoflag\n../G1|1\nG1|1");

    TraceCapture traces;
    std::vector<std::string>& list = Paths::pushGlobalMods();
    // The second G1 shows that repeated lines are kept as repeated entries, in file order.
    EXPECT_EQ(list, (std::vector<std::string>{"G1", "G2", "G1"}));
    // Both functions hand out the same vector, so a change made through one reference is seen
    // through the other.
    EXPECT_EQ(&Paths::getGlobalMods(), &list);
    EXPECT_TRUE(traces.has("mods/Broken/pack.json"));
    // An empty pack.json is passed over silently; just the malformed one is reported.
    EXPECT_FALSE(traces.has("Empty"));
}

// --- cache ----------------------------------------------------------------------------------------

TEST_F(PathsFixture, AnImageIsLoadedOncePerResidence) {
    library("shared", {{"images/x.png", png(2, 2)}});
    Paths::setCurrentLevel("shared");
    // The mod copy is 3 pixels wide against 2 for the built-in one, so the width shows which was
    // loaded.
    write("mods/M/images/x.png", png(3, 3, 0xFF00FF00));

    auto first = Paths::image("x");
    auto second = Paths::image("x");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->width(), 2);
    EXPECT_TRUE(first->persist);
    // Both requests are recorded, including the one answered from the cache. This list later
    // decides which graphics survive a release, so a cache hit has to count as use.
    EXPECT_EQ(countOf(Paths::localTrackedAssets, "shared:assets/shared/images/x.png"), 2);
    EXPECT_EQ(FlxG::bitmap.get("shared:assets/shared/images/x.png"), first);

    // The mod copy is cached apart, under its mod path.
    Paths::currentModDirectory = "M";
    auto mod = Paths::image("x");
    ASSERT_TRUE(mod);
    EXPECT_NE(mod, first);
    EXPECT_EQ(mod->width(), 3);
    EXPECT_EQ(Paths::currentTrackedAssets.count("mods/M/images/x.png"), 1u);
    // Changing the active mod doesn't evict the built-in copy; both stay tracked under their own
    // keys.
    EXPECT_EQ(Paths::currentTrackedAssets.count("shared:assets/shared/images/x.png"), 1u);

    TraceCapture traces;
    EXPECT_FALSE(Paths::image("nothing"));
    EXPECT_TRUE(traces.has("oh no its returning null NOOOO"));
}

TEST_F(PathsFixture, ABrokenModImageOrSoundCountsAsMissing) {
    library("shared", {{"images/x.png", png(2, 2)}, {"sounds/s.ogg", ogg()}});
    Paths::setCurrentLevel("shared");
    write("mods/images/x.png", "not a png");
    write("mods/sounds/s.ogg", "not a sound");
    write("mods/images/only.png", "not a png either");

    TraceCapture traces;
    auto graphic = Paths::image("x");
    ASSERT_TRUE(graphic);
    // The unreadable mod file is passed over and the graphic is tracked under the key of the file
    // that was really loaded.
    EXPECT_EQ(graphic->key(), "shared:assets/shared/images/x.png");
    auto sound = Paths::sound("s");
    EXPECT_FALSE(sound->empty());
    // Sound keys leave out the "shared:" prefix that graphic keys carry, so the two can't be
    // looked up in the same form.
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/shared/sounds/s.ogg"), 1u);
    // This image has no built-in copy to fall back on, so the result is null.
    EXPECT_FALSE(Paths::image("only"));
    EXPECT_TRUE(traces.has("mods/images/x.png is not a readable image"));
    EXPECT_TRUE(traces.has("mods/sounds/s.ogg is not a readable sound"));
}

TEST_F(PathsFixture, AnImageClaimingAHugeSizeIsMissingWithOneTrace) {
    // The two oversized images differ in kind: 16385 x 16 has one very long side but just 262,160
    // pixels, while 8192 x 8193 has shorter sides and 67,117,056 pixels.
    library("shared", {{"images/x.png", png(2, 2)}, {"images/big.png", pngHeaderOnly(8192, 8193)}});
    Paths::setCurrentLevel("shared");
    write("mods/images/x.png", pngHeaderOnly(16385, 16));

    TraceCapture traces;
    auto graphic = Paths::image("x");
    ASSERT_TRUE(graphic) << "the built-in image stands in for the mod's";
    EXPECT_EQ(graphic->key(), "shared:assets/shared/images/x.png");
    EXPECT_FALSE(Paths::image("big"));
    // The repeat is deliberate: it gives a second trace the chance to appear, which the last check
    // rules out.
    EXPECT_FALSE(Paths::image("big"));
    const std::string text = traces.text();
    const std::string modLine =
        "mods/images/x.png is not a readable image (16385 x 16 pixels is larger than an image may be";
    const std::string libraryLine = "assets/shared/images/big.png is not a readable image (";
    EXPECT_NE(text.find(modLine), std::string::npos) << text;
    EXPECT_NE(text.find(libraryLine + "8192 x 8193 pixels"), std::string::npos) << text;
    // The first and last match being at the same place means one occurrence. The check before it
    // is needed, since with no match both searches would return npos and compare equal too.
    EXPECT_EQ(text.find(libraryLine), text.rfind(libraryLine))
        << "one trace for the image, however often it is asked for";
}

TEST_F(PathsFixture, SoundsAreReadFromTheLibraryFileAndCachedWithoutItsPrefix) {
    library("week2", {{"sounds/thunder.ogg", ogg()}});
    Paths::setCurrentLevel("week2");
    auto sound = Paths::sound("thunder");
    EXPECT_FALSE(sound->empty());
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/week2/sounds/thunder.ogg"), 1u);
    // Compares pointers: the second request must return the cached object, not an equal new one.
    EXPECT_EQ(Paths::sound("thunder"), sound);

    // Missing: a silent sound, cached like any other.
    auto missing = Paths::sound("none");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/sounds/none.ogg"), 1u);

    write("mods/songs/my-song/Inst.ogg", ogg());
    // The song name goes through the folder naming, so "My Song" is looked up in songs/my-song.
    EXPECT_FALSE(Paths::inst("My Song")->empty());
    EXPECT_EQ(Paths::currentTrackedSounds.count("mods/songs/my-song/Inst.ogg"), 1u);
    EXPECT_TRUE(Paths::voices("My Song")->empty());
}

TEST_F(PathsFixture, ReleaseKeepsWhatWasUsedSinceTheLastReleaseAndTheMenuMusic) {
    library("default", {{"images/a.png", png(1, 1)},
                        {"images/b.png", png(1, 1)},
                        {"music/freakyMenu.ogg", ogg()},
                        {"sounds/s1.ogg", ogg()},
                        {"sounds/s2.ogg", ogg()}});
    // The pointers are kept so that the graphics can still be asked, after a release, whether they
    // were destroyed.
    auto a = Paths::image("a");
    auto b = Paths::image("b");
    Paths::music("freakyMenu");
    Paths::sound("s1");
    Paths::sound("s2");
    auto stray = FlxGraphic::fromBitmapData(std::make_shared<BitmapData>(1, 1), false, "stray");
    stray.reset();  // only the engine cache holds it now

    // Drops engine-cached graphics that Paths doesn't track and nobody holds, and sounds not
    // requested since the last call, then empties the list of requested assets. Tracked graphics
    // stay until clearUnusedMemory.
    Paths::clearStoredMemory();
    EXPECT_FALSE(FlxG::bitmap.checkCache("stray"));
    EXPECT_TRUE(FlxG::bitmap.checkCache("assets/images/a.png"));
    EXPECT_TRUE(Paths::localTrackedAssets.empty());
    EXPECT_EQ(Paths::currentTrackedSounds.size(), 3u) << "all three were requested since the previous release";

    // Only a and s1 are used in the new phase.
    EXPECT_EQ(Paths::image("a"), a);
    Paths::sound("s1");
    Paths::clearUnusedMemory();
    EXPECT_EQ(Paths::currentTrackedAssets.count("assets/images/a.png"), 1u);
    EXPECT_EQ(Paths::currentTrackedAssets.count("assets/images/b.png"), 0u);
    // Being held by the test doesn't save b: a tracked graphic is destroyed if it wasn't requested
    // since the list was emptied.
    EXPECT_TRUE(b->isDestroyed());
    EXPECT_FALSE(FlxG::bitmap.checkCache("assets/images/b.png"));

    Paths::clearStoredMemory();
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/sounds/s1.ogg"), 1u);
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/sounds/s2.ogg"), 0u);
    // The menu music was not requested in this phase either; it survives where s2 does not because
    // it is exempt from release.
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/music/freakyMenu.ogg"), 1u);

    // Nothing requested between the two: every tracked graphic goes; the menu music stays.
    Paths::clearStoredMemory();
    // The order counts: the call before this one emptied the request list, so no tracked graphic
    // looks used now and even a is destroyed.
    Paths::clearUnusedMemory();
    EXPECT_TRUE(Paths::currentTrackedAssets.empty());
    EXPECT_TRUE(a->isDestroyed());
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/music/freakyMenu.ogg"), 1u);
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/sounds/s1.ogg"), 0u);

    Paths::excludeAsset("assets/sounds/s1.ogg");
    Paths::excludeAsset("assets/sounds/s1.ogg");
    // Excluding the same key twice adds it once. The total of 4 then means three exclusions were
    // there already.
    EXPECT_EQ(countOf(Paths::dumpExclusions, "assets/sounds/s1.ogg"), 1);
    EXPECT_EQ(Paths::dumpExclusions.size(), 4u);
}

TEST_F(PathsFixture, ReleaseLeavesGraphicsThatAreStillDrawn) {
    // The counterpart of the stray graphic in the previous test: it is just as unknown to Paths,
    // but the live pointer keeps it in the engine cache.
    auto held = FlxGraphic::fromBitmapData(std::make_shared<BitmapData>(1, 1), false, "held");
    Paths::clearStoredMemory();
    EXPECT_FALSE(held->isDestroyed());
    EXPECT_TRUE(FlxG::bitmap.checkCache("held"));
}

TEST_F(PathsFixture, AtlasImageAndDescriptionAreFoundApart) {
    const std::string xml =
        R"(<TextureAtlas imagePath="s.png"><SubTexture name="idle0000" x="0" y="0" width="2" height="2"/>)"
        R"(<SubTexture name="idle0001" x="2" y="0" width="2" height="2"/></TextureAtlas>)";
    library("shared",
            {{"images/s.png", png(4, 2)}, {"images/p.png", png(4, 2)}, {"images/p.txt", "a = 0 0 2 2\nb = 2 0 2 2\n"}});
    Paths::setCurrentLevel("shared");
    // The description comes from the mod and the image from the shared library, so the atlas can
    // be built just if each is looked up on its own.
    write("mods/images/s.xml", xml);

    auto frames = Paths::getSparrowAtlas("s");
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->numFrames(), 2);
    EXPECT_EQ(frames->parent->key(), "shared:assets/shared/images/s.png");

    auto packer = Paths::getPackerAtlas("p");
    ASSERT_TRUE(packer);
    EXPECT_EQ(packer->numFrames(), 2);

    TraceCapture traces;
    EXPECT_FALSE(Paths::getSparrowAtlas("missing"));
    // Different first and last positions mean the message appears at least twice.
    EXPECT_NE(traces.text().find("oh no its returning null NOOOO"),
              traces.text().rfind("oh no its returning null NOOOO"))
        << "the image is asked for twice";
}

TEST_F(PathsFixture, StaticsAreReachableByName) {
    const ClassInfo* cls = ClassInfo::byName("Paths");
    ASSERT_TRUE(cls);
    Dynamic value;
    ASSERT_TRUE(Reflect::readStatic(cls, "formatToSongPath", value));
    EXPECT_EQ(value.call({Dynamic("A&B&C")}).toString(), "a-b&c");
    ASSERT_TRUE(Reflect::writeStatic(cls, "currentModDirectory", Dynamic("Scripted")));
    EXPECT_EQ(Paths::currentModDirectory, "Scripted");
    // Writing a null Dynamic leaves an empty string, which is the same as having no active mod.
    ASSERT_TRUE(Reflect::writeStatic(cls, "currentModDirectory", Dynamic()));
    EXPECT_EQ(Paths::currentModDirectory, "");
    ASSERT_TRUE(Reflect::readStatic(cls, "fileExists", value));
    // The script passes the asset type as the string "TEXT", which has to be converted to the enum
    // for the call to work.
    EXPECT_FALSE(value.call({Dynamic("nothing.txt"), Dynamic("TEXT")}).toBool());
    ASSERT_TRUE(Reflect::readStatic(cls, "getTextFromFile", value));
    // A missing file reaches the script as null, so it can be told apart from a file that is
    // empty.
    EXPECT_TRUE(value.call({Dynamic("nothing.txt")}).isNull());
}
