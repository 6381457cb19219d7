/*
 * Finds FlxKey codes from key names and from SDL key events, and names from codes. One name table
 * fills two maps on first use, and the name functions search those. For an event, fromSdl first
 * asks fromKeycode what the active layout says the key is, and only if that gives NONE asks
 * fromScancode where the key sits on the keyboard. Both SDL paths work out letters and most digits
 * by offset, so those FlxKey codes have to stay consecutive.
 */
#include "input/FlxKey.h"

#include <SDL.h>

#include <cctype>

namespace {

struct KeyName {
    int code;
    const char* name;
};

// Both maps are filled from these rows, so a key added here can be found by code and by name. A
// key that should also answer to SDL events needs a case, or a place in a range, in fromKeycode.
// If two rows shared a code or a name, emplace would keep the first one.
constexpr KeyName KEY_NAMES[] = {
    {FlxKey::ANY, "ANY"},
    {FlxKey::BACKSPACE, "BACKSPACE"},
    {FlxKey::TAB, "TAB"},
    {FlxKey::ENTER, "ENTER"},
    {FlxKey::SHIFT, "SHIFT"},
    {FlxKey::CONTROL, "CONTROL"},
    {FlxKey::ALT, "ALT"},
    {FlxKey::CAPSLOCK, "CAPSLOCK"},
    {FlxKey::ESCAPE, "ESCAPE"},
    {FlxKey::SPACE, "SPACE"},
    {FlxKey::PAGEUP, "PAGEUP"},
    {FlxKey::PAGEDOWN, "PAGEDOWN"},
    {FlxKey::END, "END"},
    {FlxKey::HOME, "HOME"},
    {FlxKey::LEFT, "LEFT"},
    {FlxKey::UP, "UP"},
    {FlxKey::RIGHT, "RIGHT"},
    {FlxKey::DOWN, "DOWN"},
    {FlxKey::INSERT, "INSERT"},
    {FlxKey::DELETE, "DELETE"},
    {FlxKey::ZERO, "ZERO"},
    {FlxKey::ONE, "ONE"},
    {FlxKey::TWO, "TWO"},
    {FlxKey::THREE, "THREE"},
    {FlxKey::FOUR, "FOUR"},
    {FlxKey::FIVE, "FIVE"},
    {FlxKey::SIX, "SIX"},
    {FlxKey::SEVEN, "SEVEN"},
    {FlxKey::EIGHT, "EIGHT"},
    {FlxKey::NINE, "NINE"},
    {FlxKey::A, "A"},
    {FlxKey::B, "B"},
    {FlxKey::C, "C"},
    {FlxKey::D, "D"},
    {FlxKey::E, "E"},
    {FlxKey::F, "F"},
    {FlxKey::G, "G"},
    {FlxKey::H, "H"},
    {FlxKey::I, "I"},
    {FlxKey::J, "J"},
    {FlxKey::K, "K"},
    {FlxKey::L, "L"},
    {FlxKey::M, "M"},
    {FlxKey::N, "N"},
    {FlxKey::O, "O"},
    {FlxKey::P, "P"},
    {FlxKey::Q, "Q"},
    {FlxKey::R, "R"},
    {FlxKey::S, "S"},
    {FlxKey::T, "T"},
    {FlxKey::U, "U"},
    {FlxKey::V, "V"},
    {FlxKey::W, "W"},
    {FlxKey::X, "X"},
    {FlxKey::Y, "Y"},
    {FlxKey::Z, "Z"},
    {FlxKey::NUMPADZERO, "NUMPADZERO"},
    {FlxKey::NUMPADONE, "NUMPADONE"},
    {FlxKey::NUMPADTWO, "NUMPADTWO"},
    {FlxKey::NUMPADTHREE, "NUMPADTHREE"},
    {FlxKey::NUMPADFOUR, "NUMPADFOUR"},
    {FlxKey::NUMPADFIVE, "NUMPADFIVE"},
    {FlxKey::NUMPADSIX, "NUMPADSIX"},
    {FlxKey::NUMPADSEVEN, "NUMPADSEVEN"},
    {FlxKey::NUMPADEIGHT, "NUMPADEIGHT"},
    {FlxKey::NUMPADNINE, "NUMPADNINE"},
    {FlxKey::NUMPADMULTIPLY, "NUMPADMULTIPLY"},
    {FlxKey::NUMPADPLUS, "NUMPADPLUS"},
    {FlxKey::NUMPADMINUS, "NUMPADMINUS"},
    {FlxKey::NUMPADPERIOD, "NUMPADPERIOD"},
    {FlxKey::F1, "F1"},
    {FlxKey::F2, "F2"},
    {FlxKey::F3, "F3"},
    {FlxKey::F4, "F4"},
    {FlxKey::F5, "F5"},
    {FlxKey::F6, "F6"},
    {FlxKey::F7, "F7"},
    {FlxKey::F8, "F8"},
    {FlxKey::F9, "F9"},
    {FlxKey::F10, "F10"},
    {FlxKey::F11, "F11"},
    {FlxKey::F12, "F12"},
    {FlxKey::SEMICOLON, "SEMICOLON"},
    {FlxKey::PLUS, "PLUS"},
    {FlxKey::COMMA, "COMMA"},
    {FlxKey::MINUS, "MINUS"},
    {FlxKey::PERIOD, "PERIOD"},
    {FlxKey::SLASH, "SLASH"},
    {FlxKey::GRAVEACCENT, "GRAVEACCENT"},
    {FlxKey::LBRACKET, "LBRACKET"},
    {FlxKey::BACKSLASH, "BACKSLASH"},
    {FlxKey::RBRACKET, "RBRACKET"},
    {FlxKey::QUOTE, "QUOTE"},
    {FlxKey::PRINTSCREEN, "PRINTSCREEN"},
};

// Maps by the symbol the layout gives the key, so on a French keyboard the key labelled A is A
// although it sits where a US keyboard has Q.
int fromKeycode(SDL_Keycode sym) {
    // SDL's letter keycodes are the lower-case ASCII characters, so the distance from SDLK_a is
    // the letter's index: SDLK_c gives 2, hence FlxKey::A + 2. This holds only while the FlxKey
    // letters run on without gaps.
    if (sym >= SDLK_a && sym <= SDLK_z) return FlxKey::A + (sym - SDLK_a);
    // ASCII digits start at 0, so SDLK_7 gives ZERO + 7. Scancodes order their digits differently,
    // see fromScancode.
    if (sym >= SDLK_0 && sym <= SDLK_9) return FlxKey::ZERO + (sym - SDLK_0);
    // F13 and above fall outside this range and have no case below, so they end as NONE.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return FlxKey::F1 + (sym - SDLK_F1);
    switch (sym) {
        case SDLK_BACKSPACE:
            return FlxKey::BACKSPACE;
        case SDLK_TAB:
            return FlxKey::TAB;
        case SDLK_RETURN:
            return FlxKey::ENTER;
        // The keypad's Enter is folded into ENTER, whereas the keypad digits and signs below keep
        // codes of their own.
        case SDLK_KP_ENTER:
            return FlxKey::ENTER;
        // Left and right modifiers share one code, here and for control and alt, so a caller
        // cannot tell the sides apart from the result.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return FlxKey::SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return FlxKey::CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return FlxKey::ALT;
        case SDLK_CAPSLOCK:
            return FlxKey::CAPSLOCK;
        case SDLK_ESCAPE:
            return FlxKey::ESCAPE;
        case SDLK_SPACE:
            return FlxKey::SPACE;
        case SDLK_PAGEUP:
            return FlxKey::PAGEUP;
        case SDLK_PAGEDOWN:
            return FlxKey::PAGEDOWN;
        case SDLK_END:
            return FlxKey::END;
        case SDLK_HOME:
            return FlxKey::HOME;
        case SDLK_LEFT:
            return FlxKey::LEFT;
        case SDLK_UP:
            return FlxKey::UP;
        case SDLK_RIGHT:
            return FlxKey::RIGHT;
        case SDLK_DOWN:
            return FlxKey::DOWN;
        case SDLK_INSERT:
            return FlxKey::INSERT;
        case SDLK_DELETE:
            return FlxKey::DELETE;
        // Keypad digits are listed one by one because SDL numbers them 1 to 9 and then 0, so an
        // offset from KP_0 would not work.
        case SDLK_KP_0:
            return FlxKey::NUMPADZERO;
        case SDLK_KP_1:
            return FlxKey::NUMPADONE;
        case SDLK_KP_2:
            return FlxKey::NUMPADTWO;
        case SDLK_KP_3:
            return FlxKey::NUMPADTHREE;
        case SDLK_KP_4:
            return FlxKey::NUMPADFOUR;
        case SDLK_KP_5:
            return FlxKey::NUMPADFIVE;
        case SDLK_KP_6:
            return FlxKey::NUMPADSIX;
        case SDLK_KP_7:
            return FlxKey::NUMPADSEVEN;
        case SDLK_KP_8:
            return FlxKey::NUMPADEIGHT;
        case SDLK_KP_9:
            return FlxKey::NUMPADNINE;
        case SDLK_KP_MULTIPLY:
            return FlxKey::NUMPADMULTIPLY;
        case SDLK_KP_PLUS:
            return FlxKey::NUMPADPLUS;
        case SDLK_KP_MINUS:
            return FlxKey::NUMPADMINUS;
        case SDLK_KP_PERIOD:
            return FlxKey::NUMPADPERIOD;
        case SDLK_SEMICOLON:
            return FlxKey::SEMICOLON;
        // The key right of 0 on a US layout: "=" unshifted, "+" shifted.
        case SDLK_EQUALS:
            return FlxKey::PLUS;
        // Some layouts, German among them, have "+" unshifted on a key of its own, which SDL
        // reports with this keycode.
        case SDLK_PLUS:
            return FlxKey::PLUS;
        case SDLK_COMMA:
            return FlxKey::COMMA;
        case SDLK_MINUS:
            return FlxKey::MINUS;
        case SDLK_PERIOD:
            return FlxKey::PERIOD;
        case SDLK_SLASH:
            return FlxKey::SLASH;
        case SDLK_BACKQUOTE:
            return FlxKey::GRAVEACCENT;
        case SDLK_LEFTBRACKET:
            return FlxKey::LBRACKET;
        case SDLK_BACKSLASH:
            return FlxKey::BACKSLASH;
        case SDLK_RIGHTBRACKET:
            return FlxKey::RBRACKET;
        case SDLK_QUOTE:
            return FlxKey::QUOTE;
        case SDLK_PRINTSCREEN:
            return FlxKey::PRINTSCREEN;
        // NONE also tells fromSdl to try the physical position next.
        default:
            return FlxKey::NONE;
    }
}

// Physical positions, for layouts whose key at a position has no code of its own
// (for example a letter with an accent where a US layout has ";").
int fromScancode(SDL_Scancode sc) {
    // SDL numbers the letter positions alphabetically, not in keyboard rows, so the offset works
    // as it does for keycodes. The letter found is the one a US layout has at that position.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return FlxKey::A + (sc - SDL_SCANCODE_A);
    // Scancodes run from 1 to 9 and put 0 after 9, so the base is ONE and 0 has its own case
    // below: the position of 7 is 6 past that of 1, giving ONE + 6. This serves layouts such as
    // French, where the unshifted top row types "&" and accented letters instead of digits.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return FlxKey::ONE + (sc - SDL_SCANCODE_1);
    switch (sc) {
        case SDL_SCANCODE_0:
            return FlxKey::ZERO;
        case SDL_SCANCODE_SEMICOLON:
            return FlxKey::SEMICOLON;
        case SDL_SCANCODE_EQUALS:
            return FlxKey::PLUS;
        case SDL_SCANCODE_COMMA:
            return FlxKey::COMMA;
        case SDL_SCANCODE_MINUS:
            return FlxKey::MINUS;
        case SDL_SCANCODE_PERIOD:
            return FlxKey::PERIOD;
        case SDL_SCANCODE_SLASH:
            return FlxKey::SLASH;
        case SDL_SCANCODE_GRAVE:
            return FlxKey::GRAVEACCENT;
        case SDL_SCANCODE_LEFTBRACKET:
            return FlxKey::LBRACKET;
        case SDL_SCANCODE_BACKSLASH:
            return FlxKey::BACKSLASH;
        // The additional key that ISO keyboards have beside the left shift. A German layout types
        // "<" there, which has no case in fromKeycode, so the key arrives here and counts as
        // BACKSLASH.
        case SDL_SCANCODE_NONUSBACKSLASH:
            return FlxKey::BACKSLASH;
        case SDL_SCANCODE_RIGHTBRACKET:
            return FlxKey::RBRACKET;
        case SDL_SCANCODE_APOSTROPHE:
            return FlxKey::QUOTE;
        default:
            // For keys that type no character, SDL's keycode is the scancode with a marker bit
            // set, which this macro adds. The F5 position thus becomes SDLK_F5 and is resolved by
            // the range in fromKeycode. The call cannot loop, as fromKeycode never calls back.
            return fromKeycode(SDL_SCANCODE_TO_KEYCODE(sc));
    }
}

}  // namespace

