/*
 * Runs the test's build hook once the base screen is created, and records widget events without
 * passing them to the base class.
 */
#include "KitScreen.h"

#include "core/ClassBuilder.h"

void KitScreen::create() {
    FlxUIState::create();
    if (build) build(*this);
}

void KitScreen::getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                         const std::vector<Dynamic>& params) {
    events.push_back({name, sender, data, params});
}

REFLECT_CLASS(KitScreen, "tests.KitScreen", FlxUIState).field(REFLECTED(KitScreen::playbackSpeed));
