#pragma once

#include "editors/EditorFixture.h"

#include <SDL.h>

#include <string>

// The two dialogue editors, opened from the editors' menu as every editor test opens them.
class DialogueEditorsTest : public EditorTest {
protected:
    // Text typed into whichever field has the focus, one character a frame.
    void type(const std::string& text) {
        for (char c : text) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.text[0] = c;
            e.text.text[1] = 0;
            harness->push(e);
            run(1);
        }
    }
};
