/*
 * Turns a fatal signal into a crash log on disk and on the console, then ends the process.
 * install() does ahead of time what the handler cannot: it copies the layout, takes the time
 * zone's offset, warms up the unwinder, reserves a signal stack and only then registers
 * onFatalSignal. The handler walks the stack, has StackTrace pass positions to onPosition, and
 * builds its text in static buffers through Text. Other threads need their own prepareThread()
 * call, since a signal stack belongs to one thread.
 */
#include "sys/CrashSignals.h"

#include "sys/StackTrace.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace {
constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the handler: reading the debug information for the first time takes more than the
// few kilobytes a signal stack usually has.
constexpr size_t SIGNAL_STACK_SIZE = 2u << 20;
constexpr size_t REPORT_SIZE = 64u << 10;

struct Prepared {
    CrashLogLayout layout;
    std::string shownFolder;
    long utcOffsetSeconds = 0;
    bool installed = false;
};

// install() calls this before it registers the handler, so the handler finds the object already
// built.
Prepared& prepared() {
    static Prepared p;
    return p;
}

// Everything the handler writes lives here, reserved before any crash.
char reportBuffer[REPORT_SIZE];
char nameBuffer[256];
char pathBuffer[4096];
char lineBuffer[1024];
uintptr_t addresses[StackTrace::MAX_FRAMES];
std::atomic<int> handling{0};
thread_local bool threadPrepared = false;

// Appends to a fixed buffer, dropping what does not fit.
struct Text {
    // The memory belongs to the caller. size stays at or below capacity, which keeps the
    // subtraction in add() from wrapping. No NUL is appended.
    char* data;
    size_t capacity;
    size_t size = 0;

    void add(const char* s, size_t n) {
        if (n > capacity - size) n = capacity - size;
        std::memcpy(data + size, s, n);
        size += n;
    }
    void add(const char* s) {
        if (s) add(s, std::strlen(s));
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
    void decimal(long value, int width = 0) {
        char digits[24];
        int n = 0;
        bool negative = value < 0;
        // Negated as unsigned, since the lowest long has no positive counterpart. Digits are
        // gathered last first and then added in reverse; decimal(7, 2) gives "07".
        unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 20);
        while (n < width && n < 20) digits[n++] = '0';
        if (negative) add("-", 1);
        while (n > 0) add(&digits[--n], 1);
    }
    void hex(uintptr_t value) {
        char digits[20];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        add("0x", 2);
        while (n > 0) add(&digits[--n], 1);
    }
};

// Carries on after a partial write or an interruption and gives up quietly on other failures.
void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Local date and time as YYYY-MM-DD_HH'MM'SS. The zone's offset was taken at install: the
// library's own conversion takes locks a crashed thread may hold.
void addStamp(Text& out) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long t = static_cast<long long>(now.tv_sec) + prepared().utcOffsetSeconds;
    // Rounds down for times before 1970 too: t = -1 gives day -1 and second 86399, where plain
    // division would give day 0.
    long long days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    long secs = static_cast<long>(t - days * 86400);
    // Civil date from a day count (proleptic Gregorian calendar).
    long long z = days + 719468;
    // Years are counted from 1 March here, so the leap day comes last. For day 0, z is 719468, era
    // 4, doe 135080, yoe 369, doy 306 and mp 10, which gives 1970-01-01.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long day = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
    long month = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
    long year = static_cast<long>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    out.decimal(year, 4);
    out.add("-");
    out.decimal(month, 2);
    out.add("-");
    out.decimal(day, 2);
    out.add("_");
    out.decimal(secs / 3600, 2);
    out.add("'");
    out.decimal(secs / 60 % 60, 2);
    out.add("'");
    out.decimal(secs % 60, 2);
}

// A positive si_code means the kernel raised the signal for a fault. SIGABRT skips that test
// because abort() sends it from within the program.
void addSignalText(Text& out, int signal, const siginfo_t* info) {
    uintptr_t address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    // Sent by kill() or raise(): there is no faulting address, only the sender.
    if (signal != SIGABRT && (info == nullptr || info->si_code <= 0)) {
        out.add(signal == SIGSEGV ? "SIGSEGV" : signal == SIGBUS ? "SIGBUS" : signal == SIGFPE ? "SIGFPE" : "SIGILL");
        out.add(": sent to the program");
        return;
    }
    switch (signal) {
        case SIGSEGV:
            out.add("SIGSEGV: invalid memory access at ");
            out.hex(address);
            break;
        case SIGBUS:
            out.add("SIGBUS: bad memory access at ");
            out.hex(address);
            break;
        case SIGFPE:
            out.add("SIGFPE: arithmetic error (such as a division by zero) at ");
            out.hex(address);
            break;
        case SIGILL:
            out.add("SIGILL: illegal instruction at ");
            out.hex(address);
            break;
        case SIGABRT:
            out.add("SIGABRT: the program was aborted");
            break;
        default:
            out.add("signal ");
            out.decimal(signal);
            break;
    }
}

