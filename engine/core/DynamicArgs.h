#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "core/DynamicConvert.h"
#include "core/FlxColor.h"

// Reading the arguments of a method called by name: a missing or null argument takes the
// method's default, as optional parameters do.
inline Dynamic argAt(const std::vector<Dynamic>& args, size_t i) { return i < args.size() ? args[i] : Dynamic(); }

inline double numberOr(const std::vector<Dynamic>& args, size_t i, double fallback) {
    return i < args.size() && !args[i].isNull() ? args[i].toFloat() : fallback;
}

inline int32_t intOr(const std::vector<Dynamic>& args, size_t i, int32_t fallback) {
    return i < args.size() && !args[i].isNull() ? args[i].toInt() : fallback;
}

inline bool boolOr(const std::vector<Dynamic>& args, size_t i, bool fallback) {
    return i < args.size() && !args[i].isNull() ? args[i].toBool() : fallback;
}

inline std::string textOr(const std::vector<Dynamic>& args, size_t i, std::string fallback = {}) {
    return i < args.size() && !args[i].isNull() ? args[i].toString() : fallback;
}

// A value of any type with a DynamicConvert (enums, blend modes, lists, objects...).
template <class T> T valueOr(const std::vector<Dynamic>& args, size_t i, T fallback) {
    return i < args.size() && !args[i].isNull() ? DynamicConvert<T>::fromDynamic(args[i]) : fallback;
}

// An argument the method tells apart from its absence (nothing when missing or null).
template <class T> std::optional<T> optionalAt(const std::vector<Dynamic>& args, size_t i) {
    if (i >= args.size() || args[i].isNull()) return std::nullopt;
    return DynamicConvert<T>::fromDynamic(args[i]);
}

inline FlxColor colorOr(const std::vector<Dynamic>& args, size_t i, FlxColor fallback) {
    return i < args.size() && !args[i].isNull() ? DynamicConvert<FlxColor>::fromDynamic(args[i]) : fallback;
}

inline std::function<void()> callbackAt(const std::vector<Dynamic>& args, size_t i) {
    return DynamicConvert<std::function<void()>>::fromDynamic(argAt(args, i));
}
