#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "flixel/FlxBasic.h"
#include "flixel/system/FlxCamera.h"

// Sort orders for FlxTypedGroup::sort comparators.
namespace FlxSort {
constexpr int ASCENDING = -1;
constexpr int DESCENDING = 1;
// Compares two values in the given order: -order when a < b, order when a > b, 0 when equal.
inline int byValues(int order, double a, double b) {
    if (a < b) return order;
    if (a > b) return -order;
    return 0;
}
}  // namespace FlxSort

// What every group offers whatever its member type: the member list seen as FlxBasic objects.
// Access by name (scripts, the drawing-order helpers) goes through it, so one registration
// serves groups of every type.
class FlxGroupBase : public FlxBasic {
public:
    virtual int length() const = 0;
    // The member at index (null for a gap or an index out of range).
    virtual std::shared_ptr<FlxBasic> basicAt(int index) const = 0;
    // The same as add/insert/remove/indexOf; an object of another type than the members' is
    // passed over (null result, -1 index).
    virtual std::shared_ptr<FlxBasic> addBasic(const std::shared_ptr<FlxBasic>& member) = 0;
    virtual std::shared_ptr<FlxBasic> insertBasic(int position, const std::shared_ptr<FlxBasic>& member) = 0;
    virtual std::shared_ptr<FlxBasic> removeBasic(const std::shared_ptr<FlxBasic>& member, bool splice = false) = 0;
    virtual int indexOfBasic(const std::shared_ptr<FlxBasic>& member) const = 0;
    // Stores member in the slot at index, or appends it at index length(), as a write into the
    // member list does (no add or remove callbacks). False for another index or an object of
    // another type than the members'.
    virtual bool setBasicAt(int index, const std::shared_ptr<FlxBasic>& member) = 0;
    virtual void clear() = 0;
};

