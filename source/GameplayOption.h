#pragma once

#include "core/Dynamic.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;

// One row of the gameplay modifiers screen: a label, a value type, and the entry of
// ClientPrefs::gameplaySettings under `variable` that holds the value, with the step, limits,
// hold speed and display pattern the screen changes and shows it with.
class GameplayOption {
public:
    GameplayOption(const std::string& name, const std::string& variable, const std::optional<std::string>& type,
                   const Dynamic& defaultValue = Dynamic(),
                   const std::optional<std::vector<std::string>>& options = std::nullopt);

    // The row's value text on screen.
    std::shared_ptr<Alphabet> child;
    std::function<void()> onChange;
    std::string type = "bool";
    bool showBoyfriend = false;
    double scrollSpeed = 50;
    std::string variable;
    Dynamic defaultValue;
    int curOption = 0;
    std::optional<std::vector<std::string>> options;
    double changeValue = 1;
    // Numbers, or null for no limit.
    Dynamic minValue;
    Dynamic maxValue;
    int decimals = 1;
    std::string displayFormat = "%v";
    std::string name = "Unknown";

    Dynamic getValue() const;
    void setValue(const Dynamic& value);
    void change();
    void setChild(std::shared_ptr<Alphabet> child);
    std::optional<std::string> get_text() const;
    void set_text(const std::string& text);
    std::string get_type();

    // The display pattern with the value (times 100 for "percent") and the default filled in.
    std::string valueText() const;
};
