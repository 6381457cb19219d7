/*
 * Feeds lines of up to and just over 1000 bytes to readableLine and compares the whole text that
 * comes back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ReadableLine.h"

TEST(ReadableLine, CutsLongLinesAfterWholeCharacters) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string line;
        std::string expected;
    };
    // The euro from byte 997 ends exactly at 1000 and stays; from 999 it would end at 1002, so it
    // is dropped.
    const Case cases[] = {
        {"", ""},
        {std::string(1000, 'x'), std::string(1000, 'x')},
        {std::string(1001, 'x'), std::string(1000, 'x') + ellipsis},
        // The limit falls inside a character, which goes whole.
        {std::string(999, 'x') + euro + "y", std::string(999, 'x') + ellipsis},
        {std::string(997, 'x') + euro + "y", std::string(997, 'x') + euro + ellipsis},
    };
    for (const Case& c : cases) EXPECT_EQ(readableLine(c.line), c.expected) << c.line.size();
}
