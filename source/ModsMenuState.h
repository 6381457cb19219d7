#pragma once

#include "MusicBeatState.h"

#include "core/FlxColor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Alphabet;
class AttachedSprite;
class FlxBasic;
class FlxButton;
class FlxSprite;
class FlxText;
class FlxTween;

// One mod's metadata as the mods menu shows it, read from mods/<folder>/pack.json.
class ModMetadata {
public:
    // What a screen can show of a name and a description, in characters; pack.json text beyond
    // that is cut before anything lays it out.
    static constexpr size_t NAME_LIMIT = 100;
    static constexpr size_t DESCRIPTION_LIMIT = 1000;

    // Reads pack.json at once.
    explicit ModMetadata(const std::string& folder);
    // Holds the defaults until `load`: the menu reads a mod's files when its row is first shown.
    struct Later {};
    ModMetadata(const std::string& folder, Later);

    // Reads pack.json the first time only.
    void load();
    bool loaded() const { return loaded_; }

    std::string folder;
    std::string name;
    std::string description;
    FlxColor color;
    bool restart = false;
    // Drawn by the menu, which owns them through its display list.
    std::shared_ptr<Alphabet> alphabet;
    std::shared_ptr<AttachedSprite> icon;
    // Where the menu has the row's name, also while it has no sprites; kept here so that it moves
    // with the mod.
    double shownY = 0;

private:
    bool loaded_ = false;
};

// The screen listing every installed mod folder: enable, disable and order them; the mod list is
// written when the menu opens and when it is left, and leaving restarts the game when a change
// touched a mod that asks for it.
class ModsMenuState : public MusicBeatState {
public:
    // A row of the mod list: folder name and enabled.
    using Row = std::pair<std::string, bool>;

    static inline int curSelected = 0;
    static inline FlxColor defaultColor = 0xFF665AFF;
    static inline bool changedAThing = false;

    std::vector<std::shared_ptr<ModMetadata>> mods;
    std::shared_ptr<FlxSprite> bg;
    FlxColor intendedColor;
    std::shared_ptr<FlxTween> colorTween;
    std::shared_ptr<FlxText> noModsTxt;
    std::shared_ptr<AttachedSprite> selector;
    std::shared_ptr<FlxText> descriptionTxt;
    bool needaReset = false;
    std::shared_ptr<FlxButton> buttonDown;
    std::shared_ptr<FlxButton> buttonTop;
    std::shared_ptr<FlxButton> buttonDisableAll;
    std::shared_ptr<FlxButton> buttonEnableAll;
    std::shared_ptr<FlxButton> buttonUp;
    std::shared_ptr<FlxButton> buttonToggle;
    std::vector<std::shared_ptr<FlxButton>> buttonsArray;
    std::shared_ptr<FlxButton> installButton;
    std::shared_ptr<FlxButton> removeButton;
    std::vector<Row> modsList;
    std::vector<std::shared_ptr<FlxBasic>> visibleWhenNoMods;
    std::vector<std::shared_ptr<FlxBasic>> visibleWhenHasMods;
    double noModsSine = 0;
    bool canExit = true;
    int cornerSize = 11;

    ModsMenuState();

    void create() override;
    void update(double elapsed) override;
    void destroy() override;

    void addToModsList(const Row& values);
    void changeSelection(int change = 0);
    void moveMod(int change, bool forced = false);
    void updatePosition(double elapsed = -1);
    void updateButtonToggle();
    void saveTxt();
    void makeSelectorGraphic();
    void drawCircleCornerOnSelector(bool flipX, bool flipY);
    static void setAllLabelsOffset(FlxButton& button, double x, double y);

    // The actions of the six buttons.
    void toggleSelected();
    void moveSelectedToTop();
    void setAllEnabled(bool enabled);

private:
    std::shared_ptr<FlxButton> makeButton(double x, const std::string& text, double w, double h, FlxColor labelColor,
                                          double offsetX, double offsetY, double labelWidth,
                                          std::function<void()> action);
    void bringToFront(const std::shared_ptr<FlxBasic>& object);
    // The mod of row i with its pack.json read.
    ModMetadata& loadedMod(size_t i);
    // Makes or drops the name and icon of row i; only the rows on or near the screen have them.
    void showRow(size_t i);
    void hideRow(size_t i);
    void fitDescription();
    void leave();
    bool cursorWasVisible_ = false;
    // Game time the menu has run, so that a row shown late animates as if made at the opening.
    double shownTime_ = 0;
};
