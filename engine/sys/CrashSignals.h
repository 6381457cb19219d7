#pragma once

#include <string>

// What a crash log written from a signal handler holds around its stack lines; fixed when the
// handlers are installed, since the handler itself may not build text.
struct CrashLogLayout {
    // Folder of the logs as given ("./crash/") and the parts of a file name around its time stamp.
    std::string folder = "./crash/";
    std::string namePrefix;
    std::string nameSuffix = ".txt";
    // Stripped from the front of source file names, so logs name files inside the checkout (as
    // are the leading "../" of names recorded relative to a build folder).
    std::string sourceRoot;
    // Follows the error text (the reporting hint); the file ends with it and one line end.
    std::string closing;
    // The process ends with the first after a written log, with the second when none could be
    // written.
    int exitCode = 1;
    int unwrittenExitCode = 255;
};

// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) become a crash log like the one of an
// uncaught error: the stack of the faulting thread from the signal's context, then
// "Uncaught Error: " with the signal. The handler makes only async-signal-safe calls into memory
// reserved by install() and runs on a stack of its own, so that a stack overflow is caught too.
class CrashSignals {
public:
    static void install(const CrashLogLayout& layout);
    static bool installed();
    // Gives the calling thread its own signal stack; install() does it for the thread that calls it.
    static void prepareThread();
};
