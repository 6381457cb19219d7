#pragma once

#include <filesystem>
#include <map>
#include <string>

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    Rgba withAlpha(double alpha) const { return {r, g, b, alpha}; }
    Rgba mix(const Rgba& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Rgba scaled(double k) const { return {r * k, g * k, b * k, a}; }
};

// Named colours of the game's look, read from content/palette.txt ("name rrggbb" per line).
class Palette {
public:
    static void load(const std::filesystem::path& file);
    static Rgba get(const std::string& name);
    static Rgba hex(unsigned rgb);

    // While it lives, `name` reads as `colour` on the thread that made it (the cast is drawn on
    // several threads at once).
    class Override {
    public:
        Override(const std::string& name, const Rgba& colour);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        std::string name_;
    };

private:
    static std::map<std::string, Rgba>& table();
    static std::map<std::string, Rgba>& overrides();
};