// The map is built on the first call, once even if several threads arrive together, and later
// calls return the same object.
const std::map<int, std::string>& FlxKey::toStringMap() {
    static const std::map<int, std::string> map = [] {
        std::map<int, std::string> m;
        for (const KeyName& k : KEY_NAMES) m.emplace(k.code, k.name);
        return m;
    }();
    return map;
}

const std::map<std::string, int, std::less<>>& FlxKey::fromStringMap() {
    // The transparent std::less<> allows a search by string_view without making a temporary
    // std::string.
    static const std::map<std::string, int, std::less<>> map = [] {
        std::map<std::string, int, std::less<>> m;
        for (const KeyName& k : KEY_NAMES) m.emplace(k.name, k.code);
        // NONE is missing from the table, so it is added in this direction only: its name can be
        // read, but the table offers no name to write for it.
        m.emplace("NONE", NONE);
        return m;
    }();
    return map;
}

// The returned view refers to text owned by the static map, so it does not dangle when this
// function returns.
std::optional<std::string_view> FlxKey::toString(int code) {
    const auto& map = toStringMap();
    auto it = map.find(code);
    if (it == map.end()) return std::nullopt;
    return std::string_view(it->second);
}

// An empty result means an unknown name, while "NONE" gives a result that holds NONE. Callers that
// must tell a mistyped name from a deliberate NONE need this function, since fromString returns
// NONE for both.
std::optional<int> FlxKey::lookup(std::string_view exactName) {
    const auto& map = fromStringMap();
    auto it = map.find(exactName);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// Works on an upper-cased copy, so "escape" and "Escape" both find ESCAPE.
int FlxKey::fromString(std::string_view name) {
    std::string upper(name);
    // The step through unsigned char keeps bytes above 127 from reaching toupper as negative
    // numbers, for which its behaviour is undefined.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return lookup(upper).value_or(NONE);
}

// The layout's symbol wins over the position. On a German keyboard the key right of L has the
// keycode of an accented o, which fromKeycode does not know, so its position decides and the
// result is SEMICOLON.
int FlxKey::fromSdl(int32_t sdlKeycode, int sdlScancode) {
    int code = fromKeycode(static_cast<SDL_Keycode>(sdlKeycode));
    // The bounds leave out SDL_SCANCODE_UNKNOWN and anything from SDL_NUM_SCANCODES up, so only
    // numbers within SDL's scancode range are cast to the enum. If the position is unknown too,
    // the result stays NONE.
    if (code == NONE && sdlScancode > SDL_SCANCODE_UNKNOWN && sdlScancode < SDL_NUM_SCANCODES)
        code = fromScancode(static_cast<SDL_Scancode>(sdlScancode));
    return code;
}
