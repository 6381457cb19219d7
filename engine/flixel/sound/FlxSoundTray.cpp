/*
 * Times the volume display through hold, slide and close, saving once at the close; show() during
 * the slide starts the hold again and so postpones the save.
 */
#include "flixel/sound/FlxSoundTray.h"

#include "core/FlxSave.h"
#include "core/Reflect.h"
#include "flixel/system/FlxG.h"

#include <cmath>

// The address of a static is a constant, so this holds before any constructor runs.
FlxSave* FlxSoundTray::saveSlot = &FlxG::save;

void FlxSoundTray::show(double volume, bool muted) {
    timer_ = SHOW_SECONDS;
    y = 0;
    visible = true;
    active = true;
    // Rounds to the nearest bar: a volume of 0.74 lights 7.
    litBars_ = muted ? 0 : static_cast<int>(std::lround(volume * BARS));
}

void FlxSoundTray::update(double elapsed, double slideSpeed, double volume, bool muted) {
    if (!active) return;
    if (timer_ > 0) {
        timer_ -= elapsed;
        // Even the frame that uses up the timer returns here, so sliding begins one update later.
        return;
    }
    if (y <= -HEIGHT) return;
    y -= elapsed * slideSpeed;
    if (y > -HEIGHT) return;
    y = -HEIGHT;
    visible = false;
    active = false;
    if (saveSlot && saveSlot->isBound()) {
        Reflect::setField(saveSlot->data, "mute", Dynamic(muted));
        Reflect::setField(saveSlot->data, "volume", Dynamic(volume));
        saveSlot->flush();
    }
}
