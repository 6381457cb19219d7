/*
 * Wraps bitmaps in shared graphics and keeps them in one process-wide map by key. The static
 * makers look for the key in that map, pick a free one when needed, build the graphic and hand it
 * to addGraphic(), which stores it and sets cached_. useCount() subtracts the cache's own
 * reference by that flag, so the flag has to change together with the map entry. Dropping a
 * graphic from the cache also destroys its pixels, even while others still hold it; they keep a
 * valid object with no bitmap.
 */
#include "gfx/FlxGraphic.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "gfx/FlxFramesCollection.h"
#include "sys/Window.h"

FlxGraphic::FlxGraphic(std::string key, std::shared_ptr<BitmapData> bitmap)
    : key_(std::move(key)), bitmap_(std::move(bitmap)) {}

FlxGraphic::~FlxGraphic() = default;

std::shared_ptr<FlxGraphic> FlxGraphic::fromBitmapData(std::shared_ptr<BitmapData> bitmap, bool unique,
                                                       const std::string& key, bool cache) {
    if (!bitmap) return nullptr;
    auto& c = FlxGraphicCache::instance();
    // A hit returns the stored graphic and ignores the bitmap passed in.
    if (!unique && !key.empty()) {
        if (auto existing = c.get(key)) return existing;
    }
    std::string k = key;
    // A keyless bitmap becomes "bitmap#0" while the counter is at 0; a unique one with key "hero"
    // becomes "hero#0".
    if (k.empty() || unique || c.checkCache(k)) k = c.getUniqueKey(key.empty() ? "bitmap" : key);
    // A graphic that is not unique shares the caller's bitmap, so its destroy() disposes the very
    // object that was passed in.
    auto g = std::make_shared<FlxGraphic>(k, unique ? bitmap->clone() : bitmap);
    if (cache) c.addGraphic(g);
    return g;
}

std::shared_ptr<FlxGraphic> FlxGraphic::fromAssetKey(const std::string& path, bool unique, const std::string& key,
                                                     bool cache) {
    auto& c = FlxGraphicCache::instance();
    std::string k = key.empty() ? path : key;
    // The lookup goes by key alone and comes before the file is read: a second path given under a
    // cached key returns the first graphic.
    if (!unique) {
        if (auto existing = c.get(k)) return existing;
    }
    std::string why;
    auto bmp = BitmapData::fromFile(path, &why);
    if (!bmp) {
        trace("Could not load image \"" + path + "\" (" + why + ")");
        return nullptr;
    }
    // The unique key is made after the load succeeded, so a failed load leaves the counter
    // unchanged.
    if (unique || c.checkCache(k)) k = c.getUniqueKey(k);
    auto g = std::make_shared<FlxGraphic>(k, std::move(bmp));
    g->assetsKey = path;
    if (cache) c.addGraphic(g);
    return g;
}

std::shared_ptr<FlxGraphic> FlxGraphic::fromRectangle(int width, int height, FlxColor color, bool unique,
                                                      const std::string& key) {
    auto& c = FlxGraphicCache::instance();
    // The default key spells out size and colour: 10 by 20 in 0xFF000000 gives "10x20:4278190080".
    // With unique false, equal requests therefore share one graphic.
    std::string k = key.empty()
                        ? std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(uint32_t(color))
                        : key;
    if (!unique) {
        if (auto existing = c.get(k)) return existing;
    } else {
        k = c.getUniqueKey(k);
    }
    auto g = std::make_shared<FlxGraphic>(k, std::make_shared<BitmapData>(width, height, true, color));
    c.addGraphic(g);
    return g;
}

// The frame collection was built for the former picture, so it is forgotten here and the next
// imageFrame() builds another. Whoever holds the former collection keeps it.
void FlxGraphic::setBitmap(std::shared_ptr<BitmapData> bitmap) {
    bitmap_ = std::move(bitmap);
    imageFrame_.reset();
}

// The collection lives only as long as some caller holds it; until then each call returns the same
// one, afterwards a new one is built. shared_from_this() needs the graphic to be owned by a
// shared_ptr already.
std::shared_ptr<FlxFramesCollection> FlxGraphic::imageFrame() {
    auto frames = imageFrame_.lock();
    if (!frames) {
        frames = FlxFramesCollection::fromGraphic(shared_from_this());
        imageFrame_ = frames;
    }
    return frames;
}

