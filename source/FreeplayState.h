#pragma once

#include <memory>

class FlxSound;

// The free play menu. Only the preview's vocal track, which the main menu fades in and the mods
// menu fades out, is here so far; the screen itself comes with free play.
class FreeplayState {
public:
    // The preview's vocal track, or none.
    static inline std::shared_ptr<FlxSound> vocals;
};
