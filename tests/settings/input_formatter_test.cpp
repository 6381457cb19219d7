/*
 * Checks the text shown for a key code, first by direct calls over a table of codes, then through
 * the reflected static function.
 */
#include "InputFormatter.h"

#include "core/Reflect.h"
#include "core/Type.h"

#include <gtest/gtest.h>

TEST(InputFormatter, KeyNames) {
    struct Case {
        int key;
        const char* text;
    };
    // Codes next to a gap sit beside their neighbours, such as 123 and 124 or 300 to 302, so a
    // range that is one too wide shows up. A code without a name gives "---", while -2 gives
    // "Any".
    const Case cases[] = {
        {-1, "---"},   {-2, "Any"},        {-3, "---"},    {0, "---"},   {7, "---"},     {8, "BckSpc"},
        {9, "Tab"},    {13, "Enter"},      {17, "Ctrl"},   {18, "Alt"},  {20, "Caps"},   {27, "Escape"},
        {32, "Space"}, {33, "PgUp"},       {34, "PgDown"}, {37, "Left"}, {46, "Delete"}, {48, "0"},
        {57, "9"},     {65, "A"},          {87, "W"},      {90, "Z"},    {96, "#0"},     {105, "#9"},
        {106, "#*"},   {107, "#+"},        {108, "---"},   {109, "#-"},  {110, "#."},    {111, "---"},
        {112, "F1"},   {121, "F10"},       {123, "F12"},   {124, "---"}, {185, "---"},   {186, ";"},
        {187, "Plus"}, {188, ","},         {189, "Minus"}, {190, "."},   {191, "Slash"}, {192, "`"},
        {219, "["},    {220, "Backslash"}, {221, "]"},     {222, "'"},   {300, "---"},   {301, "PrtScrn"},
        {302, "---"},  {100000, "---"},
    };
    for (const Case& c : cases) EXPECT_EQ(InputFormatter::getKeyName(c.key), c.text) << c.key;
}

TEST(InputFormatter, ByName) {
    Dynamic fn;
    ASSERT_TRUE(Reflect::readStatic(Type::resolveClass("InputFormatter"), "getKeyName", fn));
    // The argument is cut to an int, not rounded: 27.9 becomes 27, which is Escape.
    EXPECT_EQ(fn.call({Dynamic(27.9)}), Dynamic("Escape"));
}
