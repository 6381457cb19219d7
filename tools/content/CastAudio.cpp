#include "Generators.h"
void generateCastAudio(GenContext&) {}