// With the cache and two sprites holding it, the count is 3 and the result 2. A caller's own local
// shared_ptr counts as a holder too.
long FlxGraphic::useCount() const {
    long n = long(weak_from_this().use_count());
    if (cached_) --n;
    return n < 0 ? 0 : n;
}

// Works once; later calls return at the flag. The cache entry is not touched here:
// FlxGraphicCache::remove() erases it first and then calls this.
void FlxGraphic::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (bitmap_) bitmap_->dispose();
    bitmap_.reset();
    imageFrame_.reset();
}

void FlxGraphic::upload() {
    if (!destroyed_ && bitmap_ && Window::current() != nullptr) bitmap_->texture();
}

FlxGraphicCache& FlxGraphicCache::instance() {
    static FlxGraphicCache cache;
    return cache;
}

std::shared_ptr<FlxGraphic> FlxGraphicCache::add(const std::string& path, bool unique, const std::string& key) {
    return FlxGraphic::fromAssetKey(path, unique, key, true);
}

std::shared_ptr<FlxGraphic> FlxGraphicCache::add(std::shared_ptr<BitmapData> bitmap, bool unique,
                                                 const std::string& key) {
    return FlxGraphic::fromBitmapData(std::move(bitmap), unique, key, true);
}

std::shared_ptr<FlxGraphic> FlxGraphicCache::get(const std::string& key) const {
    auto it = graphics_.find(key);
    return it == graphics_.end() ? nullptr : it->second;
}

bool FlxGraphicCache::checkCache(const std::string& key) const { return graphics_.count(key) != 0; }

// The one place that sets cached_, so a graphic made with cache false can still be registered
// later and be counted correctly.
void FlxGraphicCache::addGraphic(const std::shared_ptr<FlxGraphic>& graphic) {
    if (!graphic) return;
    graphic->cached_ = true;
    graphics_[graphic->key()] = graphic;
}

void FlxGraphicCache::remove(const std::shared_ptr<FlxGraphic>& graphic) {
    if (!graphic) return;
    auto it = graphics_.find(graphic->key());
    // Another graphic may be stored under the same key, so the entry goes only when it is this
    // very object. The graphic itself is destroyed either way.
    if (it != graphics_.end() && it->second == graphic) {
        graphic->cached_ = false;
        graphics_.erase(it);
    }
    graphic->destroy();
}

void FlxGraphicCache::removeByKey(const std::string& key) {
    // A copy of the pointer, which keeps the graphic alive after remove() has erased the map's
    // reference.
    auto g = get(key);
    if (g) remove(g);
}

void FlxGraphicCache::clearCache() {
    for (auto it = graphics_.begin(); it != graphics_.end();) {
        if (it->second->persist) {
            ++it;
            continue;
        }
        // Copied before the erase, which ends the map's reference, so that destroy() still has an
        // object to work on.
        auto g = it->second;
        g->cached_ = false;
        it = graphics_.erase(it);
        g->destroy();
    }
}

void FlxGraphicCache::clearUnused() {
    for (auto it = graphics_.begin(); it != graphics_.end();) {
        // Must stay a reference: a copied pointer would count as a holder, useCount() would be at
        // least 1 and nothing would be cleared.
        auto& g = it->second;
        if (!g->persist && g->destroyOnNoUse && g->useCount() == 0) {
            // Taken after the count was read; g dangles once the entry is erased.
            auto keep = g;
            keep->cached_ = false;
            it = graphics_.erase(it);
            keep->destroy();
        } else {
            ++it;
        }
    }
}

// One counter serves all bases: "hero" then "door" gives "hero#0" and "door#1". The loop steps
// over keys already registered by hand. The key is not reserved until a graphic is added under it.
std::string FlxGraphicCache::getUniqueKey(const std::string& base) {
    std::string b = base.empty() ? "pixels" : base;
    std::string k;
    do {
        k = b + "#" + std::to_string(nextUnique_++);
    } while (checkCache(k));
    return k;
}

