#pragma once

#include "menus/SongMenusFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DebugLuaText.h"
#include "FreeplayState.h"
#include "PauseSubState.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "core/Std.h"
#include "support/PngBytes.h"
#include "sys/Alert.h"

// A mod's scripts in a song chosen in free play: the mod's files are laid out once the menu is
// open, the song is started with the menu's keys and run until its countdown is over.
class FreePlaySongTest : public SongMenusTest {
protected:
    // Lua a test's script carries so the test can ask it things: eval runs a chunk in the script
    // and gives its first result as text ("syntax: ..." or "error: ..." when it cannot), take
    // gives the lines the script put in its `log` since the last take.
    static constexpr const char* EVAL_LUA = R"(
function eval(code)
    local chunk, err = loadstring(code)
    if not chunk then return 'syntax: ' .. err end
    local ok, result = pcall(chunk)
    if not ok then return 'error: ' .. tostring(result) end
    return tostring(result)
end
function take()
    local out = table.concat(log or {}, '|')
    log = {}
    return out
end
)";

    // What `eval` in the song's last script gives for `code`.
    static std::string eval(PlayState& game, const std::string& code) {
        return Std::string(game.luaArray.back()->call(std::string_view("eval"), std::vector<Dynamic>{Dynamic(code)}));
    }

    // A sheet a script can animate: mods/images/dancer.png, two 64 x 64 frames side by side
    // (orange, then light blue), and its atlas with "dance0000" and "dance0001".
    static void writeDancerSheet() {
        std::vector<uint32_t> pixels(128 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) pixels[size_t(y * 128 + x)] = x < 64 ? 0xFFFF8020u : 0xFF40C0FFu;
        writeFile("mods/images/dancer.png", pngBytes(128, 64, pixels));
        writeFile("mods/images/dancer.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="dancer.png">
  <SubTexture name="dance0000" x="0" y="0" width="64" height="64"/>
  <SubTexture name="dance0001" x="64" y="0" width="64" height="64"/>
</TextureAtlas>
)");
    }

    void SetUp() override {
        SongMenusTest::SetUp();
        Alert::setHandler([this](const std::string& message, const std::string& title) {
            alerts.push_back(title + " | " + message);
        });
    }
    void TearDown() override {
        Alert::setHandler(nullptr);
        SongMenusTest::TearDown();
    }

    std::shared_ptr<PlayState> playFromFreePlay(const std::string& song, const std::function<void()>& layOutMod) {
        auto freeplay = openFromMainMenu<FreeplayState>(1);
        if (!freeplay) return nullptr;
        layOutMod();
        int row = -1;
        for (size_t i = 0; i < freeplay->songs.size(); ++i)
            if (freeplay->songs[i]->songName == song) row = static_cast<int>(i);
        EXPECT_GE(row, 0) << "free play lists " << song;
        for (int i = 0; FreeplayState::curSelected != row && i < 40; ++i) tap(SDLK_DOWN);
        tap(SDLK_RETURN);
        runFor(0.7);
        auto game = current<PlayState>();
        for (int i = 0; game && game->startingSong && i < 60 * 10; ++i) run(1);
        return game;
    }

    // The pause menu's last entry, from the pause key: the player's way to `Menu`. The test lets go
    // of the song first, as nothing in the game holds one it has left.
    template <class Menu> void leaveThroughThePauseMenu(std::shared_ptr<PlayState>& game) {
        ASSERT_NE(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr);
        tap(SDLK_UP);
        tap(SDLK_RETURN);
        game.reset();
        runFor(1.5);
        EXPECT_NE(current<Menu>(), nullptr);
    }

    // The message lines of one colour, newest first.
    static std::vector<std::string> lines(const PlayState& game, uint32_t colour) {
        std::vector<std::string> out;
        for (const auto& line : game.luaDebugGroup->members)
            if (line && uint32_t(line->color) == colour) out.push_back(line->text());
        return out;
    }

    // The same lines without the place of the host call they begin with ("mods/x.lua:3: ", the
    // file alone for a call with no line of its own), for a test of what a function says.
    static std::vector<std::string> messages(const PlayState& game, uint32_t colour) {
        std::vector<std::string> out = lines(game, colour);
        for (std::string& line : out) line.erase(0, placeLength(line));
        return out;
    }
    static size_t placeLength(const std::string& line) {
        size_t end = 0;
        if (line.rfind("[string \"", 0) == 0) {
            end = line.find("\"]");
            if (end == std::string::npos) return 0;
            end += 2;
        } else {
            end = line.find(".lua");
            if (end == std::string::npos || line.find(' ') < end) return 0;
            end += 4;
        }
        if (end < line.size() && line[end] == ':' && end + 1 < line.size() &&
            std::isdigit(static_cast<unsigned char>(line[end + 1]))) {
            ++end;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
        }
        return line.compare(end, 2, ": ") == 0 ? end + 2 : 0;
    }

    std::vector<std::string> alerts;
};
