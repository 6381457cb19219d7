/*
 * Copies fonts with their licences into the asset tree, registers drawing fonts with DrawFonts,
 * and writes the family table and intro text. Fonts must be generated before any code asks
 * DrawFonts for a role.
 */
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "AssetTree.h"
#include "DrawFonts.h"
#include "Generators.h"

namespace {
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

void generateFonts(GenContext& ctx) {
    std::ifstream in(ctx.content / "fonts.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        std::istringstream ls(line);
        std::string dest, source, licence;
        // Skips blank lines and any line with fewer than three words. A "draw:" line therefore
        // needs a licence word too, though it goes unused.
        if (!(ls >> dest >> source >> licence)) continue;
        // A match at position 0 is a prefix test: "draw:pixel" registers the role "pixel" and
        // copies nothing.
        if (dest.rfind("draw:", 0) == 0) {
            DrawFonts::add(dest.substr(5), source);
            continue;
        }
        ctx.tree.copyFile("default", dest, source);
        // The licence travels with the font: fonts/vcr.ttf gets fonts/vcr-LICENSE.txt.
        std::string stem = dest.substr(0, dest.rfind('.'));
        ctx.tree.copyFile("default", stem + "-LICENSE.txt", licence);
    }
    // Family names map to the files above, for the text engine's font registry.
    nlohmann::ordered_json families = nlohmann::ordered_json::object();
    std::istringstream fam(readAll(ctx.content / "font-families.txt"));
    while (std::getline(fam, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto bar = line.find('|');
        if (bar == std::string::npos) continue;
        // Splits at the first bar and keeps spaces on both sides; a repeated family takes the
        // later value.
        families[line.substr(0, bar)] = line.substr(bar + 1);
    }
    ctx.tree.writeText("default", "fonts/families.json", families.dump(1, '\t') + "\n");
}

void generateText(GenContext& ctx) {
    ctx.tree.writeText("default", "data/introText.txt", readAll(ctx.content / "introText.txt"));
}
