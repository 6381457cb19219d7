/*
 * Brings the application up, runs its frame loop and hands back the exit code. One config value
 * feeds both the resource manifest and the window attributes, where named overrides are laid over
 * fixed defaults. The order in create is binding: manifest, window, asset libraries, start, then
 * the loop on the game held by Main. Without a window it throws, and without a game to run it
 * returns 0.
 */
#include "ApplicationMain.h"

#include "Main.h"
#include "ManifestResources.h"
#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "flixel/system/FlxGame.h"
#include "sys/Application.h"
#include "sys/Assets.h"
#include "sys/Window.h"

#include <optional>

const std::vector<std::pair<std::string, std::string>>& ApplicationMain::meta() {
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // rest of the run. A vector of pairs keeps the written order, which a map would not.
    static const std::vector<std::pair<std::string, std::string>> entries = {
        {"build", "2"},
        {"company", "Kestrow"},
        {"file", "Grimtune"},
        {"name", "Grimtune"},
        {"packageName", "com.kestrow.vexelengine"},
        {"version", "0.2.8"},
    };
    return entries;
}

// The null config is not an object, so windowAttributes returns its defaults unchanged.
int ApplicationMain::main() { return create(Dynamic()); }

namespace {
using Override = void (*)(WindowAttributes&, const Dynamic&);

// Null clears the value instead of becoming 0, so an unset position stays distinct from a window
// placed at coordinate 0.
std::optional<int> optionalInt(const Dynamic& v) { return v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); }

// The window's attributes and then its rendering context's, by the names config uses.
const std::vector<std::pair<std::string, Override>>& windowOverrides() {
    // The lambdas capture nothing, which lets them convert to plain function pointers. A new
    // override needs one row here, and its name must match the config key exactly, including case.
    // The background colour passes through a signed int, and the cast keeps its 32 bits: -1
    // becomes 0xFFFFFFFF.
    static const std::vector<std::pair<std::string, Override>> table = {
        {"title", [](WindowAttributes& a, const Dynamic& v) { a.title = v.toString(); }},
        {"width", [](WindowAttributes& a, const Dynamic& v) { a.width = v.toInt(); }},
        {"height", [](WindowAttributes& a, const Dynamic& v) { a.height = v.toInt(); }},
        {"x", [](WindowAttributes& a, const Dynamic& v) { a.x = optionalInt(v); }},
        {"y", [](WindowAttributes& a, const Dynamic& v) { a.y = optionalInt(v); }},
        {"resizable", [](WindowAttributes& a, const Dynamic& v) { a.resizable = v.toBool(); }},
        {"fullscreen", [](WindowAttributes& a, const Dynamic& v) { a.fullscreen = v.toBool(); }},
        {"maximized", [](WindowAttributes& a, const Dynamic& v) { a.maximized = v.toBool(); }},
        {"minimized", [](WindowAttributes& a, const Dynamic& v) { a.minimized = v.toBool(); }},
        {"hidden", [](WindowAttributes& a, const Dynamic& v) { a.hidden = v.toBool(); }},
        {"borderless", [](WindowAttributes& a, const Dynamic& v) { a.borderless = v.toBool(); }},
        {"alwaysOnTop", [](WindowAttributes& a, const Dynamic& v) { a.alwaysOnTop = v.toBool(); }},
        {"allowHighDPI", [](WindowAttributes& a, const Dynamic& v) { a.allowHighDPI = v.toBool(); }},
        {"frameRate",
         [](WindowAttributes& a, const Dynamic& v) {
             a.frameRate = v.isNull() ? std::nullopt : std::optional<double>(v.toFloat());
         }},
        {"element", [](WindowAttributes& a, const Dynamic& v) { a.element = v.isNull() ? "" : v.toString(); }},
        {"parameters",
         [](WindowAttributes& a, const Dynamic& v) { a.parameters = v.isObject() ? v : Dynamic::object(); }},
        {"hardware", [](WindowAttributes& a, const Dynamic& v) { a.hardware = v.toBool(); }},
        {"colorDepth", [](WindowAttributes& a, const Dynamic& v) { a.colorDepth = v.toInt(); }},
        {"depth", [](WindowAttributes& a, const Dynamic& v) { a.depth = v.toBool(); }},
        {"stencil", [](WindowAttributes& a, const Dynamic& v) { a.stencil = v.toBool(); }},
        {"vsync", [](WindowAttributes& a, const Dynamic& v) { a.vsync = v.toBool(); }},
        {"antialiasing", [](WindowAttributes& a, const Dynamic& v) { a.antialiasing = v.toInt(); }},
        {"background", [](WindowAttributes& a, const Dynamic& v) { a.background = static_cast<uint32_t>(v.toInt()); }},
        {"type", [](WindowAttributes& a, const Dynamic& v) { a.type = v.isNull() ? "" : v.toString(); }},
    };
    return table;
}
}  // namespace

WindowAttributes ApplicationMain::windowAttributes(const Dynamic& config) {
    WindowAttributes a;
    // The title is set separately from the identity entries in meta, so a change of name has to be
    // made in both places.
    a.title = "Grimtune";
    a.width = 1280;
    a.height = 720;
    a.resizable = true;
    a.fullscreen = false;
    a.allowHighDPI = false;
    a.vsync = false;
    a.colorDepth = 32;
    a.hardware = true;
    a.depth = true;
    a.stencil = true;
    if (config.isObject()) {
        // Defaults are already in place, so a config of only width 1920 gives a window of 1920 by
        // 720. Names that are not in the table are ignored.
        for (const auto& [name, value] : config.asObject().entries())
            for (const auto& [attribute, apply] : windowOverrides())
                if (attribute == name) apply(a, value);
    }
    return a;
}

int ApplicationMain::create(const Dynamic& config) {
    ManifestResources::init(config);
    // An existing window is kept as it is, and the overrides in config then have no effect on it.
    if (!Window::current() && !Window::create(windowAttributes(config)))
        throw std::runtime_error("the game window could not be opened");

    // The callback writes this local by reference and it is read right after the call, so start
    // runs only if the callback has fired by the time preload returns.
    bool loaded = false;
    // A library that fails to load is traced by the preloader and left out; the game starts
    // without it.
    Assets::preload(ManifestResources::preloadLibraryNames, [&](const std::string&) { loaded = true; });
    if (loaded) start();

    int code = 0;
    Main* top = Main::instance;
    // Both checks are needed because start may have been skipped, in which case the loop is passed
    // over and the code stays 0.
    if (top && top->game()) {
        try {
            code = top->game()->run();
        } catch (...) {
            // The handler sees the exception only if it was installed. The rethrow happens either
            // way, so a failure in the loop always reaches the caller of create.
            if (Main::crashHandlerInstalled) Main::onCrash(std::current_exception());
            throw;
        }
    }
    // This must wait until the loop has returned, because the game being run is reached through
    // Main.
    Main::top().reset();
    return code;
}

void ApplicationMain::start() { Main::main(); }

REFLECT_CLASS(ApplicationMain, "ApplicationMain")
    .staticMethod(REFLECTED(ApplicationMain::main))
    .staticMethod(REFLECTED(ApplicationMain::start))
    .staticMethod(REFLECTED(ApplicationMain::create));
