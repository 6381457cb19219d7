/*
 * Defines the main save slot in a source file of its own.
 */
#include "flixel/system/FlxG.h"

FlxSave FlxG::save;
