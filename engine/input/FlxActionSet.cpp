#include "input/FlxActionSet.h"

#include "core/ClassBuilder.h"

#include <algorithm>

FlxActionSet::FlxActionSet(std::string name, std::vector<std::shared_ptr<FlxActionDigital>> digitalActions)
    : name(std::move(name)) {
    for (auto& action : digitalActions) add(std::move(action));
}

bool FlxActionSet::add(std::shared_ptr<FlxActionDigital> action) {
    if (!action || std::find(digitalActions.begin(), digitalActions.end(), action) != digitalActions.end()) return false;
    digitalActions.push_back(std::move(action));
    return true;
}

bool FlxActionSet::remove(const std::shared_ptr<FlxActionDigital>& action, bool destroy) {
    auto it = std::find(digitalActions.begin(), digitalActions.end(), action);
    if (it == digitalActions.end()) return false;
    std::shared_ptr<FlxActionDigital> held = *it;
    digitalActions.erase(it);
    if (destroy) held->destroy();
    return true;
}

void FlxActionSet::update() {
    if (!active) return;
    // A callback may change the set; walk what was there when the update began.
    const size_t count = digitalActions.size();
    for (size_t i = 0; i < count && i < digitalActions.size(); ++i) {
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
        std::string name = a.empty() || a[0].isNull() ? std::string() : a[0].toString();
        auto actions = a.size() > 1 ? DynamicConvert<std::vector<std::shared_ptr<FlxActionDigital>>>::fromDynamic(a[1])
                                    : std::vector<std::shared_ptr<FlxActionDigital>>();
        return std::make_shared<FlxActionSet>(name, actions);
    })
    .field("name", &FlxActionSet::name)
    .field("active", &FlxActionSet::active)
    .field("digitalActions", &FlxActionSet::digitalActions)
    .method("add", &FlxActionSet::add)
    .methodFn("remove", -1, [](FlxActionSet& s, std::vector<Dynamic>& a) {
        return Dynamic(s.remove(dynamicShared<FlxActionDigital>(a.empty() ? Dynamic() : a[0]), a.size() < 2 || a[1].isNull() || a[1].toBool()));
    })
    .method("update", &FlxActionSet::update)
    .method("destroy", &FlxActionSet::destroy);
