#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StackFrame {
    std::string function;
    std::string file;
    int line = 0;
    bool hasPosition() const { return !file.empty() && line > 0; }
    // The frame as a console line when it has no source position.
    std::string text;
};

class StackTrace {
public:
    static constexpr int MAX_FRAMES = 128;

    // The calling thread's stack, innermost first, without StackTrace's own frames.
    static std::vector<StackFrame> capture(int skip = 0);
    // The calling thread's code addresses, innermost first, without StackTrace's own frame.
    // Allocates nothing, so it serves on every throw and inside a signal handler.
    static int addresses(uintptr_t* out, int max, int skip = 0);
    // Source positions of addresses as capture() gives them (an inlined call adds its own frame).
    static std::vector<StackFrame> symbolise(const uintptr_t* pcs, int count);
    // Calls back once per source position of one address, innermost inlined call first; file and
    // function may be null. Allocates nothing of its own (the debug information is read through
    // mmap), for use from a signal handler.
    using PositionCallback = void (*)(void* data, uintptr_t pc, const char* file, int line, const char* function);
    static void positionsOf(uintptr_t pc, PositionCallback callback, void* data);
    // Sets up the reader's state ahead of any crash, so that a signal handler never creates it.
    static void prepare();

    // The stack recorded when this thread last threw an exception from our own code; empty when
    // nothing was recorded. Errors are reported with the stack of their throw, not of their catch.
    static std::vector<StackFrame> lastThrown();
    static void clearLastThrown();
};
