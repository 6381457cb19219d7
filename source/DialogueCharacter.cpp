/*
 * Builds a speaker's portrait from a JSON file and plays its expressions. The constructor runs the
 * chain in order: reloadCharacterJson finds and parses the file into jsonFile, the sprite sheet it
 * names is set, and reloadAnimations registers a talking and an idle animation for each
 * expression. playAnim then picks one of the two and applies the offset stored for it, and
 * animationIsLoop tells from the playing animation's name which kind it is. Values of the wrong
 * type in the file read as empty text or 0, so a malformed portrait still yields a sprite.
 */
#include "DialogueCharacter.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxRandom.h"
#include "core/Json.h"
#include "core/Log.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "sys/FileSystem.h"

#include <cmath>
#include <vector>

REFLECT_CLASS(DialogueCharacter, "DialogueCharacter", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        const Dynamic name = argAt(a, 2);
        return std::make_shared<DialogueCharacter>(numberOr(a, 0, 0), numberOr(a, 1, 0),
                                                   name.isNull() ? std::nullopt
                                                                 : std::optional<std::string>(name.toString()));
    })
    .field(REFLECTED(DialogueCharacter::jsonFile))
    .field(REFLECTED(DialogueCharacter::dialogueAnimations))
    .field(REFLECTED(DialogueCharacter::startingPos))
    .field(REFLECTED(DialogueCharacter::isGhost))
    .field(REFLECTED(DialogueCharacter::curCharacter))
    .method(REFLECTED(DialogueCharacter::reloadCharacterJson))
    .method(REFLECTED(DialogueCharacter::reloadAnimations))
    .methodFn("playAnim", 2,
              [](DialogueCharacter& self, std::vector<Dynamic>& a) {
                  // A null script argument becomes nullopt, which makes playAnim choose a random
                  // expression.
                  const Dynamic name = argAt(a, 0);
                  self.playAnim(name.isNull() ? std::nullopt : std::optional<std::string>(name.toString()),
                                boolOr(a, 1, false));
                  return Dynamic();
              })
    .method(REFLECTED(DialogueCharacter::animationIsLoop))
    .staticField(REFLECTED(DialogueCharacter::IDLE_SUFFIX))
    .staticField(REFLECTED(DialogueCharacter::DEFAULT_CHARACTER))
    .staticField(REFLECTED(DialogueCharacter::DEFAULT_SCALE));

namespace {

const std::string PORTRAIT_FOLDER = "images/dialogue/";

// Element `index` of a two-number list from the file; what the file does not hold counts as 0.
double numberIn(const Dynamic& list, int index) {
    const Dynamic value = list.at(index);
    if (!value.isNumber()) return 0;
    const double number = value.toFloat();
    return std::isfinite(number) ? number : 0;
}

std::string textOf(const Dynamic& value) { return value.isString() ? value.asString() : std::string(); }

// The portrait file of `name` on disk under assets/, or "". A name that is not one path
// component is never looked up.
std::string assetPortrait(const std::string& name) {
    if (!Paths::isValidName(name)) return "";
    const std::string path = Paths::confine("assets/", "", PORTRAIT_FOLDER + name + ".json");
    return !path.empty() && FileSystem::exists(path) ? path : "";
}

// The same in the mod folders first.
std::string portraitFile(const std::string& name) {
    if (!Paths::isValidName(name)) return "";
    const std::string path = Paths::modFolders(PORTRAIT_FOLDER + name + ".json");
    return !path.empty() && FileSystem::exists(path) ? path : assetPortrait(name);
}

// Returns null both for an unreadable file and for JSON whose root is not an object;
// reloadCharacterJson turns that null into an empty record.
Dynamic readPortrait(const std::string& path) {
    const auto text = FileSystem::getText(path, FileKind::DATA);
    if (!text) {
        trace("Dialogue portrait " + path + ": the file cannot be read");
        return Dynamic();
    }
    JsonResult parsed = Json::parse(*text);
    if (!parsed.ok() || !parsed.value.isObject()) {
        trace("Dialogue portrait " + path + ": " + (parsed.ok() ? std::string("not a JSON object") : parsed.error));
        return Dynamic();
    }
    return parsed.value;
}

}  // namespace

DialogueCharacter::DialogueCharacter(double x, double y, const std::optional<std::string>& character)
    : FlxSprite(x, y) {
    // Keeps the requested name even when reloadCharacterJson falls back to the default portrait's
    // file.
    curCharacter = character.value_or(DEFAULT_CHARACTER);
    reloadCharacterJson(curCharacter);
    const std::string image = textOf(jsonFile["image"]);
    if (!image.empty()) setFrames(Paths::getSparrowAtlas("dialogue/" + image));
    else trace("Dialogue portrait " + curCharacter + ": no \"image\"");
    reloadAnimations();
    antialiasing = ClientPrefs::globalAntialiasing;
    // The file can only switch smoothing off: a missing, false or non-boolean value leaves the
    // player's preference in force.
    if (jsonFile["no_antialiasing"].isBool() && jsonFile["no_antialiasing"].asBool()) antialiasing = false;
}

