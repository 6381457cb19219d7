// Linked into every test executable: headless defaults that hold however the test is started
// (ctest, a debugger, by hand). Values already in the environment win.
#include <cstdlib>

extern "C" const char* __asan_default_options() {
    // The software GL driver keeps allocations until exit; they are not ours to report.
    return "detect_leaks=0";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {
const bool headless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // ctest runs one test per core; the software rasteriser's own thread per core on top of that
    // buries the machine under hundreds of threads and slows every test.
    setenv("LP_NUM_THREADS", "2", 0);
    return true;
}();
}  // namespace
