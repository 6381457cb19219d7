// The character editor's character: reading its file, the character and its ghost on screen, the
// animation and character lists, the offsets and the health bar.

#include "editors/CharacterEditorState.h"

#include "Character.h"
#include "HealthIcon.h"
#include "MenuNotice.h"
#include "Paths.h"
#include "editors/CharacterEditorStateInternal.h"

#include "FlxUIDropDownMenuCustom.h"
#include "core/Json.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"
#include "sys/FileSystem.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

using namespace CharacterEditorInternal;

namespace {

// The keys the editor writes, in the order they stand in a saved file.
const char* const KNOWN_KEYS[] = {"animations", "no_antialiasing",  "image",           "position",      "healthicon",
                                  "flip_x",     "healthbar_colors", "camera_position", "sing_duration", "scale"};

// The key without which a record is not a character file but another kind of file (a week, a
// dialogue); a character file without its lists still opens, with them empty.
const char* missingCharacterKey(const Dynamic& record) { return record["image"].isNull() ? "image" : nullptr; }

// Colour parts come from the file unchecked, so 300 becomes 255 and -5 becomes 0. Without this, a
// part too large would spill into its neighbour's bits when tintHealthBar shifts the three
// together.
int clampByte(int v) { return std::clamp(v, 0, 255); }

// Joins the numbers with commas and no spaces, in square brackets. A list of any length works, and
// an empty one gives "[]".
std::string offsetText(const std::vector<double>& pair) {
    std::string out = "[";
    // Files written by hand or by tools often hold -0; it reads as the 0 it is.
    for (size_t i = 0; i < pair.size(); ++i) out += (i ? "," : "") + Std::formatFloat(pair[i] == 0 ? 0.0 : pair[i]);
    return out + "]";
}

}  // namespace

// --- the character ------------------------------------------------------------------------------

bool CharacterEditorState::readOpenedFile() {
    // Emptied before anything is read, so that one character's extra keys are never saved into
    // another's file. loadChar puts the old set back when the read fails.
    unknownKeys_ = Dynamic::object();
    const std::string path = Character::characterFilePath(daAnim);
    // No file of its own: the character stands in as the game shows it, with nothing to keep.
    if (path.empty()) return true;
    const std::optional<std::string> text = FileSystem::getText(path, FileKind::DATA);
    std::string why;
    if (!text) {
        why = "cannot be read";
    } else {
        // The checks run from the most general to the most particular, and the first that fails
        // sets the reason shown: unreadable, not JSON, not convertible to a character, no image
        // key.
        JsonResult parsed = Json::parse(*text);
        if (!parsed.ok()) {
            why = "not JSON (" + parsed.error + ")";
        } else if (!CharacterFile::fromDynamic(parsed.value, why)) {
            // The conversion may fail without giving a reason, and then a general one is shown.
            why = why.empty() ? "not a character file" : why;
        } else if (const char* missing = missingCharacterKey(parsed.value)) {
            // Another kind of file (a week, a menu character) would open as a blank character.
            why = std::string("not a character file (no \"") + missing + "\")";
        } else {
            // Keys the editor does not write itself are set aside here, and characterRecord puts
            // them back into the saved file.
            for (const std::string& key : parsed.value.asObject().keys()) {
                if (std::find(std::begin(KNOWN_KEYS), std::end(KNOWN_KEYS), key) != std::end(KNOWN_KEYS)) continue;
                unknownKeys_.asObject().set(key, parsed.value.asObject().get(key));
            }
            return true;
        }
    }
    // The false result tells loadChar to stop even when there is no notice to show the reason on.
    if (notice_) notice_->show(path + ": " + why + "; nothing was changed");
    return false;
}

// Missing position entries count as 0. A position of {5, 350} puts the character at x = 105 +
// OFFSET_X and y = 350. setPosition works out the same sum for each axis, so the two must change
// together.
void CharacterEditorState::placeCharacter(Character& target) const {
    target.setPosition(at(target.positionArray, 0) + OFFSET_X + 100, at(target.positionArray, 1));
}

