#pragma once

#include "options/BaseOptionsMenu.h"

// Low quality, anti-aliasing (with the character preview), shaders and the frame rate.
class GraphicsSettingsSubState : public BaseOptionsMenu {
public:
    GraphicsSettingsSubState();

    void onChangeAntiAliasing();
    void onChangeFramerate();
};
