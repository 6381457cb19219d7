/*
 * Gives each test a game folder whose asset libraries the test writes itself. The constructor
 * clears out the generated assets and puts static state back to known values, and the destructor
 * resets that state again for the next test. Files go through write(), which also drops cached
 * listings; library() builds on it, adding a manifest and loading the result.
 */
#include "paths/PathsFixture.h"

#include "CoolUtil.h"
#include "Paths.h"
#include "PlayState.h"
#include "WeekData.h"

#include "audio/SoundBuffer.h"
#include "core/Json.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxGraphic.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include "support/PngBytes.h"
#include "support/ResolverReset.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

void resetStatics() {
    resetResolver();
    Paths::dumpExclusions = {"assets/music/freakyMenu.ogg", "assets/shared/music/breakfast.ogg",
                             "assets/shared/music/tea-time.ogg"};
    for (const std::string& key : FlxG::bitmap.keys()) FlxG::bitmap.removeByKey(key);
    CoolUtil::difficulties.clear();
    PlayState::storyDifficulty = 1;
    PlayState::storyWeek = 0;
    PlayState::isStoryMode = false;
    WeekData::weeksLoaded.clear();
    WeekData::weeksList.clear();
}

}  // namespace

PathsFixture::PathsFixture() {
    folder = std::make_unique<TestGameFolder>();
    // Our own libraries: the generated ones would decide the answers instead of the test.
    std::filesystem::remove(folder->root() / "assets");
    // remove() deletes a link itself or an empty directory and throws on a filled one.
    std::filesystem::remove(folder->root() / "manifest");
    std::filesystem::create_directories(folder->root() / "assets");
    std::filesystem::create_directories(folder->root() / "manifest");
    Assets::reset();
    Assets::init();
    FileSystem::invalidateCache();
    resetStatics();
}

PathsFixture::~PathsFixture() {
    resetStatics();
    Assets::reset();
    // The folder goes before the listings are dropped, so that no listing of it outlives it in the
    // cache.
    folder.reset();
    FileSystem::invalidateCache();
}

void PathsFixture::write(const std::string& path, const std::string& contents) {
    folder->writeFile(path, contents);
    FileSystem::invalidateCache();
}

void PathsFixture::library(const std::string& name, const std::map<std::string, std::string>& files) {
    const std::string root = name == "default" ? "" : name;
    Dynamic list = Dynamic::array();
    for (const auto& [file, contents] : files) {
        write("assets/" + (root.empty() ? "" : root + "/") + file, contents);
        // Listed relative to the library's root: images/p.png of "shared" is written to
        // assets/shared/images/p.png but listed as images/p.png.
        list.asArray().push_back(Dynamic(file));
    }
    Dynamic manifest = Dynamic::object();
    manifest.asObject().set("name", Dynamic(name));
    manifest.asObject().set("root", Dynamic(root));
    manifest.asObject().set("files", list);
    write("manifest/" + name + ".json", Json::stringify(manifest));
    Assets::unloadLibrary(name);
    LibraryLoadResult loaded = Assets::loadLibrary(name);
    // A failed ASSERT_TRUE returns from this method alone; the calling test runs on, marked as
    // failed.
    ASSERT_TRUE(loaded.ok()) << loaded.error;
}

std::string PathsFixture::png(int w, int h, uint32_t argb) { return solidPng(w, h, argb); }

std::string PathsFixture::ogg() {
    const char* env = std::getenv("GRIMTUNE_ASSETS_DIR");
    std::filesystem::path assets =
        env != nullptr ? std::filesystem::path(env) : std::filesystem::path(GRIMTUNE_ASSETS_DIR);
    // If the file cannot be opened, the result is an empty string.
    std::ifstream in(assets / "sounds" / "scrollMenu.ogg", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
