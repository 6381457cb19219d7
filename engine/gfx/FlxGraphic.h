#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FlxColor.h"
#include "gfx/BitmapData.h"

class FlxFramesCollection;

// A cached image: the bitmap plus its cache key and lifetime flags. Held by std::shared_ptr;
// the cache holds one reference, sprites and frame collections hold the others.
class FlxGraphic : public std::enable_shared_from_this<FlxGraphic> {
public:
    FlxGraphic(std::string key, std::shared_ptr<BitmapData> bitmap);
    ~FlxGraphic();

    // Wraps bitmap; with unique false and a key already cached, the cached graphic is returned.
    // cache false keeps it out of the cache.
    static std::shared_ptr<FlxGraphic> fromBitmapData(std::shared_ptr<BitmapData> bitmap, bool unique = false,
                                                      const std::string& key = "", bool cache = true);
    // Loads a file through the cache (key defaults to the path). nullptr when it cannot be read.
    static std::shared_ptr<FlxGraphic> fromAssetKey(const std::string& path, bool unique = false,
                                                    const std::string& key = "", bool cache = true);
    // A new solid-colour graphic (always unique).
    static std::shared_ptr<FlxGraphic> fromRectangle(int width, int height, FlxColor color, bool unique = true,
                                                     const std::string& key = "");

    const std::string& key() const { return key_; }
    const std::shared_ptr<BitmapData>& bitmap() const { return bitmap_; }
    // Replaces the pixels (same graphic object, so every sprite using it sees the change).
    void setBitmap(std::shared_ptr<BitmapData> bitmap);
    int width() const { return bitmap_ ? bitmap_->width() : 0; }
    int height() const { return bitmap_ ? bitmap_->height() : 0; }

    // Kept across cache clears.
    bool persist = false;
    // Removed by clearUnused() when nothing but the cache holds it.
    bool destroyOnNoUse = true;
    // Free text for cache dumps.
    std::string assetsKey;

    // Frames covering the whole image (made on first use).
    std::shared_ptr<FlxFramesCollection> imageFrame();

    // Number of holders besides the cache.
    long useCount() const;
    bool isDestroyed() const { return destroyed_; }
    // Releases the pixels and texture; further draws skip it.
    void destroy();
    // Puts the pixels on the GPU now when a window is open, as the first draw would: a screen
    // calls it while it loads for what it shows only later, so that frame uploads nothing.
    void upload();

private:
    friend class FlxGraphicCache;
    std::string key_;
    std::shared_ptr<BitmapData> bitmap_;
    // Weak: the frames point back at this graphic.
    std::weak_ptr<FlxFramesCollection> imageFrame_;
    bool destroyed_ = false;
    bool cached_ = false;
};

// The graphic cache (FlxG::bitmap).
class FlxGraphicCache {
public:
    static FlxGraphicCache& instance();

    // Loads path (or returns the cached graphic for key/path).
    std::shared_ptr<FlxGraphic> add(const std::string& path, bool unique = false, const std::string& key = "");
    std::shared_ptr<FlxGraphic> add(std::shared_ptr<BitmapData> bitmap, bool unique = false,
                                    const std::string& key = "");
    std::shared_ptr<FlxGraphic> get(const std::string& key) const;
    bool checkCache(const std::string& key) const;
    void addGraphic(const std::shared_ptr<FlxGraphic>& graphic);
    // Drops the cache's reference and destroys the graphic.
    void remove(const std::shared_ptr<FlxGraphic>& graphic);
    void removeByKey(const std::string& key);
    // Destroys and drops every graphic that is not persist.
    void clearCache();
    // Destroys and drops every graphic only the cache holds (destroyOnNoUse and not persist).
    void clearUnused();
    // A key not yet in the cache, built from base.
    std::string getUniqueKey(const std::string& base = "pixels");
    std::vector<std::string> keys() const;
    size_t size() const { return graphics_.size(); }

private:
    std::map<std::string, std::shared_ptr<FlxGraphic>> graphics_;
    unsigned nextUnique_ = 0;
};
