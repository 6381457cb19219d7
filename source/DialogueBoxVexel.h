#pragma once

#include "core/Dynamic.h"
#include "flixel/group/FlxSpriteGroup.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DialogueCharacter;
class TypedAlphabet;

// The in-song conversation overlay: a white veil, one portrait per speaker sliding in from its
// side, a speech bubble that opens whenever the speaker changes, and the line typed inside it.
// Built from a dialogue file (`parseDialogue`); the owner sets the callbacks after construction.
class DialogueBoxVexel : public FlxSpriteGroup {
public:
    static inline double LEFT_CHAR_X = -60;
    static inline double RIGHT_CHAR_X = -100;
    static inline double DEFAULT_CHAR_Y = 60;
    static inline int DEFAULT_TEXT_X = 175;
    static inline int DEFAULT_TEXT_Y = 432;
    static inline int LONG_TEXT_ADD = 24;

    explicit DialogueBoxVexel(const Dynamic& dialogueList, const std::optional<std::string>& song = std::nullopt);
    ~DialogueBoxVexel() override;

    // The document at `path` (a file on disk, else an asset id). A text that is not a JSON
    // object reads as a document without lines (traced), so the caller simply goes on.
    static Dynamic parseDialogue(const std::string& path);
    // The bubble's hit box and drawing offset for its current animation.
    static void updateBoxOffsets(FlxSprite& box);
    // The number of lines the box can show (entries that are objects).
    static int countLines(const Dynamic& dialogueFile);

    Dynamic dialogueList;
    std::function<void()> finishThing;
    std::function<void()> nextDialogueThing;
    std::function<void()> skipDialogueThing;
    std::shared_ptr<FlxSprite> bgFade;
    std::shared_ptr<FlxSprite> box;
    std::shared_ptr<TypedAlphabet> daText;
    std::vector<std::shared_ptr<DialogueCharacter>> arrayCharacters;
    int currentText = 0;
    double offsetPos = -600;
    std::vector<std::string> textBoxTypes = {"normal", "angry"};
    bool dialogueEnded = false;
    int scrollSpeed = 4000;
    bool ignoreThisFrame = true;
    std::string closeSound = "dialogueClose";
    double closeVolume = 1;
    int lastCharacter = -1;
    std::string lastBoxType;

    void spawnCharacters();
    void startNextDialog();
    void update(double elapsed) override;

private:
    // Index of the first line at or after `from` (null entries are skipped), or -1.
    int lineAtOrAfter(int from) const;
    void beginClosing();
    void updateSpeaker();
    void settleBubble();
    void slidePortraits(double elapsed);
    void updateClosing(double elapsed);
    void disposeMember(std::shared_ptr<FlxSprite>& sprite);
    static bool acceptPressed();

    bool finished_ = false;
};
