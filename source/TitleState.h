#pragma once

#include "MusicBeatState.h"
#include "core/Dynamic.h"
#include "core/FlxColor.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "input/FlxKey.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ColorSwap;
class FlxSound;
class FlxTimer;

// The first screen: finishes the game's start-up (mods, input, saves, settings, scores), opens
// the flashing-lights warning on the very first start, plays the intro to the menu music and
// leaves for the main menu on accept.
class TitleState : public MusicBeatState {
public:
    // The engine's sound keys, refilled from the key bindings and copied back by the screens.
    static inline std::vector<int> muteKeys = {FlxKey::ZERO};
    static inline std::vector<int> volumeDownKeys = {FlxKey::NUMPADMINUS, FlxKey::MINUS};
    static inline std::vector<int> volumeUpKeys = {FlxKey::NUMPADPLUS, FlxKey::PLUS};
    // The title has been built once in this run.
    static inline bool initialized = false;
    // The title has been left once for the main menu; the intro script stops.
    static inline bool closedState = false;
    static inline bool playJingle = false;
    // The newer version named by the update notice.
    static inline std::string updateVersion;

    // Tempo when neither the layout file in use nor the built-in one gives a usable one.
    static constexpr double FALLBACK_BPM = 102;

    TitleState();

    std::shared_ptr<FlxSprite> blackScreen;
    std::shared_ptr<FlxSpriteGroup> credGroup;
    std::shared_ptr<FlxSpriteGroup> textGroup;
    std::shared_ptr<FlxSprite> ngSpr;
    std::array<FlxColor, 2> titleTextColors = {0xFF33FFFF, 0xFF3333CC};
    std::array<double, 2> titleTextAlphas = {1, 0.64};
    std::vector<std::string> curWacky;
    Dynamic titleJSON;
    std::shared_ptr<FlxSprite> logoBl;
    std::shared_ptr<FlxSprite> gfDance;
    bool danceLeft = false;
    std::shared_ptr<FlxSprite> titleText;
    std::shared_ptr<ColorSwap> swagShader;
    bool transitioning = false;
    bool newTitle = false;
    double titleTimer = 0;
    int sickBeats = 0;
    bool skippedIntro = false;
    // Leave for the update notice instead of the main menu; nothing sets it yet.
    bool mustUpdate = false;

    void create() override;
    void update(double elapsed) override;
    void beatHit() override;
    void destroy() override;

    void startIntro();
    // The intro text file's lines, each cut at "--" into pieces.
    static std::vector<std::vector<std::string>> getIntroTextShit();
    // The same cut of a given text.
    static std::vector<std::vector<std::string>> splitIntroText(const std::string& text);
    void createCoolText(const std::vector<std::string>& textArray, double offset = 0);
    void addMoreText(const std::string& text, double offset = 0);
    void deleteCoolText();
    void skipIntro();

    // The layout file's tempo when usable, else the built-in layout file's, else FALLBACK_BPM.
    static double layoutTempo(const Dynamic& layout);

    // The jingle table: code word (upper case) and jingle sound; the timer entry uncovers the
    // title on a timer instead of at the end of the sound.
    struct Jingle {
        const char* word;
        const char* sound;
        bool timer;
    };
    static const std::array<Jingle, 4> JINGLES;

private:
    std::shared_ptr<FlxSprite> makeIntroLine(const std::string& text, double y);
    void restartMenuMusic();
    void uncoverTitle(double flashSeconds);
    std::shared_ptr<FlxTimer> introTimer_;
    std::shared_ptr<FlxTimer> leaveTimer_;
    std::shared_ptr<FlxTimer> jingleTimer_;
    std::shared_ptr<FlxSound> jingleSound_;
    // The jingle's end callback must not reach a destroyed screen.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
