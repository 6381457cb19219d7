/*
 * Keeps an ordered list of distinct action sets and passes the frame's update on to each in turn.
 * A set's index is its position, so removing one moves the later sets down: after index 0 goes,
 * the set at 2 answers to 1.
 */
#include "input/FlxActionManager.h"

#include <algorithm>

int FlxActionManager::addSet(std::shared_ptr<FlxActionSet> set) {
    if (!set) return -1;
    auto it = std::find(sets_.begin(), sets_.end(), set);
    if (it != sets_.end()) return static_cast<int>(it - sets_.begin());
    sets_.push_back(std::move(set));
    return static_cast<int>(sets_.size()) - 1;
}

bool FlxActionManager::removeSet(const std::shared_ptr<FlxActionSet>& set, bool destroy) {
    auto it = std::find(sets_.begin(), sets_.end(), set);
    if (it == sets_.end()) return false;
    std::shared_ptr<FlxActionSet> held = *it;
    sets_.erase(it);
    if (destroy) held->destroy();
    return true;
}

std::shared_ptr<FlxActionSet> FlxActionManager::getSet(int index) const {
    if (index < 0 || index >= static_cast<int>(sets_.size())) return nullptr;
    return sets_[index];
}

// Names need not be unique; the first set added under a name wins.
int FlxActionManager::getSetIndex(std::string_view name) const {
    for (size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i]->name == name) return static_cast<int>(i);
    return -1;
}

void FlxActionManager::update() {
    // A set's update may add or remove sets; those added first run next frame.
    const size_t count = sets_.size();
    // The second bound stops the walk when sets are removed during it.
    for (size_t i = 0; i < count && i < sets_.size(); ++i) {
        // This copy keeps the set alive even if its own update removes it from the manager.
        std::shared_ptr<FlxActionSet> set = sets_[i];
        set->update();
    }
}

void FlxActionManager::reset() { sets_.clear(); }

void FlxActionManager::destroy() {
    std::vector<std::shared_ptr<FlxActionSet>> old;
    old.swap(sets_);
    for (auto& set : old) set->destroy();
}
