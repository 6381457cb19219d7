#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "flixel/system/FlxFPS.h"
#include "flixel/system/FlxState.h"

class FlxGame;
struct StackFrame;

// The program's top object: fits the game area to the window, creates the game object with
// the first screen, adds the frame-rate counter and turns uncaught errors into crash logs.
class Main {
public:
    Main();
    ~Main();

    int gameWidth = 1280;
    int gameHeight = 720;
    FlxStateFactory initialState;
    // Window pixels per game pixel; -1 fits the game area to the window.
    double zoom = -1.0;
    int framerate = 60;
    bool skipSplash = true;
    bool startFullscreen = false;

    static inline std::shared_ptr<FlxFPS> fpsVar;
    // Where the crash report asks players to report errors; packagers point it at their tracker.
    static inline std::string crashReportPage = "the project's issue tracker";

    static void main();
    // The object main() made; reset before the window closes so GL resources go first.
    static std::unique_ptr<Main>& top();
    void init();
    void setupGame();
    // Sizes the game area for a stage of that many window pixels.
    void fitToStage(int stageWidth, int stageHeight);

    // Writes ./crash/VexelEngine_<date>.txt, prints the report, shows the alert, shuts presence
    // down and ends the process with code 1.
    [[noreturn]] static void onCrash(std::exception_ptr error);

    // The pieces of onCrash, for tests.
    static std::string errorText(std::exception_ptr error);
    static std::string buildReport(const std::vector<StackFrame>& stack, const std::string& errorText);
    // What follows the error text in every report: the reporting hint and the closing line.
    static std::string reportClosing();
    static std::string crashLogPath();
    // False when the folder or the file could not be written.
    static bool writeCrashLog(const std::string& path, const std::string& report);

    // Uncaught errors of the frame loop go to onCrash, fatal signals (a null access, an abort) to
    // a handler writing the same log; setupGame calls this once the game object exists.
    static void installCrashHandlers();
    static inline bool crashHandlerInstalled = false;
    static inline Main* instance = nullptr;

    FlxGame* game() const { return game_.get(); }

private:
    std::unique_ptr<FlxGame> game_;
};
