#pragma once

#include <memory>
#include <string>

#include "editors/Prompt.h"

class FlxText;

// What the player is asked before a script's link opens: the whole address, OK to open it in the
// browser, CANCEL or BACK to leave it. Over a song, the song waits behind the question.
class LinkPrompt : public Prompt {
public:
    explicit LinkPrompt(const std::string& address);

    std::string address;
    std::shared_ptr<FlxText> question;

    // Puts the question in front of whatever shows now; false (traced) when it cannot be asked:
    // another is still open, the address is not one to show, or an overlay plays over the song.
    static bool ask(const std::string& address);
    // The question open now, if any.
    static std::shared_ptr<LinkPrompt> shown();

    void create() override;
    void update(double elapsed) override;
    void close() override;
    void destroy() override;

private:
    bool mouseWasVisible_ = false;
    bool answered_ = false;
};
