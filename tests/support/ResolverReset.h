#pragma once

// Puts the path resolver back as a new process has it: no current level, no active or global
// mods, nothing tracked (the tracked pictures leave the bitmap cache too), no cached sounds, and
// directory listings read afresh.
void resetResolver();
