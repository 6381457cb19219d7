// A frame shaped like a song in play, through the full engine path: three cameras (world, HUD,
// top), a 2000-sprite stage of which 30 are animated atlas sprites, 200 notes moving on the HUD,
// a health bar reading the state's `health` by name, and three texts. It runs FRAMES frames
// (600 by default) after 10 warm-up frames and prints the main thread's CPU time per frame spent
// in the update and in the draw (which includes handing the frame to GL and presenting it):
//   scene frames=<n> update_ms=<x> draw_ms=<y>
// and on a second line the wall-clock time per whole frame.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "core/ClassBuilder.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxText.h"
#include "flixel/ui/FlxBar.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"
#include "sys/Window.h"

namespace {

using bench::envInt;
using bench::threadCpuMs;

// A 512x512 sheet: 64 cells of 64x64, each its own colour, described as a Sparrow atlas with a
// looping 8-frame "dance" and the note pictures.
std::shared_ptr<FlxAtlasFrames> makeAtlas() {
    auto bitmap = std::make_shared<BitmapData>(512, 512, true, 0);
    std::string xml = "<TextureAtlas imagePath=\"bench.png\">\n";
    for (int i = 0; i < 64; ++i) {
        int cx = (i % 8) * 64, cy = (i / 8) * 64;
        uint32_t colour =
            0xFF000000u | (uint32_t(i * 37 % 256) << 16) | (uint32_t(i * 91 % 256) << 8) | uint32_t(i * 53 % 256);
        bitmap->fillRect(FlxRect(cx + 4, cy + 4, 56, 56), colour);
        char name[64];
        if (i < 8) std::snprintf(name, sizeof name, "dance%04d", i);
        else if (i < 12) std::snprintf(name, sizeof name, "note%d0000", i - 8);
        else std::snprintf(name, sizeof name, "prop%04d", i - 12);
        xml += std::string("<SubTexture name=\"") + name + "\" x=\"" + std::to_string(cx) + "\" y=\"" +
               std::to_string(cy) + "\" width=\"64\" height=\"64\"/>\n";
    }
    xml += "</TextureAtlas>\n";
    auto graphic = FlxGraphic::fromBitmapData(bitmap, false, "bench-atlas");
    return FlxAtlasFrames::fromSparrow(graphic, xml);
}

class SceneState : public FlxState {
public:
    double health = 1;

