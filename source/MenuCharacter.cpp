/*
 * Shows a character described by a JSON file, which names its atlas, animations, scale and offset.
 * Construction and later changes go through changeCharacter, which first resets what the previous
 * character left, then looks for the file, then applies it field by field. Missing or mistyped
 * optional fields fall back to plain values, while an unreadable file hides the sprite.
 */
#include "MenuCharacter.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"
#include "sys/FileSystem.h"

MenuCharacter::MenuCharacter(double x, const std::optional<std::string>& name) : FlxSprite(x, 0) {
    hasConfirmAnimation = false;
    changeCharacter(name);
}

void MenuCharacter::changeCharacter(const std::optional<std::string>& asked) {
    // No name means "bf", whereas an empty name is a request to show nobody.
    const std::string name = asked.value_or("bf");
    if (character && *character == name) return;

    // Recorded before loading, so a name whose file failed is not tried again until another one
    // has been asked for.
    character = name;
    antialiasing = ClientPrefs::globalAntialiasing;
    visible = true;
    // Undoes the previous character's scale, as a file without one sets none below.
    scale.set(1, 1);
    updateHitbox();
    hasConfirmAnimation = false;

    if (name.empty()) {
        visible = false;
        return;
    }

    // A name that is not one path component finds no file and falls back like a missing one.
    const std::string relative = Paths::isValidName(name) ? "images/menucharacters/" + name + ".json" : std::string();
    // The mod folders come first, then assets/, then the default character's file. That last path
    // is not checked here; a failed read below covers it.
    std::string path = relative.empty() ? std::string() : Paths::modFolders(relative);
    if (relative.empty() || !FileSystem::exists(path)) path = relative.empty() ? std::string() : "assets/" + relative;
    if (path.empty() || !FileSystem::exists(path)) path = "assets/images/menucharacters/" + DEFAULT_CHARACTER + ".json";

    const std::optional<std::string> text = FileSystem::getText(path, FileKind::DATA);
    if (!text) {
        trace("MenuCharacter: " + path + " cannot be read; the character is hidden");
        visible = false;
        return;
    }
    const JsonResult parsed = Json::parse(*text);
    if (!parsed.ok() || !parsed.value.isObject()) {
        trace("MenuCharacter: " + path + " is not a menu-character file" +
              (parsed.ok() ? std::string() : ": " + parsed.error) + "; the character is hidden");
        visible = false;
        return;
    }
    const DynObject& file = parsed.value.asObject();
    // A missing key and a value that is not text both read as an empty string.
    auto text_of = [&](const char* key) {
        const Dynamic* v = file.find(key);
        return v && v->isString() ? v->asString() : std::string();
    };

    setFrames(Paths::getSparrowAtlas("menucharacters/" + text_of("image")));
    const std::string idle = text_of("idle_anim");
    animation->addByPrefix("idle", idle, 24);

    const Dynamic* confirm = file.find("confirm_anim");
    // A confirm animation equal to the idle one does not count as having one.
    if (confirm && confirm->isString() && !confirm->asString().empty() && confirm->asString() != idle) {
        animation->addByPrefix("confirm", confirm->asString(), 24, false);
        // The prefix may match no frame of the atlas, so the flag is set only if the animation
        // really came about.
        if (animation->exists("confirm")) hasConfirmAnimation = true;
    }

    const Dynamic* flip = file.find("flipX");
    flipX = flip && flip->isBool() && flip->asBool();

    // A file without a scale keeps 1: a zero scale would leave the character invisible for no
    // reason the author could see.
    const Dynamic* scaleValue = file.find("scale");
    if (scaleValue && scaleValue->isNumber() && scaleValue->toFloat() != 1) {
        scale.set(scaleValue->toFloat(), scaleValue->toFloat());
        updateHitbox();
    }

    const Dynamic* position = file.find("position");
    double ox = 0, oy = 0;
    if (position && position->isArray()) {
        const DynArray& p = position->asArray();
        // Each coordinate is checked by itself: [10] gives an offset of 10 and 0.
        if (p.size() > 0 && p[0].isNumber()) ox = p[0].toFloat();
        if (p.size() > 1 && p[1].isNumber()) oy = p[1].toFloat();
    }
    // Must follow updateHitbox(), which sets the offset itself and would overwrite the file's
    // position.
    offset.set(ox, oy);

    animation->play("idle");
}

// Scripts may leave out both arguments and get x 0 and "bf".
REFLECT_CLASS(MenuCharacter, "MenuCharacter", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<MenuCharacter>(numberOr(a, 0, 0), optionalAt<std::string>(a, 1).value_or("bf"));
    })
    .staticField(REFLECTED(MenuCharacter::DEFAULT_CHARACTER))
    .field(REFLECTED(MenuCharacter::character))
    .field(REFLECTED(MenuCharacter::hasConfirmAnimation))
    .methodFn("changeCharacter", 1, [](MenuCharacter& self, std::vector<Dynamic>& a) {
        self.changeCharacter(optionalAt<std::string>(a, 0));
        return Dynamic();
    });
