#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Dynamic.h"

struct WindowAttributes;

// The application entry: identity, the one window, the asset libraries, then the frame loop.
class ApplicationMain {
public:
    // Identity entries in the order they are written.
    static const std::vector<std::pair<std::string, std::string>>& meta();

    static int main();
    // Builds and runs the application; returns the loop's exit code.
    static int create(const Dynamic& config);
    // Called once the libraries are loaded.
    static void start();

    // The window attributes with any overrides from config applied.
    static WindowAttributes windowAttributes(const Dynamic& config);
};
