#pragma once

#include "core/Dynamic.h"
#include "core/DynamicConvert.h"
#include "flixel/FlxSprite.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FlxTween;

// One entry of a character file's animation list. The two optional keys stay absent when the
// file left them out, so the character editor writes the entry back as it was read.
struct CharacterAnimation {
    std::optional<std::vector<double>> offsets;
    std::optional<std::vector<int>> indices;
    int fps = 0;
    std::string anim;
    bool loop = false;
    std::string name;
    // The record's keys that the game does not read (a mod's own), kept in their order so that
    // the character editor writes them back after the known ones; null when there are none.
    Dynamic extra;
};

// A character file, characters/<name>.json: sheet, scale, flip, placement, camera offset, icon,
// bar colour, sing hold and the animation list.
struct CharacterFile {
    std::vector<CharacterAnimation> animations;
    bool no_antialiasing = false;
    std::string image;
    std::vector<double> position;
    std::optional<std::string> healthicon;
    bool flip_x = false;
    std::vector<int> healthbar_colors;
    std::vector<double> camera_position;
    double sing_duration = 0;
    double scale = 0;

    // The record of a parsed document, or nothing (with the reason in `error`) when it is not an
    // object holding an "animations" list.
    static std::optional<CharacterFile> fromDynamic(const Dynamic& document, std::string& error);
};

template <> struct DynamicConvert<CharacterAnimation> {
    static Dynamic toDynamic(const CharacterAnimation& a);
    static CharacterAnimation fromDynamic(const Dynamic& d);
};

template <> struct DynamicConvert<CharacterFile> {
    static Dynamic toDynamic(const CharacterFile& f);
    static CharacterFile fromDynamic(const Dynamic& d);
};

// The animated sprite of one song character, built from its character file: sheet of the right
// kind, animations with their draw offsets, scale, flip, smoothing, placement and camera offsets,
// icon and bar colour, and the idle and singing logic that runs on the beat and every frame.
class Character : public FlxSprite {
public:
    static inline std::string DEFAULT_CHARACTER = "bf";

    std::map<std::string, std::vector<double>> animOffsets;
    bool debugMode = false;
    bool isPlayer = false;
    std::string curCharacter = DEFAULT_CHARACTER;
    std::shared_ptr<FlxTween> colorTween;
    double holdTimer = 0;
    double heyTimer = 0;
    bool specialAnim = false;
    // Chart note rows [time, column, length, type], sorted by time; shared with whoever shows the
    // same shots.
    std::shared_ptr<DynArray> animationNotes = std::make_shared<DynArray>();
    bool stunned = false;
    double singDuration = 4;
    std::string idleSuffix;
    bool danceIdle = false;
    bool skipDance = false;
    // Null when the file names no icon (an icon made from it shows "bf").
    std::optional<std::string> healthIcon = std::string("face");
    std::vector<CharacterAnimation> animationsArray;
    std::vector<double> positionArray = {0, 0};
    std::vector<double> cameraPosition = {0, 0};
    bool hasMissAnimations = false;
    std::string imageFile;
    double jsonScale = 1;
    bool noAntialiasing = false;
    bool originalFlipX = false;
    std::vector<int> healthColorArray = {255, 0, 0};
    bool danced = false;
    int danceEveryNumBeats = 2;
    bool settingCharacterUp = true;

    // `editing`: the character editor's copy, which keeps its own file's values even when its sheet
    // is missing (saved, a stand-in's values would overwrite the author's file).
    Character(double x, double y, const std::string& character = "bf", bool isPlayer = false, bool editing = false);

    void addOffset(const std::string& name, double x = 0, double y = 0);
    void quickAnimAdd(const std::string& name, const std::string& anim);
    void recalculateDanceIdle();
    void loadMappedAnims();
    static int sortAnims(const Dynamic& a, const Dynamic& b);

    void dance();
    void playAnim(const std::string& animName, bool force = false, bool reversed = false, int frame = 0);
    void update(double elapsed) override;

    // Whether the beat hook lets the character take an idle step on this beat; never with a beat
    // interval of 0 or below (a script may set one).
    bool dancesOnBeat(int beat) const;

    // The character file that a character name resolves to, parsed, with the path it came from;
    // a file that cannot be read as one is replaced by the default character's, with one trace.
    static std::optional<CharacterFile> loadCharacterFile(const std::string& character, std::string* path = nullptr);
    // Where the file of a character name is (mod folders first, then the built-in assets), or ""
    // when there is none or the name cannot name a file of the characters folder.
    static std::string characterFilePath(const std::string& character);

    // Replaces the frames with the sheet `image`, of the kind its description files say
    // (Animate atlas, packer text, Sparrow XML); the animations go with the old frames.
    void loadSheet(const std::string& image);

private:
    // `from` is the file's path, named in the lines about what in it could not be used.
    void applyFile(const CharacterFile& file, const std::string& from, bool editing);

    // Reused for the "-loop" lookup so the per-frame test builds no new string.
    std::string loopName_;
};
