#include "Generators.h"
void generateNotes(GenContext&) {}
void generatePixelNotes(GenContext&) {}
void generateTitle(GenContext&) {}
void generateMenus(GenContext&) {}