// Opens the character named by daAnim, building it and its ghost anew. asOpponent is the opposite
// of the "Playable Character" box, and is inverted again for the Character constructor.
void CharacterEditorState::loadChar(bool asOpponent, bool rebuildOffsetList) {
    // readOpenedFile replaces unknownKeys_ before it knows whether the file is good, so the old
    // keys are held here.
    const Dynamic keptUnknown = unknownKeys_;
    // A refused file stops the load only when there is a character to fall back on. On the first
    // load the code goes on and builds one from the name, since the rest of the editor needs
    // char_.
    if (!readOpenedFile() && char_) {
        // A broken file leaves the character on screen, its name and its kept keys as they were.
        unknownKeys_ = keptUnknown;
        // The drop-down has already set daAnim to the refused name. Left so, the next save would
        // suggest that name for the character still on screen.
        daAnim = char_->curCharacter;
        if (charDropDown) charDropDown->set_selectedLabel(daAnim);
        return;
    }
    // When char_ is not yet set, the notice may have been raised by the read just above, so it is
    // left showing.
    if (notice_ && char_) notice_->hide();

    // This destroys the old pair, though char_ and ghostChar still point to them until they are
    // replaced below.
    emptyLayer(*charLayer);
    ghostChar = std::make_shared<Character>(0, 0, daAnim, !asOpponent, true);
    ghostChar->debugMode = true;
    ghostChar->alpha = 0.6;

    char_ = std::make_shared<Character>(0, 0, daAnim, !asOpponent, true);
    if (!char_->animationsArray.empty()) char_->playAnim(char_->animationsArray[0].anim, true);
    char_->debugMode = true;

    // The ghost is added first, so the character is drawn over it.
    charLayer->add(ghostChar);
    charLayer->add(char_);
    placeCharacter(*char_);

    // These calls all read the new char_, so they come after it is built and placed.
    if (rebuildOffsetList) genBoyOffsets();
    reloadCharacterOptions();
    reloadBGs();
    updatePointerPos();
}

void CharacterEditorState::addAnimationTo(Character& target, const CharacterAnimation& a) const {
    // An empty index list counts as none. addUpdateAnimation stores an empty list when the field
    // holds no indices, and such an animation must take every frame with the prefix.
    if (a.indices && !a.indices->empty()) target.animation->addByIndices(a.anim, a.name, *a.indices, "", a.fps, a.loop);
    else target.animation->addByPrefix(a.anim, a.name, a.fps, a.loop);
}

// Loads the sheet named by imageFile and registers the animations on it again from
// animationsArray, then goes back to the animation that was playing.
void CharacterEditorState::reloadCharacterImage() {
    // Copied before loadSheet, because the current animation may not outlast the change of sheet.
    const std::string playing = char_->animation->name();
    char_->loadSheet(char_->imageFile);
    if (!char_->animationsArray.empty()) {
        for (const CharacterAnimation& a : char_->animationsArray) addAnimationTo(*char_, a);
    } else {
        // With no animations listed, one is registered so that there is something to show.
        char_->quickAnimAdd("idle", "BF idle dance");
    }
    if (!playing.empty()) char_->playAnim(playing, true);
    else char_->dance();
    // The blank label must be set before reloadGhost, which reads it and hides the ghost.
    if (ghostDropDown) ghostDropDown->set_selectedLabel(std::string());
    reloadGhost();
}

void CharacterEditorState::reloadGhost() {
    ghostChar->setFrames(char_->frames());
    for (const CharacterAnimation& a : char_->animationsArray) {
        addAnimationTo(*ghostChar, a);
        // Offsets need both x and y; a shorter list is passed over.
        if (a.offsets && a.offsets->size() > 1) ghostChar->addOffset(a.anim, (*a.offsets)[0], (*a.offsets)[1]);
    }
    // The look with a ghost is set first, and undone below when no ghost is chosen.
    char_->alpha = 0.85;
    ghostChar->visible = true;
    if (!ghostDropDown || ghostDropDown->selectedLabel().empty()) {
        ghostChar->visible = false;
        char_->alpha = 1;
    }
    ghostChar->color = 0xFF666688;
    ghostChar->antialiasing = char_->antialiasing;
}

void CharacterEditorState::reloadAnimationDropDown() {
    std::vector<std::string> anims;
    // The blank first entry means no ghost. It puts this list one ahead of the animations, so id 3
    // here is animation 2; the drop-down's callback subtracts the one.
    std::vector<std::string> ghostAnims = {""};
    for (const CharacterAnimation& a : char_->animationsArray) {
        anims.push_back(a.anim);
        ghostAnims.push_back(a.anim);
    }
    // The placeholder gets the first id, but the callback ignores it because animationsArray is
    // empty.
    if (anims.empty()) anims.push_back("NO ANIMATIONS");
    if (animationDropDown) animationDropDown->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray(anims, true));
    if (ghostDropDown) ghostDropDown->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray(ghostAnims, true));
    reloadGhost();
}

