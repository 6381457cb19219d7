/*
 * Renders the labelled frames of an Animate texture atlas into bitmaps and gathers them as a frame
 * collection. `construct` fetches two documents and the sheet through `Sources`, builds and
 * validates a library, makes one clip from it and lets `renderLabel` step that clip through each
 * chosen label; a failed stage is reported and gives null. `getFramesArray` runs the rendering
 * step alone on the caller's clip. Rendering moves the clip's current label and frame and does not
 * put them back.
 */
#include "animateatlas/AtlasFrameMaker.h"

#include <algorithm>
#include <cmath>

#include "Paths.h"
#include "PlayState.h"
#include "animateatlas/SpriteAnimationLibrary.h"
#include "animateatlas/displayobject/SpriteMovieClip.h"
#include "core/DynamicArgs.h"
#include "core/FlxColor.h"
#include "core/Json.h"
#include "core/Log.h"

namespace {

// Every U+FEFF (UTF-8 EF BB BF) goes, not only a leading one.
std::string withoutByteOrderMarks(std::string text) {
    static const std::string BOM = "\xEF\xBB\xBF";
    // After an erase the search goes on from the same position, so marks standing side by side are
    // all found.
    size_t at = 0;
    while ((at = text.find(BOM, at)) != std::string::npos) text.erase(at, BOM.size());
    return text;
}

std::string labelList(const std::vector<std::string>& labels) {
    std::string s = "[";
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) s += ",";
        s += labels[i];
    }
    return s + "]";
}

// Bitmap side from the far edge of the content, cut toward zero; no size gives 1 so that every
// frame has a picture.
int frameSide(double farEdge) {
    // A NaN or infinite edge must be caught before the cast, which is undefined for them; it gives
    // 1, not the cap. Below the cap, 120.7 gives 120, while 0.4 or a negative edge gives 1.
    if (!std::isfinite(farEdge) || farEdge < 1) return 1;
    return int(std::min(std::trunc(farEdge), double(AtlasFrameMaker::MAX_FRAME_SIZE)));
}

}  // namespace

void AtlasFrameMaker::report(const std::string& message) {
    if (PlayState::instance != nullptr) PlayState::instance->addTextToDebug(message, FlxColor(FlxColor::RED));
    trace(message);
}

std::shared_ptr<FlxFramesCollection> AtlasFrameMaker::construct(const std::string& key,
                                                                const std::optional<std::vector<std::string>>& labels,
                                                                bool noAntialiasing) {
    // Built on the first call and reused after that. The text sources take a path with folder and
    // extension, whereas the image source takes a key without `images/` or an extension.
    static const Sources game{
        [](const std::string& path) { return Paths::fileExists(path, AssetType::TEXT); },
        [](const std::string& path) { return Paths::getTextFromFile(path, false, FileKind::ATLAS); },
        [](const std::string& imageKey) { return Paths::image(imageKey); },
    };
    return construct(key, labels, noAntialiasing, game);
}

std::shared_ptr<FlxFramesCollection> AtlasFrameMaker::construct(const std::string& key,
                                                                const std::optional<std::vector<std::string>>& labels,
                                                                bool noAntialiasing, const Sources& sources) {
    const std::string folder = "images/" + key + "/";
    // A file of this name marks an atlas split over several sheets, which is turned down before
    // anything else is read.
    if (sources.exists && sources.exists(folder + "spritemap1.json")) {
        report(SPLIT_ATLAS_MESSAGE);
        return nullptr;
    }
    auto fail = [&](const std::string& problem) -> std::shared_ptr<FlxFramesCollection> {
        report("Could not load the atlas \"" + key + "\": " + problem);
        return nullptr;
    };

    std::optional<std::string> animationText = sources.text ? sources.text(folder + "Animation.json") : std::nullopt;
    if (!animationText) return fail("Animation.json is missing");
    JsonResult animation = Json::parse(*animationText);
    if (!animation.ok())
        return fail("Animation.json does not parse (line " + std::to_string(animation.line) + "): " + animation.error);

    std::optional<std::string> spritemapText = sources.text ? sources.text(folder + "spritemap.json") : std::nullopt;
    if (!spritemapText) return fail("spritemap.json is missing");
    // A byte order mark is not part of JSON's grammar, so the marks have to go before the parse.
    JsonResult spritemap = Json::parse(withoutByteOrderMarks(std::move(*spritemapText)));
    if (!spritemap.ok())
        return fail("spritemap.json does not parse (line " + std::to_string(spritemap.line) + "): " + spritemap.error);

    std::shared_ptr<FlxGraphic> sheet = sources.image ? sources.image(key + "/spritemap") : nullptr;
    if (!sheet || !sheet->bitmap()) return fail("the sheet spritemap.png is missing");

    SpriteAnimationLibrary::Made made =
        SpriteAnimationLibrary::create(animation.value, spritemap.value, sheet->bitmap());
    if (!made.library) return fail(made.error);
    // Validation comes before the clip is made, so a library with a known problem is never drawn.
    if (std::string problem = made.library->validate(); !problem.empty()) return fail(problem);

    std::shared_ptr<SpriteMovieClip> clip = made.library->createAnimation(noAntialiasing);
    // Null `labels` takes the labels the clip itself lists. An empty list is used as given and
    // yields a collection without frames.
    std::vector<std::string> chosen = labels ? *labels : clip->getFrameLabels();
    trace("Creating: " + labelList(chosen));

    auto frames = std::make_shared<FlxFramesCollection>(sheet, FlxFrameCollectionType::IMAGE);
    std::vector<std::vector<std::shared_ptr<FlxFrame>>> perLabel(chosen.size());
    // One budget is shared by the labels, so the limits hold for the atlas as a whole; a label
    // listed twice is rendered and charged twice.
    Budget budget;
    for (size_t i = 0; i < chosen.size(); ++i)
        if (std::string problem = renderLabel(*clip, chosen[i], budget, perLabel[i]); !problem.empty())
            return fail(problem + " (label \"" + chosen[i] + "\")");
    for (auto& list : perLabel)
        for (auto& frame : list) frames->pushFrame(std::move(frame));
    return frames;
}

