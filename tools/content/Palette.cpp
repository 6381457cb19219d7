/*
 * Keeps one colour table for the whole process plus a set of overrides for each thread. Lookups
 * try the thread's overrides first, then the table, and throw if neither has the name. Loading
 * writes the shared table without a lock, so it has to finish before other threads read colours.
 */
#include "Palette.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::map<std::string, Rgba>& Palette::table() {
    static std::map<std::string, Rgba> t;
    return t;
}

Rgba Palette::hex(unsigned rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1.0};
}

void Palette::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing palette " + file.string());
    std::string line;
    while (std::getline(in, line)) {
        // A value written with a leading '#' would be cut off here and its line skipped.
        auto hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        std::istringstream ls(line);
        std::string name, value;
        if (!(ls >> name >> value)) continue;
        table()[name] = hex(static_cast<unsigned>(std::stoul(value, nullptr, 16)));
    }
}

std::map<std::string, Rgba>& Palette::overrides() {
    thread_local std::map<std::string, Rgba> t;
    return t;
}

Palette::Override::Override(const std::string& name, const Rgba& colour) : name_(name) { overrides()[name] = colour; }

// Must run on the thread that built the object, since it erases from that thread's map.
Palette::Override::~Override() { overrides().erase(name_); }

Rgba Palette::get(const std::string& name) {
    if (auto o = overrides().find(name); o != overrides().end()) return o->second;
    auto it = table().find(name);
    if (it == table().end()) throw std::runtime_error("palette has no colour " + name);
    return it->second;
}
