/*
 * Turns a key code into a label by trying the narrowest rule first: a fixed short name, then a
 * digit, then a numpad digit, and last the key's general name with its letters recased.
 */
#include "InputFormatter.h"

#include "core/ClassBuilder.h"
#include "input/FlxKey.h"

#include <cctype>

namespace {

// Keys too long for a binding cell, or clearer as their symbol.
const char* fixedName(int key) {
    // A null result means that the key has no fixed name and the caller goes on to its other
    // rules.
    switch (key) {
        case FlxKey::NONE:
            return "---";
        case FlxKey::BACKSPACE:
            return "BckSpc";
        case FlxKey::CONTROL:
            return "Ctrl";
        case FlxKey::ALT:
            return "Alt";
        case FlxKey::CAPSLOCK:
            return "Caps";
        case FlxKey::PAGEUP:
            return "PgUp";
        case FlxKey::PAGEDOWN:
            return "PgDown";
        case FlxKey::NUMPADMULTIPLY:
            return "#*";
        case FlxKey::NUMPADPLUS:
            return "#+";
        case FlxKey::NUMPADMINUS:
            return "#-";
        case FlxKey::NUMPADPERIOD:
            return "#.";
        case FlxKey::SEMICOLON:
            return ";";
        case FlxKey::COMMA:
            return ",";
        case FlxKey::PERIOD:
            return ".";
        case FlxKey::GRAVEACCENT:
            return "`";
        case FlxKey::LBRACKET:
            return "[";
        case FlxKey::RBRACKET:
            return "]";
        case FlxKey::QUOTE:
            return "'";
        case FlxKey::PRINTSCREEN:
            return "PrtScrn";
        default:
            return nullptr;
    }
}

}  // namespace

REFLECT_CLASS(InputFormatter, "InputFormatter").staticMethod(REFLECTED(InputFormatter::getKeyName));

std::string InputFormatter::getKeyName(int key) {
    if (const char* name = fixedName(key)) return name;
    // This relies on the digit codes lying in one unbroken run: the code three above ZERO gives
    // "3".
    if (key >= FlxKey::ZERO && key <= FlxKey::NINE)
        return std::string(1, static_cast<char>('0' + (key - FlxKey::ZERO)));
    // The "#" marks the numpad, as in the fixed names, so that its 3 reads "#3" and differs from
    // the 3 of the top row.
    if (key >= FlxKey::NUMPADZERO && key <= FlxKey::NUMPADNINE)
        return std::string("#") + static_cast<char>('0' + (key - FlxKey::NUMPADZERO));

    const auto name = FlxKey::toString(key);
    // A code without a name becomes the text "null", so it ends in the same "---" as a key whose
    // name really is that.
    std::string text = name ? std::string(*name) : std::string("null");
    std::string lower = text;
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The empty case has to leave here, as the next step writes to the first letter.
    if (lower.empty() || lower == "null") return "---";
    // First letter upper case, the rest lower case.
    lower[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(lower[0])));
    return lower;
}
