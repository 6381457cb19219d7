#include "Generators.h"
void generateStoryMenu(GenContext&) {}
