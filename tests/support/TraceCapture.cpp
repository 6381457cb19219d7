/*
 * Wraps GoogleTest's stdout capture, which must be ended exactly once: the first read ends it and
 * keeps the text for later calls, and the destructor ends it if nothing else did.
 */
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

TraceCapture::TraceCapture() { ::testing::internal::CaptureStdout(); }

TraceCapture::~TraceCapture() { text(); }

std::string TraceCapture::text() {
    if (!done_) {
        text_ = ::testing::internal::GetCapturedStdout();
        done_ = true;
    }
    return text_;
}

bool TraceCapture::has(const std::string& fragment) { return text().find(fragment) != std::string::npos; }

int TraceCapture::lines() {
    const std::string& all = text();
    return static_cast<int>(std::count(all.begin(), all.end(), '\n'));
}
