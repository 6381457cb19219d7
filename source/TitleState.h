#pragma once

#include "input/FlxKey.h"

#include <vector>

// The title screen. Only the statics that the settings and the mods menu use are here so far;
// the screen itself is built with the menus.
class TitleState
{
public:
	// The engine's sound keys, refilled from the key bindings and copied back by the screens.
	static inline std::vector<int> muteKeys = {FlxKey::ZERO};
	static inline std::vector<int> volumeDownKeys = {FlxKey::NUMPADMINUS, FlxKey::MINUS};
	static inline std::vector<int> volumeUpKeys = {FlxKey::NUMPADPLUS, FlxKey::PLUS};
	static inline bool initialized = false;
	static inline bool closedState = false;
};
