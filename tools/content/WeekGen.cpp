// The built-in weeks: weeks/weekList.txt and one week file per listed week, checked against the
// songs so that every song a week names has its charts.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "AssetTree.h"
#include "Generators.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The folder form of a song name, as the game derives it from a week's song entry.
std::string songFolder(std::string name) {
    for (auto& c : name)
        if (c == ' ') c = '-';
    std::string out;
    for (char c : name) {
        if (std::string(".,'\"%?!").find(c) != std::string::npos) continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

void generateWeeks(GenContext& ctx) {
    fs::path dir = ctx.content / "weeks";
    std::string list = readAll(dir / "weekList.txt");
    ctx.tree.writeText("default", "weeks/weekList.txt", list);
    std::istringstream lines(list);
    std::string week;
    std::set<std::string> seen;
    while (std::getline(lines, week)) {
        while (!week.empty() && std::isspace(static_cast<unsigned char>(week.back()))) week.pop_back();
        if (week.empty()) continue;
        if (!seen.insert(week).second) throw std::runtime_error("week " + week + " listed twice");
        std::string text = readAll(dir / (week + ".json"));
        auto doc = nlohmann::json::parse(text);
        for (auto& entry : doc.at("songs")) {
            std::string folder = songFolder(entry.at(0).get<std::string>());
            if (!fs::exists(ctx.content / "songs" / (folder + ".txt")))
                throw std::runtime_error("week " + week + " names the song " + entry.at(0).get<std::string>() +
                                         " that has no score");
        }
        ctx.tree.writeText("default", "weeks/" + week + ".json", text);
    }
}
