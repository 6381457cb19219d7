#include "ApplicationMain.h"
#include "core/Log.h"
#include "sys/Alert.h"
#include "sys/StackTrace.h"
#include "sys/Window.h"

#include <exception>

// The last resort: an error before the crash handler exists (or one it could not handle) ends
// the program with a message box and exit code -1.
int main(int, char**) {
    int code = 0;
    try {
        code = ApplicationMain::main();
    } catch (...) {
        std::string text = "null";
        try {
            throw;
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {}
        for (const StackFrame& f : StackTrace::lastThrown())
            trace(f.hasPosition() ? f.file + " (line " + std::to_string(f.line) + ")" : f.text);
        Alert::show(text, "Error");
        Window::destroyCurrent();
        return 255;
    }
    Window::destroyCurrent();
    return code;
}
