#pragma once

#include <string>

// Captures the trace lines (standard output) written while it lives; `text` ends the capture.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string text();
    bool has(const std::string& fragment);
    int lines();

private:
    std::string text_;
    bool done_ = false;
};
