#pragma once

#include "gfx/text/FontFace.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The one place a font name becomes a face. A name is looked up as a registered family name
// (case-insensitively), then as a file path; a name that is neither falls back to the default
// font, with one trace line per unknown name. Faces are opened once per file.
class FontRegistry {
public:
    static FontRegistry& instance();

    // The family names content uses for the game's own font files.
    static constexpr std::string_view VCR_FAMILY = "VCR OSD Mono";
    static constexpr std::string_view PIXEL_FAMILY = "Pixel Arial 11 Bold";
    static constexpr std::string_view VCR_FILE = "assets/fonts/vcr.ttf";
    static constexpr std::string_view PIXEL_FILE = "assets/fonts/pixel.otf";
    // Family name -> file name (inside assets/fonts/), written with the game's fonts.
    static constexpr std::string_view FAMILIES_FILE = "assets/fonts/families.json";

    FontRegistry();

    // Opens the file and registers it under the family name stored in it, so that content may
    // ask for it by that name as well as by path. False when the file is not a usable font.
    bool registerFont(const std::string& path);
    // Maps a family name to a file without opening it; the file is opened on first use.
    void registerFamily(std::string_view name, std::string path);

    // Whether the name is a registered family name (case-insensitively), the fonts folder's list
    // of families included.
    bool isFamily(std::string_view name);

    // Never null while any font exists on the machine.
    std::shared_ptr<FontFace> resolve(std::string_view nameOrPath);
    std::shared_ptr<FontFace> defaultFace();
    // The file path that resolve() would open for the name (the default font's path when unknown).
    std::string resolvePath(std::string_view nameOrPath);

    // Null when the file cannot be opened as a font.
    std::shared_ptr<FontFace> faceForFile(const std::string& path);

    // Forgets opened faces and the default so that a test can change the working folder.
    void clearCache();

    // Font files tried in order, glyph by glyph, for code points a face lacks. Files that are
    // missing or unreadable are skipped. Setting the list forgets opened faces.
    static const std::vector<std::string>& defaultFallbackFiles();
    void setFallbackFiles(std::vector<std::string> paths);
    const std::vector<std::string>& fallbackFiles() const { return fallbackFiles_; }

private:
    static std::string foldCase(std::string_view s);
    std::string findDefaultFontPath() const;
    // Reads FAMILIES_FILE of the current game folder once per folder.
    void loadFamiliesFile();
    // The fallback faces, opened once, minus the one of `path` itself.
    std::vector<std::shared_ptr<FontFace>> fallbacksFor(const std::string& canonicalPath);

    std::unordered_map<std::string, std::string> families_;             // folded name -> path
    std::unordered_map<std::string, std::shared_ptr<FontFace>> faces_;  // canonical path -> face
    std::unordered_set<std::string> reportedUnknown_;
    std::shared_ptr<FontFace> default_;
    bool defaultSearched_ = false;
    std::string familiesLoadedFor_;
    std::vector<std::string> fallbackFiles_;
    // Canonical path and face of each usable fallback file, in order; opened on first use.
    std::vector<std::pair<std::string, std::shared_ptr<FontFace>>> fallbackFaces_;
    bool fallbacksOpened_ = false;
};
