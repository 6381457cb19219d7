#pragma once

#include "MusicBeatSubstate.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <vector>

class Alphabet;
class ColorSwap;
class FlxSprite;

// The note colours: the four arrows through their own colour-swap shaders with the hue,
// saturation and brightness shift of each column beside them, edited in ClientPrefs.arrowHSV.
class NotesSubState : public MusicBeatSubstate {
public:
    static inline int curSelected = 0;
    static inline int typeSelected = 0;

    NotesSubState();

    std::shared_ptr<FlxTypedGroup<Alphabet>> grpNumbers;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> grpNotes;
    std::vector<std::shared_ptr<ColorSwap>> shaderArray;
    double curValue = 0;
    double holdTime = 0;
    int nextAccept = 5;
    std::shared_ptr<FlxSprite> blackBG;
    std::shared_ptr<Alphabet> hsbText;
    int posX = 230;
    bool changingNote = false;

    void update(double elapsed) override;
    void changeSelection(int change = 0);
    void changeType(int change = 0);
    void updateValue(double change = 0);
    void resetValue(int selected, int type);

private:
    void setShaderInput(int note, int type, int value);
    void highlightNumbers();
};
