#pragma once

// Private helpers shared by the PlayState*.cpp files (the one class split by concern).

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Character.h"
#include "Conductor.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "StrumNote.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/tweens/FlxTween.h"
#include "gfx/FlxGraphic.h"

namespace PlayStateInternal {

// A member of the chart record by name (null when the chart or the member is missing).
inline Dynamic chartField(const char* key) {
    if (!PlayState::SONG.isObject() && !PlayState::SONG.isInstance()) return Dynamic();
    return Reflect::field(PlayState::SONG, key);
}

// The chart's names (song, stage, characters) by the one rule the skins are read by too
// (Note::chartText): any kind written as text; a missing one is the empty text here.
inline std::string chartText(const char* key) { return Note::chartText(key).value_or(std::string()); }
// The same as a script's global: nil when the chart has none.
inline Dynamic chartTextGlobal(const char* key) {
    const std::optional<std::string> text = Note::chartText(key);
    return text ? Dynamic(*text) : Dynamic();
}

inline double numberAt(const Dynamic& list, size_t index, double fallback) {
    if (!list.isArray() || index >= list.asArray().size()) return fallback;
    const Dynamic& value = list.asArray()[index];
    if (!value.isNumber()) return fallback;
    const double number = value.toFloat();
    return std::isfinite(number) ? number : fallback;
}

// Script answers are compared with the return codes by value.
inline bool isCode(const Dynamic& value, int code) { return value.isNumber() && value.asFloat() == code; }

// Callbacks of timers, tweens and cutscenes can outlive the screen that set them: each one
// looks its screen up again and does nothing once it is gone.
inline std::weak_ptr<PlayState> weakScreen(PlayState& state) {
    return std::dynamic_pointer_cast<PlayState>(state.shared_from_this());
}

inline std::shared_ptr<PlayState> liveScreen(const std::weak_ptr<PlayState>& weak) {
    std::shared_ptr<PlayState> state = weak.lock();
    return state && !state->destroyed() ? state : nullptr;
}

// The end values of a tween: {field: number, ...}.
inline Dynamic numbers(std::initializer_list<std::pair<const char*, double>> values) {
    Dynamic record = Dynamic::object();
    for (const auto& [name, value] : values) record.asObject().set(name, Dynamic(value));
    return record;
}

// A sprite's alpha tweened to `to`, without reflection.
inline std::shared_ptr<FlxTween> fadeTo(const std::shared_ptr<FlxSprite>& sprite, double to, double duration,
                                        double delay, TweenEase ease, TweenCallback onComplete) {
    std::weak_ptr<FlxSprite> weak = sprite;
    TweenOptions options;
    options.startDelay = delay;
    options.ease = std::move(ease);
    options.onComplete = std::move(onComplete);
    auto get = [weak]() -> double {
        auto s = weak.lock();
        return s ? double(s->alpha) : 0.0;
    };
    auto set = [weak](double v) {
        if (auto s = weak.lock()) s->alpha = v;
    };
    return FlxTween::tween(sprite.get(), std::vector<TweenField>{TweenField{"alpha", get, set, to}}, duration, options);
}

// The current animation's name, or "" when the sprite shows none.
inline std::string animName(const FlxSprite* sprite) {
    return sprite && sprite->animation && sprite->animation->curAnim() ? sprite->animation->curAnim()->name : "";
}

// A character that has sung long enough goes back to its dance (not after a miss pose).
inline bool doneSinging(const Character* c, double musicPitch) {
    if (!c || !c->animation || !c->animation->curAnim()) return false;
    const std::string name = animName(c);
    const double pitch = musicPitch > 0 ? musicPitch : 1;
    return c->holdTimer > Conductor::stepCrochet * (0.0011 / pitch) * c->singDuration &&
           StringTools::startsWith(name, "sing") && !StringTools::endsWith(name, "miss");
}

// One section of the chart by index, or null.
inline Dynamic chartSection(int index) {
    if (PlayState::SONG.isNull() || index < 0) return Dynamic();
    Dynamic sections = Reflect::field(PlayState::SONG, "notes");
    if (!sections.isArray() || index >= int(sections.asArray().size())) return Dynamic();
    return Reflect::index(sections, index);
}

inline bool sectionFlag(const Dynamic& section, const char* name) {
    Dynamic v = Reflect::field(section, name);
    return v.isBool() && v.toBool();
}

inline std::string songFolderName() { return Paths::formatToSongPath(chartText("song")); }

// A picture the song shows only later (a pop-up, the countdown) goes on the GPU while the screen
// loads: uploaded at first sight, the largest cost that frame more than a frame's time.
inline void uploadAhead(const std::shared_ptr<FlxGraphic>& graphic) {
    if (graphic) graphic->upload();
}

template <class T> inline double at(const std::vector<T>& list, size_t i) {
    return i < list.size() ? double(list[i]) : 0;
}

// The song's and the test play's (editors/EditorPlayState) shared steps, with their difference as
// a parameter.

// Which of the two plays a shared step serves.
enum class Play { Song, TestPlay };

// How a row of receptors comes on: each hidden and fading in after the one before (a free-play
// song's start), or shown at once (the test play, a story song, a song started late).
enum class RowEntry { FadeIn, AtOnce };
// One side's row of four receptors (player 1, else the opponent) at height y, added to the side's
// group and to `all`.
void addReceptorRow(int player, double y, RowEntry entry, FlxTypedGroup<StrumNote>& side,
                    FlxTypedGroup<StrumNote>& all);

struct SplashLook {
    std::string skin;
    double hue = 0, sat = 0, brt = 0;
};
// A splash on column `data`: the chart's splash skin (or "noteSplashes") in the player's colour
// for the column, or the note's own skin and colour. The song reads the column as it is and takes
// the note's look only on a column the colours cover; the test play reads the column mod 4 and
// always takes the note's look.
SplashLook splashLook(int data, const Note* note, const std::string& chartSkin, Play play);

}  // namespace PlayStateInternal
