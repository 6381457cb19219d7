#pragma once

#include "TitleState.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKeyboard.h"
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

// The first of `fields`, then of the steppers' own fields, that has the focus (null when none
// has), with the sound keys held back while there is one: the guard each editor's frame starts with.
inline std::shared_ptr<FlxUIInputText>
typingIn(const std::vector<std::shared_ptr<FlxUIInputText>>& fields,
         const std::vector<std::shared_ptr<FlxUINumericStepper>>& steppers = {}) {
    std::shared_ptr<FlxUIInputText> typing;
    for (const auto& field : fields)
        if (field && field->hasFocus()) {
            typing = field;
            break;
        }
    for (size_t i = 0; !typing && i < steppers.size(); ++i)
        if (steppers[i] && steppers[i]->text_field && steppers[i]->text_field->hasFocus())
            typing = steppers[i]->text_field;
    suspendVolumeKeys(typing != nullptr);
    return typing;
}

}  // namespace EditorKeys
