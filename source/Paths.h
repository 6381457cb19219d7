#pragma once

#include "audio/SoundBuffer.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"
#include "sys/AssetLibrary.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The asset resolver: every image, atlas, sound, song track, data file, video, font, shader and
// script is found through here, across the active mod folder, the globally running mods, the
// loose mods/ content, the current level library, "shared" and assets/. It also owns the cache
// of loaded images and sounds with its release rules. Static members only.
//
// Names and keys reach here from content (mod lists, charts, scripts). Every path built from
// them on disk goes through confine(); what fails it counts as missing.
class Paths {
public:
    static constexpr const char* SOUND_EXT = "ogg";
    static constexpr const char* VIDEO_EXT = "mp4";

    // The level library searched before "shared" (lower case; unset until the first screen change).
    static inline std::optional<std::string> currentLevel;
    // Folder under mods/ of the active mod; empty for none.
    static inline std::string currentModDirectory;
    // Enabled mods whose pack.json sets runsGlobally, in mod-list order.
    static inline std::vector<std::string> globalMods;
    // Content folders that are never mod folders.
    static inline std::vector<std::string> ignoreModFolders = {
        "characters", "custom_events", "custom_notetypes", "data",  "songs", "music",   "sounds",      "shaders",
        "videos",     "images",        "stages",           "weeks", "fonts", "scripts", "achievements"};

    // Loaded graphics by mod path or asset id, and sounds by mod path or library-less path.
    static inline std::map<std::string, std::shared_ptr<FlxGraphic>> currentTrackedAssets;
    static inline std::map<std::string, std::shared_ptr<SoundBuffer>> currentTrackedSounds;
    // Keys requested since the last clearStoredMemory, one entry per request.
    static inline std::vector<std::string> localTrackedAssets;
    // Keys never released: the menu music and the two pause-menu tracks.
    static inline std::vector<std::string> dumpExclusions = {std::string("assets/music/freakyMenu.") + SOUND_EXT,
                                                             std::string("assets/shared/music/breakfast.") + SOUND_EXT,
                                                             std::string("assets/shared/music/tea-time.") + SOUND_EXT};

    // --- confinement ---------------------------------------------------------------------------
    // A folder or file name from content: one path component (not empty, no separator, not "." or
    // "..", no NUL).
    static bool isValidName(std::string_view name);
    // The one join for paths built from content: root ("assets/" or "mods/", fixed by the
    // caller), an optional single-component name and a key that may hold "/" but no ".." segment,
    // no NUL and no leading separator. The joined path, or "" (traced) when a piece fails, so that
    // every lookup of it misses.
    static std::string confine(std::string_view root, std::string_view name, std::string_view key);

    // A file or folder a script names by its path from the working directory: it must lie inside
    // mods/ (when `reading`, inside assets/ too), by its words (relative, no ".." segment, no NUL)
    // and, with links followed, by its real place. The path itself, or "" (traced) when it leaves
    // them, so that every use of it misses.
    static std::string confineScriptPath(std::string_view path, bool reading);

    // --- resolution ----------------------------------------------------------------------------
    static void setCurrentLevel(const std::string& name);
    static std::string getPath(const std::string& file, AssetType type = AssetType::TEXT,
                               const std::string& library = "");
    static std::string getLibraryPath(const std::string& file, const std::string& library = "preload");
    static std::string getLibraryPathForce(const std::string& file, const std::string& library);
    static std::string getPreloadPath(const std::string& file = "");

    static std::string file(const std::string& file, AssetType type = AssetType::TEXT, const std::string& library = "");
    static std::string txt(const std::string& key, const std::string& library = "");
    static std::string xml(const std::string& key, const std::string& library = "");
    static std::string json(const std::string& key, const std::string& library = "");
    static std::string shaderFragment(const std::string& key, const std::string& library = "");
    static std::string shaderVertex(const std::string& key, const std::string& library = "");
    static std::string lua(const std::string& key, const std::string& library = "");
    static std::string video(const std::string& key);
    static std::string font(const std::string& key);

    // Whole text of a data file (mods first unless ignoreMods), or nothing.
    static std::optional<std::string> getTextFromFile(const std::string& key, bool ignoreMods = false,
                                                      FileKind kind = FileKind::TEXT);
    // The active mod or loose mods/ content on disk (unless ignoreMods), else the asset libraries.
    static bool fileExists(const std::string& key, AssetType type = AssetType::BINARY, bool ignoreMods = false,
                           const std::string& library = "");
    // Song name to song folder name and score key: spaces become "-", then only the FIRST of
    // ~ & \ ; : < > # becomes "-" and only the FIRST of . , ' " % ? ! is removed, then lower case.
    // Only the first of each set: stored scores and shipped song folders are keyed by this form.
    static std::string formatToSongPath(const std::string& name);

