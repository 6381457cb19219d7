/*
 * Registers the wave patterns by name and converts between them and dynamic values, with null
 * standing for no pattern in both directions.
 */
#include "WiggleEffectType.h"

#include "core/EnumInfo.h"

REFLECT_ENUM(WiggleEffectType, "WiggleEffectType")
    .value("DREAMY", WiggleEffectType::DREAMY)
    .value("WAVY", WiggleEffectType::WAVY)
    .value("HEAT_WAVE_HORIZONTAL", WiggleEffectType::HEAT_WAVE_HORIZONTAL)
    .value("HEAT_WAVE_VERTICAL", WiggleEffectType::HEAT_WAVE_VERTICAL)
    .value("FLAG", WiggleEffectType::FLAG);

std::optional<WiggleEffectType> wiggleEffectTypeOf(const Dynamic& value) {
    if (!value.isEnumValue()) return std::nullopt;
    const EnumValueData& e = value.asEnumValue();
    // The index means something only within its own enumeration, so a value of another one is
    // refused even where its index would fit this list.
    if (e.enumInfo != EnumInfo::of<WiggleEffectType>()) return std::nullopt;
    return static_cast<WiggleEffectType>(e.enumInfo->constructors()[static_cast<size_t>(e.index)].cppValue);
}

Dynamic wiggleEffectTypeValue(const std::optional<WiggleEffectType>& type) {
    if (!type) return {};
    return EnumInfo::of<WiggleEffectType>()->fromCpp(static_cast<int64_t>(*type));
}
