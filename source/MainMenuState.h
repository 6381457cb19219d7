#pragma once

#include "MusicBeatState.h"
#include "flixel/group/FlxSpriteGroup.h"

#include <memory>
#include <string>
#include <vector>

class FlxCamera;
class FlxObject;
class FlxText;

// The hub of the menus: a column of entries over a drifting backdrop, the version lines, the
// Friday-evening achievement, and the key to the editors.
class MainMenuState : public MusicBeatState {
public:
    static inline int curSelected = 0;
    static inline std::string vexelEngineVersion = "1.5";

    MainMenuState();

    std::shared_ptr<FlxSpriteGroup> menuItems;
    std::shared_ptr<FlxCamera> camGame;
    std::shared_ptr<FlxCamera> camAchievement;
    std::vector<std::string> optionShit;
    std::shared_ptr<FlxSprite> magenta;
    std::shared_ptr<FlxObject> camFollow;
    std::shared_ptr<FlxObject> camFollowPos;
    std::vector<int> debugKeys;
    bool selectedSomethin = false;
    // The two version lines, bottom left.
    std::shared_ptr<FlxText> versionShit;
    std::shared_ptr<FlxText> versionShit2;

    void create() override;
    void update(double elapsed) override;
    void changeItem(int huh = 0);
    void giveAchievement();

    // The screen an entry (or "editors", the debug key's target) opens; null for an entry that
    // names no screen, so the menu plays "cancelMenu" and stays usable.
    static std::shared_ptr<FlxState> screenFor(const std::string& entry);

    static const std::vector<std::string> ENTRIES;

    // The web page of the "donate" entry (not in the built list).
    static inline std::string donatePage;

private:
    // The accept sequence for an entry.
    void choose(const std::string& entry);
};