    // --- mod folders ---------------------------------------------------------------------------
    static std::string mods(const std::string& key = "");
    // Active mod, then global mods in order (the first existing file wins), else mods/<key>
    // untested.
    static std::string modFolders(const std::string& key);
    // The folders a mod-first lookup searches now, in order, for messages about a file that none
    // of them holds: "mods/<active>, mods/<global>…, mods, assets".
    static std::string searchedFolders();
    static std::string modsImages(const std::string& key);
    static std::string modsXml(const std::string& key);
    static std::string modsTxt(const std::string& key);
    static std::string modsJson(const std::string& key);
    static std::string modsVideo(const std::string& key);
    static std::string modsFont(const std::string& key);
    static std::string modsSounds(const std::string& path, const std::string& key);
    static std::vector<std::string> getModDirectories();
    static std::vector<std::string>& getGlobalMods();
    static std::vector<std::string>& pushGlobalMods();

    // The fragment and vertex sources of a mod shader, shaders/<name>.frag and .vert, both from
    // the first folder that holds either: the global mods from the last to the first, the active
    // mod, then mods/shaders/. Only the mods tree is searched, never the asset libraries. Nothing
    // when no folder has the shader, when the name is not a file name, or when a file that is
    // there cannot be read or leads out of mods/ through a link (traced).
    struct ShaderSources {
        std::optional<std::string> fragment;
        std::optional<std::string> vertex;
    };
    static std::optional<ShaderSources> modShaderSources(const std::string& name);

    // --- cache ---------------------------------------------------------------------------------
    // Null (traced) when no mod file or library image decodes.
    static std::shared_ptr<FlxGraphic> returnGraphic(const std::string& key, const std::string& library = "");
    // Never null; a sound that is not there is an empty buffer that plays nothing.
    static std::shared_ptr<SoundBuffer> returnSound(const std::string& path, const std::string& key,
                                                    const std::string& library = "");
    static std::shared_ptr<FlxGraphic> image(const std::string& key, const std::string& library = "");
    static std::shared_ptr<SoundBuffer> sound(const std::string& key, const std::string& library = "");
    static std::shared_ptr<SoundBuffer> music(const std::string& key, const std::string& library = "");
    static std::shared_ptr<SoundBuffer> soundRandom(const std::string& key, int min, int max,
                                                    const std::string& library = "");
    static std::shared_ptr<SoundBuffer> inst(const std::string& song);
    static std::shared_ptr<SoundBuffer> voices(const std::string& song);
    static std::shared_ptr<FlxAtlasFrames> getSparrowAtlas(const std::string& key, const std::string& library = "");
    static std::shared_ptr<FlxAtlasFrames> getPackerAtlas(const std::string& key, const std::string& library = "");

    static void excludeAsset(const std::string& key);
    // Destroys tracked graphics not requested since the last clearStoredMemory (exclusions kept).
    static void clearUnusedMemory();
    // Destroys the engine's cached graphics this cache does not track, drops sounds not requested
    // since the last call (exclusions kept), empties the request list and the song sound cache.
    static void clearStoredMemory(bool cleanUnused = false);
    // Forgets the sounds charged to a song's scripts, as the song is left: what they held goes
    // once nothing plays it any more.
    static void forgetScriptSounds();

private:
    static bool existsOnDisk(const std::string& path);
    static std::optional<std::string> readDisk(const std::string& path, FileKind kind);
    static std::string modLookup(const std::string& key, bool withGlobals);
    static std::shared_ptr<FlxAtlasFrames> atlas(const std::string& key, const std::string& library,
                                                 const std::string& extension, bool sparrow);

    // Frame descriptions already parsed, by sheet and text: sprites loading the same atlas share
    // one collection (a glyph sheet is asked for once per letter). Held weakly, so the cache never
    // keeps a graphic in use nor a collection alive.
    struct ParsedAtlas {
        std::weak_ptr<FlxGraphic> graphic;
        std::string description;
        bool sparrow = true;
        std::weak_ptr<FlxAtlasFrames> frames;
    };
    static inline std::unordered_multimap<size_t, ParsedAtlas> parsedAtlases;
    // The frame description an atlas request found (or its absence), and the collection it gave,
    // by request and mod folders: every note of a chart asks for the same atlas, and reading and
    // comparing its text for each one made loading a dense chart take seconds. Valid while the
    // file system's generation stands; dropped with the stored memory at every screen.
    struct AtlasLookup {
        uint64_t generation = 0;
        std::optional<std::string> description;
        std::weak_ptr<FlxGraphic> graphic;
        std::weak_ptr<FlxAtlasFrames> frames;
    };
    static inline std::unordered_map<std::string, AtlasLookup> atlasLookups;
    static std::shared_ptr<FlxAtlasFrames> parseAtlas(const std::shared_ptr<FlxGraphic>& graphic,
                                                      const std::string& description, bool sparrow);
};
