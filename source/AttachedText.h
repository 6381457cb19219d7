#pragma once

#include "Alphabet.h"

#include <memory>
#include <string>

// A sprite-font text that follows another sprite (its tracker) every frame, with a fixed offset
// and, by choice, its visibility and transparency.
class AttachedText : public Alphabet {
public:
    AttachedText(const std::string& text = "", double offsetX = 0, double offsetY = 0, bool bold = false,
                 double scale = 1);

    // Followed, not owned.
    std::weak_ptr<FlxSprite> sprTracker;
    double offsetX = 0;
    double offsetY = 0;
    bool copyVisible = true;
    bool copyAlpha = false;

    void update(double elapsed) override;
};
