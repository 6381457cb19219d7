/*
 * Opens the window, runs a FlxGame in it with a plain placeholder state and an FPS counter, and
 * returns the game's exit code.
 */
#include <memory>

#include "flixel/FlxFPS.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxSprite.h"
#include "flixel/FlxState.h"
#include "sys/Window.h"

namespace {

// Stands in for the title screen until the shell exists: a plain backdrop with one centred block.
class PlaceholderState : public FlxState {
public:
    void create() override {
        setBgColor(0xFF1B1B2F);
        auto block = std::make_shared<FlxSprite>();
        block->makeGraphic(320, 180, 0xFF6C5CE7);
        block->screenCenter();
        add(block);
    }
};

}  // namespace

int main(int, char**) {
    WindowAttributes attributes;
    attributes.title = "Grimtune";
    attributes.width = 1280;
    attributes.height = 720;
    attributes.resizable = true;
    attributes.vsync = false;
    // Without a window nothing below can run, so the process ends with exit code 1.
    if (Window::create(attributes) == nullptr) return 1;
    int code = 0;
    {
        // The enclosing braces destroy the game before the window it runs in is closed.
        FlxGame game(1280, 720, [] { return std::make_shared<PlaceholderState>(); }, 1, 60, 60, true, false);
        game.setFpsCounter(std::make_shared<FlxFPS>(10, 3, 0xFFFFFFFF));
        code = game.run();
    }
    Window::destroyCurrent();
    return code;
}
