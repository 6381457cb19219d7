/*
 * Registers the group for reflection, constructed from two doubles, with its two fields.
 */
#include "ui/FlxUIGroup.h"

#include "core/ClassBuilder.h"

REFLECT_CLASS(FlxUIGroup, "flixel.addons.ui.FlxUIGroup", FlxSpriteGroup)
    .constructor<double, double>()
    .field(REFLECTED(FlxUIGroup::name))
    .field(REFLECTED(FlxUIGroup::broadcastToFlxUI));
