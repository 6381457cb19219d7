/*
 * Lays out the volume display afresh from the sound front end's tray state on each draw() call.
 * The sprites are made by build() on the first draw that finds the tray visible, and panel_
 * doubles as the sign that they exist. destroy() drops them all, so a later draw would build a new
 * set.
 */
#include "flixel/sound/FlxSoundTrayView.h"

#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"

namespace {
// The display is drawn twice its nominal size, so that it reads on a large game area.
constexpr double SCALE = 2.0;
}  // namespace

FlxSoundTrayView::FlxSoundTrayView() = default;

FlxSoundTrayView::~FlxSoundTrayView() = default;

void FlxSoundTrayView::build() {
    const int w = static_cast<int>(FlxSoundTray::WIDTH * SCALE);
    const int h = static_cast<int>(FlxSoundTray::HEIGHT * SCALE);
    panel_ = std::make_shared<FlxSprite>();
    panel_->makeGraphic(w, h, FlxColor(0xFF000000));
    panel_->alpha = 0.5;
    // Ten bars, each taller than the one before, standing on one base line.
    for (int i = 0; i < FlxSoundTray::BARS; ++i) {
        auto bar = std::make_shared<FlxSprite>();
        bar->makeGraphic(static_cast<int>(4 * SCALE), static_cast<int>((i + 1) * SCALE), FlxColor(0xFFFFFFFF));
        bars_.push_back(bar);
    }
    label_ = std::make_shared<FlxText>(0, 0, w, "VOLUME", static_cast<int>(8 * SCALE));
    label_->setAlignment(FlxTextAlign::CENTER);
}

void FlxSoundTrayView::draw() {
    if (!FlxG::sound) return;
    const FlxSoundTray& tray = FlxG::sound->soundTray;
    if (!tray.visible) return;
    if (!panel_) build();
    const double left = (FlxG::width - FlxSoundTray::WIDTH * SCALE) / 2.0;
    const double top = tray.y * SCALE;
    panel_->setPosition(left, top);
    panel_->draw();
    const double baseLine = top + 14 * SCALE;
    for (int i = 0; i < static_cast<int>(bars_.size()); ++i) {
        auto& bar = bars_[static_cast<std::size_t>(i)];
        // Bars are 4 units wide, 6 apart, and grow upward from the base line: bar 2 starts 22
        // units from the left and is 3 units tall, all doubled by SCALE.
        bar->setPosition(left + (10 + 6 * i) * SCALE, baseLine - (i + 1) * SCALE);
        bar->alpha = i < tray.litBars() ? 1.0 : 0.5;
        bar->draw();
    }
    label_->setPosition(left, top + 16 * SCALE);
    label_->draw();
}

void FlxSoundTrayView::destroy() {
    if (panel_) panel_->destroy();
    for (auto& b : bars_) b->destroy();
    if (label_) label_->destroy();
    panel_ = nullptr;
    // build() appends to this list, so it must be emptied here or a rebuild would add to the old
    // bars.
    bars_.clear();
    label_ = nullptr;
    FlxBasic::destroy();
}
