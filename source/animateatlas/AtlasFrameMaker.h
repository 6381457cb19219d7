#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/FlxRect.h"
#include "gfx/FlxFrame.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"

class SpriteMovieClip;

// Turns an Adobe Animate texture atlas (images/<key>/ with "Animation.json", "spritemap.json" and
// spritemap.png) into an ordinary frame collection: every timeline frame of each label is
// rendered once into a bitmap of its own and named after the label and its index within it
// (idle0, idle1, ...), so sprites play it like any sheet.
class AtlasFrameMaker : public FlxFramesCollection {
public:
    // Frame bitmaps larger than this on a side are cut off there (a matrix in a document must
    // not ask for gigabytes).
    static constexpr int MAX_FRAME_SIZE = 4096;
    // Pixels all the frames of one atlas may hold together (128 MB of picture): a long timeline
    // of large frames is refused before it is drawn, rather than the game running out of memory.
    static constexpr int64_t MAX_ATLAS_PIXELS = int64_t(1) << 25;
    // Frames one atlas may make (each is a picture and a texture of its own): a timeline as long
    // as a document may be, drawn frame by frame, would take the game seconds.
    static constexpr int MAX_ATLAS_FRAMES = 8192;
    static constexpr const char* SPLIT_ATLAS_MESSAGE = "Only Spritemaps made with Adobe Animate 2018 are supported";

    AtlasFrameMaker(std::shared_ptr<FlxGraphic> parent, FlxFrameCollectionType type,
                    const FlxPoint& border = FlxPoint())
        : FlxFramesCollection(std::move(parent), type) {
        (void)border;
    }

    // The frames of the chosen labels (all labels of the main animation when none are given), or
    // none when the atlas is split over several sheets or cannot be read; the problem is traced
    // and shown on the running song's debug list.
    static std::shared_ptr<FlxFramesCollection>
    construct(const std::string& key, const std::optional<std::vector<std::string>>& labels = std::nullopt,
              bool noAntialiasing = false);

    // Where construct finds its three files: `exists` and `text` take a key under the game's
    // folders ("images/<key>/spritemap1.json"), `image` an image key ("<key>/spritemap").
    struct Sources {
        std::function<bool(const std::string&)> exists;
        std::function<std::optional<std::string>(const std::string&)> text;
        std::function<std::shared_ptr<FlxGraphic>(const std::string&)> image;
    };
    static std::shared_ptr<FlxFramesCollection> construct(const std::string& key,
                                                          const std::optional<std::vector<std::string>>& labels,
                                                          bool noAntialiasing, const Sources& sources);

    // Renders the frames of one label of the clip; none, with the problem traced, when there would
    // be more than MAX_ATLAS_FRAMES or they would hold more than MAX_ATLAS_PIXELS.
    static std::vector<std::shared_ptr<FlxFrame>> getFramesArray(SpriteMovieClip& clip, const std::string& label);

private:
    // What an atlas may still make.
    struct Budget {
        int64_t pixels = MAX_ATLAS_PIXELS;
        int frames = MAX_ATLAS_FRAMES;
    };
    // The frames of one label drawn within the budget, which they use up; the problem when they
    // would not fit (the frames drawn so far are dropped), else empty.
    static std::string renderLabel(SpriteMovieClip& clip, const std::string& label, Budget& budget,
                                   std::vector<std::shared_ptr<FlxFrame>>& out);

public:
    // Traces a problem and, while a song runs, puts it on its debug list in red.
    static void report(const std::string& message);
};
