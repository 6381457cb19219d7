// A packer text description (lines "name = x y width height") beside a sheet, read through the atlas cache as sprites
// read it; the frames are then played the way a character plays its animations.
#include "FuzzGame.h"

#include "Paths.h"

#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    static const bool sheet = [] {
        fuzz::writeFile("mods/images/fuzzed.png", fuzz::sheetPng(64, 64));
        return true;
    }();
    (void)sheet;
    fuzz::writeFile("mods/images/fuzzed.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    std::shared_ptr<FlxAtlasFrames> frames = Paths::getPackerAtlas("fuzzed");
    if (!frames || frames->frames.empty()) return 0;
    FlxSprite sprite;
    sprite.setFrames(frames);
    sprite.animation->addByPrefix("all", "", 24, false);
    sprite.animation->play("all", true);
    for (int i = 0; i < 4; ++i) sprite.update(0.05);
    sprite.updateHitbox();
    return 0;
}
