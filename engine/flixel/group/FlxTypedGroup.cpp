/*
 * Exposes groups to scripts through the untyped FlxGroupBase interface, so that one binding can
 * serve groups with different member types. Scripts reach the members in two ways: the members
 * list is a live view that writes into the group, while the forEach walks run over a snapshot.
 * Entries may be null, and the walks skip those.
 */
#include "flixel/group/FlxTypedGroup.h"

#include "core/DynamicArgs.h"

#include <vector>

#include "core/ClassBuilder.h"

namespace {

std::shared_ptr<FlxBasic> basicArg(const std::vector<Dynamic>& args, size_t i) {
    return dynamicShared<FlxBasic>(argAt(args, i));
}

// The members as they are now; a callback that adds or removes members does not disturb the walk.
std::vector<std::shared_ptr<FlxBasic>> snapshot(const FlxGroupBase& group) {
    // The copies share ownership, so a member stays alive until the walk ends even if a callback
    // removes it from the group.
    std::vector<std::shared_ptr<FlxBasic>> out;
    out.reserve(static_cast<size_t>(group.length()));
    for (int i = 0; i < group.length(); ++i) out.push_back(group.basicAt(i));
    return out;
}

// The member list seen in place: entries read and written by index land in the group.
class MembersView final : public ListView {
public:
    // owner_ is never read; holding it keeps alive what group_ points into for as long as a script
    // has the view.
    MembersView(std::shared_ptr<void> owner, FlxGroupBase* group) : owner_(std::move(owner)), group_(group) {}
    // Asked of the group each time, so the view follows later adds and removals.
    size_t size() const override { return static_cast<size_t>(group_->length()); }
    Dynamic get(size_t position) const override { return dynamicOf(group_->basicAt(static_cast<int>(position))); }
    void set(size_t position, const Dynamic& value) override {
        // The group decides whether it takes the value; a refusal reaches the script as an error
        // instead of being dropped silently.
        if (!group_->setBasicAt(static_cast<int>(position), dynamicShared<FlxBasic>(value)))
            throw DynamicError("The group does not take " + value.toString());
    }
    // Refuses at every position: entries can be replaced through the view but not erased, which is
    // left to the group's remove and clear.
    bool erase(size_t) override { return false; }
    // Each read of members makes a new view, so the group's address is what two views of one group
    // have in common.
    const void* target() const override { return group_; }

private:
    std::shared_ptr<void> owner_;
    FlxGroupBase* group_;
};

// wanted is a plain function pointer, so the lambdas passed below cannot capture anything. It is
// asked just before each call and thus sees flags changed by earlier callbacks.
Dynamic eachMember(FlxGroupBase& group, const Dynamic& fn, bool (*wanted)(const FlxBasic&)) {
    if (!fn.isFunction()) return {};
    for (const auto& m : snapshot(group))
        if (m && wanted(*m)) fn.call({dynamicOf(m)});
    return {};
}

}  // namespace

// The platform's FlxGroup is another name of FlxTypedGroup; both names resolve to the one class.
REFLECT_CLASS(FlxGroupBase, "flixel.group.FlxGroup", FlxBasic);
REFLECT_CLASS(FlxGroupBase, "flixel.group.FlxTypedGroup", FlxBasic)
    .factory([](std::vector<Dynamic>& a) { return std::make_shared<FlxGroup>(argAt(a, 0).toInt()); })
    .reader("members", [](const std::shared_ptr<void>& owner,
                          FlxGroupBase& g) { return ListView::wrap(std::make_shared<MembersView>(owner, &g)); })
    .property(REFLECTED(FlxGroupBase::length), nullptr)
    .methodFn("add", 1, [](FlxGroupBase& g, std::vector<Dynamic>& a) { return dynamicOf(g.addBasic(basicArg(a, 0))); })
    .methodFn("insert", 2,
              [](FlxGroupBase& g, std::vector<Dynamic>& a) {
                  return dynamicOf(g.insertBasic(argAt(a, 0).toInt(), basicArg(a, 1)));
              })
    .methodFn("remove", -1,
              [](FlxGroupBase& g, std::vector<Dynamic>& a) {
                  return dynamicOf(g.removeBasic(basicArg(a, 0), argAt(a, 1).toBool()));
              })
    .methodFn("indexOf", 1,
              [](FlxGroupBase& g, std::vector<Dynamic>& a) { return Dynamic(g.indexOfBasic(basicArg(a, 0))); })
    .method(REFLECTED(FlxGroupBase::clear))
    .methodFn("forEach", -1,
              [](FlxGroupBase& g, std::vector<Dynamic>& a) {
                  // Dead members and those that do not exist are visited too.
                  return eachMember(g, argAt(a, 0), [](const FlxBasic&) { return true; });
              })
    .methodFn("forEachAlive", -1,
              [](FlxGroupBase& g, std::vector<Dynamic>& a) {
                  return eachMember(g, argAt(a, 0), [](const FlxBasic& m) { return m.exists && m.alive; });
              })
    .methodFn("forEachExists", -1,
              [](FlxGroupBase& g, std::vector<Dynamic>& a) {
                  return eachMember(g, argAt(a, 0), [](const FlxBasic& m) { return m.exists; });
              })
    .methodFn("forEachDead", -1, [](FlxGroupBase& g, std::vector<Dynamic>& a) {
        // Looks at alive alone. A member that is alive but does not exist is visited by neither
        // forEachAlive nor forEachDead; one that exists but is dead is visited by both
        // forEachExists and forEachDead.
        return eachMember(g, argAt(a, 0), [](const FlxBasic& m) { return !m.alive; });
    });