// An ordered list of members, updated and drawn in order. Members may be null (gaps left by
// remove without splice). Removing while the group is being walked is safe: a spliced removal
// leaves a gap until the walk ends, then the gap closes.
template <class T = FlxBasic> class FlxTypedGroup : public FlxGroupBase {
    static_assert(std::is_base_of_v<FlxBasic, T>, "group members must be FlxBasic");

public:
    using Member = std::shared_ptr<T>;
    using Comparator = std::function<int(int order, const Member& a, const Member& b)>;

    explicit FlxTypedGroup(int maxSize = 0) : maxSize(maxSize) {}

    std::vector<Member> members;
    // 0: unlimited.
    int maxSize = 0;

    int length() const override { return static_cast<int>(members.size()); }

    std::shared_ptr<FlxBasic> basicAt(int index) const override {
        return index >= 0 && index < length() ? members[static_cast<size_t>(index)] : nullptr;
    }
    std::shared_ptr<FlxBasic> addBasic(const std::shared_ptr<FlxBasic>& member) override {
        return add(std::dynamic_pointer_cast<T>(member));
    }
    std::shared_ptr<FlxBasic> insertBasic(int position, const std::shared_ptr<FlxBasic>& member) override {
        return insert(position, std::dynamic_pointer_cast<T>(member));
    }
    std::shared_ptr<FlxBasic> removeBasic(const std::shared_ptr<FlxBasic>& member, bool splice = false) override {
        Member typed = std::dynamic_pointer_cast<T>(member);
        return typed && indexOf(typed) >= 0 ? remove(typed, splice) : nullptr;
    }
    int indexOfBasic(const std::shared_ptr<FlxBasic>& member) const override {
        return indexOf(std::dynamic_pointer_cast<T>(member));
    }
    bool setBasicAt(int index, const std::shared_ptr<FlxBasic>& member) override {
        Member typed = std::dynamic_pointer_cast<T>(member);
        if ((member && !typed) || index < 0 || index > length()) return false;
        if (index == length()) members.push_back(std::move(typed));
        else members[static_cast<size_t>(index)] = std::move(typed);
        return true;
    }

    // Puts member into the first gap, else at the end; no-op for null, a member already in the
    // group, or a full group. Returns member.
    Member add(Member member) {
        if (!member) return member;
        if (indexOf(member) >= 0) return member;
        for (auto& slot : members) {
            if (!slot) {
                slot = member;
                onMemberAdd(*member);
                return member;
            }
        }
        if (maxSize > 0 && length() >= maxSize) return member;
        members.push_back(member);
        onMemberAdd(*member);
        return member;
    }

    // Inserts at position (clamped); a gap at exactly that index is filled instead.
    Member insert(int position, Member member) {
        if (!member) return member;
        if (indexOf(member) >= 0) return member;
        if (position >= 0 && position < length() && !members[static_cast<size_t>(position)]) {
            members[static_cast<size_t>(position)] = member;
            onMemberAdd(*member);
            return member;
        }
        if (maxSize > 0 && length() >= maxSize) return member;
        position = std::clamp(position, 0, length());
        for (auto& index : pendingSplices_)
            if (index >= static_cast<size_t>(position)) ++index;
        members.insert(members.begin() + position, member);
        onMemberAdd(*member);
        return member;
    }

    // Leaves a gap, or with splice closes it (deferred while the group is walked).
    Member remove(const Member& member, bool splice = false) {
        int index = indexOf(member);
        if (index < 0) return member;
        if (splice && walking_ == 0) members.erase(members.begin() + index);
        else {
            members[static_cast<size_t>(index)] = nullptr;
            if (splice) pendingSplices_.push_back(static_cast<size_t>(index));
        }
        onMemberRemove(*member);
        return member;
    }

    Member replace(const Member& oldMember, Member newMember) {
        int index = indexOf(oldMember);
        if (index < 0 || !newMember) return nullptr;
        members[static_cast<size_t>(index)] = newMember;
        onMemberRemove(*oldMember);
        onMemberAdd(*newMember);
        return newMember;
    }

    int indexOf(const Member& member) const {
        if (!member) return -1;
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i] == member) return static_cast<int>(i);
        return -1;
    }
    bool contains(const Member& member) const { return indexOf(member) >= 0; }

    // Empties the list without destroying the members.
    void clear() override {
        for (auto& m : members)
            if (m) onMemberRemove(*m);
        if (walking_ > 0) {
            for (size_t i = 0; i < members.size(); ++i) {
                members[i] = nullptr;
                pendingSplices_.push_back(i);
            }
        } else {
            members.clear();
        }
    }

    // The first member that does not exist (revived), else a new one from factory (added).
    // With a full group, the oldest member is reused.
    Member recycle(const std::function<Member()>& factory = nullptr) {
        for (auto& m : members) {
            if (m && !m->exists) {
                m->revive();
                return m;
            }
        }
        if (maxSize > 0 && length() >= maxSize) {
            if (members.empty()) return nullptr;
            Member m = members[static_cast<size_t>(recycleMarker_ % members.size())];
            recycleMarker_ = (recycleMarker_ + 1) % members.size();
            if (m) m->revive();
            return m;
        }
        Member created = factory ? factory() : makeDefault();
        if (created) add(created);
        return created;
    }

    // Stable sort by comparator(order, a, b) (negative: a first). Gaps go last.
    void sort(const Comparator& comparator, int order = FlxSort::ASCENDING) {
        std::stable_sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
            if (!a || !b) return a && !b;
            return comparator(order, a, b) < 0;
        });
    }

    void forEach(const std::function<void(const Member&)>& fn) {
        walk([&](const Member& m) { fn(m); });
    }
    void forEachAlive(const std::function<void(const Member&)>& fn) {
        walk([&](const Member& m) {
            if (m->exists && m->alive) fn(m);
        });
    }
    void forEachExists(const std::function<void(const Member&)>& fn) {
        walk([&](const Member& m) {
            if (m->exists) fn(m);
        });
    }
    void forEachDead(const std::function<void(const Member&)>& fn) {
        walk([&](const Member& m) {
            if (!m->alive) fn(m);
        });
    }

    Member getFirstAlive() const {
        return firstWhere([](const T& m) { return m.exists && m.alive; });
    }
    Member getFirstDead() const {
        return firstWhere([](const T& m) { return !m.alive; });
    }
    Member getFirstExisting() const {
        return firstWhere([](const T& m) { return m.exists; });
    }
    Member getFirstAvailable() const {
        return firstWhere([](const T& m) { return !m.exists; });
    }
    int getFirstNull() const {
        for (size_t i = 0; i < members.size(); ++i)
            if (!members[i]) return static_cast<int>(i);
        return -1;
    }
    int countLiving() const {
        int n = 0;
        for (auto& m : members)
            if (m && m->exists && m->alive) ++n;
        return n;
    }
    int countDead() const {
        int n = 0;
        for (auto& m : members)
            if (m && !m->alive) ++n;
        return n;
    }

    void update(double elapsed) override {
        walk([&](const Member& m) {
            if (m->exists && m->active) m->update(elapsed);
        });
    }

    void draw() override {
        // Members without cameras of their own draw on the group's cameras.
        const std::vector<std::shared_ptr<FlxCamera>>* previous = FlxCamera::drawTargets;
        if (!cameras.empty()) FlxCamera::drawTargets = &cameras;
        walk([&](const Member& m) {
            if (m->exists && m->visible) m->draw();
        });
        FlxCamera::drawTargets = previous;
    }

    void kill() override {
        walk([&](const Member& m) {
            if (m->exists) m->kill();
        });
        FlxBasic::kill();
    }

    void revive() override {
        walk([&](const Member& m) {
            if (!m->exists) m->revive();
        });
        FlxBasic::revive();
    }

    // Destroys every member and empties the list.
    void destroy() override {
        auto old = std::move(members);
        members.clear();
        for (auto& m : old)
            if (m) m->destroy();
        FlxBasic::destroy();
    }

    bool isGroup() const override { return true; }
    void forEachBasic(const std::function<void(FlxBasic&)>& fn) override {
        walk([&](const Member& m) { fn(*m); });
    }

