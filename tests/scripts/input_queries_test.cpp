/*
 * Plays a song with a small Lua script and checks what the script's input queries answer in a
 * given frame. A table of steps pairs simulated keyboard or mouse input with expressions and the
 * text each should give. The loop applies the input, runs one frame and has the script evaluate
 * the expressions through its own ask function. Keys and buttons stay down between steps, so the
 * order of the table is part of the test.
 */
#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "RhymbaLua.h"
#include "core/Std.h"
#include "flixel/system/FlxCamera.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

// A song's script asking the keyboard, the mouse, the gamepads and the game's own controls, frame
// by frame.
namespace {

// The code is prefixed with return, so it must be an expression. Compile and run failures come
// back as text, so a failed comparison shows the reason; nil becomes the text nil.
const char* const SCRIPT = R"(
function ask(code)
    local chunk, err = loadstring('return ' .. code)
    if not chunk then return 'syntax: ' .. err end
    local ok, result = pcall(chunk)
    if not ok then return 'error: ' .. tostring(result) end
    return tostring(result)
end
)";

class InputQueries : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> start() {
        return playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", SCRIPT); });
    }
    static std::string ask(PlayState& game, const std::string& code) {
        // Takes the last script in luaArray, so the list must not be empty; the test asserts that
        // before its first question.
        return Std::string(game.luaArray.back()->call("ask"sv, std::vector<Dynamic>{Dynamic(code)}));
    }
};

}  // namespace

// Each step gives the input one frame, then asks in that frame.
TEST_F(InputQueries, QueriesAnswerForTheFrameTheyRunIn) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    struct Step {
        std::function<void()> input;
        std::vector<std::pair<const char*, std::string>> answers;
    };
    // The space key goes down in the second step and up in the fourth, so the third sees it held:
    // pressed is true, just pressed is false.
    const Step steps[] = {
        {[] {},
         {{"keyboardJustPressed('space')", "nil"},
          {"keyboardPressed('NOSUCHKEY')", "nil"},
          {"keyboardPressed('NONE')", "true"},
          {"keyboardPressed('ANY')", "false"},
          {"anyGamepadPressed('a')", "false"},
          {"anyGamepadPressed('nothing')", "false"},
          {"gamepadPressed(0, 'A')", "false"},
          {"gamepadAnalogX(0) .. ' ' .. gamepadAnalogY(0, false)", "0 0"},
          {"mousePressed()", "false"}}},
        {[this] { harness->keyDown(SDLK_SPACE); },
         {{"keyboardJustPressed('SPACE')", "true"},
          {"keyboardPressed('SPACE')", "true"},
          {"keyboardPressed('ANY')", "true"},
          {"keyJustPressed('space')", "true"},
          {"keyPressed('space')", "true"},
          {"keyReleased('space')", "false"}}},
        {[] {},
         {{"keyboardJustPressed('SPACE')", "false"},
          {"keyboardPressed('SPACE')", "true"},
          {"keyJustPressed('space')", "false"}}},
        {[this] { harness->keyUp(SDLK_SPACE); },
         {{"keyboardReleased('SPACE')", "true"}, {"keyReleased('space')", "true"}, {"keyPressed('space')", "false"}}},
        {[this] { harness->keyDown(SDLK_LEFT); },
         {{"keyJustPressed('left')", "true"},
          {"keyJustPressed('Left')", "false"},
          {"keyPressed('left')", "true"},
          {"keyPressed('right')", "false"},
          {"keyboardJustPressed('LEFT')", "true"}}},
        {[this] { harness->keyUp(SDLK_LEFT); },
         {{"keyReleased('left')", "true"}, {"keyJustPressed('nothing')", "false"}}},
        {[this] { harness->mouseButton(640, 360, SDL_BUTTON_MIDDLE, true); },
         {{"mouseClicked('middle')", "true"},
          {"mouseClicked('MIDDLE')", "false"},
          {"mouseClicked()", "false"},
          {"mousePressed('middle')", "true"},
          {"mousePressed('right')", "false"}}},
        {[this] { harness->mouseButton(640, 360, SDL_BUTTON_MIDDLE, false); },
         {{"mouseReleased('middle')", "true"}, {"mousePressed('middle')", "false"}}},
        {[this] { harness->mouseButton(300, 200, SDL_BUTTON_LEFT, true); },
         {{"mouseClicked('left')", "true"},
          {"mouseClicked('anything')", "true"},
          {"getMouseX('camHUD') .. ',' .. getMouseY('HUD')", "300,200"}}},
        {[this] { harness->mouseButton(300, 200, SDL_BUTTON_LEFT, false); }, {{"mouseReleased()", "true"}}},
    };
    for (const Step& s : steps) {
        s.input();
        // Exactly one frame: a second would already turn the just-pressed and released answers
        // false.
        run(1);
        for (const auto& [code, expected] : s.answers) EXPECT_EQ(ask(g, code), expected) << code;
    }
    // The game camera's view counts its zoom from the middle of the screen.
    const FlxCamera& cam = *g.camGame;
    // The pointer is still at 300 from the last steps. With x 0, width 1280, initialZoom 1 and
    // zoom 2, this gives (300 + 640) / 2 = 470, while 640 stays 640.
    const double expectedX = (300 - cam.x + 0.5 * cam.width * (cam.zoom - cam.initialZoom)) / cam.zoom;
    // The number travels as text, hence the tolerance; an error text would make stod throw and
    // fail the test.
    EXPECT_NEAR(std::stod(ask(g, "getMouseX()")), expectedX, 1e-9);
    // Compared inside Lua: an unknown camera name must answer as camGame does.
    EXPECT_EQ(ask(g, "getMouseX('nothing') == getMouseX('camGame')"), "true");
}
