/*
 * Turns one character of a text into an animated sprite: a shared table gives a character its
 * animation name and shift, and a style suffix completes the name. Alphabet consults the same
 * table to decide which characters to draw, then reads the letterOffset and width that the
 * constructor leaves behind. The sheet must be loaded before a glyph plays, and the hit box fitted
 * before the glyph is lowered, since each step uses the result of the one before. Access by name
 * goes through two conversions that copy the whole table.
 */
#include "AlphaCharacter.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/StringTools.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

#include <cctype>

namespace {

using Pair = std::array<double, 2>;

GlyphInfo glyph(std::optional<std::string> anim, std::optional<Pair> offsets, std::optional<Pair> offsetsBold) {
    return GlyphInfo{std::move(anim), offsets, offsetsBold};
}

// An entry without a value still counts as a drawable key. Alphabet subtracts the y shift times
// its scale from the letter's y, so a positive number raises the glyph: at scale 1 a normal "-"
// rises by 16, while a bold one, with -30, sinks by 30.
std::unordered_map<std::string, std::optional<GlyphInfo>> makeGlyphTable() {
    std::unordered_map<std::string, std::optional<GlyphInfo>> table;
    for (char c = 'a'; c <= 'z'; ++c) table[std::string(1, c)] = std::nullopt;
    for (char c = '0'; c <= '9'; ++c) table[std::string(1, c)] = std::nullopt;
    for (const char* plain : {"_", "#", "$", "%", "@", "[", "|"}) table[plain] = std::nullopt;

    const auto none = std::nullopt;
    table["&"] = glyph(none, none, Pair{0, 2});
    table["("] = glyph(none, none, Pair{0, 5});
    table[")"] = glyph(none, none, Pair{0, 5});
    table["*"] = glyph(none, Pair{0, 28}, none);
    table["+"] = glyph(none, Pair{0, 7}, Pair{0, -12});
    table["-"] = glyph(none, Pair{0, 16}, Pair{0, -30});
    table["<"] = glyph(none, none, Pair{0, 4});
    table[">"] = glyph(none, none, Pair{0, 4});
    table["'"] = glyph("apostrophe", Pair{0, 32}, none);
    table["\""] = glyph("quote", Pair{0, 32}, Pair{0, 0});
    table["!"] = glyph("exclamation", none, Pair{0, 10});
    table["?"] = glyph("question", none, Pair{0, 4});
    table["."] = glyph("period", none, Pair{0, -44});
    // These quote marks take three bytes each in UTF-8, so a key is one character but not always
    // one byte.
    table["\u275D"] = glyph("start quote", Pair{0, 24}, Pair{0, -5});
    table["\u275E"] = glyph("end quote", Pair{0, 24}, Pair{0, -5});
    table[":"] = glyph(none, Pair{0, 2}, none);
    table[";"] = glyph(none, Pair{0, -2}, none);
    table["]"] = glyph(none, Pair{0, -1}, none);
    table["^"] = glyph(none, Pair{0, 28}, none);
    table[","] = glyph("comma", Pair{0, -6}, none);
    table["\\"] = glyph("back slash", Pair{0, 0}, none);
    table["/"] = glyph("forward slash", Pair{0, 0}, none);
    table["~"] = glyph(none, Pair{0, 16}, none);
    return table;
}

std::string asciiLower(std::string text) {
    // The cast to unsigned char is required because std::tolower is undefined for negative values,
    // which bytes of multi-byte characters would give where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Dynamic pairToDynamic(const std::optional<Pair>& pair) {
    if (!pair) return {};
    return Dynamic::array({Dynamic((*pair)[0]), Dynamic((*pair)[1])});
}

std::optional<Pair> pairFromDynamic(const Dynamic& value) {
    if (!value.isArray()) return std::nullopt;
    return Pair{value.at(0).toFloat(), value.at(1).toFloat()};
}

// Builds a new map on each read, so changing the result does not touch allLetters until the map is
// written back. Plain characters keep their key with a null value, which glyphTableFromDynamic
// turns back into an entry without a value.
Dynamic glyphTableToDynamic() {
    Dynamic out = Dynamic::map(DynMap::KeyKind::String);
    for (const auto& [key, info] : AlphaCharacter::allLetters) {
        Dynamic entry;
        if (info) {
            entry = Dynamic::object();
            if (info->anim) entry.asObject().set("anim", Dynamic(*info->anim));
            if (info->offsets) entry.asObject().set("offsets", pairToDynamic(info->offsets));
            if (info->offsetsBold) entry.asObject().set("offsetsBold", pairToDynamic(info->offsetsBold));
        }
        out.asMap().set(Dynamic(key), entry);
    }
    return out;
}

// A written table is taken only when it is a map keyed by text; anything else empties it, as a
// typed static of the platform would read null afterwards.
void glyphTableFromDynamic(const Dynamic& value) {
    AlphaCharacter::allLetters.clear();
    if (!value.isMap() || value.asMap().keyKind() != DynMap::KeyKind::String) return;
    for (const auto& [key, entry] : value.asMap().entries()) {
        std::optional<GlyphInfo> info;
        // Null means a plain character. A non-null entry gets a GlyphInfo even if it supplies no
        // usable field, and then also draws under its own name without a shift.
        if (!entry.isNull()) {
            info.emplace();
            Dynamic anim = entry["anim"];
            if (!anim.isNull()) info->anim = anim.toString();
            info->offsets = pairFromDynamic(entry["offsets"]);
            info->offsetsBold = pairFromDynamic(entry["offsetsBold"]);
        }
        // Keys are stored as given while lookups use lower-cased text, so an entry for a letter
        // must be keyed "a", not "A".
        AlphaCharacter::allLetters[key.toString()] = info;
    }
}

}  // namespace

