#include "Generators.h"
void generateHud(GenContext&) {}
