#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MusicBeatState.h"
#include "core/Dynamic.h"
#include "flixel/group/FlxTypedGroup.h"

#include "Alphabet.h"
class FlxText;

// The editors' menu: every editor in a column, and in a bar below them the mod folder the
// editors work in, chosen with left and right.
class MasterEditorMenu : public MusicBeatState {
public:
    MasterEditorMenu();

    std::vector<std::string> options = {"Week Editor",      "Menu Character Editor",
                                        "Dialogue Editor",  "Dialogue Portrait Editor",
                                        "Character Editor", "Chart Editor"};
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpTexts;
    // Index 0 (null) is no mod folder; the folders under mods/ follow.
    std::vector<Dynamic> directories = {Dynamic()};
    int curSelected = 0;
    int curDirectory = 0;
    std::shared_ptr<FlxText> directoryTxt;

    void create() override;
    void update(double elapsed) override;
    void changeSelection(int change = 0);
    void changeDirectory(int change = 0);

    // The editor an entry opens, or null for a text that names none.
    static std::shared_ptr<FlxState> editorFor(const std::string& entry);
};
