#pragma once

#include <cstdint>
#include <string>

// What a file is read as. Every whole-file read names one, so that no file, whatever it holds,
// takes more of the game's memory than a file of its kind can need.
enum class FileKind {
    MOD_DESCRIPTION,  // a mod's pack.json
    DATA,             // weeks, characters, stages, dialogues, menu characters, layouts, manifests
    CHART,            // a song's notes and events
    TEXT,             // word lists, credits, the mod list, intro texts, event descriptions
    ATLAS,            // a sprite sheet's frame description (Sparrow XML, packer text, Animate JSON)
    SCRIPT,           // Lua and inline code
    SHADER,           // a fragment or vertex stage
    PICTURE,          // a PNG
    SOUND,            // an Ogg Vorbis file
    FONT,             // a font file
};

// The one table of the sizes above: generous for real content (a long song's instrumental, a
// sheet of thousands of frames), bounded so that the largest stays far below the game's memory.
// A file over its size is refused before a byte of it is read, with a line naming it.
class FileLimits {
public:
    static uint64_t of(FileKind kind);
    // The kind in words, for the line: "a chart".
    static const char* describe(FileKind kind);
    // The line for a file of `size` bytes over the size of its kind.
    static std::string refusal(const std::string& path, uint64_t size, FileKind kind);
};
