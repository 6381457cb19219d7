#pragma once

#include "Alphabet.h"

#include <functional>
#include <string>

// A sprite-font text that reveals its letters one at a time, with a short sound, and reports
// when the whole text is shown.
class TypedAlphabet : public Alphabet {
public:
    TypedAlphabet(double x, double y, const std::string& text = "", double delay = 0.05, bool bold = false);

    // Called once each time the whole text comes to be shown.
    std::function<void()> onFinish;
    bool finishedText = false;
    // Seconds between reveal steps; 0 or less shows the whole text in one frame.
    double delay = 0.05;
    // Sound asset played as letters show; empty for silence.
    std::string sound = "dialogue";
    double volume = 1;
    int _curLetter = -1;
    double _timeToUpdate = 0;

    std::string set_text(const std::string& value) override;
    void update(double elapsed) override;
    void resetDialogue();
    // Shows the letters from max(_curLetter, 0) to upTo, both included.
    void showCharacterUpTo(int upTo);
    void finishText();

private:
    void revealTick(double elapsed);
    void playLetterSound();
    void notifyFinished();
};
