/*
 * A single-line text field that edits the string of its FlxText base. A click gives it focus,
 * which routes typed text to onTextInput() and keys to onKeyDown(); both change the text through
 * replaceSelection(), which ends in edited() to report the change. The caret and the selection
 * anchor are byte offsets into UTF-8 text, and the selection is the span between them. The base
 * supplies the layout for measuring, while drawing uses a second, scrolled and clipped line with
 * helper sprites for the border, background, selection and caret.
 */
#include "ui/FlxUIInputText.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/input/FlxMouseView.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKey.h"
#include "input/FlxMouse.h"
#include "sys/Clipboard.h"
#include "ui/FlxUI.h"

namespace {

// In UTF-8, the second and later bytes of a character have the form 10xxxxxx.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back one byte, then on to the character's first byte. In "aé" (bytes 61 C3 A9), going back
// from 3 passes 2 and stops at 1. At the start it stays at 0.
int previousChar(const std::string& s, int i) {
    if (i <= 0) return 0;
    --i;
    while (i > 0 && continuation(s[size_t(i)])) --i;
    return i;
}

// The forward twin of previousChar(): in "aé" it goes from 1 past the continuation byte to 3, and
// it stays at the end.
int nextChar(const std::string& s, int i) {
    const int n = int(s.size());
    if (i >= n) return n;
    ++i;
    while (i < n && continuation(s[size_t(i)])) ++i;
    return i;
}

// Counts first bytes, that is, code points; a separate combining accent counts as one more.
size_t countChars(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!continuation(c)) ++n;
    return n;
}

// The first `count` characters of s.
std::string_view firstChars(std::string_view s, size_t count) {
    size_t i = 0, seen = 0;
    while (i < s.size()) {
        if (!continuation(s[i])) {
            // Stops at the first byte of the next character, so no character is split. For "aéb"
            // and a count of 2, it stops at byte 3 and returns "aé".
            if (seen == count) break;
            ++seen;
        }
        ++i;
    }
    return s.substr(0, i);
}

// One line of printable text: line breaks, tabs and other control characters are dropped.
std::string printable(std::string_view s) {
    std::string out;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be dropped
    // as control characters, losing all non-ASCII text.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

// One white pixel that placeHelpers() tints and scales. With the origin at (0, 0) it grows right
// and down from its position, not around its centre.
std::shared_ptr<FlxSprite> solid() {
    auto s = std::make_shared<FlxSprite>();
    s->makeGraphic(1, 1, FlxColor::WHITE);
    s->origin = FlxPoint(0, 0);
    return s;
}

}  // namespace

FlxUIInputText::FlxUIInputText(double x, double y, double width, const std::string& text, int size, FlxColor textColor,
                               FlxColor backgroundColor)
    : FlxText(x, y, width, printable(text), size), backgroundColor(backgroundColor) {
    setColor(textColor);
    setWordWrap(false);
    // `this->` is needed: the parameter of the same name is the unfiltered text and may be longer.
    caret_ = anchor_ = int(this->text().size());
    border_ = solid();
    back_ = solid();
    selection_ = solid();
    caretSprite_ = solid();
    shown_ = std::make_shared<FlxText>(0, 0, 0, this->text(), size);
}

// The key listener holds a raw `this`, so it must be gone before the object is.
FlxUIInputText::~FlxUIInputText() {
    if (hasFocus_) setHasFocus(false);
}

void FlxUIInputText::setText(const std::string& value) {
    FlxText::setText(printable(value));
    const int n = int(text().size());
    // A shorter text pulls the caret and anchor back to its end. No change is reported for text
    // set this way.
    caret_ = std::min(caret_, n);
    anchor_ = std::min(anchor_, n);
}

// Takes a byte offset, clamps it to the text and drops the selection. Index 2 in "aé" lies inside
// the second character and moves back to 1.
void FlxUIInputText::setCaretIndex(int index) {
    const int n = int(text().size());
    index = std::clamp(index, 0, n);
    // Never inside a character.
    while (index > 0 && index < n && continuation(text()[size_t(index)])) --index;
    caret_ = anchor_ = index;
    blink_ = 0;
}

