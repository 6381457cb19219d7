/*
 * Reveals a text letter by letter: the base class builds the letters, resetDialogue hides them,
 * and each update adds its elapsed time until the next step is due. A step shows one letter, may
 * play the sound and moves _curLetter on; the last one sets finishedText and calls onFinish.
 * finishText reaches the same end at once, and setting a new text starts over.
 */
#include "TypedAlphabet.h"

#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

REFLECT_CLASS(TypedAlphabet, "TypedAlphabet", Alphabet)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<TypedAlphabet>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2), numberOr(a, 3, 0.05),
                                               boolOr(a, 4, false));
    })
    .field(REFLECTED(TypedAlphabet::onFinish))
    .field(REFLECTED(TypedAlphabet::finishedText))
    .field(REFLECTED(TypedAlphabet::delay))
    .field(REFLECTED(TypedAlphabet::sound))
    .field(REFLECTED(TypedAlphabet::volume))
    .field(REFLECTED(TypedAlphabet::_curLetter))
    .field(REFLECTED(TypedAlphabet::_timeToUpdate))
    .method(REFLECTED(TypedAlphabet::update))
    .method(REFLECTED(TypedAlphabet::set_text))
    .method(REFLECTED(TypedAlphabet::finishText))
    .method(REFLECTED(TypedAlphabet::resetDialogue))
    .method(REFLECTED(TypedAlphabet::showCharacterUpTo));

TypedAlphabet::TypedAlphabet(double x, double y, const std::string& newText, double newDelay, bool isBold)
    : Alphabet(x, y, newText, isBold) {
    // The base constructor built the letters through its own setter; hide them as ours would.
    resetDialogue();
    // Set after the base constructor has run, which knows nothing of this delay.
    delay = newDelay;
}

std::string TypedAlphabet::set_text(const std::string& value) {
    // The base setter must run first, since resetDialogue hides whatever letters exist when it is
    // called.
    Alphabet::set_text(value);
    resetDialogue();
    return value;
}

void TypedAlphabet::resetDialogue() {
    // -1 means no letter has been shown yet, so the first step asks for letter 0.
    _curLetter = -1;
    finishedText = false;
    _timeToUpdate = 0;
    for (auto& letter : letters)
        if (letter) letter->visible = false;
}

void TypedAlphabet::showCharacterUpTo(int upTo) {
    const int count = static_cast<int>(letters.size());
    for (int i = std::max(_curLetter, 0); i <= upTo && i < count; ++i)
        if (letters[static_cast<size_t>(i)]) letters[static_cast<size_t>(i)]->visible = true;
}

void TypedAlphabet::update(double elapsed) {
    // The reveal runs before the base update, so a text set by onFinish is already in place when
    // the base updates this frame.
    if (!finishedText) revealTick(elapsed);
    Alphabet::update(elapsed);
}

void TypedAlphabet::revealTick(double elapsed) {
    // Time beyond the delay is dropped, not carried over: with a delay of 0.05, a frame of 0.2
    // seconds still shows one letter.
    _timeToUpdate += elapsed;
    if (_timeToUpdate < delay) return;

    bool playedSound = false;
    do {
        showCharacterUpTo(_curLetter + 1);
        // At short delays every second letter is voiced, so the sound does not stutter.
        if (!playedSound && !sound.empty() && (delay > 0.025 || _curLetter % 2 == 0)) playLetterSound();
        playedSound = true;
        ++_curLetter;
        // With three letters, _curLetter goes from -1 to 0, 1 and 2, and the third step finishes.
        // An empty text finishes on its first step, as 0 is not below -1.
        if (_curLetter >= static_cast<int>(letters.size()) - 1) {
            finishedText = true;
            notifyFinished();
            _timeToUpdate = 0;
            // Leaves the loop, whose condition stays true while the delay is 0 or less.
            return;
        }
        _timeToUpdate = 0;
    } while (delay <= 0);
}

void TypedAlphabet::finishText() {
    // Keeps onFinish from being called twice for one text.
    if (finishedText) return;
    showCharacterUpTo(static_cast<int>(letters.size()) - 1);
    if (!sound.empty()) playLetterSound();
    finishedText = true;
    notifyFinished();
    _timeToUpdate = 0;
}

void TypedAlphabet::notifyFinished() {
    // A copy, so a callback that replaces onFinish does not pull itself out from under the call.
    if (auto callback = onFinish) callback();
}

void TypedAlphabet::playLetterSound() {
    if (FlxG::sound) FlxG::sound->play(Paths::sound(sound), volume);
}
