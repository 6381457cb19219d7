#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "RhymbaLuaHost.h"
#include "core/Std.h"

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Blanks, a sign and decimal digits, saturating at the 32-bit limits; nothing when no digit.
std::optional<int32_t> leadingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    int64_t value = 0;
    const int64_t limit =
        negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    return int32_t(negative ? -value : value);
}

}  // namespace

std::optional<int32_t> readScriptInt(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t value = 0;
        bool any = false;
        for (size_t i = 2; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
            value = std::min<uint64_t>(0xFFFFFFFFu, value * 16 + uint64_t(hexDigit(text[i])));
            any = true;
        }
        if (!any) return std::nullopt;
        return int32_t(uint32_t(value));
    }
    return leadingDecimal(text);
}

int32_t parseScriptInt(std::string_view text) { return readScriptInt(text).value_or(0); }

int32_t parseScriptColor(const std::optional<std::string>& text) {
    const std::string given = text.value_or("null");
    if (given.size() >= 2 && given[0] == '0' && given[1] == 'x') return parseScriptInt(given);
    return parseScriptInt("0xff" + given);
}

RhymbaLua& HostCall::script() const {
    // Raised as any failure of a host function: the script sees its error, the log its cause.
    if (!caller) throw std::runtime_error(std::string(function) + " needs a song script");
    return *caller;
}

const Dynamic& HostArgs::value(size_t i) const {
    static const Dynamic none;
    return i < values_.size() ? values_[i] : none;
}

std::optional<std::string> HostArgs::text(size_t i) const {
    const Dynamic& v = value(i);
    if (v.isNull()) return std::nullopt;
    if (v.isString()) return v.asString();
    return Std::string(v);
}

std::string HostArgs::text(size_t i, std::string_view fallback) const {
    std::optional<std::string> given = text(i);
    return given ? std::move(*given) : std::string(fallback);
}

std::string HostArgs::required(size_t i) const {
    std::optional<std::string> given = text(i);
    if (!given) throw MissingArgument(int(i) + 1);
    return std::move(*given);
}

int32_t HostArgs::integer(size_t i, int32_t fallback) const {
    const Dynamic& v = value(i);
    switch (v.kind()) {
        case Dynamic::Kind::Null:
            return fallback;
        case Dynamic::Kind::Bool:
            return v.asBool() ? 1 : 0;
        case Dynamic::Kind::Int:
            return v.asInt();
        case Dynamic::Kind::Float:
            return Std::toInt32(v.asFloat());
        case Dynamic::Kind::String:
            return leadingDecimal(v.asString()).value_or(0);
        default:
            return 0;
    }
}

double HostArgs::number(size_t i, double fallback) const {
    const Dynamic& v = value(i);
    switch (v.kind()) {
        case Dynamic::Kind::Null:
            return fallback;
        case Dynamic::Kind::Bool:
            return v.asBool() ? 1 : 0;
        case Dynamic::Kind::Int:
        case Dynamic::Kind::Float:
        case Dynamic::Kind::String:
            return v.toFloat();
        default:
            return 0;
    }
}

bool HostArgs::boolean(size_t i, bool fallback) const {
    const Dynamic& v = value(i);
    switch (v.kind()) {
        case Dynamic::Kind::Null:
            return fallback;
        case Dynamic::Kind::Bool:
            return v.asBool();
        case Dynamic::Kind::Int:
            return v.asInt() != 0;
        case Dynamic::Kind::Float:
            return std::trunc(v.asFloat()) != 0 && !std::isnan(v.asFloat());
        case Dynamic::Kind::String:
            return leadingDecimal(v.asString()).value_or(0) != 0;
        default:
            return false;
    }
}
