#pragma once

#include <cstddef>

// The program's operators new and delete are its own (ProgramHeap.cpp, built into each
// executable). An executable that counts what the heap is asked for (a benchmark, a test of what a
// step costs) defines this; it is called on every request, on every thread.
extern "C" [[gnu::weak]] void programHeapAsked(size_t bytes);
