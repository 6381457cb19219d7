// Writes Grimtune's built-in assets/ tree from the text sources in content/.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "AssetTree.h"
#include "Generators.h"
#include "Palette.h"

int main(int argc, char** argv) {
    std::filesystem::path content, out, sheets, manifests;
    // Reads flags and values in pairs. A last flag without a value is ignored, and an unknown flag
    // is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--content")) content = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--sheets")) sheets = argv[i + 1];
        else if (!std::strcmp(argv[i], "--manifests")) manifests = argv[i + 1];
    }
    // Only the content and output folders are required. Exit code 2 means wrong usage, 1 a failed
    // run.
    if (content.empty() || out.empty()) {
        std::fprintf(stderr, "usage: grimtune_content --content DIR --out DIR [--manifests DIR] [--sheets DIR]\n");
        return 2;
    }
    try {
        auto t0 = std::chrono::steady_clock::now();
        // Must come before the generators, which look up their colours by name.
        Palette::load(content / "palette.txt");
        AssetTree tree(out);
        // An empty path means no contact sheets, and the generators test for that before saving.
        if (!sheets.empty()) std::filesystem::create_directories(sheets);
        GenContext ctx{tree, content, sheets};
        // Goes first because it registers the drawing fonts. The lettering in the HUD and credits
        // generators calls DrawFonts::get, which throws for a role not yet added.
        generateFonts(ctx);
        generateText(ctx);
        generateAlphabet(ctx);
        generateNotes(ctx);
        generatePixelNotes(ctx);
        generateCharacters(ctx);
        generateHud(ctx);
        generateStoryMenu(ctx);
        generateCastAudio(ctx);
        generateTitle(ctx);
        generateMenus(ctx);
        generateBadges(ctx);
        generateCreditIcons(ctx);
        generateAudio(ctx);
        generateSongs(ctx);
        generateWeeks(ctx);
        generateStages(ctx);
        generateDialogue(ctx);
        generateUiKit(ctx);
        generateEditorArt(ctx);
        // The game reads manifest/<library>.json beside its assets folder.
        tree.writeManifests(manifests.empty() ? out.parent_path() / "manifest" : manifests);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("assets written to %s in %.1f s\n", out.c_str(), s);
    } catch (const std::exception& e) {
        // A generator that throws lands here, so the generators after it and the manifests are
        // skipped.
        std::fprintf(stderr, "grimtune_content: %s\n", e.what());
        return 1;
    }
    return 0;
}
