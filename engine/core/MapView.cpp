/*
 * Offers a map that lives in an object to scripts, passing their calls to the virtual methods of
 * the view. Values enter and leave a Dynamic through wrap and of, which agree on MapView's own
 * class as the tag, and toMap gives the detached copy that copy and toString work from.
 */
#include "core/MapView.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Reflect.h"

Dynamic MapView::toMap() const {
    Dynamic out = Dynamic::map(keyKind());
    // A nested view is unwrapped too; left as it is, it would still write into the object from
    // inside the copy.
    for (const Dynamic& key : keys()) out.asMap().set(key, Reflect::plainValue(get(key)));
    return out;
}

Dynamic MapView::wrap(std::shared_ptr<MapView> view) {
    if (!view) return {};
    return Dynamic(InstanceRef{std::move(view), ClassInfo::of<MapView>()});
}

MapView* MapView::of(const Dynamic& value) {
    if (!value.isInstance() || value.asInstance().cls != ClassInfo::of<MapView>()) return nullptr;
    return static_cast<MapView*>(value.asInstance().ptr.get());
}

REFLECT_CLASS(MapView, "MapView")
    .methodFn("get", 1, [](MapView& m, std::vector<Dynamic>& a) { return m.get(argAt(a, 0)); })
    .methodFn("set", 2,
              [](MapView& m, std::vector<Dynamic>& a) {
                  m.set(argAt(a, 0), argAt(a, 1));
                  return Dynamic();
              })
    .methodFn("exists", 1, [](MapView& m, std::vector<Dynamic>& a) { return Dynamic(m.exists(argAt(a, 0))); })
    .methodFn("remove", 1, [](MapView& m, std::vector<Dynamic>& a) { return Dynamic(m.remove(argAt(a, 0))); })
    .methodFn("keys", 0, [](MapView& m, std::vector<Dynamic>&) { return Dynamic::array(m.keys()); })
    .methodFn("copy", 0, [](MapView& m, std::vector<Dynamic>&) { return m.toMap(); })
    .methodFn("toString", 0, [](MapView& m, std::vector<Dynamic>&) { return Dynamic(m.toMap().toString()); });
