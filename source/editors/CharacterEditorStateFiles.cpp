// The character editor's save: the record made from the character on screen, offered through the
// save dialog.

#include "editors/CharacterEditorState.h"

#include "Character.h"
#include "MenuNotice.h"
#include "editors/EditorFileDialog.h"

#include "core/DynamicConvert.h"
#include "flixel/system/FlxCamera.h"
#include "sys/FileReference.h"
#include "ui/FlxUICheckBox.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

// --- saving -------------------------------------------------------------------------------------

Dynamic CharacterEditorState::characterRecord() const {
    // Each key set here must also stand in KNOWN_KEYS. Otherwise readOpenedFile would keep it as
    // an unknown key, and the loop below would write the file's old value over the edited one.
    Dynamic out = Dynamic::object();
    DynObject& o = out.asObject();
    o.set("animations", DynamicConvert<std::vector<CharacterAnimation>>::toDynamic(char_->animationsArray));
    o.set("no_antialiasing", Dynamic(char_->noAntialiasing));
    o.set("image", Dynamic(char_->imageFile));
    o.set("position", DynamicConvert<std::vector<double>>::toDynamic(char_->positionArray));
    // Without an icon the key is still written, with null as its value.
    o.set("healthicon", char_->healthIcon ? Dynamic(*char_->healthIcon) : Dynamic());
    // The file's own flip is saved, not flipX, which depends on the side the character is shown
    // on.
    o.set("flip_x", Dynamic(char_->originalFlipX));
    o.set("healthbar_colors", DynamicConvert<std::vector<int>>::toDynamic(char_->healthColorArray));
    o.set("camera_position", DynamicConvert<std::vector<double>>::toDynamic(char_->cameraPosition));
    o.set("sing_duration", Dynamic(char_->singDuration));
    o.set("scale", Dynamic(char_->jsonScale));
    // A mod's own keys stay in its file, after the ones the game reads.
    if (unknownKeys_.isObject())
        for (const std::string& key : unknownKeys_.asObject().keys()) o.set(key, unknownKeys_.asObject().get(key));
    return out;
}

void CharacterEditorState::saveCharacter() {
    // The record is built at this moment, from the character as edited so far.
    if (_file.save(EditorFileDialog::toText(characterRecord()), EditorFileDialog::suggestedName(daAnim)) ==
        EditorFileDialog::Started::Refused)
        notice_->show(EditorFileDialog::ALREADY_OPEN);
}

// A finished save and a cancelled one both just end the dialog's work; a failed one also yields
// the line to show.
void CharacterEditorState::onSaveComplete(const FileEvent&) { _file.end(); }

void CharacterEditorState::onSaveCancel(const FileEvent&) { _file.end(); }

void CharacterEditorState::onSaveError(const FileEvent& event) { notice_->show(_file.endFailedSave(event)); }

// False until the Settings page has been built.
bool CharacterEditorState::playableCheck() const { return playableCheck_ && playableCheck_->checked(); }

std::string CharacterEditorState::notice() const { return notice_ ? notice_->line() : std::string(); }
