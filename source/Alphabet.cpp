#include "Alphabet.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxG.h"

#include <algorithm>
#include <cctype>

double Alphabet::Y_PER_ROW = 85;

namespace {

// Pen advance of one space at scale 1.
constexpr double SPACE_WIDTH = 28;
// A normal-look line breaks at a space once the pen reaches this share of the game's width.
constexpr double WRAP_SHARE = 0.65;

// Length in bytes of the UTF-8 sequence that starts at text[i]; a stray byte counts alone.
size_t sequenceLength(const std::string& text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + length > text.size()) return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return length;
}

std::string asciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The plain letter under a Latin letter with a diacritic (U+00C0 to U+017F), case kept, or the
// empty string: the font sheet has plain letters only, and a name written with accents should
// keep all its letters rather than lose them. Ligatures, thorn, eszett and the like have none.
std::string baseLetter(const std::string& character) {
    static constexpr std::string_view BASES = "AAAAAA.CEEEEIIIIDNOOOOO.OUUUUY.."
                                              "aaaaaa.ceeeeiiiidnooooo.ouuuuy.y"
                                              "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
                                              "GgGgHhHhIiIiIiIiIi..JjKk.LlLlLlL"
                                              "lLlNnNnNn...OoOoOo..RrRrRrSsSsSs"
                                              "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz.";
    if (character.size() != 2) return {};
    const char32_t codepoint = (static_cast<char32_t>(static_cast<unsigned char>(character[0]) & 0x1F) << 6) |
                               (static_cast<unsigned char>(character[1]) & 0x3F);
    if (codepoint < 0xC0 || codepoint - 0xC0 >= BASES.size()) return {};
    const char base = BASES[codepoint - 0xC0];
    return base == '.' ? std::string() : std::string(1, base);
}

std::string trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

}  // namespace

Alignment DynamicConvert<Alignment>::fromDynamic(const Dynamic& value) {
    if (value.isEnumValue()) {
        const EnumValueData& e = value.asEnumValue();
        if (e.enumInfo == EnumInfo::of<Alignment>())
            return static_cast<Alignment>(e.enumInfo->constructors()[static_cast<size_t>(e.index)].cppValue);
    }
    return Alignment::LEFT;
}

REFLECT_ENUM(Alignment, "Alignment")
    .value("LEFT", Alignment::LEFT)
    .value("CENTERED", Alignment::CENTERED)
    .value("RIGHT", Alignment::RIGHT);

REFLECT_CLASS(Alphabet, "Alphabet", FlxSpriteGroup)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<Alphabet>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2), boolOr(a, 3, true));
    })
    .property(REFLECTED(Alphabet::text), &Alphabet::set_text)
    .field(REFLECTED(Alphabet::bold))
    .field(REFLECTED(Alphabet::letters))
    .field(REFLECTED(Alphabet::isMenuItem))
    .field(REFLECTED(Alphabet::targetY))
    .field(REFLECTED(Alphabet::changeX))
    .field(REFLECTED(Alphabet::changeY))
    .property(REFLECTED(Alphabet::alignment), &Alphabet::set_alignment)
    .property(REFLECTED(Alphabet::scaleX), &Alphabet::set_scaleX)
    .property(REFLECTED(Alphabet::scaleY), &Alphabet::set_scaleY)
    .field(REFLECTED(Alphabet::rows))
    .field(REFLECTED(Alphabet::distancePerItem))
    .field(REFLECTED(Alphabet::startPosition))
    .method(REFLECTED(Alphabet::set_text))
    .method(REFLECTED(Alphabet::clearLetters))
    .method(REFLECTED(Alphabet::createLetters))
    .method(REFLECTED(Alphabet::setAlignmentFromString))
    .method(REFLECTED(Alphabet::set_alignment))
    .method(REFLECTED(Alphabet::set_scaleX))
    .method(REFLECTED(Alphabet::set_scaleY))
    .method(REFLECTED(Alphabet::snapToPosition))
    .method(REFLECTED(Alphabet::updateAlignment))
    .method(REFLECTED(Alphabet::update))
    .staticField(REFLECTED(Alphabet::Y_PER_ROW));

Alphabet::Alphabet(double x, double y, const std::string& newText, bool isBold) : FlxSpriteGroup(x, y) {
    startPosition.set(x, y);
    bold = isBold;
    // A derived class's setter cannot run from here; kinds that add to it finish the job in
    // their own constructors.
    Alphabet::set_text(newText);
}

Alphabet::~Alphabet() {
    for (auto& letter : letters)
        if (letter) letter->parent = nullptr;
}

std::string Alphabet::set_text(const std::string& value) {
    std::string converted;
    converted.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            converted += '\n';
            ++i;
        } else {
            converted += value[i];
        }
    }
    clearLetters();
    createLetters(converted);
    updateAlignment();
    text = converted;
    return text;
}

void Alphabet::clearLetters() {
    for (size_t i = letters.size(); i-- > 0;) {
        std::shared_ptr<AlphaCharacter> letter = letters[i];
        if (!letter) continue;
        letter->kill();
        letters.erase(letters.begin() + static_cast<long>(i));
        // Taken out of the group as well, so the member list does not fill with dead letters.
        remove(letter, true);
        letter->parent = nullptr;
        letter->destroy();
    }
    letters.clear();
    rows = 0;
}

