/*
 * Checks which folder of the mods tree a shader's fragment and vertex sources are taken from. The
 * tests lay files out with the fixture's `write`, set the static `Paths::globalMods` and
 * `Paths::currentModDirectory`, and then ask `Paths::modShaderSources`. One folder answers for
 * both stages, so a missing stage comes back as `nullopt` instead of being borrowed from a later
 * folder. Names that are paths, and files reached through links out of mods, must not be found.
 */
#include "PathsFixture.h"

#include "Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Sources = Paths::ShaderSources;

// Has the same name as `Paths::ShaderSources`, so inside the tests the bare name means this
// fixture; the result type needs the alias above or its full name.
class ShaderSources : public PathsFixture {};

// Which folder a shader comes from, by where copies of it lie.
TEST_F(ShaderSources, FirstFolderHoldingEitherFileWinsAndGivesBothFiles) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> globals;
        std::string active;
        std::optional<std::string> fragment;
        std::optional<std::string> vertex;
    };
    const std::vector<Case> cases = {
        {"a global mod before the active one",
         {{"mods/act/shaders/s.frag", "active"}, {"mods/glob/shaders/s.frag", "global"}},
         {"glob"},
         "act",
         "global",
         std::nullopt},
        {"the last global mod first",
         {{"mods/a/shaders/s.frag", "a"}, {"mods/b/shaders/s.frag", "b"}},
         {"a", "b"},
         "",
         "b",
         std::nullopt},
        {"the active mod before mods/shaders",
         {{"mods/shaders/s.frag", "loose"}, {"mods/act/shaders/s.frag", "active"}},
         {},
         "act",
         "active",
         std::nullopt},
        {"a vertex stage alone", {{"mods/shaders/s.vert", "vert"}}, {}, "", std::nullopt, "vert"},
        {"a folder without the shader is passed over; the next one's single file is not filled in",
         {{"mods/act/shaders/other.frag", "x"}, {"mods/shaders/s.frag", "loose"}, {"mods/glob/shaders/s.vert", "v"}},
         {"glob"},
         "act",
         std::nullopt,
         "v"},
        {"no active mod: no folder is made of the empty name",
         {{"mods/shaders/s.frag", "loose"}},
         {},
         "",
         "loose",
         std::nullopt},
    };
    // Each case has a shader of its own name, so the files of one case do not reach another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "case" + std::to_string(n++);
        // `path` is a copy, so it can be rewritten although the cases are const. Only a file whose
        // stem is exactly "s" is renamed: in the first case mods/act/shaders/s.frag becomes
        // mods/act/shaders/case0.frag, while other.frag keeps its name and stays a stranger to the
        // lookup.
        for (auto [path, text] : c.files) {
            const std::string::size_type dot = path.rfind('.');
            const std::string::size_type slash = path.rfind('/');
            if (path.compare(slash + 1, dot - slash - 1, "s") == 0)
                path = path.substr(0, slash + 1) + name + path.substr(dot);
            write(path, text);
        }
        Paths::globalMods = c.globals;
        Paths::currentModDirectory = c.active;
        std::optional<Sources> got = Paths::modShaderSources(name);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->fragment, c.fragment);
        EXPECT_EQ(got->vertex, c.vertex);
    }
}

TEST_F(ShaderSources, OnlyTheModsTreeAndOnlyFileNames) {
    write("assets/shaders/s.frag", "built in");
    write("assets/shared/shaders/s.frag", "built in");
    EXPECT_FALSE(Paths::modShaderSources("s").has_value());

    write("mods/shaders/s.frag", "loose");
    write("mods/secret.frag", "outside the shaders folder");
    TraceCapture trace;
    // "../secret" taken as a path from mods/shaders would reach the mods/secret.frag written
    // above, so a hit here means that a name was followed as a path.
    for (const char* name : {"../secret", "sub/s", "..", ""}) EXPECT_FALSE(Paths::modShaderSources(name)) << name;
    // A mod folder name that is no file name is skipped, not followed.
    Paths::currentModDirectory = "..";
    EXPECT_EQ(Paths::modShaderSources("s")->fragment, std::optional<std::string>("loose"));
}

TEST_F(ShaderSources, AFileLinkedOutOfModsCountsAsMissing) {
    namespace fs = std::filesystem;
    write("outside/l.frag", "outside");
    write("mods/shaders/l.vert", "inside");
    // The target is absolute because a relative one would be resolved from the link's own folder,
    // mods/shaders.
    fs::create_symlink(fs::current_path() / "outside" / "l.frag", "mods/shaders/l.frag");
    TraceCapture trace;
    const std::optional<Paths::ShaderSources> linked = Paths::modShaderSources("l");
    ASSERT_TRUE(linked.has_value()) << "the shader's own file is there";
    EXPECT_FALSE(linked->fragment.has_value());
    EXPECT_EQ(linked->vertex, std::optional<std::string>("inside"));
    fs::create_directory("outside/shaders");
    write("outside/shaders/o.frag", "outside");
    // Here the whole mod folder is the link: mods/away/shaders/o.frag does exist when followed,
    // but it lies in outside/shaders.
    fs::create_directory_symlink(fs::current_path() / "outside", "mods/away");
    Paths::currentModDirectory = "away";
    EXPECT_FALSE(Paths::modShaderSources("o").has_value());
}

}  // namespace
