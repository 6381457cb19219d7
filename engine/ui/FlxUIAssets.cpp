/*
 * Turns a picture name into a graphic that widgets can draw. A request is answered from the shared
 * bitmap cache when it can be; otherwise the picture is loaded from disk, first as a name in the
 * default library and then as a plain path. When both loads fail, a drawn box is returned, so the
 * result can be used without a null check for missing pictures.
 */
#include "ui/FlxUIAssets.h"

#include <set>

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "sys/Assets.h"

const std::string FlxUIAssets::IMG_BOX = "flixel/flixel-ui/img/box.png";
const std::string FlxUIAssets::IMG_BUTTON = "flixel/flixel-ui/img/button.png";
const std::string FlxUIAssets::IMG_BUTTON_THIN = "flixel/flixel-ui/img/button_thin.png";
const std::string FlxUIAssets::IMG_INVIS = "flixel/flixel-ui/img/invis.png";
const std::string FlxUIAssets::IMG_HILIGHT = "flixel/flixel-ui/img/hilight.png";
const std::string FlxUIAssets::IMG_DROPDOWN = "flixel/flixel-ui/img/dropdown_mark.png";
const std::string FlxUIAssets::IMG_CHECK_BOX = "flixel/flixel-ui/img/check_box.png";
const std::string FlxUIAssets::IMG_CHECK_MARK = "flixel/flixel-ui/img/check_mark.png";
const std::string FlxUIAssets::IMG_TAB = "flixel/flixel-ui/img/tab.png";
const std::string FlxUIAssets::IMG_TAB_BACK = "flixel/flixel-ui/img/tab_back.png";
const std::string FlxUIAssets::IMG_PLUS = "flixel/flixel-ui/img/plus_mark.png";
const std::string FlxUIAssets::IMG_MINUS = "flixel/flixel-ui/img/minus_mark.png";

namespace {

// A 16 x 16 dark square with a 14 x 14 lighter one inset by a pixel, which leaves a one-pixel rim.
std::shared_ptr<BitmapData> standIn() {
    auto box = std::make_shared<BitmapData>(16, 16, true, 0xFF404040);
    box->fillRect(FlxRect(1, 1, 14, 14), 0xFFC8C8C8);
    return box;
}

}  // namespace

std::shared_ptr<FlxGraphic> FlxUIAssets::graphic(const std::string& id) {
    static std::set<std::string> reported;
    // The prefix keeps these entries apart from graphics cached under the bare path.
    const std::string key = "flixel-ui:" + id;
    // A destroyed graphic may still sit in the cache, so it is skipped and loaded again.
    if (auto cached = FlxG::bitmap.get(key); cached && !cached->isDestroyed()) return cached;
    // The kit's names are paths inside the default library ("assets/<name>").
    std::string file = "assets/" + id;
    if (auto onDisk = Assets::getPath(file)) file = onDisk->string();
    std::string why;
    std::shared_ptr<BitmapData> bitmap = BitmapData::fromFile(file, &why);
    // This second try uses the id as given and shares `why` with the first.
    if (!bitmap) bitmap = BitmapData::fromFile(id, &why);
    if (!bitmap) {
        // `insert` reports true only for a new id, so repeated requests do not flood the log.
        if (reported.insert(id).second) trace("Widget picture \"" + id + "\" " + why + "; a plain box stands in");
        return FlxGraphic::fromBitmapData(standIn(), true, key, false);
    }
    auto graphic = FlxGraphic::fromBitmapData(bitmap, false, key);
    graphic->persist = true;
    return graphic;
}

REFLECT_CLASS(FlxUIAssets, "flixel.addons.ui.FlxUIAssets")
    .staticProperty(
        "IMG_BOX", +[] { return FlxUIAssets::IMG_BOX; }, nullptr)
    .staticProperty(
        "IMG_BUTTON", +[] { return FlxUIAssets::IMG_BUTTON; }, nullptr)
    .staticProperty(
        "IMG_BUTTON_THIN", +[] { return FlxUIAssets::IMG_BUTTON_THIN; }, nullptr)
    .staticProperty(
        "IMG_INVIS", +[] { return FlxUIAssets::IMG_INVIS; }, nullptr)
    .staticProperty(
        "IMG_HILIGHT", +[] { return FlxUIAssets::IMG_HILIGHT; }, nullptr)
    .staticProperty(
        "IMG_DROPDOWN", +[] { return FlxUIAssets::IMG_DROPDOWN; }, nullptr);
