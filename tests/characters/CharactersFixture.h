#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Paths.h"
#include "PlayState.h"

#include "core/Json.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "support/PngBytes.h"
#include "support/ResolverReset.h"
#include "support/SettingsSnapshot.h"
#include "support/TraceCapture.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

// A running game on an empty screen with the generated "default" and "shared" libraries loaded and
// "shared" as the current level, so the cast's files, sheets and icons are found; tests add small
// sheets and character files of their own under mods/. Settings and song statics are put back around every test.
class CharactersTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = GameHarness::start<FlxState>();
        Assets::reset();
        Assets::init();
        Assets::loadLibrary("default");
        Assets::loadLibrary("shared");
        Paths::setCurrentLevel("shared");
        resetStatics();
        harness->step();
    }

    void TearDown() override {
        resetStatics();
        harness.reset();
        Assets::reset();
        resetResolver();
    }

    static void resetStatics() {
        PlayState::SONG = Dynamic();
        PlayState::instance = nullptr;
        Paths::currentModDirectory.clear();
        Paths::globalMods.clear();
        ClientPrefs::globalAntialiasing = true;
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
    }

    FlxState& state() { return *FlxG::state(); }

    void write(const std::string& path, const std::string& contents) {
        harness->folder().writeFile(path, contents);
        FileSystem::invalidateCache();
    }

    // One frame of a test sheet: a solid block with a white top-left quarter, so that mirroring
    // and placement show in the picture.
    struct Frame {
        std::string name;
        int w = 4;
        int h = 4;
        uint32_t argb = 0xFFFF0000;
    };
    static constexpr uint32_t MARK = 0xFFFFFFFF;

    static std::string png(int w, int h, const std::vector<uint32_t>& pixels) { return pngBytes(w, h, pixels); }

    // A PNG of w x h: the left half in `left`, the right half in `right`.
    static std::string halves(int w, int h, uint32_t left, uint32_t right) {
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = x < w / 2 ? left : right;
        return png(w, h, pixels);
    }

    // The frames side by side in one picture; placements in `rects` (x, y, w, h).
    static std::string sheetPng(const std::vector<Frame>& frames, std::vector<std::vector<int>>& rects) {
        int w = 0, h = 1;
        for (const Frame& f : frames) {
            rects.push_back({w, 0, f.w, f.h});
            w += f.w;
            h = std::max(h, f.h);
        }
        std::vector<uint32_t> pixels(size_t(std::max(w, 1)) * size_t(h), 0);
        for (size_t i = 0; i < frames.size(); ++i)
            for (int y = 0; y < frames[i].h; ++y)
                for (int x = 0; x < frames[i].w; ++x) {
                    const bool mark = x < frames[i].w / 2 && y < frames[i].h / 2;
                    pixels[size_t(y) * size_t(w) + size_t(rects[i][0] + x)] = mark ? MARK : frames[i].argb;
                }
        return png(std::max(w, 1), h, pixels);
    }

    // mods/images/<key>.png with its Sparrow description.
    void sparrowSheet(const std::string& key, const std::vector<Frame>& frames) {
        std::vector<std::vector<int>> rects;
        write("mods/images/" + key + ".png", sheetPng(frames, rects));
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"x.png\">\n";
        for (size_t i = 0; i < frames.size(); ++i)
            xml += "\t<SubTexture name=\"" + frames[i].name + "\" x=\"" + std::to_string(rects[i][0]) +
                   "\" y=\"0\" width=\"" + std::to_string(rects[i][2]) + "\" height=\"" + std::to_string(rects[i][3]) +
                   "\"/>\n";
        write("mods/images/" + key + ".xml", xml + "</TextureAtlas>\n");
    }

    // mods/images/<key>.png with its sprite-sheet-packer description.
    void packerSheet(const std::string& key, const std::vector<Frame>& frames) {
        std::vector<std::vector<int>> rects;
        write("mods/images/" + key + ".png", sheetPng(frames, rects));
        std::string txt;
        for (size_t i = 0; i < frames.size(); ++i)
            txt += frames[i].name + " = " + std::to_string(rects[i][0]) + " 0 " + std::to_string(rects[i][2]) + " " +
                   std::to_string(rects[i][3]) + "\n";
        write("mods/images/" + key + ".txt", txt);
    }

    // Frames prefix0000 .. prefix<count-1>, all w x h in one colour.
    static std::vector<Frame> run(const std::string& prefix, int count, int w = 4, int h = 4,
                                  uint32_t argb = 0xFFFF0000) {
        std::vector<Frame> out;
        for (int i = 0; i < count; ++i) {
            char number[12];
            std::snprintf(number, sizeof number, "%04d", i);
            out.push_back({prefix + number, w, h, argb});
        }
        return out;
    }

    static std::vector<Frame> join(std::vector<Frame> a, const std::vector<Frame>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // mods/characters/<name>.json from the body of its JSON object.
    void characterFile(const std::string& name, const std::string& body) {
        write("mods/characters/" + name + ".json", "{" + body + "}");
    }

    // One animation entry; `extra` is appended inside the object.
    static std::string anim(const std::string& anim, const std::string& prefix, const std::string& extra = "") {
        return R"({"anim":")" + anim + R"(","name":")" + prefix + R"(","fps":24,"loop":false)" + extra + "}";
    }

    // Declared before the harness, so the settings are written back after the game has gone.
    SettingsSnapshot settings;
    std::unique_ptr<GameHarness> harness;
};
