/*
 * Defines the static member FlxG::save, giving it its storage.
 */
#include "flixel/FlxG.h"

FlxSave FlxG::save;