void FlxUIInputText::setHasFocus(bool value) {
    // Also protects the saved sound keys: focusing twice would save the lists after they had been
    // emptied.
    if (value == hasFocus_) return;
    hasFocus_ = value;
    blink_ = 0;
    if (value) {
        // One field at a time: the one typed in before gives its focus (and the sound keys it
        // put aside) back first.
        if (auto* other = dynamic_cast<FlxUIInputText*>(FlxTextInput::instance().focused()); other && other != this)
            other->setHasFocus(false);
        FlxTextInput::instance().focus(this);
        if (FlxG::keys != nullptr)
            keyListener_ = FlxG::keys->addKeyDownListener([this](const FlxKeyEvent& e) { onKeyDown(e); });
        if (FlxG::sound != nullptr) {
            // The volume and mute keys are set aside while typing, so that a character bound to
            // one of them does not also change the sound.
            savedMute_ = FlxG::sound->muteKeys;
            savedDown_ = FlxG::sound->volumeDownKeys;
            savedUp_ = FlxG::sound->volumeUpKeys;
            keysSaved_ = true;
            FlxG::sound->muteKeys.clear();
            FlxG::sound->volumeDownKeys.clear();
            FlxG::sound->volumeUpKeys.clear();
        }
    } else {
        FlxTextInput::instance().blur(this);
        if (keyListener_ && FlxG::keys != nullptr) FlxG::keys->removeKeyDownListener(keyListener_);
        // Reset even without a keyboard object, so a stale handle is not used at the next focus.
        keyListener_ = {};
        // Someone who set the keys meanwhile (a screen restoring its bindings) keeps them.
        if (keysSaved_ && FlxG::sound != nullptr && FlxG::sound->muteKeys.empty() &&
            FlxG::sound->volumeDownKeys.empty() && FlxG::sound->volumeUpKeys.empty()) {
            FlxG::sound->muteKeys = savedMute_;
            FlxG::sound->volumeDownKeys = savedDown_;
            FlxG::sound->volumeUpKeys = savedUp_;
        }
        keysSaved_ = false;
        // Losing focus collapses the selection on to the caret.
        anchor_ = caret_;
        // Unfocused, a long text shows its start.
        scrollX_ = 0;
    }
}

void FlxUIInputText::onTextInput(std::string_view typed) {
    if (!hasFocus_ || !visible || !active) return;
    // Ctrl shortcuts arrive as keys; some layouts also send their letter as text.
    if (FlxG::keys != nullptr && FlxG::keys->pressed(FlxKey::CONTROL)) return;
    // Input made up only of control characters leaves nothing, and then the selection stays as it
    // is.
    const std::string piece = printable(typed);
    if (!piece.empty()) replaceSelection(piece);
}

// Typing, pasting, cutting and deleting all come through here; an empty piece deletes the
// selection. Callers pass text already filtered by printable().
void FlxUIInputText::replaceSelection(std::string_view piece) {
    std::string value = text();
    const int start = std::clamp(selectionStart(), 0, int(value.size()));
    const int end = std::clamp(selectionEnd(), start, int(value.size()));
    if (maxLength > 0) {
        const size_t kept =
            countChars(value) - countChars(std::string_view(value).substr(size_t(start), size_t(end - start)));
        // Selected characters free their room. With maxLength 5 and two characters of "hello"
        // selected, 3 are kept and 2 fit, so pasting "abc" inserts "ab". A text already over the
        // limit gets room 0 instead of an unsigned wrap-around.
        const size_t room = kept >= size_t(maxLength) ? 0 : size_t(maxLength) - kept;
        piece = firstChars(piece, room);
    }
    // Nothing to insert or remove, so no change is reported, for example when typing into a full
    // field.
    if (piece.empty() && start == end) return;
    value.replace(size_t(start), size_t(end - start), piece);
    FlxText::setText(value);
    caret_ = anchor_ = start + int(piece.size());
    edited();
}

void FlxUIInputText::edited() {
    blink_ = 0;
    // Held: a handler may drop the screen's last reference to this field.
    auto self = std::static_pointer_cast<FlxUIInputText>(shared_from_this());
    if (onChange) {
        // Run through a copy, since the handler may reassign onChange or destroy the field, which
        // clears it.
        auto hook = onChange;
        hook();
    }
    if (!broadcastToFlxUI) return;
    // The text is read after the hook, so the event carries any correction the hook made.
    FlxUI::event(CHANGE_EVENT, dynamicOf(self), Dynamic(text()), params);
}

