#pragma once

// TEMPORARY: stands in for Paths until it lands; loads straight from the built-in assets/
// folder with no mod lookup and no tracking. Delete this file once Paths is in the tree.

#include "flixel/FlxSound.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace TemporaryAssets {

inline std::shared_ptr<FlxGraphic> image(const std::string& key)
{
	return FlxGraphic::fromAssetKey("assets/images/" + key + ".png");
}

inline std::shared_ptr<FlxAtlasFrames> getSparrowAtlas(const std::string& key)
{
	auto graphic = image(key);
	std::ifstream in("assets/images/" + key + ".xml", std::ios::binary);
	if (!graphic || !in)
		return nullptr;
	std::ostringstream text;
	text << in.rdbuf();
	return FlxAtlasFrames::fromSparrow(graphic, text.str());
}

inline std::string soundPath(const std::string& key)
{
	return "assets/sounds/" + key + ".ogg";
}

} // namespace TemporaryAssets
