#pragma once

#include <map>
#include <memory>
#include <string>

#include "Canvas.h"

// The faces used for drawing lettering at build time, by role ("display", "text", "pixel").
class DrawFonts {
public:
    static void add(const std::string& role, const std::filesystem::path& file);
    static const FontFile& get(const std::string& role);

private:
    static std::map<std::string, std::unique_ptr<FontFile>>& table();
};
