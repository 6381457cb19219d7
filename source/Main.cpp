/*
 * Creates the game and reports the errors that end it. The static main stores the top object and
 * runs its set-up, which fits the game area to the window, builds the game object, attaches the
 * frame-rate counter and installs the crash handlers. An uncaught error that reaches onCrash is
 * turned into text, written to a log, printed and shown before the process ends. Fatal signals get
 * a layout prepared in advance with the same folder, name prefix and closing text, so the two
 * descriptions of a log must be kept in step.
 */
#include "Main.h"

#include "ClientPrefs.h"
#include "DiscordClient.h"
#include "TitleState.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/ScriptCalling.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxFPS.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "sys/Alert.h"
#include "sys/CrashSignals.h"
#include "sys/StackTrace.h"
#include "sys/WallClock.h"
#include "sys/Window.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
std::string sourceRelative(const std::string& file) {
    const std::string root = std::string(GRIMTUNE_SOURCE_DIR) + "/";
    // The root ends in a slash, so a sibling folder whose name merely begins like the checkout's
    // does not match.
    if (file.compare(0, root.size(), root) == 0) return file.substr(root.size());
    // A compiler cache shared between checkouts records names relative to the build folder,
    // which lies inside the checkout ("../../tests/x.cpp" from build/tests).
    size_t start = 0;
    // For "../../tests/x.cpp" start goes 0, 3, 6 and "tests/x.cpp" is left. The second character
    // tells "./" (two characters) from "../" (three).
    while (file.compare(start, 3, "../") == 0 || file.compare(start, 2, "./") == 0)
        start += file[start + 1] == '/' ? 2 : 3;
    return file.substr(start);
}
}  // namespace

Main::Main() {
    initialState = MusicBeatState::factoryOf<TitleState>();
    instance = this;
}

Main::~Main() {
    // When main runs again, the new object is constructed, and has set instance, before the
    // assignment destroys the old one; the check keeps the old one from clearing the new pointer.
    if (instance == this) instance = nullptr;
    // The counter is static, so without this its reference would last until the program's statics
    // are destroyed.
    fpsVar.reset();
}

std::unique_ptr<Main>& Main::top() {
    static std::unique_ptr<Main> object;
    return object;
}

void Main::main() {
    // The object is stored before init runs, so code reached from init already finds it through
    // top().
    top() = std::make_unique<Main>();
    top()->init();
}

void Main::init() { setupGame(); }

void Main::fitToStage(int stageWidth, int stageHeight) {
    // Once a fit has replaced -1, later calls return here and the game size stays as it is. A zoom
    // set beforehand skips the fit too.
    if (zoom != -1.0) return;
    double ratioX = static_cast<double>(stageWidth) / gameWidth;
    double ratioY = static_cast<double>(stageHeight) / gameHeight;
    // The smaller ratio makes the whole base area fit, and the other side then grows to fill the
    // stage. A 1600x1200 stage gives 1.25 and 1.67, so zoom is 1.25 and the area becomes 1280x960.
    zoom = std::min(ratioX, ratioY);
    gameWidth = static_cast<int>(std::ceil(stageWidth / zoom));
    gameHeight = static_cast<int>(std::ceil(stageHeight / zoom));
}

void Main::setupGame() {
    // Without a window these sizes stay, which gives a zoom of 1 for the default game area.
    int stageWidth = 1280, stageHeight = 720;
    if (Window* window = Window::current()) window->drawableSize(stageWidth, stageHeight);
    fitToStage(stageWidth, stageHeight);

    ClientPrefs::loadDefaultKeys();

    game_ = std::make_unique<FlxGame>(gameWidth, gameHeight, initialState, zoom, framerate, framerate, skipSplash,
                                      startFullscreen);

    fpsVar = std::make_shared<FlxFPS>(10, 3, 0xFFFFFFFF);
    game_->setFpsCounter(fpsVar);
    fpsVar->visible = ClientPrefs::showFPS;

    installCrashHandlers();
}

