/*
 * Turns a Sparrow XML or packer description into a collection of frames over one sheet. Both
 * parsers take the same path: read an entry, skip it if its numbers are unusable, and hand the
 * rest to addDescribedFrame, which fits the region to the sheet, fills in the frame and pushes it.
 * One Repairs object lives as long as one parse, gathers what went wrong on the way and is
 * reported once after the loop. A bad entry therefore costs only itself, while a null graphic or
 * an unreadable description gives nullptr.
 */
#include "gfx/FlxAtlasFrames.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Std.h"
#include "gfx/FlxGraphic.h"

namespace {

// Collects what a description needed mending, for one summary line.
struct Repairs {
    int clipped = 0;
    int emptied = 0;
    int skipped = 0;
    bool truncated = false;
    std::string first;

    // counter is one of this object's own counts, passed by reference so that one method serves
    // them all. Only the first problem is kept in words; later ones just raise their count.
    void note(int& counter, std::string what) {
        ++counter;
        if (first.empty()) first = std::move(what);
    }
    void report(const std::string& kind, const FlxGraphic& graphic) const {
        if (!clipped && !emptied && !skipped && !truncated) return;
        std::string line = kind + " atlas for \"" + graphic.key() + "\", frames:";
        // Appended piece by piece: GCC 12 misreads `" " + std::to_string(n)` as an overlapping copy.
        auto count = [&line](int n, const char* what) {
            line += ' ';
            line += std::to_string(n);
            line += what;
        };
        // Zero counts are left out, so two clipped frames and one skipped entry read "frames: 2
        // clipped to the sheet; 1 skipped; first: ...".
        if (clipped) count(clipped, " clipped to the sheet;");
        if (emptied) count(emptied, " outside the sheet left empty;");
        if (skipped) count(skipped, " skipped;");
        if (truncated) {
            line += " frames after the first ";
            line += std::to_string(FlxAtlasFrames::MAX_FRAMES);
            line += " dropped;";
        }
        if (!first.empty()) line += " first: " + first;
        trace(line);
    }
};

// The finite test rejects NaN and infinities. The limit itself passes, and so do negative values
// down to its opposite: a negative width is not skipped here but becomes an empty frame in
// addDescribedFrame.
bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= FlxAtlasFrames::MAX_DIMENSION; }

// Sheet-local clipping of a region. The kept pixels that stay lose their left/top rows, which
// moves where they start inside the untrimmed picture; for a region stored turned clockwise the
// picture's left edge lies along the region's top and its top edge along the region's right.
// Returns false when nothing of the region lies on the sheet.
bool clipToSheet(FlxRect& region, FlxPoint& offset, bool rotated, double sheetW, double sheetH) {
    double left = std::max(region.x, 0.0), top = std::max(region.y, 0.0);
    double right = std::min(region.right(), sheetW), bottom = std::min(region.bottom(), sheetH);
    // Leaves before region or offset is touched, so the caller still holds the described values
    // when nothing is left.
    if (right <= left || bottom <= top) return false;
    // Measured against the old edges, so this has to come before region is overwritten. An upright
    // region at x = -4, 20 wide, gives cutLeft 4: it becomes x = 0, 16 wide, and offset.x grows by
    // 4.
    double cutLeft = left - region.x, cutTop = top - region.y, cutRight = region.right() - right;
    // A turned region at x = 90, 20 wide and 30 high, on a sheet 100 wide loses 10 columns on its
    // right. Those are the top 10 rows of the upright picture, so offset.y grows by 10. Cuts at
    // the region's left or bottom take the picture's bottom or right edge and move no offset.
    if (rotated) {
        offset.x += cutTop;
        offset.y += cutRight;
    } else {
        offset.x += cutLeft;
        offset.y += cutTop;
    }
    region = FlxRect(left, top, right - left, bottom - top);
    return true;
}

