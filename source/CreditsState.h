#pragma once

#include "MusicBeatState.h"
#include "flixel/group/FlxTypedGroup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Alphabet;
class AttachedSprite;
class FlxSprite;
class FlxText;
class FlxTween;

// The credits: the mods' own credits files (enabled mods in list order, the other mod folders,
// then the common mods folder), then the game's table. The selected person tints the
// background, shows a description and opens a web page on ACCEPT.
class CreditsState : public MusicBeatState {
public:
    // One row: name, icon, description, link, colour and, from a mod's file, its folder. A row of
    // one field is a heading or a blank separator.
    using CreditsRow = std::vector<std::string>;

    // The tint of a row whose colour is missing or cannot be read.
    static constexpr uint32_t DEFAULT_COLOR = 0xFFFFFFFF;
    static const std::vector<CreditsRow> BUILT_IN;

    CreditsState();

    int curSelected = -1;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpOptions;
    std::vector<std::shared_ptr<AttachedSprite>> iconArray;
    std::vector<CreditsRow> creditsStuff;
    std::shared_ptr<FlxSprite> bg;
    std::shared_ptr<FlxText> descText;
    int intendedColor = 0;
    std::shared_ptr<FlxTween> colorTween;
    std::shared_ptr<AttachedSprite> descBox;
    double offsetThing = -75;
    bool quitting = false;
    double holdTime = 0;
    std::shared_ptr<FlxTween> moveTween;
    std::vector<std::string> modsAdded;

    void update(double elapsed) override;
    void create() override;
    void destroy() override;

    void changeSelection(int change = 0);
    int getCurrentBGColor() const;
    void pushModCreditsToList(const std::string& folder);
    bool unselectableCheck(int num) const;

    // The rows of a credits file's text (line feeds, carriage returns before them dropped), with
    // the folder added to rows of five or more fields.
    static std::vector<CreditsRow> parseCreditsFile(const std::string& text, const std::string& folder);
    // A colour field: six hex digits become opaque, "0x" and up to eight hex digits are read as
    // written; anything else gives DEFAULT_COLOR.
    static uint32_t parseColor(const std::string& field);
};
