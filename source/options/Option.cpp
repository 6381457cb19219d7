/*
 * Ties an option row to a ClientPrefs setting that is looked up by name through reflection, so the
 * row holds no copy of the value. The constructor settles the default, writes it if the setting
 * reads as null, and then prepares the choice index or the percent presets. Afterwards getValue()
 * and setValue() go straight to the setting, and formatText() turns it into display text. Storing
 * a value does not run onChange; that takes a separate call to change().
 */
#include "options/Option.h"

#include "Alphabet.h"
#include "ClientPrefs.h"

#include "core/ClassBuilder.h"
#include "core/ClassInfo.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"

#include <algorithm>
#include <cctype>

namespace {

// The casts to unsigned char are required, since isspace and tolower are undefined for negative
// char values such as bytes of UTF-8 text.
std::string lowerTrimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string out = text.substr(begin, end - begin);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // pattern cannot loop forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

Option::Option(const std::string& name, const std::string& description, const std::string& variable,
               const std::string& type, const Dynamic& defaultValue,
               const std::optional<std::vector<std::string>>& options)
    : type(type), variable(variable), defaultValue(defaultValue), options(options), description(description),
      name(name) {
    // The parameter hides the member of the same name, hence this->. The marker must be swapped
    // for a real value before the next step, which may write the default into the setting.
    if (this->defaultValue.isString() && this->defaultValue.asString() == NO_DEFAULT) {
        if (type == "bool") this->defaultValue = Dynamic(false);
        else if (type == "int" || type == "float") this->defaultValue = Dynamic(0);
        else if (type == "percent") this->defaultValue = Dynamic(1);
        else if (type == "string")
            this->defaultValue = Dynamic(options && !options->empty() ? options->front() : std::string());
    }

    // A setting that already has a value is left alone. An unknown variable name also reads as
    // null, and setValue() then logs it.
    if (getValue().isNull()) setValue(this->defaultValue);

    if (type == "string") {
        const std::string current = textOf(getValue());
        if (options) {
            const auto it = std::find(options->begin(), options->end(), current);
            // When the current text is not among the choices, curOption stays at 0 and the setting
            // itself is unchanged.
            if (it != options->end()) curOption = static_cast<int>(it - options->begin());
        }
    } else if (type == "percent") {
        // These presets replace the member defaults, so a page that wants other steps or bounds
        // has to set them after construction.
        displayFormat = "%v%";
        changeValue = Dynamic(0.01);
        minValue = Dynamic(0);
        maxValue = Dynamic(1);
        scrollSpeed = 0.5;
        decimals = 2;
    }
}

Dynamic Option::getValue() const {
    Dynamic out;
    // A name that cannot be read gives null, the same result as a setting holding null.
    if (!Reflect::readStatic(ClassInfo::of<ClientPrefs>(), variable, out)) return Dynamic();
    return out;
}

void Option::setValue(const Dynamic& value) {
    if (!Reflect::writeStatic(ClassInfo::of<ClientPrefs>(), variable, value))
        trace("Option \"" + name + "\": ClientPrefs has no setting \"" + variable + "\"");
}

void Option::change() {
    if (onChange) onChange();
}

void Option::setChild(const std::shared_ptr<Alphabet>& newChild) { child = newChild; }

std::optional<std::string> Option::get_text() const {
    // child is a weak pointer, so once the text object is gone this returns nothing and set_text()
    // does nothing.
    if (const auto text = child.lock()) return text->text;
    return std::nullopt;
}

void Option::set_text(const std::optional<std::string>& newValue) {
    if (const auto text = child.lock()) text->set_text(newValue.value_or(""));
}

std::string Option::get_type() {
    const std::string kind = lowerTrimmed(type);
    std::string result = "bool";
    if (kind == "int" || kind == "float" || kind == "percent" || kind == "string") result = type;
    else if (kind == "integer") result = "int";
    else if (kind == "fl") result = "float";
    else if (kind == "str") result = "string";
    // Storing the result means an alias is resolved once: "integer" becomes "int" here, and an
    // unknown kind becomes "bool" for good.
    type = result;
    return result;
}

std::string Option::textOf(const Dynamic& value) {
    if (value.isFloat()) return Std::formatNumber15(value.asFloat());
    return Std::string(value);
}

std::string Option::formatText() {
    Dynamic value = getValue();
    // An int stays an int, so 1 gives 100. A double may pick up noise, as 0.29 * 100 gives
    // 28.999999999999996, which textOf() prints as 29 at 15 digits.
    if (get_type() == "percent" && value.isNumber())
        value = value.isInt() ? Dynamic(value.toInt() * 100) : Dynamic(value.toFloat() * 100);
    std::string text = displayFormat;
    // Just the two-character mark is replaced, so "%v%" with 100 gives "100%". The value goes in
    // first, so a "%d" inside its text would be replaced as well.
    replaceAll(text, "%v", textOf(value));
    replaceAll(text, "%d", textOf(defaultValue));
    return text;
}

REFLECT_CLASS(Option, "options.Option")
    .factory([](std::vector<Dynamic>& a) {
        // Arguments arrive in constructor order. Choices that are not an array count as none, and
        // a null default becomes the marker, so the constructor picks a default by kind.
        std::optional<std::vector<std::string>> choices;
        if (argAt(a, 5).isArray()) choices = DynamicConvert<std::vector<std::string>>::fromDynamic(argAt(a, 5));
        const Dynamic def = argAt(a, 4).isNull() ? Dynamic(Option::NO_DEFAULT) : argAt(a, 4);
        return std::make_shared<Option>(textOr(a, 0), textOr(a, 1), textOr(a, 2), textOr(a, 3, "bool"), def, choices);
    })
    .propertyFn(
        "child", [](Option& o) { return dynamicOf(o.child.lock()); },
        [](Option& o, const Dynamic& v) { o.child = dynamicShared<Alphabet>(v); })
    .field(REFLECTED(Option::onChange))
    .propertyFn(
        "type", [](Option& o) { return Dynamic(o.get_type()); },
        [](Option& o, const Dynamic& v) { o.set_type(v.isNull() ? std::string() : v.toString()); })
    .field(REFLECTED(Option::showBoyfriend))
    .field(REFLECTED(Option::scrollSpeed))
    .field(REFLECTED(Option::variable))
    .field(REFLECTED(Option::defaultValue))
    .field(REFLECTED(Option::curOption))
    .field(REFLECTED(Option::options))
    .field(REFLECTED(Option::changeValue))
    .field(REFLECTED(Option::minValue))
    .field(REFLECTED(Option::maxValue))
    .field(REFLECTED(Option::decimals))
    .field(REFLECTED(Option::displayFormat))
    .field(REFLECTED(Option::description))
    .field(REFLECTED(Option::name))
    .propertyFn(
        "text",
        [](Option& o) {
            // A missing text maps to null and back, which keeps it distinct from an empty string
            // when read.
            const auto text = o.get_text();
            return text ? Dynamic(*text) : Dynamic();
        },
        [](Option& o, const Dynamic& v) {
            o.set_text(v.isNull() ? std::nullopt : std::optional<std::string>(v.toString()));
        })
    .method(REFLECTED(Option::getValue))
    .method(REFLECTED(Option::setValue))
    .method(REFLECTED(Option::change))
    .method(REFLECTED(Option::setChild));
