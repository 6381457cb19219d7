/*
 * Groups actions so that one switch and one update call drive them all. The update runs each
 * action's check, which may call that action's callback, and so foreign code can change the set in
 * the middle of the walk. The list holds each action object once as long as it is changed through
 * add and remove.
 */
#include "input/FlxActionSet.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

#include <algorithm>

FlxActionSet::FlxActionSet(std::string name, std::vector<std::shared_ptr<FlxActionDigital>> digitalActions)
    : name(std::move(name)) {
    // Goes through add, so null and repeated actions in the given list are dropped.
    for (auto& action : digitalActions) add(std::move(action));
}

bool FlxActionSet::add(std::shared_ptr<FlxActionDigital> action) {
    if (!action || std::find(digitalActions.begin(), digitalActions.end(), action) != digitalActions.end())
        return false;
    digitalActions.push_back(std::move(action));
    return true;
}

bool FlxActionSet::remove(const std::shared_ptr<FlxActionDigital>& action, bool destroy) {
    auto it = std::find(digitalActions.begin(), digitalActions.end(), action);
    if (it == digitalActions.end()) return false;
    // Holds the action past the erase, since the parameter may refer to the erased element itself.
    std::shared_ptr<FlxActionDigital> held = *it;
    digitalActions.erase(it);
    if (destroy) held->destroy();
    return true;
}

void FlxActionSet::update() {
    // Read once per update: a callback that switches the set off takes effect from the next
    // update, not for the actions left in this one.
    if (!active) return;
    // A callback may change the set; walk what was there when the update began.
    const size_t count = digitalActions.size();
    for (size_t i = 0; i < count && i < digitalActions.size(); ++i) {
        // A copy, not a reference: a callback may remove its action or make the list reallocate.
        std::shared_ptr<FlxActionDigital> action = digitalActions[i];
        action->update();
    }
}

void FlxActionSet::destroy() {
    std::vector<std::shared_ptr<FlxActionDigital>> old;
    old.swap(digitalActions);
    for (auto& action : old) action->destroy();
}

REFLECT_CLASS(FlxActionSet, "flixel.input.actions.FlxActionSet")
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxActionSet>(textOr(a, 0),
                                              valueOr<std::vector<std::shared_ptr<FlxActionDigital>>>(a, 1, {}));
    })
    .field(REFLECTED(FlxActionSet::name))
    .field(REFLECTED(FlxActionSet::active))
    .field(REFLECTED(FlxActionSet::digitalActions))
    .method(REFLECTED(FlxActionSet::add))
    .methodFn("remove", -1,
              [](FlxActionSet& s, std::vector<Dynamic>& a) {
                  // Destroys the action unless the second argument says otherwise, as the C++
                  // default does.
                  return Dynamic(s.remove(dynamicShared<FlxActionDigital>(argAt(a, 0)), boolOr(a, 1, true)));
              })
    .method(REFLECTED(FlxActionSet::update))
    .method(REFLECTED(FlxActionSet::destroy));
