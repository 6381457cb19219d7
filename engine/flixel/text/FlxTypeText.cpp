/*
 * Steps a character count up or down as time passes and hands the matching front part of the full
 * text to the base text each frame. start and erase set the mode flags, update turns elapsed time
 * into characters and rebuilds the shown string, and onComplete and onErased then end the mode and
 * report it. length_ counts characters, while charStarts_ turns that count into a byte offset, so
 * a cut never lands inside a UTF-8 character. An automatic erase goes from typing through waiting
 * to erasing. The reflection block at the end gives scripts the same operations.
 */
#include "flixel/text/FlxTypeText.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxG.h"

#include <cmath>

FlxTypeText::FlxTypeText(double x, double y, double fieldWidth, const std::string& text, int size, bool embeddedFont)
    : FlxText(x, y, fieldWidth, "", size, embeddedFont) {
    // The base gets an empty string and the text goes only into finalText_, so nothing shows until
    // typing runs.
    setFinalText(text);
}

FlxTypeText::~FlxTypeText() = default;

// Resets neither length_ nor the mode flags; resetText does that around it.
void FlxTypeText::setFinalText(const std::string& text) {
    finalText_ = text;
    charStarts_.clear();
    for (size_t i = 0; i < finalText_.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the others are starts. "aé" is
        // three bytes and gives the starts 0 and 1.
        if ((static_cast<unsigned char>(finalText_[i]) & 0xC0) != 0x80) charStarts_.push_back(i);
    }
    // The closing entry keeps the list from being empty, so size() - 1 is the character count,
    // even for an empty text, and charStarts_[count] is a valid end offset.
    charStarts_.push_back(finalText_.size());
}

// Without forceRestart typing goes on from the current length_. An empty callback leaves the
// earlier completeCallback in place, whereas autoErase is overwritten by each call.
void FlxTypeText::start(std::optional<double> newDelay, bool forceRestart, bool autoEraseAfter,
                        std::function<void()> callback) {
    if (newDelay) delay = *newDelay;
    typing_ = true;
    erasing_ = false;
    paused = false;
    waiting_ = false;
    if (forceRestart) {
        setText("");
        length_ = 0;
    }
    autoErase = autoEraseAfter;
    if (callback) completeCallback = std::move(callback);
    insertBreakLines();
}

void FlxTypeText::erase(std::optional<double> newEraseDelay, bool forceRestart, std::function<void()> callback) {
    erasing_ = true;
    typing_ = false;
    paused = false;
    waiting_ = false;
    if (newEraseDelay) eraseDelay = *newEraseDelay;
    if (forceRestart) {
        // Full length first, so that update has characters to take away.
        length_ = charStarts_.size() - 1;
        setText(prefix + finalText_);
    }
    if (callback) eraseCallback = std::move(callback);
}

void FlxTypeText::resetText(const std::string& text) {
    setText("");
    setFinalText(text);
    typing_ = false;
    erasing_ = false;
    paused = false;
    waiting_ = false;
    length_ = 0;
    timer_ = 0;
}

// Moves only the count; the visible text follows in the next update. typing_ stays set, which lets
// that update report completion.
void FlxTypeText::skip() {
    if (erasing_ || waiting_) {
        length_ = 0;
        waiting_ = false;
    } else if (typing_) {
        length_ = charStarts_.size() - 1;
    }
}

// Turns the blanks where the finished text will wrap into line breaks, so that a word being
// typed at the end of a line does not jump to the next line once it no longer fits.
void FlxTypeText::insertBreakLines() {
    // With automatic width or without word wrap there are no wraps to fix in advance.
    if (autoSize() || !wordWrap() || finalText_.empty()) return;
    // The prefix takes up room on the line, so it has to be part of the trial layout although it
    // is never changed.
    const std::string whole = prefix + finalText_;
    TextStyle style = style_;
    style.fieldWidth = static_cast<float>(fieldWidth());
    breakLayout_.layout(whole, style);
    const auto lines = breakLayout_.lines();
    const auto glyphs = breakLayout_.glyphs();
    for (size_t i = 1; i < lines.size(); ++i) {
        // A line that ended its paragraph already has a real break, and a line without glyphs has
        // no first glyph to look up.
        if (lines[i - 1].endsParagraph || lines[i].glyphCount == 0) continue;
        const size_t start = glyphs[lines[i].firstGlyph].byteOffset;
        // The blank to replace is the byte before the line's first glyph. Offsets inside the
        // prefix are left alone, and the test also keeps the unsigned subtraction below from
        // wrapping.
        if (start == 0 || start - 1 < prefix.size()) continue;
        const size_t at = start - 1 - prefix.size();
        // One byte replaces one byte, so charStarts_ stays valid. A word broken in its middle has
        // no blank here and is left as it is.
        if (finalText_[at] == ' ') finalText_[at] = '\n';
    }
}

void FlxTypeText::stopSounds() {
    for (auto& sound : sounds) {
        if (sound) sound->stop();
    }
}

void FlxTypeText::playTypingSound() {
    if (sounds.empty()) return;
    if (!finishSounds) stopSounds();
    // Both the pick and the shared pointer it refers to may be null, hence the two tests.
    if (auto* picked = FlxG::random.getObject(sounds); picked && *picked) (*picked)->play(!finishSounds);
}

void FlxTypeText::onComplete() {
    timer_ = 0;
    typing_ = false;
    stopSounds();
    if (completeCallback) {
        // The callback may start the next line (which replaces completeCallback); keep it alive.
        auto callback = completeCallback;
        callback();
    }
    // Read after the callback, so a change it makes to autoErase or waitTime counts.
    if (autoErase && waitTime <= 0) {
        erasing_ = true;
    } else if (autoErase) {
        waitTimer_ = waitTime;
        waiting_ = true;
    }
}

