/*
 * Checks how ManifestResources::init tells Assets where the library manifests lie, and how the
 * libraries then load from them. The tests write small manifests and files into a TestGameFolder,
 * call init with or without a rootPath, and look up the results through Assets. Assets keeps its
 * libraries in static state, so the fixture resets it before and after each test.
 */
#include "ManifestResources.h"
#include "core/Dynamic.h"
#include "support/TestGameFolder.h"
#include "support/TraceCapture.h"
#include "sys/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
Dynamic rootConfig(const char* rootPath) {
    Dynamic config = Dynamic::object();
    config.asObject().set("rootPath", Dynamic(rootPath));
    return config;
}

// Our own libraries, not the generated ones, so that the test decides what is there.
class OwnLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        // fs::remove takes away a single entry: for a link that is the link and not its target,
        // and a folder that still has contents makes it throw.
        fs::remove(folder.root() / "assets");
        fs::remove(folder.root() / "manifest");
        Assets::reset();
    }
    void TearDown() override { Assets::reset(); }

    TestGameFolder folder;
};
}  // namespace

TEST_F(OwnLibraries, ManifestsAreLookedUpUnderTheRootPath) {
    struct Case {
        Dynamic config;
        const char* library;
        const char* manifest;
    };
    const Case cases[] = {
        {Dynamic(), "week7", "./manifest/week7.json"},
        {Dynamic(), "songs", "./manifest/songs.json"},
        {rootConfig("data/"), "default", "data/manifest/default.json"},
        // A given root is used as it stands.
        {rootConfig("data"), "default", "datamanifest/default.json"},
    };
    for (const Case& c : cases) {
        // init runs again for each case with no reset in between, so a later root path has to
        // replace the paths set by an earlier one.
        ManifestResources::init(c.config);
        EXPECT_EQ(Assets::libraryPaths().at(c.library), fs::path(c.manifest)) << c.manifest;
    }
}

TEST_F(OwnLibraries, LibrariesLoadedBeforeInitAreKeptAsLibraries) {
    folder.writeFile("manifest/shared.json", R"({"name": "shared", "root": "shared", "files": []})");
    // A library has to have its path set before it can be loaded, and here both happen ahead of
    // init.
    Assets::setLibraryPath("shared", "manifest/shared.json");
    ASSERT_TRUE(Assets::loadLibrary("shared").ok());
    ManifestResources::init(Dynamic());
    // The loaded library is handed over as an object, and its name is missing from the list of
    // names still to be loaded. The ASSERT protects the access to element 0.
    ASSERT_EQ(ManifestResources::preloadLibraries.size(), 1u);
    EXPECT_EQ(ManifestResources::preloadLibraries[0]->name(), "shared");
    const std::vector<std::string> names = {"videos", "songs", "week2", "week3",  "week4",
                                            "week5",  "week6", "week7", "default"};
    EXPECT_EQ(ManifestResources::preloadLibraryNames, names);
}

TEST_F(OwnLibraries, ALibraryLoadsFromItsManifestAndABadOneFailsAlone) {
    folder.writeFile("manifest/shared.json",
                     R"({"name": "shared", "root": "shared", "files": ["images/a.png", "data/b.txt"]})");
    folder.writeFile("assets/shared/images/a.png", "A");
    folder.writeFile("assets/shared/data/b.txt", "bee");
    // Two ways to be bad: week2 is JSON that breaks off, while week3 parses but has a string where
    // the list of files belongs.
    folder.writeFile("manifest/week2.json", R"({"name": "week2", "files": )");
    folder.writeFile("manifest/week3.json", R"({"name": "week3", "root": "week3", "files": "none"})");
    // Everything else has no manifest at all.
    ManifestResources::init(Dynamic());

    // Must exist before the preload, whose messages it is there to collect.
    TraceCapture capture;
    Assets::preload(ManifestResources::preloadLibraryNames);
    const std::string traced = capture.text();

    ASSERT_TRUE(Assets::hasLibrary("shared"));
    EXPECT_TRUE(Assets::exists("shared:assets/shared/images/a.png", AssetType::IMAGE));
    EXPECT_EQ(Assets::getText("shared:assets/shared/data/b.txt", FileKind::TEXT), "bee");
    for (const char* failed : {"videos", "songs", "week2", "week3", "week4", "week5", "week6", "week7", "default"}) {
        SCOPED_TRACE(failed);
        EXPECT_FALSE(Assets::hasLibrary(failed));
        const std::string line = "Cannot parse asset manifest for library \"" + std::string(failed) + "\"";
        const size_t at = traced.find(line);
        ASSERT_NE(at, std::string::npos) << traced;
        // The first and the last match are at the same place, so the message occurs exactly once.
        EXPECT_EQ(at, traced.rfind(line)) << "one trace per library";
        const std::string manifest = "manifest/" + std::string(failed) + ".json";
        EXPECT_NE(traced.find(manifest, at), std::string::npos) << "the trace names the file";
    }
    // The good library must leave no message, even though nine others fail in the same call.
    EXPECT_EQ(traced.find("\"shared\""), std::string::npos) << traced;
}

TEST_F(OwnLibraries, TheRootPathHoldsTheLibrariesToo) {
    folder.writeFile("data/manifest/default.json", R"({"name": "default", "root": "", "files": ["data/intro.txt"]})");
    folder.writeFile("data/assets/data/intro.txt", "hello");
    ManifestResources::init(rootConfig("data/"));
    ASSERT_TRUE(Assets::loadLibrary("default").ok());
    EXPECT_EQ(Assets::getText("assets/data/intro.txt", FileKind::TEXT), "hello");
    EXPECT_EQ(Assets::getPath("assets/data/intro.txt"), fs::path("data/assets/data/intro.txt"));
}
