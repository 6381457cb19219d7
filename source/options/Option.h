#pragma once

#include "core/Dynamic.h"
#include "core/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;

// One row of an option page: a label, a description and the name of the ClientPrefs setting it
// reads and writes by name. The page draws it; the row only knows its kind, steps and bounds.
class Option : public Object {
public:
    // The default that means "none was given".
    static constexpr const char* NO_DEFAULT = "null variable value";

    Option(const std::string& name, const std::string& description, const std::string& variable,
           const std::string& type = "bool", const Dynamic& defaultValue = Dynamic(NO_DEFAULT),
           const std::optional<std::vector<std::string>>& options = std::nullopt);

    // The value text of a value row; it belongs to the page's text group.
    std::weak_ptr<Alphabet> child;
    std::function<void()> onChange;
    // Read through get_type, which normalises it.
    std::string type = "bool";
    bool showBoyfriend = false;
    double scrollSpeed = 50;
    std::string variable;
    Dynamic defaultValue;
    int curOption = 0;
    std::optional<std::vector<std::string>> options;
    Dynamic changeValue = Dynamic(1);
    Dynamic minValue;
    Dynamic maxValue;
    int decimals = 1;
    std::string displayFormat = "%v";
    std::string description;
    std::string name = "Unknown";

    Dynamic getValue() const;
    void setValue(const Dynamic& value);
    void change();
    void setChild(const std::shared_ptr<Alphabet>& newChild);

    // The child's text; none without a child.
    std::optional<std::string> get_text() const;
    void set_text(const std::optional<std::string>& newValue);

    // "int", "float", "percent" and "string" as stored; "integer", "fl" and "str" as their
    // kinds; anything else "bool". The kind is stored back.
    std::string get_type();
    void set_type(const std::string& value) { type = value; }

    // The display format applied to the current value ("%v" the value, times 100 on a percent
    // row; "%d" the default).
    std::string formatText();

    // The setting's text form: whole numbers plain, doubles in "%.15g", none as "null".
    static std::string textOf(const Dynamic& value);
};
