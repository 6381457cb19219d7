#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MusicBeatSubstate.h"
#include "flixel/FlxSprite.h"

class FlxButton;

// A small modal question in front of the editor, with an OK and a CANCEL button; the editors
// ask it before an action that throws work away.
class Prompt : public MusicBeatSubstate {
public:
    Prompt(const std::optional<std::string>& promptText = std::nullopt, int defaultSelected = 0,
           std::function<void()> okCallback = nullptr, std::function<void()> cancelCallback = nullptr,
           bool acceptOnDefault = false, const std::optional<std::string>& option1 = std::nullopt,
           const std::optional<std::string>& option2 = std::nullopt);

    int selected = 0;
    std::function<void()> okc;
    std::function<void()> cancelc;
    std::string theText;
    bool goAnyway = false;
    std::shared_ptr<FlxSprite> panel;
    std::shared_ptr<FlxSprite> panelbg;
    std::shared_ptr<FlxButton> buttonAccept;
    std::shared_ptr<FlxButton> buttonNo;
    int cornerSize = 10;

    void create() override;

    void makeSelectorGraphic(FlxSprite& panel, int w, int h, FlxColor color);
    void drawCircleCornerOnSelector(FlxSprite& panel, bool flipX, bool flipY, FlxColor color);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
