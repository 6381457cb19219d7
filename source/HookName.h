#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// How many hook names get a number of their own (see HookName).
constexpr int HOOK_NAME_SLOTS = 64;

// The hooks the game itself calls, numbered from 0 in this order.
inline constexpr std::string_view BUILT_IN_HOOKS[] = {
    "onCreate",
    "onCreatePost",
    "onDestroy",
    "onUpdate",
    "onUpdatePost",
    "onStepHit",
    "onBeatHit",
    "onSectionHit",
    "onStartCountdown",
    "onCountdownStarted",
    "onCountdownTick",
    "onSongStart",
    "onSpawnNote",
    "goodNoteHit",
    "opponentNoteHit",
    "noteMiss",
    "noteMissPress",
    "onGhostTap",
    "onKeyPress",
    "onKeyRelease",
    "onUpdateScore",
    "onRecalculateRating",
    "onMoveCamera",
    "onEvent",
    "eventEarlyTrigger",
    "onPause",
    "onResume",
    "onGameOver",
    "onGameOverStart",
    "onGameOverConfirm",
    "onEndSong",
    "onNextDialogue",
    "onSkipDialogue",
    "onTweenCompleted",
    "onTimerCompleted",
    "onSoundFinished",
    "onCustomSubstateCreate",
    "onCustomSubstateCreatePost",
    "onCustomSubstateUpdate",
    "onCustomSubstateUpdatePost",
    "onCustomSubstateDestroy",
};
constexpr int BUILT_IN_HOOK_COUNT = int(std::size(BUILT_IN_HOOKS));
static_assert(BUILT_IN_HOOK_COUNT < HOOK_NAME_SLOTS, "room is left for the names scripts call");

// The name of a hook as the game calls it, with its number: each script keeps its interned copy
// of a name under the name's number, so a hook finds its function without comparing texts. A
// name the game's code writes is numbered when the game is built; a name made while the game runs
// is numbered the first time it is called, up to HOOK_NAME_SLOTS names in all (scripts may call
// any name on each other), and the rest are looked up by their text each time. It views its text: it lives only as
// long as the call it is passed to. Used on the game's thread only.
class HookName {
public:
    static constexpr int UNNUMBERED = -1;

    // A name written in the game's code: one of the game's own hooks, numbered when the game is
    // built. Any other literal does not compile; a name the game does not call itself is made
    // from a text (a string_view or a string), numbered when it is first called.
    consteval HookName(const char* text) : HookName(std::string_view(text)) {
        slot_ = builtInSlot(text);
        if (slot_ == UNKNOWN) literalNamesNoHookOfTheGame();
    }
    // A name made while the game runs.
    constexpr HookName(std::string_view text) : data_(text.data()), size_(uint32_t(text.size())) {}
    HookName(const std::string& text) : HookName(std::string_view(text)) {}

    std::string_view text() const { return {data_, size_}; }
    // The name's number, or UNNUMBERED once every number is taken.
    int slot() const { return slot_ != UNKNOWN ? slot_ : slotOf(text()); }
    // The same name with its number looked up, for a caller that passes it on to many scripts.
    HookName numbered() const {
        HookName name = *this;
        name.slot_ = slot();
        return name;
    }

    // The number of a name, numbering it when it is new.
    static int slotOf(std::string_view name);
    // Equal texts, compared in place: hook names are a few letters long, and a call into the C
    // library would cost more than the comparison.
    static constexpr bool same(std::string_view a, std::string_view b) {
        const size_t length = a.size();
        if (length != b.size()) return false;
        if (length < 8 || std::is_constant_evaluated()) return a == b;
        if (length <= 16)
            return word(a.data()) == word(b.data()) && word(a.data() + length - 8) == word(b.data() + length - 8);
        return std::memcmp(a.data(), b.data(), length) == 0;
    }
    // Eight bytes of a text as one word, the first in its lowest byte.
    static constexpr uint64_t word(const char* text) {
        uint64_t value = 0;
        if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
            std::memcpy(&value, text, 8);
            return value;
        }
        for (int i = 0; i < 8; ++i) value |= uint64_t(uint8_t(text[i])) << (8 * i);
        return value;
    }

private:
    static constexpr int UNKNOWN = -2;
    // Never defined: called only where a literal is not a built-in hook, which stops the build.
    static void literalNamesNoHookOfTheGame();
    static constexpr int builtInSlot(std::string_view text) {
        for (int i = 0; i < BUILT_IN_HOOK_COUNT; ++i)
            if (BUILT_IN_HOOKS[i] == text) return i;
        return UNKNOWN;
    }
    // Two words, so that it is passed in registers.
    const char* data_;
    uint32_t size_;
    int32_t slot_ = UNKNOWN;
};