void FlxUIInputText::onKeyDown(const FlxKeyEvent& e) {
    if (!hasFocus_ || !visible || !active || FlxG::keys == nullptr) return;
    const bool ctrl = FlxG::keys->pressed(FlxKey::CONTROL);
    const bool shift = FlxG::keys->pressed(FlxKey::SHIFT);
    const std::string& value = text();
    // The base class can change the text without going through setText() here, so both offsets are
    // brought into range before substr() uses them.
    caret_ = std::min(caret_, int(value.size()));
    anchor_ = std::min(anchor_, int(value.size()));
    // With Shift held the anchor stays put and the selection grows or shrinks; without it, the
    // anchor follows the caret.
    auto moveTo = [&](int index) {
        caret_ = index;
        if (!shift) anchor_ = index;
        blink_ = 0;
    };
    switch (e.keyCode) {
        case FlxKey::LEFT:
            // Without Shift, an arrow key first collapses a selection to its edge on that side; it
            // moves by a character only when nothing is selected.
            if (!shift && caret_ != anchor_) moveTo(selectionStart());
            else moveTo(previousChar(value, caret_));
            return;
        case FlxKey::RIGHT:
            if (!shift && caret_ != anchor_) moveTo(selectionEnd());
            else moveTo(nextChar(value, caret_));
            return;
        case FlxKey::HOME:
            moveTo(0);
            return;
        case FlxKey::END:
            moveTo(int(value.size()));
            return;
        case FlxKey::BACKSPACE:
            // With no selection, the character before the caret is selected and then removed. At
            // the start both offsets stay equal and replaceSelection() does nothing.
            if (caret_ == anchor_) anchor_ = previousChar(value, caret_);
            replaceSelection("");
            return;
        case FlxKey::DELETE:
            if (caret_ == anchor_) anchor_ = nextChar(value, caret_);
            replaceSelection("");
            return;
        default:
            break;
    }
    // Shortcuts ignore key repeat, so holding Ctrl+V pastes once; the movement and delete keys
    // above do repeat.
    if (!ctrl || e.repeat) return;
    const std::string selected = value.substr(size_t(selectionStart()), size_t(selectionEnd() - selectionStart()));
    if (e.keyCode == FlxKey::A) {
        anchor_ = 0;
        caret_ = int(value.size());
    } else if (e.keyCode == FlxKey::C) {
        if (!selected.empty()) Clipboard::setText(selected);
    } else if (e.keyCode == FlxKey::X) {
        // The text is removed only once the clipboard has taken it, so a failed copy loses
        // nothing.
        if (!selected.empty() && Clipboard::setText(selected)) replaceSelection("");
    } else if (e.keyCode == FlxKey::V) {
        // Filtered before the test, so a clipboard holding only line breaks does not erase the
        // selection.
        const std::string pasted = printable(Clipboard::getText());
        if (!pasted.empty()) replaceSelection(pasted);
    }
}

// Pixel position of a byte offset from the field's left edge, before scrolling: the x of the first
// glyph at or after that offset, or the end of the first line when there is none.
double FlxUIInputText::caretX(int byteIndex) const {
    const auto glyphs = layout().glyphs();
    const double left = layout().padLeft() + TextLayout::GUTTER;
    for (const auto& g : glyphs)
        if (int(g.byteOffset) >= byteIndex) return left + g.x;
    return left + (layout().lines().empty() ? 0.0 : layout().lines()[0].width);
}

// Picks the caret position nearest to a point. With positions at 10, 18 and 26, a point at 15 is
// 5, 3 and 11 away, so the middle one wins. The end of the text is the starting candidate and wins
// ties.
int FlxUIInputText::indexAt(double localX) const {
    int best = int(text().size());
    double bestDistance = std::abs(caretX(best) - localX);
    for (const auto& g : layout().glyphs()) {
        const double d = std::abs(caretX(int(g.byteOffset)) - localX);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(g.byteOffset);
        }
    }
    return best;
}

void FlxUIInputText::update(double elapsed) {
    FlxText::update(elapsed);
    blink_ += elapsed;
    if (FlxG::mouse == nullptr || !visible || !active || !FlxG::mouse->justPressed()) return;
    // A press on something covering the field neither gives nor takes focus.
    if (FlxUI::pointerBlockedFor(this)) return;
    if (FlxUI::pointerOver(*this)) {
        std::shared_ptr<FlxCamera> camera = getCamera();
        const FlxPoint pointer = FlxMouseView::getScreenPosition(*FlxG::mouse, camera.get());
        const FlxPoint at = getScreenPosition(camera.get());
        setHasFocus(true);
        // The scroll turns a place in the visible window into a place in the whole line: a field
        // at 100 scrolled by 40 and clicked at 130 gives 70.
        setCaretIndex(indexAt(pointer.x - at.x + scrollX_));
    } else if (hasFocus_) {
        setHasFocus(false);
    }
}

// Brings the drawn line up to date with the base text and settles scrollX_, which placeHelpers()
// then relies on. Text and format are compared first, so an unchanged field does not set them
// again each frame.
void FlxUIInputText::syncShown() {
    FlxText& line = *shown_;
    if (line.text() != text()) line.setText(text());
    if (line.size() != size() || line.font() != font() || line.borderStyle() != borderStyle() ||
        line.borderColor().value != borderColor().value || line.borderSize() != borderSize())
        line.setFormat(font(), size(), color, FlxTextAlign::LEFT, borderStyle(), borderColor());
    if (line.borderSize() != borderSize()) line.setBorderSize(borderSize());
    line.color = color;

    // The caret stays inside the field: the line scrolls by as much as it would leave it.
    const double right = std::max(0.0, width - 2);
    const double left = layout().padLeft() + TextLayout::GUTTER;
    const double caret = caretX(caret_);
    if (hasFocus_) {
        // In a field 100 wide, right is 98; a caret at 150 scrolls the line by 52 and so sits at
        // the right edge.
        if (caret - scrollX_ > right) scrollX_ = caret - right;
        if (caret - scrollX_ < left) scrollX_ = std::max(0.0, caret - left);
    }
    const double longest = std::max(0.0, double(line.frameWidth) - width);
    // After deletions or a wider field the old scroll may reach past the line's end; a line that
    // fits goes back to 0.
    scrollX_ = std::clamp(scrollX_, 0.0, longest);
}

