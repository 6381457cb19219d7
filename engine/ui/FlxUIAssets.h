#pragma once

#include <memory>
#include <string>

class FlxGraphic;

// The kit's own pictures, by the names widgets are given them. They live in the default asset
// library under flixel/flixel-ui/img/ (made by the content generator).
class FlxUIAssets {
public:
    static const std::string IMG_BOX;
    static const std::string IMG_BUTTON;
    static const std::string IMG_BUTTON_THIN;
    static const std::string IMG_INVIS;
    static const std::string IMG_HILIGHT;
    static const std::string IMG_DROPDOWN;
    static const std::string IMG_CHECK_BOX;
    static const std::string IMG_CHECK_MARK;
    static const std::string IMG_TAB;
    static const std::string IMG_TAB_BACK;
    static const std::string IMG_PLUS;
    static const std::string IMG_MINUS;

    // The picture of `id` (one of the names above, or any image path of the game folder). A
    // picture that is missing or broken is traced once and stood in for by a grey box, so a
    // damaged install still shows usable widgets.
    static std::shared_ptr<FlxGraphic> graphic(const std::string& id);
};
