#pragma once

#include "MusicBeatState.h"
#include "core/FlxPoint.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <optional>

class Alphabet;
class Character;
class FlxBar;
class FlxCamera;
class FlxText;
class FlxTween;

// Calibration of the audio delay against a beat (delay mode) and of where each hit's rating and
// combo numbers stand (combo mode), over a stage with two dancers. It writes ClientPrefs at
// once; leaving through a new options hub saves.
class NoteOffsetState : public MusicBeatState {
public:
    NoteOffsetState();

    std::shared_ptr<Character> boyfriend;
    std::shared_ptr<Character> gf;
    std::shared_ptr<FlxCamera> camHUD;
    std::shared_ptr<FlxCamera> camGame;
    std::shared_ptr<FlxCamera> camOther;
    std::shared_ptr<FlxText> coolText;
    std::shared_ptr<FlxSprite> rating;
    std::shared_ptr<FlxSpriteGroup> comboNums;
    std::shared_ptr<FlxTypedGroup<FlxText>> dumbTexts;
    double barPercent = 0;
    int delayMin = 0;
    int delayMax = 500;
    std::shared_ptr<FlxSprite> timeBarBG;
    std::shared_ptr<FlxBar> timeBar;
    std::shared_ptr<FlxText> timeTxt;
    std::shared_ptr<Alphabet> beatText;
    std::shared_ptr<FlxTween> beatTween;
    std::shared_ptr<FlxText> changeModeText;
    double holdTime = 0;
    bool onComboMenu = true;
    // None: no drag; true: the combo numbers; false: the rating.
    std::optional<bool> holdingObjectType;
    FlxPoint startMousePos;
    FlxPoint startComboOffset;
    std::shared_ptr<FlxTween> zoomTween;
    int lastBeatHit = -1;

    void update(double elapsed) override;
    void create() override;
    void beatHit() override;
    void destroy() override;

    void createTexts();
    void reloadTexts();
    void repositionCombo();
    void updateMode();
    void updateNoteDelay();

private:
    void comboInput();
    void delayInput(double elapsed);
    FlxPoint mouseOnHUD() const;
};