// The program counter at the moment of the signal; 0 means unknown, without a context or on
// another processor.
uintptr_t contextAddress(void* context) {
    if (!context) return 0;
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void onPosition(void* data, uintptr_t pc, const char* file, int line, const char* function) {
    Text& report = *static_cast<Text*>(data);
    if (file && line > 0) {
        // With a root of "/work/", "/work/engine/a.cpp" is logged as "engine/a.cpp";
        // "../../engine/a.cpp" comes out the same through the loop below.
        const std::string& root = prepared().layout.sourceRoot;
        if (!root.empty() && std::strncmp(file, root.c_str(), root.size()) == 0) file += root.size();
        // Names a shared compiler cache made relative to the build folder inside the checkout.
        while (std::strncmp(file, "../", 3) == 0 || std::strncmp(file, "./", 2) == 0) file += file[1] == '/' ? 2 : 3;
        report.add(file);
        report.add(" (line ");
        report.decimal(line);
        report.add(")\n");
        return;
    }
    // Frames without a position go to the console only, as the frame loop's handler does.
    Text console{lineBuffer, sizeof lineBuffer - 1};
    if (function) {
        console.add(function);
        console.add(" (");
        console.hex(pc);
        console.add(")");
    } else {
        console.hex(pc);
    }
    console.add("\n");
    writeAll(STDOUT_FILENO, console.data, console.size);
}

// Runs with other signals blocked, on the thread's signal stack if it has one, and does not
// return: _exit ends the process without running destructors or exit handlers, which could touch
// state the crash left broken.
void onFatalSignal(int signal, siginfo_t* info, void* context) {
    // A second thread that crashes meanwhile waits for the first to end the process.
    if (handling.exchange(1) != 0)
        for (;;) ::pause();
    // A fault inside this handler ends the process the ordinary way.
    for (int s : SIGNALS) ::signal(s, SIG_DFL);

    const Prepared& p = prepared();
    int count = StackTrace::addresses(addresses, StackTrace::MAX_FRAMES);
    // The unwinder passes through this handler first; the faulting frame is the one at the
    // context's address.
    int first = count;
    const uintptr_t faulting = contextAddress(context);
    for (int i = 0; i < count; ++i)
        if (addresses[i] == faulting) {
            first = i;
            break;
        }

    // One byte is held back for the line end put behind the text when the file is written.
    Text report{reportBuffer, sizeof reportBuffer - 1};
    // When the walk does not contain the context's address, `first` is still `count`: the faulting
    // address is reported alone and the loop after it does nothing.
    if (first == count && faulting != 0) StackTrace::positionsOf(faulting, onPosition, &report);
    for (int i = first; i < count; ++i) StackTrace::positionsOf(addresses[i], onPosition, &report);
    report.add("\nUncaught Error: ");
    addSignalText(report, signal, info);
    report.add(p.layout.closing);

    // Used by its length, not as a C string, so it needs no byte for a NUL; `path` below does.
    Text name{nameBuffer, sizeof nameBuffer};
    name.add(p.layout.namePrefix);
    addStamp(name);
    name.add(p.layout.nameSuffix);
    Text path{pathBuffer, sizeof pathBuffer - 1};
    // Joined without a separator, so layout.folder has to end in '/'.
    path.add(p.layout.folder);
    path.add(name.data, name.size);
    path.data[path.size] = '\0';

    bool written = false;
    // A folder that already exists will do. mkdir makes one level, so a missing parent leads to
    // the unwritten exit code.
    if (::mkdir(p.layout.folder.c_str(), 0755) == 0 || errno == EEXIST) {
        int fd = ::open(path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            report.data[report.size] = '\n';
            // A short write counts as failure, so the exit code reports a written log only for a
            // complete one.
            written = ::write(fd, report.data, report.size + 1) == static_cast<ssize_t>(report.size + 1);
            if (::close(fd) != 0) written = false;
        }
    }

    writeAll(STDOUT_FILENO, report.data, report.size);
    writeAll(STDOUT_FILENO, "\n", 1);
    Text saved{lineBuffer, sizeof lineBuffer};
    saved.add(written ? "Crash dump saved in " : "Crash dump could not be saved in ");
    saved.add(p.shownFolder);
    saved.add(name.data, name.size);
    saved.add("\n");
    writeAll(STDOUT_FILENO, saved.data, saved.size);
    ::_exit(written ? p.layout.exitCode : p.layout.unwrittenExitCode);
}
}  // namespace

// Marks the thread only on success, so a failed attempt can be repeated. The flag is per thread,
// as the setting made by sigaltstack is.
void CrashSignals::prepareThread() {
    if (threadPrepared) return;
    void* memory = ::mmap(nullptr, SIGNAL_STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = SIGNAL_STACK_SIZE;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, SIGNAL_STACK_SIZE);
        return;
    }
    threadPrepared = true;
}

void CrashSignals::install(const CrashLogLayout& layout) {
    Prepared& p = prepared();
    p.layout = layout;
    // For display only: "./crash/" becomes "crash/", and the current folder becomes an empty
    // string. The log itself is opened through layout.folder as given.
    std::string shown = std::filesystem::path(layout.folder).lexically_normal().generic_string();
    if (shown == ".") shown.clear();
    else if (!shown.empty() && shown.back() != '/') shown += '/';
    p.shownFolder = shown;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Seconds east of UTC, such as 3600 for one hour ahead. If the conversion fails the former
    // value stays, at first 0, which stamps names in UTC.
    if (::localtime_r(&now, &local)) p.utcOffsetSeconds = local.tm_gmtoff;

    StackTrace::prepare();
    // The unwinder sets itself up on first use; have that happen here and not in the handler.
    uintptr_t warm[4];
    StackTrace::addresses(warm, 4);
    prepareThread();

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_SIGINFO selects the three-argument handler that receives the address and context.
    // SA_ONSTACK moves it to the reserved stack, without which a stack overflow would leave it no
    // room to run.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (int s : SIGNALS) ::sigaction(s, &action, nullptr);
    p.installed = true;
}

bool CrashSignals::installed() { return prepared().installed; }
