#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/ClassInfo.h"
#include "core/Dynamic.h"

// Walks of the class registry for tests that write into every member or static a script can reach.
// Header-only, so the fuzz targets share it without the test harness.
namespace registry_walk {

// The names of an object's members a script can write, in the registry's order.
inline std::vector<std::string> writableMembers(const Dynamic& holder) {
    std::vector<std::string> out;
    if (!holder.isInstance() || !holder.asInstance().cls) return out;
    for (const std::string& name : holder.asInstance().cls->instanceFields()) {
        InstanceRef self = holder.asInstance();
        const MemberInfo* m = holder.asInstance().cls->findMember(name, self);
        if (m && m->kind != MemberKind::Method && (m->plainSet || m->propertySet)) out.push_back(name);
    }
    return out;
}

// Every writable static's value as it is now, objects and the game's own state included (unlike
// the player's kept set), put back through its setter so that one case cannot leak into the next.
struct EveryStatic {
    EveryStatic() {
        for (const ClassInfo* cls : ClassInfo::all())
            for (const StaticInfo& s : cls->statics())
                if (s.kind != MemberKind::Method && s.get && (s.plainSet || s.propertySet))
                    kept.push_back({&s, s.get()});
    }
    void putBack() const {
        for (const auto& [s, value] : kept) try {
                if (s->plainSet) s->plainSet(value);
                else s->propertySet(value);
            } catch (const std::exception&) {}
    }
    std::vector<std::pair<const StaticInfo*, Dynamic>> kept;
};

}  // namespace registry_walk