void FlxUIInputText::placeHelpers() {
    auto place = [&](FlxSprite& s, double px, double py, double w, double h, FlxColor c) {
        s.x = px;
        s.y = py;
        // The sprites are one pixel in size, so the scale is the size in pixels.
        s.scale = FlxPoint(std::max(0.0, w), std::max(0.0, h));
        s.color = c;
        s.scrollFactor = scrollFactor;
        s.cameras = cameras;
        s.alpha = alpha;
    };
    // One pixel larger on each side; the background covers the rest and leaves a thin frame.
    place(*border_, x - 1, y - 1, width + 2, height + 2, fieldBorderColor);
    place(*back_, x, y, width, height, backgroundColor);
    const double lineTop = y + layout().padTop() + TextLayout::GUTTER;
    const double lineHeight = std::max(1.0, double(layout().lineHeight()));
    // The caret and the selection are drawn where the scrolled line shows them, inside the field.
    const double right = std::max(0.0, width - 1);
    // A selection reaching beyond the visible part is cut at the field's edges.
    auto inField = [&](int index) { return std::clamp(caretX(index) - scrollX_, 0.0, right); };
    const double a = inField(selectionStart()), b = inField(selectionEnd());
    place(*selection_, x + a, lineTop, b - a, lineHeight, 0xFF7FB2FF);
    // Must follow place(), which sets the full alpha.
    selection_->alpha = alpha * 0.6;
    place(*caretSprite_, x + inField(caret_), lineTop, 1, lineHeight, caretColor);

    FlxText& line = *shown_;
    line.x = x - scrollX_;
    line.y = y;
    line.scrollFactor = scrollFactor;
    line.cameras = cameras;
    line.alpha = alpha;
    // The clip is in the line's own coordinates. Scrolled by 52 in a field 100 wide, it shows
    // columns 52 to 152, and the shift in x puts them exactly over the field.
    line.clipRect = FlxRect{scrollX_, 0, std::max(0.0, width), double(line.frameHeight)};
}

// Draws from back to front: the selection lies under the letters and the caret on top. The base
// class's draw() is not called, as shown_ stands for its text.
void FlxUIInputText::draw() {
    syncShown();
    placeHelpers();
    border_->draw();
    back_->draw();
    if (hasFocus_ && caret_ != anchor_) selection_->draw();
    shown_->draw();
    // The caret blinks, shown for the first half of every second after the last keystroke.
    if (hasFocus_ && std::fmod(blink_, 1.0) < 0.5) caretSprite_->draw();
}

void FlxUIInputText::destroy() {
    // Comes first, while the field is still whole: it removes the listener and gives the sound
    // keys back. The destructor then finds no focus to drop.
    setHasFocus(false);
    onChange = nullptr;
    for (auto* s : {&border_, &back_, &selection_, &caretSprite_})
        if (*s) (*s)->destroy();
    if (shown_) shown_->destroy();
    FlxText::destroy();
}

REFLECT_CLASS(FlxUIInputText, "flixel.addons.ui.FlxUIInputText", FlxText)
    .factory([](std::vector<Dynamic>& a) {
        // Without arguments this gives an empty field 150 wide with black text of size 8 on white.
        return std::make_shared<FlxUIInputText>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 150), textOr(a, 3),
                                                intOr(a, 4, 8), colorOr(a, 5, FlxColor(0xFF000000)),
                                                colorOr(a, 6, FlxColor(0xFFFFFFFF)));
    })
    .field(REFLECTED(FlxUIInputText::name))
    .field(REFLECTED(FlxUIInputText::broadcastToFlxUI))
    .field(REFLECTED(FlxUIInputText::params))
    .field(REFLECTED(FlxUIInputText::maxLength))
    .field(REFLECTED(FlxUIInputText::backgroundColor))
    .property("text", &FlxUIInputText::text, &FlxUIInputText::setText)
    .property("hasFocus", &FlxUIInputText::hasFocus, &FlxUIInputText::setHasFocus)
    .property("caretIndex", &FlxUIInputText::caretIndex, &FlxUIInputText::setCaretIndex);
