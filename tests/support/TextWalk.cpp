/*
 * Walks a screen's tree of objects and notes a box in screen coordinates for each visible text and
 * sprite-font letter. The walk goes down through states, tab menus and groups until it meets a
 * text, and anything else adds nothing. cutTexts runs a fresh walk and compares the boxes with the
 * game's size. Calling walk directly appends to what was found before.
 */
#include "support/TextWalk.h"

#include "Alphabet.h"
#include "AttachedText.h"

#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxSubState.h"
#include "flixel/text/FlxText.h"
#include "ui/FlxUITabMenu.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

FlxPoint drawnAt(const FlxSprite& s) {
    const auto camera = s.getCamera();
    FlxPoint p = s.getScreenPosition(camera.get());
    return FlxPoint(p.x - s.offset.x, p.y - s.offset.y);
}

// The tracker is held weakly, so a text whose tracker is gone counts as ordinary.
bool followsMenuItem(const Alphabet& text) {
    const auto* attached = dynamic_cast<const AttachedText*>(&text);
    if (!attached) return false;
    const auto tracker = std::dynamic_pointer_cast<Alphabet>(attached->sprTracker.lock());
    return tracker && tracker->isMenuItem;
}

}  // namespace

void TextWalk::walk(const std::shared_ptr<FlxBasic>& object) {
    // A hidden or dead container hides everything under it, so its members are not visited.
    if (!object || !object->exists || !object->visible) return;
    if (auto state = std::dynamic_pointer_cast<FlxState>(object)) {
        for (const auto& member : state->members) walk(member);
        walk(state->subState);
        return;
    }
    if (auto text = std::dynamic_pointer_cast<FlxText>(object)) return addText(*text);
    if (auto alphabet = std::dynamic_pointer_cast<Alphabet>(object)) {
        const bool menuItem = alphabet->isMenuItem || followsMenuItem(*alphabet);
        for (const auto& letter : alphabet->letters)
            if (letter && letter->exists && letter->visible && letter->alpha > 0)
                addSprite(*letter, "sprite-font \"" + alphabet->text + "\"", menuItem);
        return;
    }
    // The first type that matches decides. A tab menu is handled before the plain sprite groups
    // because its pages are in groups, apart from its members.
    if (auto box = std::dynamic_pointer_cast<FlxUITabMenu>(object)) {
        for (const auto& member : box->members()) walk(member);
        for (const auto& tab : box->groups) walk(tab);
        return;
    }
    if (auto sprites = std::dynamic_pointer_cast<FlxSpriteGroup>(object)) {
        for (const auto& member : sprites->members()) walk(member);
        return;
    }
    if (auto group = std::dynamic_pointer_cast<FlxGroupBase>(object))
        for (int i = 0; i < group->length(); ++i) walk(group->basicAt(i));
}

std::string TextWalk::cutTexts(const std::shared_ptr<FlxBasic>& object, const std::string& screen) {
    TextWalk walk;
    walk.walk(object);
    const double W = FlxG::width, H = FlxG::height;
    std::ostringstream cut;
    for (const auto& [name, b, menuItem] : walk.found) {
        // Half a pixel of slack for rounding of the drawn position.
        const bool insideX = b.left >= -0.5 && b.right <= W + 0.5;
        const bool insideY = b.top >= -0.5 && b.bottom <= H + 0.5;
        // A menu scrolls its entries through the top and bottom edges, never past the sides.
        const bool level = b.bottom > 0 && b.top < H;
        // A menu entry from y -60 to -10 is off the screen and passes, while an ordinary text
        // there is reported. An entry partly in view is reported only when it crosses a side.
        if (menuItem ? level && !insideX : !(insideX && insideY))
            cut << screen << ": " << name << " at (" << b.left << ", " << b.top << ") to (" << b.right << ", "
                << b.bottom << ")\n";
    }
    return cut.str();
}

void TextWalk::addText(FlxText& text) {
    if (text.text().empty() || text.alpha <= 0) return;
    const FlxPoint p = drawnAt(text);
    // The box covers the drawn words, not the whole field: 80 pixels of text in a field 200 wide
    // start 60 in when centred and 120 in when aligned right. Text wider than its field counts as
    // the field's width.
    const double w = text.width, inkWidth = std::min(text.textWidth(), w > 0 ? w : text.textWidth());
    double left = p.x;
    if (text.alignment() == FlxTextAlign::CENTER) left += (w - inkWidth) / 2;
    else if (text.alignment() == FlxTextAlign::RIGHT) left += w - inkWidth;
    found.push_back({"text \"" + text.text() + "\"", {left, p.y, left + inkWidth, p.y + text.textHeight()}, false});
}

void TextWalk::addSprite(FlxSprite& s, const std::string& name, bool menuItem) {
    const FlxPoint p = drawnAt(s);
    // A mirrored sprite has a negative scale, so its size is taken without the sign.
    found.push_back({name,
                     {p.x, p.y, p.x + s.frameWidth * std::abs(s.scale.x), p.y + s.frameHeight * std::abs(s.scale.y)},
                     menuItem});
}
