#pragma once

#include <string_view>

// How a graphic instance's frame continues past the end of its timeline.
namespace LoopMode {
inline constexpr const char* LOOP = "loop";
inline constexpr const char* PLAY_ONCE = "playonce";
inline constexpr const char* SINGLE_FRAME = "singleframe";

inline bool isValid(std::string_view value) { return value == LOOP || value == PLAY_ONCE || value == SINGLE_FRAME; }
}  // namespace LoopMode
