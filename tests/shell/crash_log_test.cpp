/*
 * Checks what is left behind when the game dies: the report's text, the log's file name, the exit
 * code, and the stack line that comes first. Crashes run in death tests, so a child process dies
 * while the parent reads the log it left in the crash folder. Exceptions go through Main::onCrash,
 * fatal signals through the handlers that Main::installCrashHandlers sets up. The fitting of the
 * game area to the stage is tested here as well.
 */
#include "Main.h"
#include "support/TestGameFolder.h"
#include "sys/StackTrace.h"
#include "sys/WallClock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(CrashLog, ReportLayout) {
    // One frame of each kind: a file below the source folder, which is printed relative to it; a
    // frame with text but no file, which is left out; and a file from elsewhere, which keeps its
    // full path.
    std::vector<StackFrame> stack(3);
    stack[0].file = std::string(GRIMTUNE_SOURCE_DIR) + "/source/PlayState.cpp";
    stack[0].line = 120;
    stack[1].text = "libc.so.6 (0x1234)";
    stack[2].file = "/usr/include/c++/12/functional";
    stack[2].line = 7;
    std::string report = Main::buildReport(stack, "boom");
    // rfind with position 0 looks at the start only, so a result of 0 means that the report begins
    // with this text.
    EXPECT_EQ(report.rfind("source/PlayState.cpp (line 120)\n/usr/include/c++/12/functional (line 7)\n"
                           "\nUncaught Error: boom\n",
                           0),
              0u)
        << report;
    // The hint: one sentence, an empty line, one closing line, no final line end.
    auto hint = report.substr(report.find("Uncaught Error: boom\n") + 21);
    // The hint starts after the 21 characters of "Uncaught Error: boom" and its line end.
    EXPECT_NE(hint.find("\n\n"), std::string::npos);
    EXPECT_NE(report.back(), '\n');
    EXPECT_EQ(Main::errorText(nullptr), "null");
}

TEST(CrashLog, FileNameFromTheLocalTime) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 4 is May. With tm_isdst at -1 mktime decides
    // on daylight saving itself. Since mktime reads the fields as local time, the expected name
    // holds in any time zone.
    t.tm_year = 2023 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 8;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 59;
    t.tm_isdst = -1;
    int64_t ms = static_cast<int64_t>(std::mktime(&t)) * 1000;
    WallClock::setFake([ms] { return ms; });
    EXPECT_EQ(Main::crashLogPath(), "./crash/VexelEngine_2023-05-08_14'03'59.txt");
    WallClock::clearFake();
}

namespace {
// Kept out of line so that it has a stack frame of its own. The constant below takes its line
// number by distance, so nothing may be put between the two; the same goes for the other crashing
// functions and their constants.
[[gnu::noinline]] void failDeepInside() { throw std::runtime_error("forced failure"); }
constexpr int failLine = __LINE__ - 1;

// onCrash has to end the process itself. Should it return, code 99 makes the expectation of code 1
// fail.
[[noreturn]] void crashNow() {
    try {
        failDeepInside();
    } catch (...) {
        Main::onCrash(std::current_exception());
    }
    std::_Exit(99);
}
}  // namespace

TEST(CrashLogDeathTest, WritesTheLogAndExitsWithOne) {
    TestGameFolder folder;
    fs::remove_all("crash");
    // The crash happens in a child process, so only its exit code, its error output and the files
    // it wrote can be checked from here.
    EXPECT_EXIT(crashNow(), ::testing::ExitedWithCode(1), "Uncaught Error: forced failure");
    ASSERT_TRUE(fs::is_directory("crash"));
    std::vector<fs::path> logs;
    for (auto& e : fs::directory_iterator("crash")) logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    // VexelEngine_YYYY-MM-DD_HH'MM'SS.txt
    const std::string name = logs[0].filename().string();
    // Each d stands for one digit. That works because the fixed parts of the name contain no d.
    const std::string shape = "VexelEngine_dddd-dd-dd_dd'dd'dd.txt";
    ASSERT_EQ(name.size(), shape.size()) << name;
    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0 : name[i] == shape[i])
            << name;
    std::ifstream in(logs[0]);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    // Innermost first: the line that threw comes before anything else.
    EXPECT_EQ(log.rfind("tests/shell/crash_log_test.cpp (line " + std::to_string(failLine) + ")\n", 0), 0u) << log;
    EXPECT_NE(log.find("\nUncaught Error: forced failure\n"), std::string::npos);
    // The report itself has no final line end, but the file does.
    EXPECT_EQ(log.back(), '\n');
}

TEST(CrashLogDeathTest, UnwritableFolderStillReportsAndExitsWithOne) {
    TestGameFolder folder;
    // A file where the folder should be: the log cannot be written, whoever runs the test.
    fs::remove_all("crash");
    folder.writeFile("crash", "not a folder");
    EXPECT_EXIT(crashNow(), ::testing::ExitedWithCode(1), "Uncaught Error: forced failure");
    // The handler must not have replaced the file that stood in its way.
    EXPECT_TRUE(fs::is_regular_file("crash"));
}

