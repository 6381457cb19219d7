#pragma once

#include <string>

#include "core/Object.h"

// An item of a list widget: its id (`name`) and the text shown for it (`label`).
class StrNameLabel : public Object {
public:
    StrNameLabel(std::string name = "", std::string label = "") : name(std::move(name)), label(std::move(label)) {}

    std::string name;
    std::string label;
};
