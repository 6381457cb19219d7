#include "HealthIcon.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "flixel/animation/FlxAnimationController.h"
#include "sys/AssetLibrary.h"

#include <cmath>

REFLECT_CLASS(HealthIcon, "HealthIcon", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<HealthIcon>(textOr(a, 0, "bf"), boolOr(a, 1, false));
    })
    .propertyFn(
        "sprTracker", [](HealthIcon& icon) { return dynamicOf(icon.sprTracker.lock()); },
        [](HealthIcon& icon, const Dynamic& v) { icon.sprTracker = dynamicShared<FlxSprite>(v); })
    .field(REFLECTED(HealthIcon::isOldIcon))
    .field(REFLECTED(HealthIcon::isPlayer))
    .field("char", &HealthIcon::iconChar)
    .field(REFLECTED(HealthIcon::iconOffsets))
    .method(REFLECTED(HealthIcon::update))
    .method(REFLECTED(HealthIcon::updateHitbox))
    .method(REFLECTED(HealthIcon::swapOldIcon))
    .method(REFLECTED(HealthIcon::changeIcon))
    .method(REFLECTED(HealthIcon::getCharacter));

HealthIcon::HealthIcon(const std::string& character, bool isPlayerIn) : FlxSprite(0, 0) {
    isOldIcon = character == "bf-old";
    // Must be set before changeIcon, which passes it on as the mirroring of the animation.
    isPlayer = isPlayerIn;
    changeIcon(character);
    scrollFactor.set(0, 0);
}

void HealthIcon::swapOldIcon() {
    // Flipped first, because the new state chooses the name to load.
    isOldIcon = !isOldIcon;
    changeIcon(isOldIcon ? "bf-old" : "bf");
}

void HealthIcon::changeIcon(const std::string& character) {
    // iconChar holds the requested name even when the face stands in, so asking again for a
    // missing icon neither searches nor traces a second time.
    if (character == iconChar) return;

    // The name comes from a character file or a chart: it must stay one file in the icons folder.
    const bool nameable = Paths::isValidName(character + ".png");
    missingLine.clear();
    if (!nameable) missingLine = "HealthIcon: \"" + character + "\" cannot name an icon; the face icon stands in";
    std::string name = "icons/" + character;
    // Tries two names: for "dad", icons/dad.png and then icons/icon-dad.png. A name that failed
    // the check goes straight to the face without a file lookup.
    if (!nameable || !Paths::fileExists("images/" + name + ".png", AssetType::IMAGE)) name = "icons/icon-" + character;
    if (!nameable || !Paths::fileExists("images/" + name + ".png", AssetType::IMAGE)) {
        if (nameable)
            missingLine = "HealthIcon: no image images/icons/" + character + ".png or images/icons/icon-" + character +
                          ".png in " + Paths::searchedFolders() + "; the face icon stands in";
        name = "icons/icon-face";
    }
    if (tellsMissing && !missingLine.empty()) trace(missingLine);

    std::shared_ptr<FlxGraphic> file = Paths::image(name);
    // Two frames need a sheet at least 2 pixels wide; a width of 1 would give frames of width 0.
    if (!file || file->width() < 2 || file->height() < 1) {
        // Nothing to show: the icon stays empty rather than keep another character's face.
        trace("HealthIcon: no usable image for the icon of \"" + character + "\" (tried images/" + name + ".png)");
        setFrames(nullptr);
    } else {
        loadGraphic(file);
        // Cuts the sheet into halves: a 300x150 image gives two frames of 150x150.
        loadGraphic(file, true, int(std::floor(file->width() / 2.0)), int(std::floor(double(file->height()))));
        // width is now that of one frame, so this must follow the cut and precede updateHitbox. A
        // 150 wide frame gives 0, a 200 wide one gives 25; both axes use the width.
        iconOffsets = {(width - 150) / 2, (width - 150) / 2};
        updateHitbox();

        // Frame rate 0 keeps the animation from advancing by itself, so the face changes when the
        // current frame is set.
        animation->add(character, {0, 1}, 0, false, isPlayer);
        animation->play(character);
    }
    iconChar = character;

    antialiasing = ClientPrefs::globalAntialiasing;
    if (character.ends_with("-pixel")) antialiasing = false;
}

void HealthIcon::update(double elapsed) {
    FlxSprite::update(elapsed);
    // With the tracker at x 100 and 200 wide, the icon goes to x 312. Once the tracker is gone the
    // icon stays where it was.
    if (const std::shared_ptr<FlxSprite> tracker = sprTracker.lock())
        setPosition(tracker->x + tracker->width + 12, tracker->y - 30);
}

void HealthIcon::updateHitbox() {
    // The base call computes its own offset, so iconOffsets must be written after it. Missing
    // entries count as 0, since the list can be replaced by name with a shorter one.
    FlxSprite::updateHitbox();
    offset.x = iconOffsets.size() > 0 ? iconOffsets[0] : 0;
    offset.y = iconOffsets.size() > 1 ? iconOffsets[1] : 0;
}