protected:
    // Hooks for groups that adjust members as they come and go (sprite groups).
    virtual void onMemberAdd(T& member) { (void)member; }
    virtual void onMemberRemove(T& member) { (void)member; }

    // Visits non-null members by index; each visited member is held for the duration of the
    // call so a removal inside it cannot free it.
    template <class Fn> void walk(Fn&& fn) {
        ++walking_;
        for (size_t i = 0; i < members.size(); ++i) {
            Member m = members[i];
            if (m) fn(m);
        }
        if (--walking_ == 0 && !pendingSplices_.empty()) compact();
    }

private:
    Member makeDefault() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) return std::make_shared<T>();
        else return nullptr;
    }
    template <class Pred> Member firstWhere(Pred pred) const {
        for (auto& m : members)
            if (m && pred(*m)) return m;
        return nullptr;
    }
    // Closes the gaps of removals that asked for a splice while the group was walked; gaps left
    // on purpose stay.
    void compact() {
        std::sort(pendingSplices_.begin(), pendingSplices_.end());
        pendingSplices_.erase(std::unique(pendingSplices_.begin(), pendingSplices_.end()), pendingSplices_.end());
        for (auto it = pendingSplices_.rbegin(); it != pendingSplices_.rend(); ++it)
            if (*it < members.size() && !members[*it]) members.erase(members.begin() + static_cast<long>(*it));
        pendingSplices_.clear();
    }

    int walking_ = 0;
    std::vector<size_t> pendingSplices_;
    size_t recycleMarker_ = 0;
};

using FlxGroup = FlxTypedGroup<FlxBasic>;
