#pragma once

#include <string>

// Short display texts of key codes for the key-binding page.
class InputFormatter {
public:
    // Never empty: "---" for an empty slot or a code without a key name.
    static std::string getKeyName(int key);
};