std::unordered_map<std::string, std::optional<GlyphInfo>> AlphaCharacter::allLetters = makeGlyphTable();

REFLECT_CLASS(AlphaCharacter, "AlphaCharacter", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<AlphaCharacter>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2), boolOr(a, 3, false),
                                                dynamicPtr<Alphabet>(argAt(a, 4)));
    })
    .property(REFLECTED(AlphaCharacter::image), &AlphaCharacter::set_image)
    .propertyFn(
        "parent",
        [](AlphaCharacter& c) -> Dynamic {
            // The pointer is raw, so it relies on Alphabet setting it to null when the text is
            // destroyed or drops its letters.
            if (!c.parent) return {};
            return dynamicRef<Alphabet>(c.parent->weak_from_this().lock(), c.parent);
        },
        [](AlphaCharacter& c, const Dynamic& v) { c.parent = dynamicPtr<Alphabet>(v); })
    .field(REFLECTED(AlphaCharacter::alignOffset))
    .field(REFLECTED(AlphaCharacter::letterOffset))
    .field(REFLECTED(AlphaCharacter::spawnPos))
    .field(REFLECTED(AlphaCharacter::spawnScale))
    .field(REFLECTED(AlphaCharacter::row))
    .field(REFLECTED(AlphaCharacter::rowWidth))
    .method(REFLECTED(AlphaCharacter::set_image))
    .method(REFLECTED(AlphaCharacter::updateLetterOffset))
    .staticProperty("allLetters", &glyphTableToDynamic, &glyphTableFromDynamic)
    .staticMethod(REFLECTED(AlphaCharacter::isTypeAlphabet));

bool AlphaCharacter::isTypeAlphabet(const std::string& c) {
    if (c.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(c[0]);
    // Explicit ranges keep the answer independent of the locale, and the lead byte of a multi-byte
    // character is never a letter here.
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

AlphaCharacter::AlphaCharacter(double x, double y, const std::string& character, bool bold, Alphabet* owner)
    : FlxSprite(x, y), parent(owner) {
    // This has to come before any playGlyph call, which needs the frames. It also reads the
    // parent's scale, already set by the initializer list.
    set_image("alphabet");
    antialiasing = ClientPrefs::globalAntialiasing;

    // Characters outside the table show the question mark, shift included.
    std::optional<GlyphInfo> entry = allLetters.count("?") ? allLetters["?"] : std::nullopt;
    const std::string lower = asciiLower(character);
    // A key found without a value replaces the question mark entry too, so a plain character plays
    // under its own name.
    if (auto found = allLetters.find(lower); found != allLetters.end()) entry = found->second;

    std::string suffix;
    if (bold) {
        suffix = " bold";
        if (entry && entry->offsetsBold) letterOffset = {(*entry->offsetsBold)[0], (*entry->offsetsBold)[1]};
    } else if (isTypeAlphabet(lower)) {
        // The table is keyed in lower case, so case survives only in the suffix: "A" plays "a
        // uppercase" and "a" plays "a lowercase". Table shifts are not applied to letters in this
        // look.
        suffix = lower != character ? " uppercase" : " lowercase";
    } else {
        suffix = " normal";
        if (entry && entry->offsets) letterOffset = {(*entry->offsets)[0], (*entry->offsets)[1]};
    }

    const std::string base = entry && entry->anim ? *entry->anim : lower;
    // When the sheet has no such glyph, the question mark stands in. It exists only in the bold
    // and normal looks, so a letter's case suffix is changed to normal first.
    if (!playGlyph(base + suffix)) {
        if (suffix != " bold") suffix = " normal";
        playGlyph("question" + suffix);
    }
    fitHitbox();
    updateLetterOffset();
}

std::string AlphaCharacter::set_image(const std::string& name) {
    std::string playing;
    // The name is saved first because new frames discard the animations built on the old ones.
    // During construction nothing plays yet, so the block at the end is skipped.
    if (animation && animation->curAnim()) playing = animation->curAnim()->name;

    image = name;
    setFrames(Paths::getSparrowAtlas(name));
    if (parent) scale.set(parent->scaleX, parent->scaleY);
    else scale.set(1, 1);
    // Alphabet::updateAlignment subtracts this value before adding a new shift, so it must not
    // describe a shift that refitting the hit box has wiped out.
    alignOffset = 0;

    if (!playing.empty()) {
        playGlyph(playing);
        fitHitbox();
        updateLetterOffset();
    }
    return name;
}

void AlphaCharacter::updateLetterOffset() {
    if (!animation || !animation->curAnim()) return;
    // A smaller offset.y draws the glyph lower: at height 70 it drops by 40, putting the bottom at
    // 110. The change is relative, so updateHitbox must reset the offset before each call or the
    // drop adds up.
    if (!StringTools::endsWith(animation->curAnim()->name, "bold")) offset.y -= 110 - height;
}

bool AlphaCharacter::playGlyph(const std::string& animName) {
    if (!animation) return false;
    animation->addByPrefix(animName, animName, 24, true, false, false);
    animation->play(animName, true);
    // On a freshly loaded sheet a prefix without frames leaves no current animation, which is how
    // the constructor learns that it must fall back.
    return animation->curAnim() != nullptr;
}

void AlphaCharacter::fitHitbox() {
    // The order matters, since updateHitbox derives width and height from the frame size and the
    // scale.
    resetFrameSize();
    updateHitbox();
}