// Adds one described frame, mending its region against the sheet.
void addDescribedFrame(FlxAtlasFrames& atlas, const std::string& name, FlxRect region, FlxPoint sourceSize,
                       FlxPoint offset, bool rotated, Repairs& repairs) {
    // Tested before any mending, so that a repeated name adds nothing to the repair counts.
    // Unnamed frames are not compared and all go in.
    if (!name.empty() && atlas.exists(name)) return;
    auto frame =
        std::make_shared<FlxFrame>(atlas.parent, rotated ? FlxFrameAngle::ANGLE_NEG_90 : FlxFrameAngle::ANGLE_0);
    frame->name = name;
    frame->sourceSize = sourceSize;
    double sheetW = atlas.parent->width(), sheetH = atlas.parent->height();
    bool inside = region.x >= 0 && region.y >= 0 && region.right() <= sheetW && region.bottom() <= sheetH;
    // Comes before the sheet test, so an entry described without area becomes an empty frame
    // silently, without being counted as a repair.
    if (region.width <= 0 || region.height <= 0) {
        frame->type = FlxFrameType::EMPTY;
        region = FlxRect(0, 0, 0, 0);
    } else if (!inside) {
        if (clipToSheet(region, offset, rotated, sheetW, sheetH)) {
            repairs.note(repairs.clipped, "\"" + name + "\" reaches past the sheet");
        } else {
            repairs.note(repairs.emptied, "\"" + name + "\" lies outside the sheet");
            frame->type = FlxFrameType::EMPTY;
            region = FlxRect(0, 0, 0, 0);
        }
    }
    frame->frame = region;
    frame->offset = offset;
    // Needs the final region: the texture rectangle is computed from frame->frame as it stands
    // now.
    frame->cacheUV();
    atlas.pushFrame(frame);
}

// The result is a view into the caller's characters and must not outlive them. Trimming also
// removes the '\r' that CRLF text leaves at the end of a line. The casts matter because isspace is
// undefined for negative char values.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool isBlank(const std::string& s) { return trim(s).empty(); }

}  // namespace

FlxAtlasFrames::FlxAtlasFrames(std::shared_ptr<FlxGraphic> p)
    : FlxFramesCollection(std::move(p), FlxFrameCollectionType::ATLAS) {}

std::shared_ptr<FlxAtlasFrames> FlxAtlasFrames::fromSparrow(const std::shared_ptr<FlxGraphic>& graphic,
                                                            const std::string& xml) {
    if (!graphic) return nullptr;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    pugi::xml_node root = doc.child("TextureAtlas");
    if (!parsed || !root) {
        trace("Sparrow atlas for \"" + graphic->key() + "\": " +
              (parsed ? std::string("no TextureAtlas element")
                      : std::string("not readable XML: ") + parsed.description()));
        return nullptr;
    }
    auto atlas = std::make_shared<FlxAtlasFrames>(graphic);
    Repairs repairs;
    int count = 0;
    for (pugi::xml_node sub : root.children("SubTexture")) {
        // Counts entries read, including skipped ones. The flag is set only when one more entry
        // follows, so a description with exactly MAX_FRAMES entries is not reported as cut short.
        if (count == MAX_FRAMES) {
            repairs.truncated = true;
            break;
        }
        ++count;
        std::string name = sub.attribute("name").as_string();
        // A missing attribute reads as "0", so an entry without a width passes usable() and ends
        // up as an empty frame.
        auto number = [&](const char* key) { return Std::parseFloat(sub.attribute(key).as_string("0")); };
        double x = number("x"), y = number("y"), w = number("width"), h = number("height");
        if (!usable(x) || !usable(y) || !usable(w) || !usable(h)) {
            repairs.note(repairs.skipped, "\"" + name + "\" has an unusable region");
            continue;
        }
        // Compared in lower case, so "True" counts as turned; a missing attribute or any other
        // text means upright.
        std::string rotatedText = sub.attribute("rotated").as_string();
        for (char& c : rotatedText) c = char(std::tolower(static_cast<unsigned char>(c)));
        bool rotated = rotatedText == "true";
        // The picture upright: a turned region is as wide as the region is high.
        double keptW = rotated ? h : w, keptH = rotated ? w : h;
        // Without trim data the picture is just the kept pixels: a turned region 30 wide and 50
        // high gives a source size of 50 x 30. Negative sizes are held at 0.
        FlxPoint offset, sourceSize(std::max(keptW, 0.0), std::max(keptH, 0.0));
        if (sub.attribute("frameX")) {
            double fx = number("frameX"), fy = number("frameY"), fw = number("frameWidth"), fh = number("frameHeight");
            // Only an unusable position drops the entry; an unusable size falls back to the kept
            // size below.
            if (!usable(fx) || !usable(fy)) {
                repairs.note(repairs.skipped, "\"" + name + "\" has an unusable trim");
                continue;
            }
            // The format stores the trim as a negative position: frameX = -5 means that the kept
            // pixels start 5 pixels into the picture.
            offset.set(-fx, -fy);
            // Some exporters write 0 for the untrimmed size; the kept size is the best guess then.
            if (usable(fw) && fw > 0 && usable(fh) && fh > 0) sourceSize.set(fw, fh);
        }
        addDescribedFrame(*atlas, name, FlxRect(x, y, w, h), sourceSize, offset, rotated, repairs);
    }
    repairs.report("Sparrow", *graphic);
    return atlas;
}

