/*
 * Walks the calling thread's stack with libbacktrace and turns code addresses into functions,
 * files and lines. The work has two halves: addresses() only gathers program counters into a
 * caller's array, and symbolise() does the costly reading of debug information afterwards. The
 * wrapped throw runs the first half into a thread-local array; lastThrown() runs the second when a
 * report is wanted. Both share one library state, made on first use.
 */
#include "sys/StackTrace.h"

#include <backtrace.h>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>

namespace {
backtrace_state* btState() {
    // The 1 tells libbacktrace that several threads may use the state.
    static backtrace_state* state = backtrace_create_state(nullptr, 1, nullptr, nullptr);
    return state;
}

std::string demangle(const char* name) {
    if (!name) return {};
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that is not mangled, such as main, gives a non-zero status and is kept as it is.
    std::string s = (status == 0 && d) ? d : name;
    std::free(d);
    return s;
}

// Errors are swallowed; callers just get fewer frames or a frame with a bare address.
void onError(void*, const char*, int) {}

struct AddressCollector {
    uintptr_t* out;
    int max;
    int count;
};

int onAddress(void* data, uintptr_t pc) {
    auto* c = static_cast<AddressCollector*>(data);
    // Writes before it compares, so max must be at least 1, which addresses() checks. A non-zero
    // return ends the walk.
    c->out[c->count++] = pc;
    return c->count >= c->max ? 1 : 0;
}

int onPosition(void* data, uintptr_t pc, const char* file, int line, const char* function) {
    auto* out = static_cast<std::vector<StackFrame>*>(data);
    StackFrame f;
    f.function = demangle(function);
    if (file) f.file = file;
    f.line = line;
    if (!f.hasPosition()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(pc));
        f.text = f.function.empty() ? std::string(buf) : f.function + " (" + buf + ")";
    }
    out->push_back(std::move(f));
    return 0;
}

struct PositionForward {
    StackTrace::PositionCallback callback;
    void* data;
};

int forwardPosition(void* data, uintptr_t pc, const char* file, int line, const char* function) {
    auto* f = static_cast<PositionForward*>(data);
    f->callback(f->data, pc, file, line, function);
    return 0;
}

// Plain arrays: a throw records addresses only, without allocating or reading debug information;
// bad content is thrown and caught on purpose often enough for that to matter.
thread_local uintptr_t thrownAddresses[StackTrace::MAX_FRAMES];
thread_local int thrownCount = 0;
}  // namespace

int StackTrace::addresses(uintptr_t* out, int max, int skip) {
    if (max <= 0) return 0;
    AddressCollector c{out, max, 0};
    backtrace_simple(btState(), skip + 1, onAddress, onError, &c);
    return c.count;
}

std::vector<StackFrame> StackTrace::symbolise(const uintptr_t* pcs, int count) {
    std::vector<StackFrame> out;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    for (int i = 0; i < count; ++i) {
        size_t before = out.size();
        backtrace_pcinfo(btState(), pcs[i], onPosition, onError, &out);
        // An address that yielded no callback still gets one frame, holding its hexadecimal value.
        if (out.size() == before) onPosition(&out, pcs[i], nullptr, 0, nullptr);
    }
    return out;
}

void StackTrace::positionsOf(uintptr_t pc, PositionCallback callback, void* data) {
    PositionForward f{callback, data};
    backtrace_pcinfo(btState(), pc, forwardPosition, onError, &f);
}

void StackTrace::prepare() { btState(); }

std::vector<StackFrame> StackTrace::capture(int skip) {
    uintptr_t pcs[MAX_FRAMES];
    // The extra 1 leaves out capture() itself, as addresses() leaves out its own frame.
    int count = addresses(pcs, MAX_FRAMES, skip + 1);
    return symbolise(pcs, count);
}

std::vector<StackFrame> StackTrace::lastThrown() { return symbolise(thrownAddresses, thrownCount); }

// Resetting the count is enough: stale addresses beyond it are not read.
void StackTrace::clearLastThrown() { thrownCount = 0; }

// Every throw in our own objects goes through here (the engine links with --wrap=__cxa_throw), so
// the crash log can name the line that raised the error.
extern "C" void __real___cxa_throw(void*, std::type_info*, void (*)(void*));
extern "C" void __wrap___cxa_throw(void* obj, std::type_info* type, void (*dest)(void*)) {
    // Recorded first, since the real throw does not return. Skipping 1 drops this wrapper, so the
    // list starts in the throwing function.
    thrownCount = StackTrace::addresses(thrownAddresses, StackTrace::MAX_FRAMES, 1);
    __real___cxa_throw(obj, type, dest);
}
