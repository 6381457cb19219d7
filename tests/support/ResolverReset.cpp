/*
 * Clears the static state of Paths and the caches behind it.
 */
#include "support/ResolverReset.h"

#include "Paths.h"

#include "audio/SoundBuffer.h"
#include "flixel/system/FlxG.h"
#include "sys/FileSystem.h"

void resetResolver() {
    Paths::currentLevel.reset();
    Paths::currentModDirectory.clear();
    Paths::globalMods.clear();
    // Runs before the map is cleared, which would leave no record of which graphics to remove.
    for (auto& [key, graphic] : Paths::currentTrackedAssets) FlxG::bitmap.remove(graphic);
    Paths::currentTrackedAssets.clear();
    Paths::currentTrackedSounds.clear();
    Paths::localTrackedAssets.clear();
    SoundBuffer::uncache("");
    FileSystem::invalidateCache();
}