std::vector<std::shared_ptr<FlxFrame>> AtlasFrameMaker::getFramesArray(SpriteMovieClip& clip,
                                                                       const std::string& label) {
    std::vector<std::shared_ptr<FlxFrame>> frames;
    // Each call starts with a full budget. After a problem the returned list is empty, because
    // `renderLabel` adds to `out` only once its last check has passed.
    Budget budget;
    if (std::string problem = renderLabel(clip, label, budget, frames); !problem.empty())
        report("The frames of \"" + label + "\": " + problem);
    return frames;
}

// Returns an empty text on success and the problem otherwise. All bitmaps of the label are drawn
// first and wrapped as frames afterwards.
std::string AtlasFrameMaker::renderLabel(SpriteMovieClip& clip, const std::string& label, Budget& budget,
                                         std::vector<std::shared_ptr<FlxFrame>>& out) {
    std::vector<std::shared_ptr<BitmapData>> bitmaps;
    FlxPoint labelSize;
    clip.set_currentLabel(label);
    int first = clip.getFrame(label);
    // A label the timeline lacks has no frames (there is nothing to start from).
    for (int i = std::max(first, 0); first >= 0 && i < clip.get_numFrames(); ++i) {
        // The frame is set before the label is read, because the test asks which label that frame
        // has. If `idle` covers frames 0 to 4 and `run` begins at 5, asking for `idle` renders 0
        // to 4 and stops at 5.
        clip.set_currentFrame(i);
        if (clip.get_currentLabel() != label) break;
        FlxRect bounds = clip.contentBounds();
        // Sides run from the origin to the far edge, so content at x 20 with width 100 asks for
        // 120 pixels, not 100.
        const int w = frameSide(bounds.x + bounds.width), h = frameSide(bounds.y + bounds.height);
        // Both limits are charged before the bitmap is allocated, so the frame that exceeds them
        // takes no memory.
        if (--budget.frames < 0) return "there are more than " + std::to_string(MAX_ATLAS_FRAMES) + " frames";
        budget.pixels -= int64_t(w) * int64_t(h);
        if (budget.pixels < 0) return "its frames need more than " + std::to_string(MAX_ATLAS_PIXELS) + " pixels";
        auto bitmap = std::make_shared<BitmapData>(w, h, true, 0);
        clip.drawInto(*bitmap, true);
        // The first frame's size becomes the `sourceSize` of the whole label, while each frame
        // keeps its own size in `frame`.
        if (bitmaps.empty()) labelSize = FlxPoint(bitmap->width(), bitmap->height());
        bitmaps.push_back(std::move(bitmap));
    }

    out.reserve(out.size() + bitmaps.size());
    for (size_t j = 0; j < bitmaps.size(); ++j) {
        // Read before the move on the next line leaves `bitmaps[j]` null.
        int w = bitmaps[j]->width(), h = bitmaps[j]->height();
        auto graphic = FlxGraphic::fromBitmapData(std::move(bitmaps[j]));
        auto frame = std::make_shared<FlxFrame>(graphic);
        // Numbers start again at 0 for each label and are not padded: `idle0`, `idle1`, and so on
        // to `idle10`.
        frame->name = label + std::to_string(j);
        frame->sourceSize = labelSize;
        frame->frame = FlxRect(0, 0, w, h);
        frame->cacheUV();
        out.push_back(std::move(frame));
    }
    return {};
}

#include "core/ClassBuilder.h"

REFLECT_CLASS(AtlasFrameMaker, "animateatlas.AtlasFrameMaker", FlxFramesCollection)
    .staticMethodFn("construct", 3,
                    [](std::vector<Dynamic>& args) -> Dynamic {
                        // Missing arguments become null and extra ones are dropped, so the
                        // indexing below stays in range. A second argument that is not a list
                        // counts as no labels given.
                        args.resize(3);
                        std::optional<std::vector<std::string>> labels;
                        if (args[1].isArray()) {
                            labels.emplace();
                            for (const Dynamic& l : args[1].asArray()) labels->push_back(l.toString());
                        }
                        auto frames = AtlasFrameMaker::construct(args[0].toString(), labels, args[2].toBool());
                        return frames ? dynamicOf(frames) : Dynamic();
                    })
    .staticMethodFn("getFramesArray", 2, [](std::vector<Dynamic>& args) -> Dynamic {
        SpriteMovieClip* clip = dynamicPtr<SpriteMovieClip>(argAt(args, 0));
        // A first argument that is not a clip raises an error, unlike a rendering problem, which
        // is reported and gives an empty list.
        if (!clip) throw DynamicError("Null Object Reference");
        DynArray out;
        for (const auto& frame : AtlasFrameMaker::getFramesArray(*clip, textOr(args, 1)))
            out.push_back(dynamicOf(frame));
        return Dynamic::array(std::move(out));
    });
