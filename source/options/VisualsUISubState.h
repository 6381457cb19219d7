#pragma once

#include "options/BaseOptionsMenu.h"

// Notes, HUD, flashing lights, camera and score zooms, health bar transparency, the frame-rate
// counter and the pause screen's song.
class VisualsUISubState : public BaseOptionsMenu {
public:
    VisualsUISubState();

    // The pause song was previewed: the menu music comes back when the page closes.
    bool changedMusic = false;

    void onChangeFPSCounter();
    void onChangePauseMusic();
    void destroy() override;
};
