#pragma once

#include "core/Dynamic.h"
#include "core/Json.h"

#include <optional>
#include <string>

// Stage files (stages/<stage>.json) and the asset library a loaded chart's stage asks for at the
// next screen change. Static members only.
class StageData {
public:
    // The library chosen by the last loadDirectory; the next screen change reads and clears it.
    static inline std::optional<std::string> forceNextDirectory;

    // The parsed stage file: a null value without an error when the stage has no file (or its
    // name cannot name one); an error naming the file when it does not parse.
    static JsonResult getStageFile(const std::string& stage);
    // Where getStageFile reads the stage's file: the mods' copy, else the built-in one; "" for
    // none.
    static std::string stageFilePath(const std::string& stage);
    // One trace line for every key of a parsed stage file that is present but of a kind the game
    // cannot read, naming the file, the key and the value used in its place.
    static void reportWrongKinds(const Dynamic& stageFile, const std::string& stage);

    // Picks the stage the chart uses and stores its library in forceNextDirectory ("" for none,
    // so the next screen uses the shared library).
    static void loadDirectory(const Dynamic& song);

    // The built-in stage of a song without one, by its name in lower case with hyphens for spaces.
    static std::string stageForSong(const std::string& songName);
};
