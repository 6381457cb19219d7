/*
 * Turns alignment words into the enum and back, with LEFT as the fallback in both directions, so
 * each of the four values survives a trip through its word.
 */
#include "gfx/text/TextStyle.h"

#include <cctype>

FlxTextAlign flxTextAlignFromString(std::string_view word) {
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.front()))) word.remove_prefix(1);
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.remove_suffix(1);
    std::string lower(word);
    // The cast to unsigned char matters: tolower is undefined for a negative char, which bytes
    // above 127 can be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "center") return FlxTextAlign::CENTER;
    if (lower == "right") return FlxTextAlign::RIGHT;
    if (lower == "justify") return FlxTextAlign::JUSTIFY;
    return FlxTextAlign::LEFT;
}

std::string_view flxTextAlignToString(FlxTextAlign align) {
    switch (align) {
        case FlxTextAlign::CENTER:
            return "center";
        case FlxTextAlign::RIGHT:
            return "right";
        case FlxTextAlign::JUSTIFY:
            return "justify";
        case FlxTextAlign::LEFT:
            break;
    }
    return "left";
}
