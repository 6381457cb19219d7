/*
 * Resolves reflected classes and their members at run time through one registry keyed by C++ type
 * and by name. Registration gets or creates an entry by type, then fills in its name, parent,
 * casts and members. Lookups climb through parent(), which ends the chain at the first ancestor
 * that is not registered; those that carry an object also apply toParent_ at each step, so the raw
 * pointer matches the class being looked at. Objects held through the base class are resolved by
 * dynamic type, and the answers are cached until a class is named.
 */
#include "core/ClassInfo.h"

#include "core/Object.h"
#include "core/TypeRegistry.h"

namespace {

struct Registry {
    TypeRegistry<ClassInfo> classes;
    // Most-derived registered class per dynamic type seen through Object.
    std::unordered_map<std::type_index, ClassInfo*> objectCache;
    std::vector<ClassInfo*> objectClasses;
};

// Built on the first call, so a class registering during static initialisation finds it ready
// whatever order the files start up in.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

ClassInfo* ClassInfo::entry(std::type_index type) {
    return registry().classes.forType(type, [type] { return new ClassInfo(type); });
}

void ClassInfo::setName(std::string name) {
    auto& r = registry();
    name_ = std::move(name);
    registered_ = true;
    r.classes.name(name_, this);
    // An answer cached before this class was registered may name an ancestor, or nothing, for
    // objects that now belong here.
    r.objectCache.clear();
}

void ClassInfo::setParent(ClassInfo* parent, void* (*toParent)(void*)) {
    parent_ = parent;
    toParent_ = toParent;
}

// A name given twice replaces the earlier member in its old place, so the positions in
// memberIndex_ stay right.
void ClassInfo::addMember(MemberInfo member) {
    auto it = memberIndex_.find(member.name);
    if (it != memberIndex_.end()) {
        members_[it->second] = std::move(member);
        return;
    }
    // The size before the push is the new member's position, and the name must be read before the
    // move below takes it.
    memberIndex_.emplace(member.name, members_.size());
    members_.push_back(std::move(member));
}

void ClassInfo::addStatic(StaticInfo member) {
    auto it = staticIndex_.find(member.name);
    if (it != staticIndex_.end()) {
        statics_[it->second] = std::move(member);
        return;
    }
    staticIndex_.emplace(member.name, statics_.size());
    statics_.push_back(std::move(member));
}

bool ClassInfo::isSubclassOf(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->parent())
        if (c == other) return true;
    return false;
}

const MemberInfo* ClassInfo::ownMember(std::string_view name) const {
    auto it = memberIndex_.find(std::string(name));
    return it == memberIndex_.end() ? nullptr : &members_[it->second];
}

const StaticInfo* ClassInfo::ownStatic(std::string_view name) const {
    auto it = staticIndex_.find(std::string(name));
    return it == staticIndex_.end() ? nullptr : &statics_[it->second];
}

const MemberInfo* ClassInfo::findMember(std::string_view name, InstanceRef& self) const {
    std::string key(name);
    void* raw = self.ptr.get();
    for (const ClassInfo* c = this; c; c = c->parent()) {
        auto it = c->memberIndex_.find(key);
        if (it != c->memberIndex_.end()) {
            // The aliasing pointer shares ownership with the original but points at the declaring
            // class's part, so the whole object stays alive. A miss leaves `self` untouched.
            if (c != self.cls) self = InstanceRef{std::shared_ptr<void>(self.ptr, raw), c};
            return &c->members_[it->second];
        }
        if (!c->parent()) break;
        raw = c->toParent_(raw);
    }
    return nullptr;
}

InstanceRef ClassInfo::upcastTo(const InstanceRef& ref, const ClassInfo* target) const {
    void* raw = ref.ptr.get();
    for (const ClassInfo* c = this; c; c = c->parent()) {
        if (c == target) return InstanceRef{std::shared_ptr<void>(ref.ptr, raw), c};
        if (!c->parent()) break;
        raw = c->toParent_(raw);
    }
    return {};
}

std::vector<std::string> ClassInfo::instanceFields() const {
    std::vector<std::string> out;
    for (const ClassInfo* c = this; c; c = c->parent())
        for (const MemberInfo& m : c->members_)
            if (m.kind != MemberKind::Method) out.push_back(m.name);
    return out;
}

std::vector<std::string> ClassInfo::instanceMembers() const {
    std::vector<std::string> out;
    for (const ClassInfo* c = this; c; c = c->parent())
        for (const MemberInfo& m : c->members_) out.push_back(m.name);
    return out;
}

std::vector<std::string> ClassInfo::staticNames() const {
    std::vector<std::string> out;
    for (const StaticInfo& s : statics_) out.push_back(s.name);
    return out;
}

Dynamic ClassInfo::create(std::vector<Dynamic>& args) const { return factory_ ? factory_(args) : Dynamic(); }

const ClassInfo* ClassInfo::byName(std::string_view name) { return registry().classes.named(name); }

std::vector<const ClassInfo*> ClassInfo::all() {
    std::vector<const ClassInfo*> out;
    for (const auto& [name, info] : registry().classes.byName()) out.push_back(info);
    return out;
}

int ClassInfo::depth() const {
    int d = 0;
    for (const ClassInfo* c = parent(); c; c = c->parent()) ++d;
    return d;
}

std::pair<ClassInfo*, void*> ClassInfo::ofObject(Object* object) {
    if (!object) return {nullptr, nullptr};
    auto& r = registry();
    std::type_index type(typeid(*object));
    ClassInfo* found = nullptr;
    if (auto it = r.objectCache.find(type); it != r.objectCache.end()) {
        found = it->second;
    } else {
        if (ClassInfo* exact = r.classes.ofType(type); exact && exact->registered_ && exact->fromObject_) {
            found = exact;
        } else {
            // A class without its own registration shows as its nearest registered ancestor.
            int best = -1;
            // Among the registered classes whose cast accepts the object, the deepest wins: with A
            // at depth 0 and its child B at depth 1, an object of an unregistered class derived
            // from B is accepted by both and shows as B.
            for (const auto& [t, info] : r.classes.byType()) {
                if (!info->registered_ || !info->fromObject_ || !info->fromObject_(object)) continue;
                int d = info->depth();
                if (d > best) {
                    best = d;
                    found = info.get();
                }
            }
        }
        // A miss is cached too, as null, so the scan runs once per type until the next setName.
        r.objectCache.emplace(type, found);
    }
    // The cache holds only the class; the pointer differs from object to object, so the cast runs
    // on each call.
    return {found, found ? found->fromObject_(object) : nullptr};
}

const ClassInfo* ClassInfo::exactOf(const Object* object) {
    if (!object) return nullptr;
    const ClassInfo* exact = registry().classes.ofType(std::type_index(typeid(*object)));
    // An entry can exist merely because its type was mentioned, so finding one does not mean it
    // was registered.
    return exact && exact->registered_ ? exact : nullptr;
}