    void create() override {
        auto atlas = makeAtlas();
        camGame = FlxG::camera;
        camHUD = std::make_shared<FlxCamera>();
        camHUD->bgColor = FlxColor::TRANSPARENT;
        camOther = std::make_shared<FlxCamera>();
        camOther->bgColor = FlxColor::TRANSPARENT;
        FlxG::cameras.add(camHUD, false);
        FlxG::cameras.add(camOther, false);

        // The stage: props spread over a world wider than the view, some scrolling slower.
        for (int i = 0; i < 2000; ++i) {
            auto s = std::make_shared<FlxSprite>((i * 97) % 2400 - 560.0, (i * 61) % 1300 - 300.0);
            if (i < 30) {
                s->setFrames(atlas);
                s->animation->addByPrefix("dance", "dance", 24, true);
                s->animation->play("dance", true, false, i % 8);
                s->scale.set(1.5, 1.5);
                s->updateHitbox();
            } else {
                s->setFrames(atlas);
                s->setFrame(atlas->getByIndex(12 + i % 52));
                s->moves = false;
                s->scrollFactor.set(0.5 + (i % 5) * 0.125, 0.5 + (i % 5) * 0.125);
            }
            add(s);
        }

        // 200 notes falling on the HUD in four columns, as a chart's upcoming notes do.
        for (int i = 0; i < 200; ++i) {
            auto n = std::make_shared<FlxSprite>(740 + (i % 4) * 112.0, 0);
            n->setFrames(atlas);
            n->setFrame(atlas->getByIndex(8 + i % 4));
            n->setGraphicSize(100);
            n->updateHitbox();
            n->cameras = {camHUD};
            n->moves = false;
            add(n);
            notes.push_back(n.get());
        }

        auto holder = std::static_pointer_cast<SceneState>(shared_from_this());
        healthBar = std::make_shared<FlxBar>(340, 640, FlxBarFillDirection::RIGHT_TO_LEFT, 593, 11, dynamicOf(holder),
                                             "health", 0, 2);
        healthBar->numDivisions = 800;
        healthBar->createFilledBar(0xFFFF0000, 0xFF66FF33);
        healthBar->cameras = {camHUD};
        add(healthBar);

        const char* labels[] = {"Score: 0 | Misses: 0 | Rating: ?", "0:00", "BOTPLAY"};
        for (int i = 0; i < 3; ++i) {
            auto t = std::make_shared<FlxText>(0, 680.0 - i * 320, FlxG::width, labels[i], 20);
            t->setFormat("", 20, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
            t->cameras = {i == 2 ? camOther : camHUD};
            add(t);
            texts.push_back(t.get());
        }
    }

    void update(double elapsed) override {
        FlxState::update(elapsed);
        ++frame;
        health = 1 + std::sin(frame * 0.02);
        for (size_t i = 0; i < notes.size(); ++i) {
            double t = std::fmod(frame * 6.0 + double(i) * 37.0, 1600.0);
            notes[i]->y = 720 - t;
        }
        camGame->scroll.set(std::sin(frame * 0.01) * 200, std::cos(frame * 0.013) * 80);
        camGame->zoom = 1.0 + 0.03 * std::fabs(std::sin(frame * 0.05));
        // The score line changes on hits; the time line once a second.
        if (frame % 7 == 0) texts[0]->setText("Score: " + std::to_string(frame * 350) + " | Misses: 0 | Rating: Sick!");
        if (frame % 60 == 0) texts[1]->setText(std::to_string(frame / 3600) + ":" + std::to_string(frame / 60 % 60));
    }

private:
    std::shared_ptr<FlxCamera> camGame, camHUD, camOther;
    std::vector<FlxSprite*> notes;
    std::vector<FlxText*> texts;
    std::shared_ptr<FlxBar> healthBar;
    long frame = 0;
};

}  // namespace

REFLECT_CLASS(SceneState, "SceneState", FlxState).field("health", &SceneState::health);

int main() {
    const int frames = envInt("FRAMES", 600);
    WindowAttributes attributes;
    attributes.title = "scene";
    if (Window::create(attributes) == nullptr) return 1;
    double updateMs = 0, drawMs = 0, wallMs = 0;
    {
        FlxGame game(1280, 720, [] { return std::make_shared<SceneState>(); });
        FlxG::maxElapsed = 1;
        for (int i = 0; i < 10; ++i) game.step(1.0 / 60.0);
        bool measuring = true;
        double mark = 0;
        FlxG::signals.preUpdate.add([&] { mark = threadCpuMs(); });
        FlxG::signals.postUpdate.add([&] {
            if (measuring) updateMs += threadCpuMs() - mark;
        });
        FlxG::signals.preDraw.add([&] { mark = threadCpuMs(); });
        FlxG::signals.postDraw.add([&] {
            if (measuring) drawMs += threadCpuMs() - mark;
        });
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) game.step(1.0 / 60.0);
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        measuring = false;
        FlxG::signals.preUpdate.removeAll();
        FlxG::signals.postUpdate.removeAll();
        FlxG::signals.preDraw.removeAll();
        FlxG::signals.postDraw.removeAll();
    }
    std::printf("scene frames=%d update_ms=%.3f draw_ms=%.3f\n", frames, updateMs / frames, drawMs / frames);
    std::printf("scene frames=%d wall_ms=%.3f\n", frames, wallMs / frames);
    Window::destroyCurrent();
    return 0;
}
