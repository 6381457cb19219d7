/*
 * Shows a message on a dark band near the foot of the screen, then fades it out. show() lays out
 * the text, sizes the band around it and starts a countdown; update() runs that down, and both
 * visibility and opacity follow from the time left.
 */
#include "MenuNotice.h"

#include "Paths.h"

#include "core/Log.h"

#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxText.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double PADDING = 6;
}  // namespace

MenuNotice::MenuNotice() {
    const double W = FlxG::width;
    band = std::make_shared<FlxSprite>(0, 0);
    band->makeGraphic(static_cast<int>(W), 1, 0xFF000000);
    band->scrollFactor.set(0, 0);
    add(band);

    text = std::make_shared<FlxText>(20, 0, W - 40, "", 20);
    text->setFormat(Paths::font("vcr.ttf"), 20, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
                    FlxColor::BLACK);
    text->setBorderSize(1.25);
    text->scrollFactor.set(0, 0);
    add(text);

    visible = false;
}

std::shared_ptr<MenuNotice> MenuNotice::forEditor(const std::string& editorName) {
    auto notice = std::make_shared<MenuNotice>();
    notice->traceAs = editorName;
    notice->bottomMargin = 0;
    return notice;
}

std::shared_ptr<MenuNotice> MenuNotice::onRunningScreen(const std::string& editorName) {
    const std::shared_ptr<FlxState> state = FlxG::state();
    if (!state) return nullptr;
    // Notices without a trace name are passed over, so a plain menu notice is not taken for an
    // editor's.
    for (const auto& member : state->members)
        if (auto notice = std::dynamic_pointer_cast<MenuNotice>(member); notice && !notice->traceAs.empty())
            return notice;
    auto notice = forEditor(editorName);
    state->add(notice);
    return notice;
}

void MenuNotice::show(const std::string& line) {
    if (line.empty()) {
        hide();
        return;
    }
    if (!traceAs.empty()) trace(traceAs + ": " + line);
    const double bandWidth = std::max(1.0, FlxG::width - rightMargin);
    // Set before the height is read below, since wrapping decides how tall the band must be; 40
    // leaves 20 pixels on each side.
    text->setFieldWidth(std::max(1.0, bandWidth - 40));
    text->setText(line);
    const double H = FlxG::height;
    const double bandHeight = std::ceil(text->height) + PADDING * 2;
    band->makeGraphic(static_cast<int>(bandWidth), static_cast<int>(bandHeight), 0xFF000000);
    // On a screen 720 high, with a margin of 26 and text 24 high, the band is 36 high and starts
    // at 658.
    band->y = H - bottomMargin - bandHeight;
    text->y = band->y + PADDING;
    timeLeft_ = SHOWN_SECONDS;
    visible = true;
    applyAlpha();
}

void MenuNotice::hide() {
    timeLeft_ = 0;
    visible = false;
    applyAlpha();
}

std::string MenuNotice::line() const { return showing() ? text->text() : std::string(); }

void MenuNotice::update(double elapsed) {
    FlxTypedGroup<FlxSprite>::update(elapsed);
    if (!showing()) return;
    timeLeft_ = std::max(0.0, timeLeft_ - elapsed);
    visible = showing();
    applyAlpha();
}

void MenuNotice::applyAlpha() {
    // Stays at full strength until the last half second: 0.25 seconds left gives a fade of 0.5 and
    // a band alpha of 0.3.
    const double fade = std::clamp(timeLeft_ / FADE_SECONDS, 0.0, 1.0);
    band->alpha = 0.6 * fade;
    text->alpha = fade;
}
