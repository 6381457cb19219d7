#pragma once

#include "TitleState.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKeyboard.h"
#include "input/FlxTextInput.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"

#include <memory>
#include <vector>

// The keys every editor reads in its frame, and the guard that keeps the game's sound keys from
// firing while the author types into a field.
namespace EditorKeys {

inline bool pressed(int key) { return FlxG::keys && FlxG::keys->pressed(key); }
inline bool justPressed(int key) { return FlxG::keys && FlxG::keys->justPressed(key); }

// While `typing`, the mute and volume keys are letters the author is typing: they are emptied;
// otherwise the title screen's lists are put back, every frame, so a change of binding shows at once.
inline void suspendVolumeKeys(bool typing) {
    if (!FlxG::sound) return;
    if (typing) {
        FlxG::sound->muteKeys.clear();
        FlxG::sound->volumeDownKeys.clear();
        FlxG::sound->volumeUpKeys.clear();
        return;
    }
    FlxG::sound->muteKeys = TitleState::muteKeys;
    FlxG::sound->volumeDownKeys = TitleState::volumeDownKeys;
    FlxG::sound->volumeUpKeys = TitleState::volumeUpKeys;
}

// The field that holds the keyboard (null when none does), with the sound keys held back while
// one does: the guard each editor's frame starts with. It asks the keyboard rather than a list of
// the editor's fields, so that no field (a stepper's, one added later) can be left out.
inline std::shared_ptr<FlxUIInputText> typingIn() {
    std::shared_ptr<FlxUIInputText> typing;
    if (auto* field = dynamic_cast<FlxUIInputText*>(FlxTextInput::instance().focused()); field && field->hasFocus())
        typing = std::dynamic_pointer_cast<FlxUIInputText>(field->weak_from_this().lock());
    suspendVolumeKeys(typing != nullptr);
    return typing;
}

}  // namespace EditorKeys
