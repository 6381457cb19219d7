#pragma once

#include <map>
#include <string>

// The achievements. Only the two statics that the settings save are here so far; the rest is
// built with the menus.
class Achievements
{
public:
	// Unlocked achievement tags.
	static inline std::map<std::string, bool> achievementsMap;
	static inline int henchmenDeath = 0;
};
