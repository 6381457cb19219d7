#pragma once

#include "flixel/FlxSprite.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <string>

class FlxText;

// One short line over a menu saying why it could not do what was asked (a chart that is missing
// or does not parse, a week without songs), so a mod author sees which file to mend. It shows for
// a few seconds, then fades; it reads no input, so the menu under it goes on as before.
class MenuNotice : public FlxTypedGroup<FlxSprite> {
public:
    static constexpr double SHOWN_SECONDS = 4;
    static constexpr double FADE_SECONDS = 0.5;

    MenuNotice();
    // An editor's notice: at the screen's very foot (an editor has no help bar under it), each
    // line traced after the editor's name.
    static std::shared_ptr<MenuNotice> forEditor(const std::string& editorName);
    // The editor's notice the running screen shows, or, when it has none, one made by forEditor
    // and added at its foot: where a word goes that the screen itself did not ask for (a save
    // that outlived its editor, the week screens' shared dialog). Null when no screen runs.
    static std::shared_ptr<MenuNotice> onRunningScreen(const std::string& editorName);

    // Replaces whatever is showing and starts the time again; an empty line hides it.
    void show(const std::string& line);
    // Takes the line away at once (the problem it named is gone).
    void hide();
    // The line being shown; empty once it has faded.
    std::string line() const;
    bool showing() const { return timeLeft_ > 0; }

    void update(double elapsed) override;

    // When set, each line shown is also traced after this name (the editors' notices are their
    // record of what went wrong with a file).
    std::string traceAs;
    // Room left under the band: the free play help bar's 26 pixels.
    double bottomMargin = 26;
    // Room left beside the band on the right, where an editor's help lines run down to the foot.
    double rightMargin = 0;

    std::shared_ptr<FlxSprite> band;
    std::shared_ptr<FlxText> text;

private:
    double timeLeft_ = 0;
    void applyAlpha();
};