// The default portrait replaces a missing file only. A file that exists but cannot be read or
// parsed gives an empty record instead. This fallback looks under assets/ alone, not in the mod
// folders.
void DialogueCharacter::reloadCharacterJson(const std::string& character) {
    std::string path = portraitFile(character);
    if (path.empty()) path = assetPortrait(DEFAULT_CHARACTER);
    jsonFile = path.empty() ? Dynamic() : readPortrait(path);
    if (path.empty()) trace("Dialogue portrait " + character + ": neither its file nor the default portrait's exists");
    // A portrait without a readable file stays an empty record: the box shows nothing for it.
    if (!jsonFile.isObject()) jsonFile = Dynamic::object();
}

// Works from the current jsonFile, so after reloadCharacterJson it has to run again for the
// expressions to match. Without an "animations" array the map stays empty.
void DialogueCharacter::reloadAnimations() {
    dialogueAnimations.clear();
    const Dynamic list = jsonFile["animations"];
    if (!list.isArray()) return;
    for (const Dynamic& anim : list.asArray()) {
        if (!anim.isObject()) continue;
        const std::string name = textOf(anim["anim"]);
        // isGhost is read here, at registration. The constructor registers with it still false, so
        // setting it later takes effect only at the next reloadAnimations.
        animation->addByPrefix(name, textOf(anim["loop_name"]), 24, isGhost);
        animation->addByPrefix(name + IDLE_SUFFIX, textOf(anim["idle_name"]), 24, true);
        // When two entries share an "anim" name, the later one replaces the earlier in the map.
        dialogueAnimations[name] = anim;
    }
}

// An absent or unknown name is replaced by a random expression. If the portrait has none, the name
// stays as given and the offset goes to 0 with a trace.
void DialogueCharacter::playAnim(const std::optional<std::string>& animName, bool playIdle) {
    std::string leAnim = animName.value_or("");
    if (!animName || dialogueAnimations.count(leAnim) == 0) {
        std::vector<std::string> names;
        for (const auto& [name, anim] : dialogueAnimations) names.push_back(textOf(anim["anim"]));
        // The emptiness check keeps the upper bound from becoming -1; with three names the bounds
        // are 0 and 2.
        if (!names.empty())
            leAnim = names[static_cast<size_t>(FlxG::random.int_(0, static_cast<int>(names.size()) - 1))];
    }

    const auto found = dialogueAnimations.find(leAnim);
    if (found != dialogueAnimations.end()) {
        const std::string loopName = textOf(found->second["loop_name"]);
        // An expression without a talking animation of its own is played as idle even if the
        // caller asked for talking: "talk" with an empty "loop_name" plays "talk-IDLE", and
        // animationIsLoop then reports false.
        if (loopName.empty() || loopName == textOf(found->second["idle_name"])) playIdle = true;
    }
    animation->play(playIdle ? leAnim + IDLE_SUFFIX : leAnim, false);

    if (found != dialogueAnimations.end()) {
        // playIdle may have been changed above, so the offsets are chosen after that and belong to
        // the animation really played.
        const Dynamic offsets = found->second[playIdle ? "idle_offsets" : "loop_offsets"];
        offset.set(numberIn(offsets, 0), numberIn(offsets, 1));
    } else {
        offset.set(0, 0);
        trace("Offsets not found! Dialogue character is badly formatted, anim: " + leAnim + ", " +
              (playIdle ? "idle anim" : "loop anim"));
    }
}

// Tests the end of the name: for "talk-IDLE" the last 5 of 9 characters are compared from position
// 4, giving false. The length check comes first because the unsigned subtraction would wrap for a
// shorter name. With no current animation the answer is also false.
bool DialogueCharacter::animationIsLoop() const {
    const FlxAnimation* current = animation->curAnim();
    if (!current) return false;
    const std::string& name = current->name;
    return !(name.size() >= IDLE_SUFFIX.size() &&
             name.compare(name.size() - IDLE_SUFFIX.size(), IDLE_SUFFIX.size(), IDLE_SUFFIX) == 0);
}

std::string DialogueCharacter::dialoguePos() const { return textOf(jsonFile["dialogue_pos"]); }

double DialogueCharacter::position(int index) const { return numberIn(jsonFile["position"], index); }
