#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Dynamic.h"

namespace hscript {

enum class TokenKind : uint8_t {
    Eof,
    Const,  // number or text literal, in `value`
    Ident,  // names and keywords
    Op,     // operators, in `text`
    POpen,
    PClose,
    BrOpen,
    BrClose,
    BkOpen,
    BkClose,
    Comma,
    Semicolon,
    Dot,
    Colon,
    Question,
};

struct Token {
    TokenKind kind = TokenKind::Eof;
    int line = 1;
    std::string text;
    Dynamic value;
};

// Turns source text into tokens, counting lines from a given first line. Errors are ScriptError.
class Lexer {
public:
    static std::vector<Token> tokenize(std::string_view source, int firstLine);
    // The token as error messages quote it.
    static std::string describe(const Token& token);
};

}  // namespace hscript
