#pragma once

#include <string>

// Lines about content a lookup did not find or could not read. They go to the log, unless a
// caller that knows who asked for the content (a script's host function) takes them while it
// runs, so that the line can say which script's call it is about.
namespace ContentLines {

// Takes the lines told while it lives; the innermost one takes them. A plain function and its
// context, so that taking costs a host call nothing.
class Taken {
public:
    using Sink = void (*)(void* context, const std::string& line);
    Taken(Sink sink, void* context);
    ~Taken();
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;

    // The taker of the lines now, if any.
    static const Taken* current();
    void take(const std::string& line) const { sink_(context_, line); }

private:
    Sink sink_;
    void* context_;
    const Taken* previous_;
};

// The line to whoever takes lines now, else to the log (only the first time with `once`).
void tell(const std::string& line, bool once = false);
// A line about content found missing before and answered from a cache: said again only to a
// taker, which knows whether its caller heard it already.
void tellAgain(const std::string& line);

}  // namespace ContentLines