void CharacterEditorState::reloadCharacterDropDown() {
    characterList.clear();
    std::set<std::string> seen;
    std::vector<std::string> folders = {Paths::confine("mods/", "", "characters/")};
    // Folder names come from the mod list and the hub: each is joined through the confinement.
    if (!Paths::currentModDirectory.empty())
        folders.push_back(Paths::confine("mods/", Paths::currentModDirectory, "characters/"));
    folders.push_back(Paths::getPreloadPath("characters/"));
    for (const std::string& mod : Paths::getGlobalMods())
        folders.push_back(Paths::confine("mods/", mod, "characters/"));
    for (const std::string& folder : folders) {
        if (folder.empty() || !FileSystem::isDirectory(folder)) continue;
        for (const std::string& entry : FileSystem::readDirectory(folder)) {
            if (FileSystem::isDirectory(folder + entry) || !StringTools::endsWith(entry, ".json")) continue;
            const std::string name = entry.substr(0, entry.size() - 5);
            // The first folder to hold a name wins, so a name found in several folders is listed
            // once. The place in characterList is also the id the drop-down's callback looks up.
            if (seen.insert(name).second) characterList.push_back(name);
        }
    }
    if (charDropDown) {
        charDropDown->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray(characterList, true));
        charDropDown->set_selectedLabel(daAnim);
    }
}

void CharacterEditorState::reloadCharacterOptions() {
    // The first load can come before the panels exist. Once the box is set, the widgets of its
    // Character page are used without a check, so they must have been built by then.
    if (!UI_characterbox) return;
    imageInputText->setText(char_->imageFile);
    healthIconInputText->setText(char_->healthIcon.value_or("bf"));
    singDurationStepper->setValue(char_->singDuration);
    scaleStepper->setValue(char_->jsonScale);
    // This is the flip as the file has it. flipX is the one on screen, which is inverted for a
    // player.
    flipXCheckBox->setChecked(char_->originalFlipX);
    noAntialiasingCheckBox->setChecked(char_->noAntialiasing);
    resetHealthBarColor();
    leHealthIcon->changeIcon(healthIconInputText->text());
    positionXStepper->setValue(at(char_->positionArray, 0));
    positionYStepper->setValue(at(char_->positionArray, 1));
    positionCameraXStepper->setValue(at(char_->cameraPosition, 0));
    positionCameraYStepper->setValue(at(char_->cameraPosition, 1));
    reloadAnimationDropDown();
    updatePresence();
}

void CharacterEditorState::tintHealthBar() {
    const std::vector<int>& c = char_->healthColorArray;
    // Packs opaque ARGB: {49, 176, 209} becomes 0xFF31B0D1. Missing parts count as 0, so an empty
    // list gives black.
    healthBarBG->color = FlxColor(0xFF000000u | uint32_t(clampByte(at(c, 0))) << 16 |
                                  uint32_t(clampByte(at(c, 1))) << 8 | uint32_t(clampByte(at(c, 2))));
    if (healthBarFill_) healthBarFill_->color = healthBarBG->color;
}

void CharacterEditorState::resetHealthBarColor() {
    const std::vector<int>& c = char_->healthColorArray;
    healthColorStepperR->setValue(at(c, 0));
    healthColorStepperG->setValue(at(c, 1));
    healthColorStepperB->setValue(at(c, 2));
    tintHealthBar();
}

// Lists one line for each entry of animOffsets, 18 pixels apart: the first at y 20, the third at y
// 56. Call it again after any change to the offsets, as the lines are plain text.
void CharacterEditorState::genBoyOffsets() {
    emptyLayer(*dumbTexts);
    int i = 0;
    for (const auto& [name, pair] : char_->animOffsets) {
        auto line = std::make_shared<FlxText>(10, 20 + 18 * i, 0, name + ": " + offsetText(pair), 15);
        line->setFormat("", 16, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
        line->scrollFactor = FlxPoint(0, 0);
        line->setBorderSize(1);
        dumbTexts->add(line);
        line->cameras = {camHUD};
        ++i;
    }
    textAnim->visible = true;
    if (dumbTexts->length() == 0) {
        auto line = std::make_shared<FlxText>(10, 38, 0, "ERROR! No animations found.", 15);
        line->scrollFactor = FlxPoint(0, 0);
        line->setBorderSize(1);
        dumbTexts->add(line);
        line->cameras = {camHUD};
        textAnim->visible = false;
    }
}

// The pointer leads into animationsArray, so it holds only until an animation is added or removed.
CharacterAnimation* CharacterEditorState::findAnimationByName(const std::string& name) {
    if (!char_) return nullptr;
    for (CharacterAnimation& a : char_->animationsArray)
        if (a.anim == name) return &a;
    return nullptr;
}

// Gives the index of the first listed animation that has frames, or -1. An entry whose prefix
// matches nothing in the sheet is passed over.
int CharacterEditorState::firstPlayableAnimation() const {
    for (size_t i = 0; i < char_->animationsArray.size(); ++i)
        if (hasFrames(*char_, char_->animationsArray[i].anim)) return int(i);
    return -1;
}