std::shared_ptr<FlxAtlasFrames> FlxAtlasFrames::fromSpriteSheetPacker(const std::shared_ptr<FlxGraphic>& graphic,
                                                                      const std::string& text) {
    if (!graphic) return nullptr;
    // Only blank text gives nullptr. Text whose lines are all unusable still gives a collection,
    // with no frames in it.
    if (isBlank(text)) {
        trace("Packer atlas for \"" + graphic->key() + "\": empty description");
        return nullptr;
    }
    auto atlas = std::make_shared<FlxAtlasFrames>(graphic);
    Repairs repairs;
    int count = 0;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = trim(rest.substr(0, nl));
        // The last line may lack a newline. Without the npos case, npos + 1 would wrap to 0, rest
        // would stay the same and the loop would never end.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // Blank lines are passed over before counting, so they use up none of MAX_FRAMES.
        if (line.empty()) continue;
        if (count == MAX_FRAMES) {
            repairs.truncated = true;
            break;
        }
        ++count;
        // The numbers cannot hold '=', so the last one separates them from the name.
        size_t eq = line.rfind('=');
        if (eq == std::string_view::npos) {
            repairs.note(repairs.skipped, "line without '=': " + std::string(line.substr(0, 60)));
            continue;
        }
        // The name may itself contain '=': "a=b = 0 0 16 16" is named "a=b".
        std::string name(trim(line.substr(0, eq)));
        std::string_view numbers = line.substr(eq + 1);
        std::vector<int> values;
        // Stops at the first word that is not a number, so "0 0 32 x" leaves three values and the
        // line is skipped. Whatever follows the fourth number is ignored.
        while (values.size() < 4) {
            numbers = trim(numbers);
            if (numbers.empty()) break;
            size_t end = 0;
            while (end < numbers.size() && !std::isspace(static_cast<unsigned char>(numbers[end]))) ++end;
            std::optional<int> v = Std::parseInt(numbers.substr(0, end));
            if (!v) break;
            values.push_back(*v);
            numbers = numbers.substr(end);
        }
        if (values.size() < 4 || !std::all_of(values.begin(), values.end(), [](int v) { return usable(v); })) {
            repairs.note(repairs.skipped, "\"" + name + "\" needs four numbers x y width height");
            continue;
        }
        FlxRect region(values[0], values[1], values[2], values[3]);
        // This format has no trim or rotation, so the source size is the region's own size. It is
        // taken before clipping, so a frame cut at the sheet's edge keeps its described size.
        addDescribedFrame(*atlas, name, region, FlxPoint(std::max(region.width, 0.0), std::max(region.height, 0.0)),
                          FlxPoint(), false, repairs);
    }
    repairs.report("Packer", *graphic);
    return atlas;
}

FlxAtlasFrames& FlxAtlasFrames::addAtlas(const FlxFramesCollection& other) {
    // Appending a collection to itself would grow the vector while the loop below walks it.
    if (&other == this) return *this;
    // The frames are shared, not copied: a later change to one shows in both collections.
    for (const auto& frame : other.frames) pushFrame(frame);
    return *this;
}

REFLECT_CLASS(FlxAtlasFrames, "flixel.graphics.frames.FlxAtlasFrames", FlxFramesCollection)
    .methodFn("addAtlas", 1, [](FlxAtlasFrames& atlas, std::vector<Dynamic>& a) {
        if (const FlxFramesCollection* other = dynamicPtr<FlxFramesCollection>(argAt(a, 0))) atlas.addAtlas(*other);
        return Dynamic();
    });
