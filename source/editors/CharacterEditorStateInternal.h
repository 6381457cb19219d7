#pragma once

// Private helpers shared by the CharacterEditorState*.cpp files (the one class split by concern).

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Character.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/group/FlxTypedGroup.h"

namespace CharacterEditorInternal {

inline double at(const std::vector<double>& list, size_t i) { return i < list.size() ? list[i] : 0.0; }
inline int at(const std::vector<int>& list, size_t i) { return i < list.size() ? list[i] : 0; }

// Writes one element, lengthening the list with zeros as needed.
template <class T> inline void put(std::vector<T>& list, size_t i, T value) {
    if (list.size() <= i) list.resize(i + 1, T(0));
    list[i] = value;
}

inline bool hasFrames(Character& c, const std::string& name) {
    FlxAnimation* a = c.animation ? c.animation->getByName(name) : nullptr;
    return a && a->numFrames() > 0;
}

// Kills, removes and destroys every member from the last to the first, then clears.
template <class T> inline void emptyLayer(FlxTypedGroup<T>& group) {
    for (size_t i = group.members.size(); i-- > 0;) {
        std::shared_ptr<T> member = group.members[i];
        if (!member) continue;
        member->kill();
        group.remove(member);
        member->destroy();
    }
    group.clear();
}

inline std::string joined(const std::optional<std::vector<int>>& list) {
    std::string out;
    if (!list) return out;
    for (size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + std::to_string((*list)[i]);
    return out;
}

}  // namespace CharacterEditorInternal