// A sorted copy, so the caller may remove graphics while walking it.
std::vector<std::string> FlxGraphicCache::keys() const {
    std::vector<std::string> out;
    out.reserve(graphics_.size());
    for (auto& [k, g] : graphics_) out.push_back(k);
    return out;
}

// By name, graphics are made from pictures only: files are loaded through the game's path
// resolver, which keeps script-given names inside the game's folders.
REFLECT_CLASS(FlxGraphic, "flixel.graphics.FlxGraphic")
    .property(REFLECTED(FlxGraphic::key), nullptr)
    .propertyFn(
        "bitmap", [](FlxGraphic& g) { return dynamicOf(g.bitmap()); },
        [](FlxGraphic& g, const Dynamic& v) {
            // A value that holds no bitmap is ignored and the present picture stays.
            if (auto b = dynamicShared<BitmapData>(v)) g.setBitmap(b);
        })
    .property(REFLECTED(FlxGraphic::width), nullptr)
    .property(REFLECTED(FlxGraphic::height), nullptr)
    .field(REFLECTED(FlxGraphic::persist))
    .field(REFLECTED(FlxGraphic::destroyOnNoUse))
    .field(REFLECTED(FlxGraphic::assetsKey))
    .propertyFn(
        "useCount", [](FlxGraphic& g) { return Dynamic(int(g.useCount())); }, nullptr)
    .property(REFLECTED(FlxGraphic::isDestroyed), nullptr)
    .method(REFLECTED(FlxGraphic::destroy))
    .staticMethodFn("fromBitmapData", -1,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(FlxGraphic::fromBitmapData(dynamicShared<BitmapData>(argAt(a, 0)),
                                                                    boolOr(a, 1, false), textOr(a, 2),
                                                                    boolOr(a, 3, true)));
                    })
    .staticMethodFn("fromRectangle", -1, [](std::vector<Dynamic>& a) {
        // Script sizes are held to 1..8192 on each axis: 0 becomes 1 and 20000 becomes 8192. A
        // missing size counts as 1.
        return dynamicOf(FlxGraphic::fromRectangle(std::clamp(intOr(a, 0, 1), 1, 8192),
                                                   std::clamp(intOr(a, 1, 1), 1, 8192), colorOr(a, 2, FlxColor::WHITE),
                                                   boolOr(a, 3, true), textOr(a, 4)));
    });

REFLECT_CLASS(FlxGraphicCache, "flixel.system.frontEnds.BitmapFrontEnd")
    .methodFn("add", -1,
              [](FlxGraphicCache& c, std::vector<Dynamic>& a) -> Dynamic {
                  // A ready graphic is tried first and registered under its own key; the unique
                  // and key arguments matter only for a bitmap.
                  if (auto graphic = dynamicShared<FlxGraphic>(argAt(a, 0))) {
                      c.addGraphic(graphic);
                      return dynamicOf(graphic);
                  }
                  if (auto bitmap = dynamicShared<BitmapData>(argAt(a, 0)))
                      return dynamicOf(c.add(bitmap, boolOr(a, 1, false), textOr(a, 2)));
                  return Dynamic();
              })
    .methodFn("get", 1, [](FlxGraphicCache& c, std::vector<Dynamic>& a) { return dynamicOf(c.get(textOr(a, 0))); })
    .methodFn("checkCache", 1,
              [](FlxGraphicCache& c, std::vector<Dynamic>& a) { return Dynamic(c.checkCache(textOr(a, 0))); })
    .methodFn("remove", 1,
              [](FlxGraphicCache& c, std::vector<Dynamic>& a) {
                  if (auto graphic = dynamicShared<FlxGraphic>(argAt(a, 0))) c.remove(graphic);
                  return Dynamic();
              })
    .methodFn("removeByKey", 1,
              [](FlxGraphicCache& c, std::vector<Dynamic>& a) {
                  c.removeByKey(textOr(a, 0));
                  return Dynamic();
              })
    .method(REFLECTED(FlxGraphicCache::clearCache))
    .method(REFLECTED(FlxGraphicCache::clearUnused))
    .methodFn("getUniqueKey", -1, [](FlxGraphicCache& c, std::vector<Dynamic>& a) {
        return Dynamic(c.getUniqueKey(textOr(a, 0, "pixels")));
    });
