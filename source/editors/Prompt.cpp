/*
 * Shows a question with two buttons, each of which closes the overlay and then runs its callback.
 * The constructor makes the buttons, and create places them on the panel. With goAnyway set,
 * create shows nothing and accepts at once. The panel and its border are the same rounded
 * rectangle in two sizes, painted by makeSelectorGraphic with drawCircleCornerOnSelector for the
 * corners.
 */
#include "editors/Prompt.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "gfx/BitmapData.h"
#include "ui/FlxButton.h"

// No text gives an empty question, and no options give "OK" and "CANCEL". The button positions
// passed here do not last: create places both again.
Prompt::Prompt(const std::optional<std::string>& promptText, int defaultSelected, std::function<void()> okCallback,
               std::function<void()> cancelCallback, bool acceptOnDefault, const std::optional<std::string>& option1,
               const std::optional<std::string>& option2)
    : selected(defaultSelected), okc(std::move(okCallback)), cancelc(std::move(cancelCallback)),
      theText(promptText.value_or("")), goAnyway(acceptOnDefault) {
    // The buttons hold the overlay weakly: it owns them, and a button's action kept by a script
    // may be called once the overlay is gone.
    // The overlay closes before its action runs: an action that opens an overlay of its own (the
    // wipe of a reloaded editor) must not have it closed in its place.
    std::weak_ptr<bool> alive = alive_;
    buttonAccept = std::make_shared<FlxButton>(473.3, 450, option1.value_or("OK"), [this, alive] {
        if (alive.expired()) return;
        close();
        if (okc) okc();
    });
    buttonNo = std::make_shared<FlxButton>(633.3, 450, option2.value_or("CANCEL"), [this, alive] {
        if (alive.expired()) return;
        close();
        if (cancelc) cancelc();
    });
}

void Prompt::create() {
    MusicBeatSubstate::create();
    // The callback runs inside create, and panel and panelbg stay null on this path.
    if (goAnyway) {
        close();
        if (okc) okc();
        return;
    }
    panel = std::make_shared<FlxSprite>(0, 0);
    panelbg = std::make_shared<FlxSprite>(0, 0);
    makeSelectorGraphic(*panel, 300, 150, 0xFF999999);
    // Two pixels larger on each side than the panel and added before it, so it shows as a thin
    // black border.
    makeSelectorGraphic(*panelbg, 304, 154, 0xFF000000);
    for (const auto& p : {panel, panelbg}) {
        p->scrollFactor = FlxPoint(0, 0);
        p->screenCenter();
    }
    add(panelbg);
    add(panel);
    buttonAccept->scrollFactor = FlxPoint(0, 0);
    buttonNo->scrollFactor = FlxPoint(0, 0);
    add(buttonAccept);
    add(buttonNo);

    auto textshit = std::make_shared<FlxText>(0, 0, 300, theText, 16);
    textshit->setAlignment("center");
    add(textshit);
    textshit->screenCenter();

    buttonAccept->screenCenter();
    buttonNo->screenCenter();
    // Both shifts use the width of buttonNo, which keeps the pair symmetric about the centre.
    // Buttons 80 wide move 53.3 pixels each and leave a gap of about 27.
    buttonAccept->x -= buttonNo->width / 1.5;
    buttonAccept->y = panel->y + panel->height - 30;
    buttonNo->x += buttonNo->width / 1.5;
    buttonNo->y = panel->y + panel->height - 30;
    textshit->scrollFactor = FlxPoint(0, 0);
}

void Prompt::makeSelectorGraphic(FlxSprite& sprite, int w, int h, FlxColor color) {
    sprite.makeGraphic(w, h, color);
    const std::shared_ptr<BitmapData> pixels = sprite.pixels();
    if (!pixels) return;
    const double cs = cornerSize;
    const FlxRect corners[] = {FlxRect(0, 0, cs, cs), FlxRect(w - cs, 0, cs, cs), FlxRect(0, h - cs, cs, cs),
                               FlxRect(w - cs, h - cs, cs, cs)};
    // Has to stay in the order of corners: top left, top right, bottom left, bottom right. Each
    // square is cleared before its arc is painted, or the full rectangle would still show behind
    // it.
    const bool flips[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int i = 0; i < 4; ++i) {
        pixels->fillRect(corners[i], 0x00000000);
        drawCircleCornerOnSelector(sprite, flips[i][0], flips[i][1], color);
    }
}

void Prompt::drawCircleCornerOnSelector(FlxSprite& sprite, bool flipX, bool flipY, FlxColor color) {
    const std::shared_ptr<BitmapData> pixels = sprite.pixels();
    if (!pixels) return;
    const int w = pixels->width(), h = pixels->height();
    const int antiX = w - cornerSize;
    // Bottom corners mirror the rows by subtracting from antiY. At a height of 150 it starts at
    // 147, so the first run, 3 high, covers rows 139 to 141. The two steps of 1 make up for the
    // runs getting thinner: the next covers 142 and 143, the third row 144.
    int antiY = flipY ? h - 3 : 0;
    struct Run {
        int x0, d, width, height;
    };
    // Left column, row, width and height of each strip, from the widest to the tip. The numbers
    // are fixed: cornerSize changes the cleared squares and where the right-hand strips start, but
    // does not scale the arc.
    const Run runs[] = {{1, 8, 10, 3}, {2, 6, 9, 2}, {3, 5, 8, 1}, {4, 4, 7, 1},
                        {5, 3, 6, 1},  {6, 2, 5, 1}, {8, 1, 3, 1}};
    for (int i = 0; i < 7; ++i) {
        const Run& r = runs[i];
        pixels->fillRect(FlxRect(flipX ? antiX : r.x0, std::abs(antiY - r.d), r.width, r.height), color);
        if (flipY && i < 2) antiY += 1;
    }
}

REFLECT_CLASS(Prompt, "editors.Prompt", MusicBeatSubstate)
    .factory([](std::vector<Dynamic>& a) {
        // The callbacks are not taken from the arguments; a prompt made by name gets them through
        // the fields okc and cancelc.
        const Dynamic text = argAt(a, 0);
        return std::make_shared<Prompt>(text.isNull() ? std::nullopt : std::optional<std::string>(text.toString()),
                                        intOr(a, 1, 0), nullptr, nullptr, boolOr(a, 4, false));
    })
    .field(REFLECTED(Prompt::selected))
    .field(REFLECTED(Prompt::theText))
    .field(REFLECTED(Prompt::goAnyway))
    .field(REFLECTED(Prompt::panel))
    .field(REFLECTED(Prompt::panelbg))
    .field(REFLECTED(Prompt::buttonAccept))
    .field(REFLECTED(Prompt::buttonNo))
    .field(REFLECTED(Prompt::cornerSize))
    .field(REFLECTED(Prompt::okc))
    .field(REFLECTED(Prompt::cancelc));
