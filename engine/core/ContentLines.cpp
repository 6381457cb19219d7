/*
 * Routes lines to the innermost taker on the current thread, else to the log; each taker restores
 * the one before it, so takers must end in reverse order.
 */
#include "core/ContentLines.h"

#include "core/Log.h"

namespace ContentLines {

namespace {
thread_local const Taken* taker = nullptr;
}

Taken::Taken(Sink sink, void* context) : sink_(sink), context_(context), previous_(taker) { taker = this; }

Taken::~Taken() { taker = previous_; }

const Taken* Taken::current() { return taker; }

void tell(const std::string& line, bool once) {
    if (taker) taker->take(line);
    else if (once) traceOnce(line);
    else trace(line);
}

void tellAgain(const std::string& line) {
    if (taker) taker->take(line);
}

}  // namespace ContentLines
