// A menu-character file, built into one of a week's characters in the story menu, then changed
// away and back as the menu does between weeks.
#include "FuzzGame.h"

#include "MenuCharacter.h"

#include "flixel/animation/FlxAnimationController.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    static const bool sheet = [] {
        fuzz::writeSheet("menucharacters/");
        return true;
    }();
    (void)sheet;
    fuzz::writeFile("mods/images/menucharacters/fuzzed.json",
                    std::string_view(reinterpret_cast<const char*>(data), size));
    MenuCharacter character(0, std::string("fuzzed"));
    if (character.hasConfirmAnimation) character.animation->play("confirm", true);
    character.update(0.05);
    character.changeCharacter(std::string(""));
    character.changeCharacter(std::string("fuzzed"));
    return 0;
}
