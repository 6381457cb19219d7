#pragma once

#include <memory>
#include <string>

#include "editors/Prompt.h"

class Controls;
class FlxState;
class FlxText;

// What the player is asked before a script's link opens: the whole address, OK to open it in the
// browser, CANCEL or BACK to leave it. Over a song, the song waits behind the question.
//
// The question is the player's alone. Scripts see it as an object without members (its buttons,
// texts and answers cannot be reached by name), its buttons carry no action that could be taken
// and run elsewhere, and the answer is read from the player's own pointer and keys. Once the
// player has said no, the screen's later links are dropped, so a script cannot hold the player
// with one question after another.
//
// Nor can a script draw over it or turn it: the game draws it last, on its own overlay camera
// that no script reaches, so the buttons take clicks where the player sees them. While it shows,
// the timers and tweens a song's scripts started wait with the song.
class LinkPrompt : public Prompt {
public:
    explicit LinkPrompt(const std::string& address);

    // What the question shows and OK opens.
    const std::string address;
    std::shared_ptr<FlxText> question;

    // Puts the question in front of whatever shows now; false (traced) when it cannot be asked:
    // another is still open, the player said no to one on this screen, the address is not one to
    // show, or an overlay plays over the song.
    static bool ask(const std::string& address);
    // The question open now, if any.
    static std::shared_ptr<LinkPrompt> shown();

    void create() override;
    ~LinkPrompt() override;

    void update(double elapsed) override;
    // Draws nothing where the screens draw it: the game draws the question in front of all.
    void draw() override;
    void close() override;
    void destroy() override;

private:
    class Front;
    friend class Front;
    // The question put in front (or, without a game, drawn as any sub-state); held timers and
    // tweens run again.
    void drawQuestion();
    void letGo();

    std::shared_ptr<FlxBasic> front_;
    bool holdsTimers_ = false;
    bool holdsTweens_ = false;
    // The screen the question was asked on (the bottom of the stack).
    std::weak_ptr<FlxState> screen_;
    bool mouseWasVisible_ = false;
    bool answered_ = false;
    bool okClicked_ = false;
    bool cancelClicked_ = false;
    // BACK as the player bound it, heard whatever a script rebound or switched off.
    std::shared_ptr<Controls> playerKeys_;
};