void FlxTypeText::onErased() {
    timer_ = 0;
    erasing_ = false;
    if (eraseCallback) {
        auto callback = eraseCallback;
        callback();
    }
}

void FlxTypeText::update(double elapsed) {
    // Taken once per update; a callback that replaces the text takes effect in the next one.
    const size_t total = charStarts_.size() - 1;

    if (waiting_ && !paused) {
        waitTimer_ -= elapsed;
        if (waitTimer_ <= 0) {
            waiting_ = false;
            erasing_ = true;
        }
    }
    if (!waiting_ && !paused) {
        // Time builds up only while characters are left to type or erase, so a finished text saves
        // up no steps.
        if (length_ < total && typing_) timer_ += elapsed;
        if (length_ > 0 && erasing_) timer_ += elapsed;
    }

    if (typing_ || erasing_) {
        // A delay of 0 (or one that is not a number) shows or clears everything at once.
        const bool typeAll = typing_ && !(delay > 0);
        const bool eraseAll = erasing_ && !(eraseDelay > 0);
        const bool typeStep = typing_ && (typeAll || timer_ >= delay);
        const bool eraseStep = erasing_ && (eraseAll || timer_ >= eraseDelay);
        if (typeStep) {
            // A long frame types several characters: with a delay of 0.05 and 0.12 seconds on the
            // timer it is two. Clamping happens in double, before the cast, because a tiny delay
            // can give a step count beyond size_t.
            const double steps = typeAll ? static_cast<double>(total) : std::floor(timer_ / delay);
            length_ = static_cast<size_t>(std::min(static_cast<double>(total), static_cast<double>(length_) + steps));
        }
        if (eraseStep) {
            const double steps = eraseAll ? static_cast<double>(length_) : std::floor(timer_ / eraseDelay);
            // Clamped at 0 as a double, since an unsigned subtraction would wrap round to a huge
            // length.
            length_ = static_cast<size_t>(std::max(0.0, static_cast<double>(length_) - steps));
        }
        if (typeStep || eraseStep) {
            // The remainder stays on the timer (0.02 in the example above), so the pace does not
            // depend on the frame rate.
            if (typing_) timer_ = typeAll ? 0 : std::fmod(timer_, delay);
            if (erasing_) timer_ = eraseAll ? 0 : std::fmod(timer_, eraseDelay);
            playTypingSound();
        }
    }

    shown_.assign(prefix);
    shown_.append(finalText_, 0, charStarts_[std::min(length_, total)]);
    if (showCursor) {
        cursorTimer_ += elapsed;
        // No cursor in front of a line break: it could wrap the line early.
        const bool atBreak = length_ < total && finalText_[charStarts_[length_]] == '\n';
        // The cursor is hidden for the first half of each blink period and shown for the second.
        // Just the first UTF-8 character of cursorCharacter is drawn.
        if (cursorTimer_ > cursorBlinkSpeed / 2 && !atBreak && !cursorCharacter.empty()) {
            size_t len = 1;
            while (len < cursorCharacter.size() && (static_cast<unsigned char>(cursorCharacter[len]) & 0xC0) == 0x80)
                ++len;
            shown_.append(cursorCharacter, 0, len);
        }
        if (cursorTimer_ > cursorBlinkSpeed) cursorTimer_ = 0;
    }
    setText(shown_);

    // Checked every frame rather than only when the shown text changed, so that an empty line,
    // or a text that was already complete when typing started, still reports completion.
    if (length_ >= total && typing_ && !waiting_ && !erasing_) onComplete();
    if (length_ == 0 && erasing_ && !typing_ && !waiting_) onErased();

    FlxText::update(elapsed);
}

void FlxTypeText::destroy() {
    stopSounds();
    sounds.clear();
    completeCallback = nullptr;
    eraseCallback = nullptr;
    FlxText::destroy();
}

REFLECT_CLASS(FlxTypeText, "flixel.addons.text.FlxTypeText", FlxText)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxTypeText>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), textOr(a, 3),
                                             static_cast<int>(numberOr(a, 4, 8)), boolOr(a, 5, true));
    })
    .field(REFLECTED(FlxTypeText::delay))
    .field(REFLECTED(FlxTypeText::eraseDelay))
    .field(REFLECTED(FlxTypeText::showCursor))
    .field(REFLECTED(FlxTypeText::cursorCharacter))
    .field(REFLECTED(FlxTypeText::cursorBlinkSpeed))
    .field(REFLECTED(FlxTypeText::prefix))
    .field(REFLECTED(FlxTypeText::autoErase))
    .field(REFLECTED(FlxTypeText::waitTime))
    .field(REFLECTED(FlxTypeText::paused))
    .field(REFLECTED(FlxTypeText::finishSounds))
    .field(REFLECTED(FlxTypeText::sounds))
    .field(REFLECTED(FlxTypeText::completeCallback))
    .field(REFLECTED(FlxTypeText::eraseCallback))
    .methodFn("start", -1,
              [](FlxTypeText& t, std::vector<Dynamic>& a) {
                  // The callback is read from index 4; index 3 is not read.
                  t.start(optionalAt<double>(a, 0), boolOr(a, 1, false), boolOr(a, 2, false), callbackAt(a, 4));
                  return Dynamic();
              })
    .methodFn("erase", -1,
              [](FlxTypeText& t, std::vector<Dynamic>& a) {
                  // The callback is read from index 3; index 2 is not read.
                  t.erase(optionalAt<double>(a, 0), boolOr(a, 1, false), callbackAt(a, 3));
                  return Dynamic();
              })
    .method(REFLECTED(FlxTypeText::resetText))
    .method(REFLECTED(FlxTypeText::skip));
