#pragma once

#include "input/FlxActionSet.h"

#include <memory>
#include <string_view>
#include <vector>

// Holds action sets and updates the active ones once per frame.
class FlxActionManager {
public:
    // Its index; a set already held keeps its index.
    int addSet(std::shared_ptr<FlxActionSet> set);
    bool removeSet(const std::shared_ptr<FlxActionSet>& set, bool destroy = true);
    std::shared_ptr<FlxActionSet> getSet(int index) const;
    // -1 when no set has that name.
    int getSetIndex(std::string_view name) const;
    const std::vector<std::shared_ptr<FlxActionSet>>& sets() const { return sets_; }

    void update();
    // Forgets every set without destroying it.
    void reset();
    void destroy();

private:
    std::vector<std::shared_ptr<FlxActionSet>> sets_;
};
