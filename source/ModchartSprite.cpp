/*
 * Gives a script's sprite the player's global antialiasing setting at creation and exposes its own
 * fields to reflection.
 */
#include "ModchartSprite.h"

#include "ClientPrefs.h"
#include "core/ClassBuilder.h"

ModchartSprite::ModchartSprite(double x, double y) : FlxSprite(x, y) { antialiasing = ClientPrefs::globalAntialiasing; }

REFLECT_CLASS(ModchartSprite, "ModchartSprite", FlxSprite)
    .field(REFLECTED(ModchartSprite::wasAdded))
    .field(REFLECTED(ModchartSprite::animOffsets));
