#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Dynamic.h"
#include "flixel/text/FlxText.h"
#include "input/FlxKeyboard.h"
#include "input/FlxTextInput.h"

// A one-line text field: a click gives it the keyboard focus and places the caret, a click
// elsewhere takes the focus away. Typed text (with the layout and input method applied) goes in
// at the caret; Backspace, Delete, Left, Right, Home and End edit and move, with Shift they
// select; Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through the system
// clipboard. Every edit made by the user raises "change_input_text"; text written from code
// raises nothing. While a field has the focus the sound keys (mute, volume) are off, so typing
// a digit or a sign does not change the volume. Text longer than the field scrolls sideways to
// keep the caret in view and is cut at the field's edges.
class FlxUIInputText : public FlxText, public FlxTextReceiver {
public:
    static constexpr const char* CHANGE_EVENT = "change_input_text";

    FlxUIInputText(double x = 0, double y = 0, double width = 150, const std::string& text = "", int size = 8,
                   FlxColor textColor = 0xFF000000, FlxColor backgroundColor = 0xFFFFFFFF);
    ~FlxUIInputText() override;

    std::string name;
    bool broadcastToFlxUI = true;
    std::vector<Dynamic> params;
    // At most this many characters (0: no limit).
    int maxLength = 0;
    FlxColor backgroundColor;
    FlxColor fieldBorderColor = 0xFF000000;
    FlxColor caretColor = 0xFF000000;
    // Hears every edit made by the user, whether or not the edit reaches the screen (the
    // widget that owns the field, such as a stepper).
    std::function<void()> onChange;

    bool hasFocus() const { return hasFocus_; }
    void setHasFocus(bool value);
    // Byte offsets into text(): the caret and the selected range (equal: nothing selected).
    int caretIndex() const { return caret_; }
    void setCaretIndex(int index);
    int selectionStart() const { return std::min(anchor_, caret_); }
    int selectionEnd() const { return std::max(anchor_, caret_); }

    // Text from code: no event; the caret stays within the text.
    void setText(const std::string& value);
    const std::string& text() const { return FlxText::text(); }

    void onTextInput(std::string_view text) override;
    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

private:
    void onKeyDown(const FlxKeyEvent& event);
    // Replaces the selection with `piece` (cut to maxLength) and reports the edit.
    void replaceSelection(std::string_view piece);
    void edited();
    double caretX(int byteIndex) const;
    int indexAt(double localX) const;
    void placeHelpers();
    // Brings the drawn line up to the field's text and look, and the scroll to the caret.
    void syncShown();

    bool hasFocus_ = false;
    int caret_ = 0;
    int anchor_ = 0;
    double blink_ = 0;
    FlxListenerHandle keyListener_;
    std::shared_ptr<FlxSprite> border_;
    std::shared_ptr<FlxSprite> back_;
    std::shared_ptr<FlxSprite> selection_;
    std::shared_ptr<FlxSprite> caretSprite_;
    // The whole line at its own width; the field shows the part of it that scrollX_ names.
    std::shared_ptr<FlxText> shown_;
    double scrollX_ = 0;
    // The sound keys as they were when the focus came, put back when it goes.
    std::vector<int> savedMute_, savedDown_, savedUp_;
    bool keysSaved_ = false;
};
