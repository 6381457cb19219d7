#pragma once

#include "core/Object.h"
#include "input/FlxActionDigital.h"

#include <memory>
#include <string>
#include <vector>

// A named group of digital actions, updated together once per frame.
class FlxActionSet : public Object {
public:
    explicit FlxActionSet(std::string name = "", std::vector<std::shared_ptr<FlxActionDigital>> digitalActions = {});
    virtual ~FlxActionSet() = default;

    std::string name;
    // An inactive set skips its update; its actions still answer checks.
    bool active = true;
    // In the order they were added.
    std::vector<std::shared_ptr<FlxActionDigital>> digitalActions;

    // False when this action object is already in the set.
    bool add(std::shared_ptr<FlxActionDigital> action);
    bool remove(const std::shared_ptr<FlxActionDigital>& action, bool destroy = true);

    virtual void update();
    virtual void destroy();
};
