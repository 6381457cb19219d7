#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/text/FlxText.h"

class FlxSound;

// A text that types itself out one character at a time (and can erase itself again), playing a
// typing sound as it goes. The text to type is given with resetText or the constructor; start
// begins typing; skip shows the rest at once. Completion is reported through completeCallback
// from update, on the frame the last character appears.
class FlxTypeText : public FlxText {
public:
    FlxTypeText(double x = 0, double y = 0, double fieldWidth = 0, const std::string& text = "", int size = 8,
                bool embeddedFont = true);
    ~FlxTypeText() override;

    // Seconds per character while typing and while erasing.
    double delay = 0.05;
    double eraseDelay = 0.02;
    bool showCursor = false;
    std::string cursorCharacter = "|";
    double cursorBlinkSpeed = 0.5;
    // Shown before the typed characters, never typed or erased itself.
    std::string prefix;
    // Erase by itself waitTime seconds after typing completes.
    bool autoErase = false;
    double waitTime = 1.0;
    bool paused = false;
    // One of these plays (picked at random) for every step of typing or erasing.
    std::vector<std::shared_ptr<FlxSound>> sounds;
    // Let a typing sound play to its end instead of restarting it for the next character.
    bool finishSounds = false;
    std::function<void()> completeCallback;
    std::function<void()> eraseCallback;

    // Starts typing (a forced restart clears what was typed so far).
    void start(std::optional<double> delay = std::nullopt, bool forceRestart = false, bool autoErase = false,
               std::function<void()> callback = nullptr);
    // Starts erasing (a forced restart shows the whole text first).
    void erase(std::optional<double> eraseDelay = std::nullopt, bool forceRestart = false,
               std::function<void()> callback = nullptr);
    // A new text to type; nothing of it is shown yet and typing is stopped.
    void resetText(const std::string& text);
    // Typing: the whole text at once (completion follows on the next update). Waiting or erasing:
    // the text is erased at once.
    void skip();

    const std::string& finalText() const { return finalText_; }
    bool typing() const { return typing_; }
    bool erasing() const { return erasing_; }

    void update(double elapsed) override;
    void destroy() override;

private:
    void setFinalText(const std::string& text);
    void insertBreakLines();
    void playTypingSound();
    void stopSounds();
    void onComplete();
    void onErased();

    std::string finalText_;
    // Byte offset where each character of finalText_ starts, plus its total size at the end.
    std::vector<size_t> charStarts_;
    size_t length_ = 0;  // characters shown
    double timer_ = 0;
    double waitTimer_ = 0;
    double cursorTimer_ = 0;
    bool typing_ = false;
    bool erasing_ = false;
    bool waiting_ = false;
    std::string shown_;  // scratch for the text to show, kept to avoid a new string every frame
    TextLayout breakLayout_;
};
