#pragma once

class FlxSave;

// The volume display shown at the top of the screen after the mute or volume keys were used.
// It stays for a second, slides away, and when it has gone writes the volume and mute state
// into the main save slot (see saveSlot).
class FlxSoundTray {
public:
    static constexpr double WIDTH = 80;
    static constexpr double HEIGHT = 30;
    static constexpr int BARS = 10;
    static constexpr double SHOW_SECONDS = 1.0;

    bool visible = false;
    bool active = false;
    // Top edge in game pixels: 0 while shown, down to -HEIGHT as it slides away.
    double y = -HEIGHT;

    // The slot that "volume" (Float) and "mute" (Bool) are written into, and flushed, when the
    // display closes: the game's main slot, FlxG::save, unless a test points it elsewhere. While
    // it is null or unbound nothing is written.
    static FlxSave* saveSlot;

    void show(double volume, bool muted);
    // `slideSpeed` in game pixels per second (the game's height twice over).
    void update(double elapsed, double slideSpeed, double volume, bool muted);
    // Bars drawn bright (the rest dim): the volume in tenths, 0 when muted.
    int litBars() const { return litBars_; }

private:
    double timer_ = 0;
    int litBars_ = 0;
};
