// A dialogue portrait file, built into the portrait a dialogue line names, then played in each of
// its expressions.
#include "FuzzGame.h"

#include "DialogueCharacter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    static const bool sheet = [] {
        fuzz::writeSheet("dialogue/");
        return true;
    }();
    (void)sheet;
    fuzz::writeFile("mods/images/dialogue/fuzzed.json", std::string_view(reinterpret_cast<const char*>(data), size));
    DialogueCharacter portrait(0, 0, std::string("fuzzed"));
    std::vector<std::string> names;
    for (const auto& [name, anim] : portrait.dialogueAnimations) names.push_back(name);
    for (const std::string& name : names) {
        portrait.playAnim(name, false);
        portrait.playAnim(name, true);
        portrait.animationIsLoop();
    }
    portrait.playAnim(std::nullopt);
    portrait.update(0.05);
    portrait.dialoguePos();
    portrait.position(0);
    portrait.position(1);
    return 0;
}
