/*
 * Keeps one modifier's value in ClientPrefs::gameplaySettings and turns it into the text of its
 * row. The constructor settles the type and default, stores the default if the key has no value,
 * then sets up percent limits or the list position. getValue and setValue go straight to the
 * shared map, so the option holds no copy that could go stale. setValue neither redraws nor
 * notifies: the caller follows it with valueText and set_text for the screen, and change for the
 * onChange callback.
 */
#include "GameplayOption.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "CoolUtil.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Std.h"

#include <algorithm>
#include <cctype>

namespace {
// Stands for "no default given"; a default equal to this text is treated the same way and replaced
// by the default of the type.
const char* const NULL_MARKER = "null variable value";

std::string lower(std::string text) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, which a plain char outside ASCII can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string textOf(const Dynamic& value) {
    if (value.isNumber()) return Std::formatNumber15(value.toFloat());
    if (value.isString()) return value.asString();
    return Std::string(value);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // pattern cannot loop forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
}  // namespace

GameplayOption::GameplayOption(const std::string& name_, const std::string& variable_,
                               const std::optional<std::string>& type_, const Dynamic& defaultValue_,
                               const std::optional<std::vector<std::string>>& options_) {
    name = name_;
    variable = variable_;
    type = type_.value_or("bool");
    defaultValue = defaultValue_.isNull() ? Dynamic(std::string(NULL_MARKER)) : defaultValue_;
    options = options_;

    // Fills in a default by type: false, 0, 1 for percent (shown as 100), or the first entry of
    // the list.
    if (defaultValue.isString() && defaultValue.asString() == NULL_MARKER) {
        if (type == "bool") defaultValue = Dynamic(false);
        else if (type == "int" || type == "float") defaultValue = Dynamic(0);
        else if (type == "percent") defaultValue = Dynamic(1);
        else if (type == "string")
            defaultValue = Dynamic(options && !options->empty() ? options->front() : std::string());
    }

    // Writes just when the key is missing or null, so a value chosen earlier survives the
    // rebuilding of the row.
    if (getValue().isNull()) setValue(defaultValue);

    // Percent values are stored from 0 to 1 and multiplied by 100 for display. One step of 0.01 is
    // one point, and a stored 0.25 reads "25%", the last % of the pattern being literal.
    if (type == "percent") {
        displayFormat = "%v%";
        changeValue = 0.01;
        minValue = Dynamic(0);
        maxValue = Dynamic(1);
        scrollSpeed = 0.5;
        decimals = 2;
    } else if (type == "string" && options) {
        // Puts the list position on the stored value, so the first key press moves from what is
        // shown. A value not in the list leaves curOption at 0.
        const std::string current = textOf(getValue());
        auto found = std::find(options->begin(), options->end(), current);
        if (found != options->end()) curOption = static_cast<int>(found - options->begin());
    }
}

// Null both when the settings are not a map and when the key is absent; callers test the type
// before using the result.
Dynamic GameplayOption::getValue() const {
    if (!ClientPrefs::gameplaySettings.isMap()) return Dynamic();
    const DynMap& map = ClientPrefs::gameplaySettings.asMap();
    const Dynamic key(variable);
    return map.exists(key) ? map.get(key) : Dynamic();
}

void GameplayOption::setValue(const Dynamic& value) {
    // Replaces settings that are not a map with an empty string-keyed one, so the write below has
    // somewhere to go.
    if (!ClientPrefs::gameplaySettings.isMap()) ClientPrefs::gameplaySettings = Dynamic::map(DynMap::KeyKind::String);
    ClientPrefs::gameplaySettings.asMap().set(Dynamic(variable), value);
}

void GameplayOption::change() {
    if (onChange) onChange();
}

void GameplayOption::setChild(std::shared_ptr<Alphabet> value) { child = std::move(value); }

// No value means there is no child, which differs from a child with empty text.
std::optional<std::string> GameplayOption::get_text() const {
    if (!child) return std::nullopt;
    return child->text;
}

void GameplayOption::set_text(const std::string& text) {
    if (child) child->set_text(text);
}

// Trims and lowercases before matching, so " Integer" gives "int" and "fl" gives "float"; an
// unknown name gives "bool". The result is stored in type, which is why the method is not const.
std::string GameplayOption::get_type() {
    const std::string t = lower(CoolUtil::trim(type));
    std::string result;
    if (t == "fl") result = "float";
    else if (t == "integer") result = "int";
    else if (t == "str") result = "string";
    else if (t == "float" || t == "int" || t == "percent" || t == "string") result = type;
    else result = "bool";
    type = result;
    return result;
}

// With the pattern "%vX" and a stored 1.05 this gives "1.05X". The multiplication for percent
// works on a local copy, so the stored fraction is unchanged.
std::string GameplayOption::valueText() const {
    std::string text = displayFormat;
    Dynamic value = getValue();
    if (type == "percent" && value.isNumber()) value = Dynamic(value.toFloat() * 100);
    replaceAll(text, "%v", textOf(value));
    replaceAll(text, "%d", textOf(defaultValue));
    return text;
}

REFLECT_CLASS(GameplayOption, "GameplayOption")
    .factory([](std::vector<Dynamic>& a) {
        std::optional<std::vector<std::string>> options;
        // Without an array in fifth place the option has no list at all, rather than an empty one.
        if (a.size() > 4 && a[4].isArray()) {
            options.emplace();
            for (const Dynamic& v : a[4].asArray()) options->push_back(v.toString());
        }
        return std::make_shared<GameplayOption>(textOr(a, 0), textOr(a, 1), optionalAt<std::string>(a, 2),
                                                a.size() > 3 ? a[3] : Dynamic(), options);
    })
    .field(REFLECTED(GameplayOption::child))
    .propertyFn(
        "text",
        [](GameplayOption& self) {
            const auto text = self.get_text();
            return text ? Dynamic(*text) : Dynamic();
        },
        [](GameplayOption& self, const Dynamic& v) { self.set_text(v.toString()); })
    .propertyFn(
        "type", [](GameplayOption& self) { return Dynamic(self.get_type()); },
        [](GameplayOption& self, const Dynamic& v) { self.type = v.toString(); })
    .field(REFLECTED(GameplayOption::showBoyfriend))
    .field(REFLECTED(GameplayOption::scrollSpeed))
    .field(REFLECTED(GameplayOption::variable))
    .field(REFLECTED(GameplayOption::defaultValue))
    .field(REFLECTED(GameplayOption::curOption))
    .propertyFn(
        "options",
        [](GameplayOption& self) {
            if (!self.options) return Dynamic();
            DynArray items;
            for (const std::string& o : *self.options) items.emplace_back(o);
            return Dynamic::array(std::move(items));
        },
        [](GameplayOption& self, const Dynamic& v) {
            // Assigning anything but an array removes the list; an array replaces it, each entry
            // turned into text.
            if (!v.isArray()) {
                self.options.reset();
                return;
            }
            self.options.emplace();
            for (const Dynamic& o : v.asArray()) self.options->push_back(o.toString());
        })
    .field(REFLECTED(GameplayOption::changeValue))
    .field(REFLECTED(GameplayOption::minValue))
    .field(REFLECTED(GameplayOption::maxValue))
    .field(REFLECTED(GameplayOption::decimals))
    .field(REFLECTED(GameplayOption::displayFormat))
    .field(REFLECTED(GameplayOption::name))
    .method(REFLECTED(GameplayOption::getValue))
    .method(REFLECTED(GameplayOption::setValue))
    .method(REFLECTED(GameplayOption::change))
    .method(REFLECTED(GameplayOption::get_type))
    .method(REFLECTED(GameplayOption::get_text))
    .method(REFLECTED(GameplayOption::set_text));
