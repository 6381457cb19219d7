#pragma once

#include <string>
#include <vector>

struct StackFrame
{
	std::string function;
	std::string file;
	int line = 0;
	bool hasPosition() const { return !file.empty() && line > 0; }
	// The frame as a console line when it has no source position.
	std::string text;
};

class StackTrace
{
public:
	// The calling thread's stack, innermost first, without StackTrace's own frames.
	static std::vector<StackFrame> capture(int skip = 0);
	// The stack recorded when this thread last threw an exception from our own code; empty when
	// nothing was recorded. Errors are reported with the stack of their throw, not of their catch.
	static std::vector<StackFrame> lastThrown();
	static void clearLastThrown();
};
