#pragma once

#include "MusicBeatSubstate.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <string>
#include <vector>

class Alphabet;
class AttachedText;

// The key bindings: every action in sections with its two keys, rebound by pressing the new
// key, and a last row that restores the built-in keys. The map changes at once; input follows
// it when the page is left.
class ControlsSubState : public MusicBeatSubstate {
public:
    static inline int curSelected = 1;
    static inline bool curAlt = false;
    static inline std::string defaultKey = "Reset to Default Keys";

    ControlsSubState();

    std::vector<std::vector<std::string>> optionShit;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpOptions;
    std::vector<std::shared_ptr<AttachedText>> grpInputs;
    std::vector<std::shared_ptr<AttachedText>> grpInputsAlt;
    bool rebindingKey = false;
    int nextAccept = 5;
    double bindingTime = 0;

    void update(double elapsed) override;
    bool unselectableCheck(int num, bool checkDefaultKey = false) const;
    void changeSelection(int change = 0);
    void changeAlt();
    int getInputTextNum() const;
    void addBindTexts(const std::shared_ptr<Alphabet>& optionText, int num);
    void reloadKeys();

    static const std::vector<std::vector<std::string>> ROWS;

private:
    void highlight();
    // The codes of an action as the two columns edit them: a list shorter than two is given
    // empty slots (-1) in the map itself; codes past the second stay as they are.
    static std::vector<int>& pairOf(const std::string& action);
    // The code an action holds at `index`, -1 where its list is shorter; the map is not changed.
    static int codeAt(const std::string& action, size_t index);
};
