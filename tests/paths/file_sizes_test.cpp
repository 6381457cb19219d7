#include "paths/PathsFixture.h"

#include "Character.h"
#include "CoolUtil.h"
#include "DialogueBoxVexel.h"
#include "ModsMenuState.h"
#include "Paths.h"
#include "RhymbaLua.h"
#include "Song.h"
#include "StageData.h"
#include "WeekData.h"

#include "gfx/FlxAtlasFrames.h"
#include "gfx/text/FontFace.h"
#include "sys/Alert.h"
#include "sys/FileLimits.h"
#include "sys/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A mod file of `size` bytes that begins as its kind begins; the rest is a hole in the file, so
// that a test of hundreds of megabytes writes and keeps nothing.
void writeSparse(const std::string& path, const std::string& start, uint64_t size) {
    if (std::filesystem::path(path).has_parent_path())
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << start;
    std::filesystem::resize_file(path, size);
    FileSystem::invalidateCache();
}

struct Case {
    const char* what;
    const char* file;
    FileKind kind;
    const char* start;
    // What the game made of the file: true when something of it came through.
    std::function<bool()> load;
};

}  // namespace

// Each kind of file a mod gives, one byte over its size, through the loader the game reads it
// with: nothing of it is read, the loader goes on as for a broken file, and a line names the file.
TEST_F(PathsFixture, EveryKindOfModFileOverItsSizeIsRefusedWithALine) {
    write("mods/images/sheet.png", png(2, 2));
    Alert::setHandler([](const std::string&, const std::string&) {});
    const std::vector<Case> cases = {
        {"a stage", "mods/stages/big.json", FileKind::DATA, "{",
         [] { return !StageData::getStageFile("big").value.isNull(); }},
        {"a week", "mods/weeks/big.json", FileKind::DATA, "{",
         [] { return !WeekData::getWeekFile("mods/weeks/big.json").isNull(); }},
        {"a character", "mods/characters/big.json", FileKind::DATA, "{",
         [] {
             std::string from;
             Character::loadCharacterFile("big", &from);
             return from.find("big") != std::string::npos;
         }},
        {"a dialogue", "mods/data/big/dialogue.json", FileKind::DATA, "{",
         [] { return !DialogueBoxVexel::parseDialogue("mods/data/big/dialogue.json")["dialogue"].isNull(); }},
        {"a mod description", "mods/big/pack.json", FileKind::MOD_DESCRIPTION, R"({"name": "Big)",
         [] { return ModMetadata("big").name != "big"; }},
        {"a chart", "mods/data/big/big.json", FileKind::CHART, "{",
         [] { return Song::loadFromJson("big", "big").ok(); }},
        {"a word list", "mods/data/big.txt", FileKind::TEXT, "a",
         [] { return !CoolUtil::coolTextFile("mods/data/big.txt").empty(); }},
        {"the mod list", "modsList.txt", FileKind::TEXT, "big|1",
         [] {
             WeekData::loadTheFirstEnabledMod();
             return !Paths::pushGlobalMods().empty() || Paths::currentModDirectory == "big";
         }},
        {"a frame description", "mods/images/sheet.xml", FileKind::ATLAS, "<TextureAtlas>",
         [] { return Paths::getSparrowAtlas("sheet") != nullptr; }},
        {"a picture", "mods/images/huge.png", FileKind::PICTURE, "\x89PNG",
         [] { return Paths::image("huge") != nullptr; }},
        {"a sound", "mods/sounds/huge.ogg", FileKind::SOUND, "OggS", [] { return !Paths::sound("huge")->empty(); }},
        {"a shader", "mods/shaders/huge.frag", FileKind::SHADER, "void main() {",
         [] { return Paths::modShaderSources("huge").has_value(); }},
        {"a font", "mods/fonts/huge.ttf", FileKind::FONT, "OTTO",
         [] { return FontFace::load("mods/fonts/huge.ttf") != nullptr; }},
        {"a script", "mods/scripts/huge.lua", FileKind::SCRIPT, "x = 1",
         [] { return std::make_shared<RhymbaLua>("mods/scripts/huge.lua")->lua != nullptr; }},
    };
    for (const Case& c : cases) {
        const uint64_t size = FileLimits::of(c.kind) + 1;
        writeSparse(c.file, c.start, size);
        TraceCapture lines;
        const bool loaded = c.load();
        const std::string traced = lines.text();
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(traced.find("\"" + std::string(c.file) + "\" is " + std::to_string(size) + " bytes, more than the"),
                  std::string::npos)
            << c.what << "\n"
            << traced;
        std::filesystem::remove(c.file);
    }
    Alert::setHandler(nullptr);
    RhymbaLua::hscript.reset();
}

// The size is a bound, not a cut: a file just at it is read whole.
TEST_F(PathsFixture, AFileAtItsKindsSizeIsReadWhole) {
    const uint64_t limit = FileLimits::of(FileKind::SHADER);
    write("mods/shaders/edge.frag", std::string(size_t(limit), ' '));
    const auto sources = Paths::modShaderSources("edge");
    ASSERT_TRUE(sources.has_value());
    ASSERT_TRUE(sources->fragment.has_value());
    EXPECT_EQ(sources->fragment->size(), limit);
}
