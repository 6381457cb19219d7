// Inline code sent by a mod's script, parsed the way the interpreter host parses it (type
// annotations allowed). Any text either parses or raises the parser's own error; nothing else may
// escape, and a tree that parsed must be safe to throw away.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hscript/Parser.h"
#include "hscript/ScriptError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hscript::Parser parser;
    parser.line = 1;
    parser.allowTypes = true;
    try {
        (void)parser.parseString(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const hscript::ScriptError&) {}
    return 0;
}