TEST(GameArea, FitsTheStageAtItsTighterSide) {
    struct Case {
        int stageW, stageH;
        double zoom;
        int w, h;
    };
    // The zoom is the smaller of stageW / 1280 and stageH / 720, and the stage divided by it gives
    // the size. For 1000 x 720 that is 0.78125, and 720 / 0.78125 = 921.6 comes out as 922.
    const Case cases[] = {
        {1280, 720, 1, 1280, 720},
        {1920, 1080, 1.5, 1280, 720},
        {1920, 1200, 1.5, 1280, 800},
        {1000, 720, 0.78125, 1280, 922},
    };
    for (const Case& c : cases) {
        Main m;
        m.fitToStage(c.stageW, c.stageH);
        EXPECT_DOUBLE_EQ(m.zoom, c.zoom);
        EXPECT_EQ(m.gameWidth, c.w);
        EXPECT_EQ(m.gameHeight, c.h);
    }
    // A zoom set beforehand stops the size from following the stage: 1920 / 2 would give 960, yet
    // 1280 x 720 stays.
    Main fixed;
    fixed.zoom = 2;
    fixed.fitToStage(1920, 1080);
    EXPECT_EQ(fixed.gameWidth, 1280);
    EXPECT_EQ(fixed.gameHeight, 720);
}

namespace {
// Ways to die that only these tests take; the sanitizers' own checks are off in them so that the
// fault itself reaches the handler.
volatile int* volatile nowhere = nullptr;
// Volatile, so that the compiler cannot work out the division in advance or see that the recursion
// has no end.
volatile int zero = 0;
volatile int seven = 7;
volatile bool deeper = true;

[[gnu::noinline, gnu::no_sanitize("undefined", "address")]] void touchNull() { *nowhere = 1; }
constexpr int touchNullLine = __LINE__ - 1;

[[gnu::noinline, gnu::no_sanitize("undefined")]] void divideByZero() {
    volatile int r = seven / zero;
    (void)r;
}
constexpr int divideLine = __LINE__ - 3;  // the division

[[gnu::noinline]] void abortHere() { std::abort(); }
constexpr int abortLine = __LINE__ - 1;

[[gnu::noinline]] void trapHere() { __builtin_trap(); }
constexpr int trapLine = __LINE__ - 1;

// The volatile array makes each call take up real stack, and the write after the inner call keeps
// that call from being turned into a loop, which would never overflow.
[[gnu::noinline]] void recurseForever(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (deeper) recurseForever(depth + 1);
    pad[1] = pad[0];
}

void overflowTheStack() { recurseForever(0); }

// Gives an empty string for no log as well as for more than one, so one check by the caller covers
// both.
std::string onlyCrashLog() {
    std::vector<fs::path> logs;
    if (fs::is_directory("crash"))
        for (auto& e : fs::directory_iterator("crash")) logs.push_back(e.path());
    if (logs.size() != 1) return "";
    std::ifstream in(logs[0]);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TEST(CrashSignalsDeathTest, FatalSignalsWriteTheCrashLogWithTheFaultingLineFirst) {
    struct Case {
        const char* name;
        void (*crash)();
        const char* error;
        int line;
    };
    const Case cases[] = {
        {"null access", touchNull, "Uncaught Error: SIGSEGV: invalid memory access at 0x0\n", touchNullLine},
        {"division by zero", divideByZero, "Uncaught Error: SIGFPE", divideLine},
        {"abort", abortHere, "Uncaught Error: SIGABRT", abortLine},
        {"illegal instruction", trapHere, "Uncaught Error: SIGILL", trapLine},
        {"stack overflow", overflowTheStack, "Uncaught Error: SIGSEGV", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGameFolder folder;
        fs::remove_all("crash");
        // The handlers are installed inside the child, which leaves the signal handling of the
        // test process itself alone.
        EXPECT_EXIT(
            {
                Main::installCrashHandlers();
                c.crash();
            },
            ::testing::ExitedWithCode(1), "");
        const std::string log = onlyCrashLog();
        ASSERT_FALSE(log.empty());
        // Innermost first: the first line of ours names the faulting line (an abort comes through
        // the C library's own frames before it).
        const size_t ours = log.find("tests/shell/crash_log_test.cpp (line ");
        ASSERT_NE(ours, std::string::npos) << log;
        // The match has to start a line; otherwise it could be the tail of a longer, unshortened
        // path.
        EXPECT_TRUE(ours == 0 || log[ours - 1] == '\n') << log;
        const std::string faulting = "tests/shell/crash_log_test.cpp (line " + std::to_string(c.line) + ")\n";
        if (c.line > 0) {
            EXPECT_EQ(log.compare(ours, faulting.size(), faulting), 0) << log;
        }
        // The two line ends demand an empty line between the stack and the error.
        EXPECT_NE(log.find("\n\n" + std::string(c.error)), std::string::npos) << log;
        EXPECT_EQ(log.substr(log.size() - Main::reportClosing().size() - 1), Main::reportClosing() + "\n");
    }
}

// With no log possible, the signal path ends with 255, unlike the exception path above, which
// still ends with 1.
TEST(CrashSignalsDeathTest, NoLogWhereTheFolderCannotBeMadeEndsWithTheLastResortCode) {
    TestGameFolder folder;
    fs::remove_all("crash");
    folder.writeFile("crash", "not a folder");
    EXPECT_EXIT(
        {
            Main::installCrashHandlers();
            touchNull();
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(fs::is_regular_file("crash"));
}
