#pragma once

#include <string>

class MainMenuState
{
public:
	static inline std::string vexelEngineVersion = "1.5";
};
