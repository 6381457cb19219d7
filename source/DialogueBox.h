#pragma once

#include "flixel/group/FlxSpriteGroup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FlxText;
class FlxTimer;
class FlxTypeText;

// The pixel week's dialogue box: a backdrop fading in, a speech box opening, each line of the
// song's text dialogue file typed over an offset copy of itself, the speaker's portrait sliding
// in and a hand once the line is complete. Lines are ":speaker:text".
class DialogueBox : public FlxSpriteGroup {
public:
    // `talkingRight` changes nothing; it is kept for callers that pass it.
    explicit DialogueBox(bool talkingRight = true, const std::vector<std::string>& dialogueList = {});
    ~DialogueBox() override;

    std::shared_ptr<FlxSprite> box;
    std::string curCharacter;
    std::vector<std::string> dialogueList;
    std::shared_ptr<FlxTypeText> swagDialogue;
    std::shared_ptr<FlxText> dropText;
    std::function<void()> finishThing;
    std::function<void()> nextDialogueThing;
    std::function<void()> skipDialogueThing;
    std::shared_ptr<FlxSprite> portraitLeft;
    std::shared_ptr<FlxSprite> portraitRight;
    std::shared_ptr<FlxSprite> handSelect;
    std::shared_ptr<FlxSprite> bgFade;
    bool dialogueOpened = false;
    bool dialogueStarted = false;
    bool dialogueEnded = false;
    bool isEnding = false;

    void startDialogue();
    void cleanDialog();
    void update(double elapsed) override;
    void destroy() override;

private:
    // The lower-case name of the running chart's song.
    static std::string songName();
    void startEnding();
    std::shared_ptr<FlxTimer> startTimer(double time, int loops, std::function<void()> tick);

    std::vector<std::shared_ptr<FlxTimer>> timers_;
};
