/*
 * Keeps one shared table of loaded fonts by role; a role must be added before it is looked up, or
 * the lookup throws.
 */
#include "DrawFonts.h"

#include <stdexcept>

std::map<std::string, std::unique_ptr<FontFile>>& DrawFonts::table() {
    static std::map<std::string, std::unique_ptr<FontFile>> t;
    return t;
}

void DrawFonts::add(const std::string& role, const std::filesystem::path& file) {
    // Adding a role again destroys its earlier font, ending references to it.
    table()[role] = std::make_unique<FontFile>(file);
}

const FontFile& DrawFonts::get(const std::string& role) {
    auto it = table().find(role);
    if (it == table().end()) throw std::runtime_error("no drawing font for " + role);
    return *it->second;
}
