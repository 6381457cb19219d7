#include "sys/StackTrace.h"

#include <backtrace.h>

#include <cstdint>
#include <cstdio>
#include <cxxabi.h>
#include <mutex>

namespace
{
backtrace_state* btState()
{
	static backtrace_state* state = backtrace_create_state(nullptr, 1, nullptr, nullptr);
	return state;
}

struct Collector
{
	std::vector<StackFrame>* out;
	int skip;
};

std::string demangle(const char* name)
{
	if (!name)
		return {};
	int status = 0;
	char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
	std::string s = (status == 0 && d) ? d : name;
	std::free(d);
	return s;
}

int onFrame(void* data, uintptr_t pc, const char* file, int line, const char* function)
{
	auto* c = static_cast<Collector*>(data);
	if (c->skip > 0)
	{
		--c->skip;
		return 0;
	}
	StackFrame f;
	f.function = demangle(function);
	if (file)
		f.file = file;
	f.line = line;
	if (!f.hasPosition())
	{
		char buf[64];
		std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(pc));
		f.text = f.function.empty() ? std::string(buf) : f.function + " (" + buf + ")";
	}
	c->out->push_back(std::move(f));
	return c->out->size() >= 256 ? 1 : 0;
}

void onError(void*, const char*, int) {}

thread_local std::vector<StackFrame> lastThrownStack;
thread_local bool capturing = false;
} // namespace

std::vector<StackFrame> StackTrace::capture(int skip)
{
	std::vector<StackFrame> out;
	static std::mutex mutex;
	std::lock_guard lock(mutex);
	Collector c{&out, skip + 1};
	backtrace_full(btState(), 0, onFrame, onError, &c);
	return out;
}

std::vector<StackFrame> StackTrace::lastThrown()
{
	return lastThrownStack;
}

void StackTrace::clearLastThrown()
{
	lastThrownStack.clear();
}

// Every throw in our own objects goes through here (the engine links with --wrap=__cxa_throw), so
// the crash log can name the line that raised the error.
extern "C" void __real___cxa_throw(void*, std::type_info*, void (*)(void*));
extern "C" void __wrap___cxa_throw(void* obj, std::type_info* type, void (*dest)(void*))
{
	if (!capturing)
	{
		capturing = true;
		lastThrownStack = StackTrace::capture(1);
		capturing = false;
	}
	__real___cxa_throw(obj, type, dest);
}
