#pragma once

#include <string_view>

// How a symbol instance's timeline advances. Values travel as the texts themselves.
namespace SymbolType {
inline constexpr const char* GRAPHIC = "graphic";
inline constexpr const char* MOVIE_CLIP = "movieclip";
inline constexpr const char* BUTTON = "button";

inline bool isValid(std::string_view value) { return value == GRAPHIC || value == MOVIE_CLIP || value == BUTTON; }
}  // namespace SymbolType