void Main::installCrashHandlers() {
    CrashLogLayout layout;
    layout.folder = "./crash/";
    layout.namePrefix = "VexelEngine_";
    layout.nameSuffix = ".txt";
    layout.sourceRoot = std::string(GRIMTUNE_SOURCE_DIR) + "/";
    // The text is built now, so a crashReportPage changed later reaches the reports of buildReport
    // but not this layout.
    layout.closing = reportClosing();
    layout.exitCode = 1;
    // No log: the last-resort code.
    layout.unwrittenExitCode = 255;
    CrashSignals::install(layout);
    crashHandlerInstalled = true;
}

// Rethrowing is the way to learn the type behind an exception_ptr. Thrown strings are accepted
// besides standard exceptions, and anything else gets a fixed text.
std::string Main::errorText(std::exception_ptr error) {
    if (!error) return "null";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? s : "null";
    } catch (...) {
        return "unknown error";
    }
}

std::string Main::buildReport(const std::vector<StackFrame>& stack, const std::string& text) {
    std::string report;
    for (const StackFrame& frame : stack) {
        if (frame.hasPosition()) report += sourceRelative(frame.file) + " (line " + std::to_string(frame.line) + ")\n";
        else trace(frame.text);
    }
    report += "\nUncaught Error: " + text;
    report += reportClosing();
    return report;
}

std::string Main::reportClosing() {
    return "\nPlease report this error to " + crashReportPage +
           ", with this log attached."
           "\n\n> Crash Handler written by: Grimtune";
}

std::string Main::crashLogPath() {
    std::tm t = WallClock::localTime();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &t);
    std::string s = stamp;
    for (char& c : s) {
        // Windows forbids colons in file names, so 18:07:09 becomes 18'07'09.
        if (c == ' ') c = '_';
        else if (c == ':') c = '\'';
    }
    return "./crash/VexelEngine_" + s + ".txt";
}

bool Main::writeCrashLog(const std::string& path, const std::string& report) {
    std::error_code ec;
    fs::create_directories("./crash/", ec);
    if (ec) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << report << '\n';
    // Closing first flushes the buffer, so a full disk shows in the stream state tested below.
    out.close();
    return static_cast<bool>(out);
}

void Main::onCrash(std::exception_ptr error) {
    // The presence thread reports here too; the second of two crashing threads waits for the
    // first to end the process.
    static std::atomic_flag crashing = ATOMIC_FLAG_INIT;
    if (crashing.test_and_set())
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    // The stack recorded at the throw shows where the error arose; the one captured here, as the
    // fallback, only shows the way to this handler.
    std::vector<StackFrame> stack = StackTrace::lastThrown();
    if (stack.empty()) stack = StackTrace::capture();
    const std::string path = crashLogPath();
    const std::string report = buildReport(stack, errorText(error));

    // Without a log the report still reaches the console and the alert: the player must learn
    // why the game closed even when the working folder is read-only.
    const bool written = writeCrashLog(path, report);
    trace(report);
    if (written) trace("Crash dump saved in " + fs::path(path).lexically_normal().generic_string());
    else trace("Crash dump could not be saved in " + fs::path(path).lexically_normal().generic_string());
    Alert::show(report, "Error!");
    DiscordClient::shutdown();
    // _Exit runs no destructors or exit handlers and need not flush streams, so the printed report
    // is flushed by hand.
    std::fflush(stdout);
    std::_Exit(1);
}

REFLECT_CLASS(Main, "Main")
    .field(REFLECTED(Main::gameWidth))
    .field(REFLECTED(Main::gameHeight))
    .field(REFLECTED(Main::initialState))
    .field(REFLECTED(Main::zoom))
    .field(REFLECTED(Main::framerate))
    .field(REFLECTED(Main::skipSplash))
    .field(REFLECTED(Main::startFullscreen))
    .method(REFLECTED(Main::init))
    .method(REFLECTED(Main::setupGame))
    .methodFn("onCrash", 1,
              [](Main&, std::vector<Dynamic>& args) -> Dynamic {
                  // It writes a crash report and ends the game: the player's call, not a script's.
                  if (ScriptCalling::active()) {
                      ScriptCalling::refuse("a crash report");
                      return {};
                  }
                  // onCrash does not return, so this path needs no result.
                  Main::onCrash(std::make_exception_ptr(std::runtime_error(textOr(args, 0, "null"))));
              })
    .staticField(REFLECTED(Main::fpsVar))
    .staticMethod(REFLECTED(Main::main));
