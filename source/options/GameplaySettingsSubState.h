#pragma once

#include "options/BaseOptionsMenu.h"

// Controller mode, scroll direction and lanes, ghost tapping, the reset key, the hit sound and
// the timing windows.
class GameplaySettingsSubState : public BaseOptionsMenu {
public:
    GameplaySettingsSubState();

    void onChangeHitsoundVolume();
};