void Alphabet::createLetters(const std::string& newText) {
    double pen = 0;
    int pendingSpaces = 0;
    std::vector<double> rowWidths;
    const double gap = bold ? 0 : 2;
    bool madeLetter = false;

    for (size_t i = 0; i < newText.size();) {
        const size_t length = sequenceLength(newText, i);
        std::string character = newText.substr(i, length);
        i += length;

        if (character == "\n") {
            // Pending spaces carry over and indent the next row's first letter.
            pen = 0;
            ++rows;
            continue;
        }
        const bool space = character == " " || (bold && character == "_");
        if (space) ++pendingSpaces;
        if (!space && !AlphaCharacter::allLetters.count(asciiLower(character))) character = baseLetter(character);
        if (space || character.empty()) continue;

        if (pendingSpaces > 0) {
            pen += SPACE_WIDTH * pendingSpaces * scaleX;
            if (!bold && pen >= WRAP_SHARE * FlxG::width) {
                pen = 0;
                ++rows;
            }
        }
        pendingSpaces = 0;

        auto letter = std::make_shared<AlphaCharacter>(pen, rows * Y_PER_ROW * scaleY, character, bold, this);
        letter->x += letter->letterOffset[0] * scaleX;
        letter->y -= letter->letterOffset[1] * scaleY;
        letter->row = rows;

        pen += letter->width + (letter->letterOffset[0] + gap) * scaleX;
        if (rowWidths.size() <= static_cast<size_t>(rows)) rowWidths.resize(static_cast<size_t>(rows) + 1, 0);
        rowWidths[static_cast<size_t>(rows)] = pen;

        add(letter);
        letters.push_back(letter);
        madeLetter = true;
    }

    layoutOrigin.set(x, y);
    for (auto& letter : letters) {
        letter->spawnPos.set(letter->x, letter->y);
        letter->spawnScale.set(scaleX, scaleY);
        const size_t row = static_cast<size_t>(std::max(letter->row, 0));
        letter->rowWidth = row < rowWidths.size() ? rowWidths[row] : 0;
    }
    if (madeLetter) ++rows;
}

void Alphabet::updateAlignment() {
    for (auto& letter : letters) {
        if (!letter) continue;
        double shift = 0;
        if (alignment == Alignment::CENTERED) shift = letter->rowWidth / 2;
        else if (alignment == Alignment::RIGHT) shift = letter->rowWidth;
        letter->offset.x -= letter->alignOffset;
        letter->offset.x += shift;
        letter->alignOffset = shift;
    }
}

Alignment Alphabet::set_alignment(Alignment value) {
    alignment = value;
    updateAlignment();
    return value;
}

void Alphabet::setAlignmentFromString(const std::string& value) {
    const std::string name = asciiLower(trimmed(value));
    if (name == "center" || name == "centered") set_alignment(Alignment::CENTERED);
    else if (name == "right") set_alignment(Alignment::RIGHT);
    else set_alignment(Alignment::LEFT);
}

double Alphabet::set_scaleX(double value) {
    if (value == scaleX) return value;
    scale.x = value;
    syncMembers();
    for (auto& letter : letters) {
        if (!letter) continue;
        letter->updateHitbox();
        // The hit box update resets the draw offset; the alignment shift stays applied.
        letter->offset.x += letter->alignOffset;
        // Scaled about the text's own position, so a text placed after it was laid out keeps its
        // place. A letter laid out at scale 0 has no position to scale from; it stays where it is.
        if (letter->spawnScale.x != 0)
            letter->x = x + (letter->spawnPos.x - layoutOrigin.x) * (value / letter->spawnScale.x);
    }
    // The width a screen reads right after scaling (to place a value beside a label) is that of
    // the scaled letters, not the one the next frame would measure.
    refreshExtent();
    scaleX = value;
    return value;
}

double Alphabet::set_scaleY(double value) {
    if (value == scaleY) return value;
    scale.y = value;
    syncMembers();
    for (auto& letter : letters) {
        if (!letter) continue;
        letter->updateHitbox();
        letter->offset.x += letter->alignOffset;
        letter->updateLetterOffset();
        if (letter->spawnScale.y != 0)
            letter->y = y + (letter->spawnPos.y - layoutOrigin.y) * (value / letter->spawnScale.y);
    }
    refreshExtent();
    scaleY = value;
    return value;
}

double Alphabet::slotX() const { return targetY * distancePerItem.x + startPosition.x; }

double Alphabet::slotY() const { return targetY * 1.3 * distancePerItem.y + startPosition.y; }

void Alphabet::update(double elapsed) {
    if (isMenuItem) {
        const double factor = std::clamp(elapsed * 9.6, 0.0, 1.0);
        if (changeX) x += (slotX() - x) * factor;
        if (changeY) y += (slotY() - y) * factor;
    }
    FlxSpriteGroup::update(elapsed);
}

void Alphabet::snapToPosition() {
    if (!isMenuItem) return;
    if (changeX) x = slotX();
    if (changeY) y = slotY();
}

void Alphabet::destroy() {
    for (auto& letter : letters)
        if (letter) letter->parent = nullptr;
    letters.clear();
    FlxSpriteGroup::destroy();
}
