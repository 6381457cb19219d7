/*
 * Exposes sprite groups to scripts. Arguments are converted here and passed to the group's own
 * methods, so that scripted adds, inserts and removals also place the sprite and refresh the
 * extent. Walks with a script callback run over a copy of the member list.
 */
#include "flixel/group/FlxSpriteGroup.h"

#include "core/DynamicArgs.h"

#include <vector>

#include "core/ClassBuilder.h"

namespace {

// Yields an owning pointer, since the group stores the sprite while the script may drop its own
// reference.
std::shared_ptr<FlxSprite> spriteArg(const std::vector<Dynamic>& args, size_t i) {
    return dynamicShared<FlxSprite>(argAt(args, i));
}

// Does nothing when fn is not a function.
Dynamic eachMember(FlxSpriteGroup& group, const Dynamic& fn, bool aliveOnly) {
    if (!fn.isFunction()) return {};
    // A copy: a callback that adds or removes members does not disturb the walk.
    std::vector<std::shared_ptr<FlxSprite>> members = group.members();
    // The flags are tested when the walk reaches a member, so one that an earlier callback marked
    // as not alive is skipped by forEachAlive. A member removed meanwhile is still visited, and
    // one added is not.
    for (const auto& m : members)
        if (m && (!aliveOnly || (m->exists && m->alive))) fn.call({dynamicOf(m)});
    return {};
}

}  // namespace

// The platform's FlxSpriteGroup is another name of FlxTypedSpriteGroup; both names resolve to
// the one class.
REFLECT_CLASS(FlxSpriteGroup, "flixel.group.FlxSpriteGroup", FlxSprite);
REFLECT_CLASS(FlxSpriteGroup, "flixel.group.FlxTypedSpriteGroup", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxSpriteGroup>(argAt(a, 0).toFloat(), argAt(a, 1).toFloat(), argAt(a, 2).toInt());
    })
    .propertyFn(
        "group", [](FlxSpriteGroup& g) { return dynamicOf(g.group); }, nullptr)
    .reader("members", [](const std::shared_ptr<void>& owner,
                          FlxSpriteGroup& g) { return reflect_detail::valueToDynamic(owner, g.members()); })
    .property(REFLECTED(FlxSpriteGroup::length), nullptr)
    .methodFn("add", 1, [](FlxSpriteGroup& g, std::vector<Dynamic>& a) { return dynamicOf(g.add(spriteArg(a, 0))); })
    .methodFn("insert", 2,
              [](FlxSpriteGroup& g, std::vector<Dynamic>& a) {
                  // insert syncs the members before placing the sprite. Otherwise, after a group
                  // moved from 0 to 100, a sprite at 5 would go to 105 and then to 205 at the next
                  // sync.
                  return dynamicOf(g.insert(argAt(a, 0).toInt(), spriteArg(a, 1)));
              })
    .methodFn("remove", -1,
              [](FlxSpriteGroup& g, std::vector<Dynamic>& a) {
                  // Returns the sprite that was passed, whether or not it was a member.
                  return dynamicOf(g.remove(spriteArg(a, 0), argAt(a, 1).toBool()));
              })
    .methodFn("indexOf", 1,
              [](FlxSpriteGroup& g, std::vector<Dynamic>& a) { return Dynamic(g.indexOf(spriteArg(a, 0))); })
    .method(REFLECTED(FlxSpriteGroup::clear))
    .methodFn("forEach", -1,
              [](FlxSpriteGroup& g, std::vector<Dynamic>& a) { return eachMember(g, argAt(a, 0), false); })
    .methodFn("forEachAlive", -1,
              [](FlxSpriteGroup& g, std::vector<Dynamic>& a) { return eachMember(g, argAt(a, 0), true); })
    .method(REFLECTED(FlxSpriteGroup::findMinX))
    .method(REFLECTED(FlxSpriteGroup::findMaxX))
    .method(REFLECTED(FlxSpriteGroup::findMinY))
    .method(REFLECTED(FlxSpriteGroup::findMaxY));
