#pragma once

#include <string>
#include <string_view>

// The system clipboard's text.
class Clipboard {
public:
    // The clipboard's text, "" when it holds none or no video system is up.
    static std::string getText();
    // False (with a trace) when the system refused the text.
    static bool setText(std::string_view text);
};
