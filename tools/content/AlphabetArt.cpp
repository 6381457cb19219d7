// The sprite font "alphabet": every glyph in the bold look and in the normal look (upper and
// lower case letters apart), each a short looping wobble.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "DrawFonts.h"
#include "Generators.h"
#include "Palette.h"
#include "SheetWriter.h"

namespace {

struct Glyph {
    std::string key;    // UTF-8 character
    std::string base;   // animation base name
    std::string drawn;  // UTF-8 text actually drawn for each look
    std::optional<double> shiftNormal, shiftBold;
    bool letter = false;
};

std::string utf8(unsigned cp) {
    std::string s;
    if (cp < 0x80) s += static_cast<char>(cp);
    else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

std::vector<Glyph> readGlyphs(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing glyph list");
    std::vector<Glyph> out;
    std::string line;
    auto shift = [](const std::string& s) -> std::optional<double> {
        if (s == "-") return std::nullopt;
        return std::stod(s);
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string a, b, c, d;
        ls >> a >> b;
        if (a == "letters") {
            for (char ch = 'a'; ch <= 'z'; ++ch) {
                Glyph g;
                g.key = std::string(1, ch);
                g.base = g.key;
                g.drawn = g.key;
                g.letter = true;
                out.push_back(g);
            }
        } else if (a == "digits") {
            for (char ch = '0'; ch <= '9'; ++ch) {
                Glyph g;
                g.key = std::string(1, ch);
                g.base = g.key;
                g.drawn = g.key;
                out.push_back(g);
            }
        } else if (a.rfind("U+", 0) == 0) {
            ls >> c >> d;
            unsigned cp = static_cast<unsigned>(std::stoul(a.substr(2), nullptr, 16));
            Glyph g;
            g.key = utf8(cp);
            g.base = b == "-" ? g.key : b;
            std::replace(g.base.begin(), g.base.end(), '_', ' ');
            if (b == "-" && cp == 0x5F) g.base.assign(1, '_');
            // The ornamental quotation marks are drawn with the typeface's own curly quotes.
            g.drawn = cp == 0x275D ? utf8(0x201C) : cp == 0x275E ? utf8(0x201D) : g.key;
            g.shiftNormal = shift(c);
            g.shiftBold = shift(d);
            out.push_back(g);
        }
    }
    return out;
}

constexpr int WOBBLE_FRAMES = 3;  // distinct drawings per glyph
constexpr int HOLD = 2;           // each drawing held for two frames (the game plays them at 24 fps)

struct Look {
    std::string suffix;
    bool bold;
    double size;     // font size
    double outline;  // visible outline width
    double margin;   // room around the ink for outline and shadow
};

// Draws one frame of a glyph; `top` is where the frame's top edge lies in line coordinates
// (baseline = 0, y down), `height` the frame height.
cairo_surface_t* drawGlyph(const Look& look, const std::string& text, double frameTop, int width, int height,
                           double inkLeft, uint64_t seed) {
    const FontFile& font = DrawFonts::get(look.bold ? "display" : "text");
    cairo_surface_t* s = canvas::surface(width, height);
    cairo_t* cr = cairo_create(s);
    double x = look.margin - inkLeft, y = -frameTop;
    if (look.bold) {
        // Shadow first, then the outline, then the moonlit fill.
        canvas::textPath(cr, font, look.size, text, x + 1.5, y + 4.5);
        canvas::wobblePath(cr, 1.1, seed);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        canvas::setColor(cr, Palette::get("ink"), 0.55);
        cairo_set_line_width(cr, look.outline * 2);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        canvas::textPath(cr, font, look.size, text, x, y);
        canvas::wobblePath(cr, 1.1, seed);
        cairo_pattern_t* fill = canvas::vertical(y - look.size * 0.72, y, Palette::get("moon"),
                                                 Palette::get("mist").mix(Palette::get("teal"), 0.35));
        canvas::fillAndOutline(cr, fill, Palette::get("ink"), look.outline * 2);
        cairo_pattern_destroy(fill);
    } else {
        canvas::textPath(cr, font, look.size, text, x, y);
        canvas::wobblePath(cr, 0.7, seed);
        cairo_pattern_t* fill = canvas::vertical(y - look.size * 0.7, y, Palette::get("violet"), Palette::get("ink"));
        canvas::fillAndOutline(cr, fill, Palette::get("moon").withAlpha(0.92), look.outline * 2);
        cairo_pattern_destroy(fill);
    }
    cairo_destroy(cr);
    return s;
}

}  // namespace

void generateAlphabet(GenContext& ctx) {
    auto glyphs = readGlyphs(ctx.content / "glyphs.txt");
    // Sized so the menus' longest texts fit where the screens place them: the editor hub's
    // "Dialogue Portrait Editor" from x 110, the note-colours heading from x 790 at scale 0.6.
    const Look bold{" bold", true, 64, 4.0, 7};
    const Look normal{" normal", false, 44, 2.0, 3};
    const FontFile& boldFont = DrawFonts::get("display");
    const FontFile& textFont = DrawFonts::get("text");
    // Line metrics: the bold look stands on a baseline `boldBase` below the letter's y, the
    // normal look on a baseline that leaves room for descenders above the 110-pixel line.
    const double boldCap = -canvas::measure(boldFont, bold.size, "H").top;
    const double boldBase = boldCap + bold.margin;
    const auto gBox = canvas::measure(textFont, normal.size, "gjpqy");
    const double normalDesc = gBox.top + gBox.height;
    const double normalBase = 110 - normalDesc - normal.margin;

    AtlasBuilder atlas;
    SheetWriter sheet(1500, Palette::get("night"));
    auto emit = [&](const Glyph& g, const Look& look, const std::string& suffix, const std::string& text,
                    std::optional<double> shift) {
        const FontFile& font = look.bold ? boldFont : textFont;
        auto box = canvas::measure(font, look.size, text);
        double inkTop = box.top, inkBottom = box.top + box.height;
        int width = static_cast<int>(std::ceil(box.width + 2 * look.margin)) + (look.bold ? 2 : 0);
        double raise = shift.value_or(0);
        double frameTop, frameBottom;
        if (look.bold) {
            // The game draws a bold glyph with its frame's top at the letter's y, raised by the shift.
            double lineTop = -boldBase - raise;
            frameTop = std::min(lineTop, inkTop - look.margin);
            frameBottom = std::max(inkBottom + look.margin + 4, frameTop + 8);
        } else {
            // The game puts a normal glyph's frame bottom on the 110-pixel line, raised by the shift.
            double lineBottom = 110 - normalBase - raise;
            frameBottom = std::max(lineBottom, inkBottom + look.margin);
            frameTop = inkTop - look.margin;
        }
        int height = static_cast<int>(std::ceil(frameBottom - frameTop));
        std::string anim = g.base + suffix;
        std::vector<cairo_surface_t*> frames;
        uint64_t seed = std::hash<std::string>{}(anim)&0xffffffu;
        std::vector<cairo_surface_t*> drawings;
        for (int i = 0; i < WOBBLE_FRAMES; ++i)
            drawings.push_back(
                drawGlyph(look, text, frameTop, width, height, box.left, seed * 7 + static_cast<uint64_t>(i)));
        sheet.add(drawings[0], anim);
        for (int i = 0; i < WOBBLE_FRAMES * HOLD; ++i) {
            cairo_surface_t* d = drawings[static_cast<size_t>(i / HOLD)];
            if (i % HOLD == 0) frames.push_back(d);
            else frames.push_back(cairo_surface_reference(d));
        }
        atlas.addSequence(anim, frames);
    };
    for (auto& g : glyphs) {
        std::string upper = g.drawn;
        if (g.letter) upper[0] = static_cast<char>(std::toupper(upper[0]));
        emit(g, bold, " bold", upper, g.shiftBold);
    }
    sheet.newRow();
    for (auto& g : glyphs) {
        if (g.letter) {
            std::string upper = g.drawn;
            upper[0] = static_cast<char>(std::toupper(upper[0]));
            emit(g, normal, " uppercase", upper, std::nullopt);
        }
    }
    sheet.newRow();
    for (auto& g : glyphs) {
        if (g.letter) emit(g, normal, " lowercase", g.drawn, std::nullopt);
        else emit(g, normal, " normal", g.drawn, g.shiftNormal);
    }
    atlas.write(ctx.tree, "default", "images/alphabet");
    if (!ctx.sheets.empty()) sheet.save(ctx.sheets / "alphabet.png");
}
