// The nine built-in stages: their stage files and every prop picture and atlas they name.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "AssetTree.h"
#include "Generators.h"

namespace fs = std::filesystem;

void generateStages(GenContext& ctx) {
    for (auto& e : fs::directory_iterator(ctx.content / "stages"))
        if (e.path().extension() == ".json") ctx.tree.copyFile("default", "stages/" + e.path().filename().string(), e.path());
}
