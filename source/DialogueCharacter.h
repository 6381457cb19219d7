#pragma once

#include "core/Dynamic.h"
#include "flixel/FlxSprite.h"

#include <map>
#include <string>

// The animated portrait of one speaker, built from its portrait file
// (images/dialogue/<name>.json): a sheet, a side of the screen and the expressions, each with a
// talking and an idle animation and an offset for each.
class DialogueCharacter : public FlxSprite {
public:
    static inline std::string IDLE_SUFFIX = "-IDLE";
    static inline std::string DEFAULT_CHARACTER = "bf";
    static inline double DEFAULT_SCALE = 0.7;

    // A null name (nullopt) is the default portrait.
    DialogueCharacter(double x = 0, double y = 0, const std::optional<std::string>& character = std::nullopt);

    // The portrait file as parsed (an object; empty when no file could be read).
    Dynamic jsonFile;
    // The expressions by their "anim" name.
    std::map<std::string, Dynamic> dialogueAnimations;
    // Resting x (left and right portraits) or y (centre ones) the dialogue box slides it to.
    double startingPos = 0;
    // The editor's faint copies loop their talking animations.
    bool isGhost = false;
    std::string curCharacter = "bf";

    void reloadCharacterJson(const std::string& character);
    void reloadAnimations();
    void playAnim(const std::optional<std::string>& animName = std::nullopt, bool playIdle = false);
    bool animationIsLoop() const;

    // The file's "dialogue_pos" as text ("" when it is not a string).
    std::string dialoguePos() const;
    // "position"[index], 0 when the file does not hold a finite number there.
    double position(int index) const;
};
