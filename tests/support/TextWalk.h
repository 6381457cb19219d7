#pragma once

#include <memory>
#include <string>
#include <vector>

class FlxBasic;
class FlxSprite;
class FlxText;

// Where the visible texts of a screen lie on it, walking its groups, tab pages and sub-states:
// one box per text and per sprite-font letter, and the list of those a player would see cut.
class TextWalk {
public:
    struct Box {
        double left, top, right, bottom;
    };
    struct Found {
        std::string name;
        Box box;
        // An entry of a scrolling menu, or a text that follows one.
        bool menuItem;
    };
    std::vector<Found> found;

    void walk(const std::shared_ptr<FlxBasic>& object);

    // The texts under `object` that do not lie wholly on the screen: cut at an edge or placed
    // past it, one line each, starting with `screen`. A menu entry (and the text that follows
    // it) may stand past the top or bottom edge, where its menu scrolled it, but not past a side.
    static std::string cutTexts(const std::shared_ptr<FlxBasic>& object, const std::string& screen);

private:
    void addText(FlxText& text);
    void addSprite(FlxSprite& s, const std::string& name, bool menuItem);
};
