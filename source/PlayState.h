#pragma once

#include "core/Dynamic.h"
#include "core/FlxColor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FlxState;
class Rating;

// The gameplay state. Menus, editors and scripts set its statics before a song starts; the
// sprites and grades of a running song reach the state through `instance`.
// (The screen itself is still being built; until then this holds the statics and the few
// instance members other classes already read.)
class PlayState {
public:
    static constexpr int STRUM_X = 42;
    static constexpr int STRUM_X_MIDDLESCROLL = -278;
    static inline std::string curStage;
    static inline bool isPixelStage = false;
    // The chart record being played or edited (null when none is loaded).
    static inline Dynamic SONG;
    static inline bool isStoryMode = false;
    static inline int storyWeek = 0;
    static inline std::vector<std::string> storyPlaylist;
    static inline int storyDifficulty = 1;
    static inline bool changedDifficulty = false;
    static inline bool chartingMode = false;
    static inline int campaignScore = 0;
    static inline int campaignMisses = 0;
    static inline bool seenCutscene = false;
    static inline int deathCounter = 0;
    static constexpr double daPixelZoom = 6;
    static inline double startOnTime = 0;
    // The running gameplay state; cleared when that state is destroyed.
    static inline PlayState* instance = nullptr;

    double songSpeed = 1;
    double playbackRate = 1;
    std::vector<std::shared_ptr<Rating>> ratingsData;
    int sicks = 0;
    int goods = 0;
    int bads = 0;
    int shits = 0;

    void addTextToDebug(const std::string& text, FlxColor color);

    // The screen whose display list the song's cutscenes join; the gameplay screen will be it.
    std::weak_ptr<FlxState> screen;
    // Lines of the open portrait dialogue shown so far, for the scripts' dialogue hooks.
    int dialogueCount = 0;
    // Where hooks go until the song's scripts can run; with nothing plugged in there are no
    // scripts and a hook does nothing.
    std::function<void(const std::string& event, const std::vector<Dynamic>& args)> scriptHooks;

    void callOnLuas(const std::string& event, const std::vector<Dynamic>& args);
    void startNextDialogue();
    void skipDialogue();
};
