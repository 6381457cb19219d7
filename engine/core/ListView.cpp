/*
 * Puts the script-facing list methods on top of the virtual size, get, set and erase, so a push or
 * remove made by a script reaches the list behind the view. wrap and of are a pair: wrap stores
 * the view under ListView's own class, and of recognises a view by that class. toArray leaves the
 * view behind and yields a detached array.
 */
#include "core/ListView.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Reflect.h"

Dynamic ListView::toArray() const {
    DynArray out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.push_back(Reflect::plainValue(get(i)));
    return Dynamic::array(std::move(out));
}

Dynamic ListView::wrap(std::shared_ptr<ListView> view) {
    if (!view) return {};
    return Dynamic(InstanceRef{std::move(view), ClassInfo::of<ListView>()});
}

ListView* ListView::of(const Dynamic& value) {
    // The cast checks nothing itself, so it relies on this exact match with the class under which
    // wrap stored a ListView pointer.
    if (!value.isInstance() || value.asInstance().cls != ClassInfo::of<ListView>()) return nullptr;
    return static_cast<ListView*>(value.asInstance().ptr.get());
}

namespace {

// Linear search for the first equal entry: 7 in [4, 7, 7] gives 1.
int findIn(const ListView& list, const Dynamic& value) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list.get(i) == value) return static_cast<int>(i);
    return -1;
}

}  // namespace

REFLECT_CLASS(ListView, "ListView")
    .propertyFn(
        "length", [](ListView& l) { return Dynamic(static_cast<int>(l.size())); }, nullptr)
    .methodFn("push", 1,
              [](ListView& l, std::vector<Dynamic>& a) {
                  // Writing at size() is the append form of set; if the list refuses, the
                  // exception skips the return of the new length.
                  l.set(l.size(), argAt(a, 0));
                  return Dynamic(static_cast<int>(l.size()));
              })
    .methodFn("pop", 0,
              [](ListView& l, std::vector<Dynamic>&) {
                  if (l.size() == 0) return Dynamic();
                  // Read before the erase, which takes the entry away.
                  Dynamic last = l.get(l.size() - 1);
                  return l.erase(l.size() - 1) ? last : Dynamic();
              })
    .methodFn("indexOf", 1, [](ListView& l, std::vector<Dynamic>& a) { return Dynamic(findIn(l, argAt(a, 0))); })
    .methodFn("contains", 1, [](ListView& l, std::vector<Dynamic>& a) { return Dynamic(findIn(l, argAt(a, 0)) >= 0); })
    .methodFn("remove", 1,
              [](ListView& l, std::vector<Dynamic>& a) {
                  const int at = findIn(l, argAt(a, 0));
                  return Dynamic(at >= 0 && l.erase(static_cast<size_t>(at)));
              })
    .methodFn("copy", 0, [](ListView& l, std::vector<Dynamic>&) { return l.toArray(); })
    .methodFn("toString", 0, [](ListView& l, std::vector<Dynamic>&) { return Dynamic(l.toArray().toString()); });
