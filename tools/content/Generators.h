#pragma once

#include <filesystem>

class AssetTree;

// Everything the generator writes, one function per family of assets. `content` is the folder
// of text sources; `sheets` receives the contact sheets for a person to look at.
struct GenContext {
    AssetTree& tree;
    std::filesystem::path content;
    std::filesystem::path sheets;
};

void generateAudio(GenContext& ctx);
void generateFonts(GenContext& ctx);
void generateText(GenContext& ctx);
void generateAlphabet(GenContext& ctx);
void generateNotes(GenContext& ctx);
void generatePixelNotes(GenContext& ctx);
// The cast, the play screen's pictures, the story menu and the sounds around them.
void generateCharacters(GenContext& ctx);
void generateHud(GenContext& ctx);
void generateStoryMenu(GenContext& ctx);
void generateCastAudio(GenContext& ctx);
void generateTitle(GenContext& ctx);
void generateMenus(GenContext& ctx);
void generateBadges(GenContext& ctx);
// The credits screen's portraits.
void generateCreditIcons(GenContext& ctx);

// Songs with their charts, the weeks that list them, and the stages they are played on.
void generateSongs(GenContext& ctx);
void generateWeeks(GenContext& ctx);
void generateStages(GenContext& ctx);

// The dialogue boxes' bubbles, portraits and pixel-week boxes.
void generateDialogue(GenContext& ctx);

// The editors' widget kit pictures.
void generateUiKit(GenContext& ctx);
void generateEditorArt(GenContext& ctx);
