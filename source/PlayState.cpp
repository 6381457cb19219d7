#include "PlayState.h"

#include "core/Log.h"

void PlayState::addTextToDebug(const std::string& text, FlxColor) { trace(text); }

void PlayState::callOnLuas(const std::string& event, const std::vector<Dynamic>& args) {
    if (auto hooks = scriptHooks) hooks(event, args);
}

void PlayState::startNextDialogue() {
    ++dialogueCount;
    callOnLuas("onNextDialogue", {Dynamic(dialogueCount)});
}

void PlayState::skipDialogue() { callOnLuas("onSkipDialogue", {Dynamic(dialogueCount)}); }
