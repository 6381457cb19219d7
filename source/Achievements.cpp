#include "Achievements.h"

#include "core/ClassBuilder.h"

REFLECT_CLASS(Achievements, "Achievements")
	.staticField("achievementsMap", &Achievements::achievementsMap)
	.staticField("henchmenDeath", &Achievements::henchmenDeath);
