/*
 * Cuts script source into a list of tokens that ends with a single Eof token. Lexer::tokenize
 * makes a Scanner for each call, and run() asks next() for one token at a time; next() skips
 * blanks and comments, then lets the first character choose between a number, a name, a string,
 * punctuation and an operator. The helpers share pos_, which they leave just past what they read,
 * and line_, which grows with each newline so that tokens and errors carry a line. Malformed input
 * throws at once, so a caller gets the whole list or nothing.
 */
#include "hscript/Lexer.h"

#include <cmath>

#include "core/StringTools.h"
#include "hscript/ScriptError.h"

namespace hscript {

namespace {

// Plain ASCII ranges, so the locale plays no part and a byte of 0x80 or above cannot be in a name.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

// Call only after isHex() has said yes: whatever is neither a digit nor a to f is taken as an
// upper-case letter. 'b' gives 11.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Longest first, so that ">>>=" is not read as ">>" and ">=".
constexpr std::string_view kOperators[] = {
    ">>>=", "...", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--",
    "+=",   "-=",  "*=",  "/=",  "%=",  "&=", "|=", "^=", "<<", ">>", "->", "=>", "+",
    "-",    "*",   "/",   "%",   "=",   "<",  ">",  "!",  "~",  "&",  "|",  "^"};

// Good for one pass. It keeps a view of the source, which must stay alive until run() returns; the
// tokens hold their own strings.
class Scanner {
public:
    Scanner(std::string_view source, int line) : src_(source), line_(line) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        while (true) {
            Token t = next();
            // Read before the move below, which gives the token's contents away.
            bool end = t.kind == TokenKind::Eof;
            out.push_back(std::move(t));
            if (end) return out;
        }
    }

private:
    // Past the end this gives '\0', so lookahead needs no bounds check. A zero byte in the source
    // looks the same, which is why loops ask atEnd() too.
    char peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }
    bool atEnd(size_t ahead = 0) const { return pos_ + ahead >= src_.size(); }

    // Stamps the line reached so far, so a token that may span lines has to be made before its
    // characters are read.
    Token make(TokenKind kind, std::string text = {}) {
        Token t;
        t.kind = kind;
        t.line = line_;
        t.text = std::move(text);
        return t;
    }

    void skipSpaceAndComments() {
        while (!atEnd()) {
            char c = peek();
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '/' && peek(1) == '/') {
                while (!atEnd() && peek() != '\n') ++pos_;
            } else if (c == '/' && peek(1) == '*') {
                // Kept so that the error points at the opening of the comment and not at the end
                // of the text.
                int startLine = line_;
                pos_ += 2;
                while (true) {
                    if (atEnd()) throw ScriptError(startLine, "Unterminated comment");
                    if (peek() == '*' && peek(1) == '/') {
                        pos_ += 2;
                        break;
                    }
                    if (peek() == '\n') ++line_;
                    ++pos_;
                }
            } else {
                return;
            }
        }
    }

    Token next() {
        skipSpaceAndComments();
        if (atEnd()) return make(TokenKind::Eof);
        char c = peek();
        // ".5" is a number, but a dot without a digit after it goes on to the operators and Dot
        // below.
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return number();
        if (isIdentStart(c)) {
            size_t start = pos_;
            while (!atEnd() && isIdentChar(peek())) ++pos_;
            // Keywords come out as Ident as well; the parser tells them apart by their text.
            return make(TokenKind::Ident, std::string(src_.substr(start, pos_ - start)));
        }
        if (c == '"' || c == '\'') return text(c);
        switch (c) {
            case '(':
                ++pos_;
                return make(TokenKind::POpen, "(");
            case ')':
                ++pos_;
                return make(TokenKind::PClose, ")");
            case '{':
                ++pos_;
                return make(TokenKind::BrOpen, "{");
            case '}':
                ++pos_;
                return make(TokenKind::BrClose, "}");
            case '[':
                ++pos_;
                return make(TokenKind::BkOpen, "[");
            case ']':
                ++pos_;
                return make(TokenKind::BkClose, "]");
            case ',':
                ++pos_;
                return make(TokenKind::Comma, ",");
            case ';':
                ++pos_;
                return make(TokenKind::Semicolon, ";");
            case ':':
                ++pos_;
                return make(TokenKind::Colon, ":");
            case '?':
                ++pos_;
                return make(TokenKind::Question, "?");
            default:
                break;
        }
        for (std::string_view op : kOperators) {
            if (src_.substr(pos_, op.size()) == op) {
                pos_ += op.size();
                return make(TokenKind::Op, std::string(op));
            }
        }
        // Tried after the operator table, so that "..." is not cut into three Dots.
        if (c == '.') {
            ++pos_;
            return make(TokenKind::Dot, ".");
        }
        // Without the cast a high byte could be negative where char is signed. Byte 0xE9 is shown
        // as "#233".
        unsigned char u = static_cast<unsigned char>(c);
        std::string shown = u >= 0x20 && u < 0x7F ? std::string(1, c) : "#" + std::to_string(u);
        throw ScriptError(line_, "Invalid character: '" + shown + "'");
    }

    // Reads an unsigned literal; a leading minus is an operator that the parser folds in.
    Token number() {
        size_t start = pos_;
        Token t = make(TokenKind::Const);
        // A hex digit must follow the prefix: "0xg" reads as the number 0 and then the name "xg".
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X') && isHex(peek(2))) {
            pos_ += 2;
            uint64_t value = 0;
            bool big = false;
            double asFloat = 0;
            while (!atEnd() && isHex(peek())) {
                int d = hexValue(peek());
                asFloat = asFloat * 16 + d;
                // Tested before each multiplication and never cleared, so a long literal stays big
                // even after `value` wraps; asFloat then supplies the result.
                if (value > 0xFFFFFFFFull) big = true;
                value = value * 16 + static_cast<uint64_t>(d);
                ++pos_;
            }
            // Catches the last digit, which the loop has not tested. 0x100000000 becomes a float
            // here, while 0xFFFFFFFF still fits and becomes the int -1.
            if (value > 0xFFFFFFFFull) big = true;
            // Colours are written as eight hex digits and mean the 32-bit pattern.
            t.value =
                big ? Dynamic(asFloat) : Dynamic(static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(value))));
            t.text = std::string(src_.substr(start, pos_ - start));
            return t;
        }
        bool isFloat = false;
        while (!atEnd() && isDigit(peek())) ++pos_;
        // The digit after the dot is required so that "0...5" gives 0, "..." and 5.
        if (peek() == '.' && isDigit(peek(1))) {
            isFloat = true;
            ++pos_;
            while (!atEnd() && isDigit(peek())) ++pos_;
        }
        // Without a digit after it, the "e" is left for the next token. The two characters skipped
        // are the "e" and either the sign or the first digit.
        if ((peek() == 'e' || peek() == 'E') &&
            (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
            isFloat = true;
            pos_ += 2;
            while (!atEnd() && isDigit(peek())) ++pos_;
        }
        std::string digits(src_.substr(start, pos_ - start));
        double d = std::strtod(digits.c_str(), nullptr);
        // 2147483647 is an int and 2147483648 a float. "1.0" and "1e3" stay floats although their
        // values are whole.
        if (!isFloat && d <= 2147483647.0) t.value = Dynamic(static_cast<int>(d));
        else t.value = Dynamic(d);
        t.text = std::move(digits);
        return t;
    }

    // The string ends at the same quote that opened it, so the other kind may stand inside
    // unescaped. Line breaks are allowed and kept.
    Token text(char quote) {
        Token t = make(TokenKind::Const);
        int startLine = line_;
        ++pos_;
        std::string out;
        while (true) {
            if (atEnd()) throw ScriptError(startLine, "Unterminated string");
            char c = peek();
            ++pos_;
            if (c == quote) break;
            if (c == '\n') ++line_;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd()) throw ScriptError(startLine, "Unterminated string");
            char e = peek();
            ++pos_;
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case '0':
                    out += '\0';
                    break;
                case 'x':
                case 'u': {
                    size_t count = e == 'x' ? 2 : 4;
                    uint32_t code = 0;
                    for (size_t i = 0; i < count; ++i) {
                        // At the end of the text peek() gives '\0', so a cut-off escape is
                        // reported here and not as an unterminated string.
                        if (!isHex(peek())) throw ScriptError(line_, "Invalid escape sequence \\" + std::string(1, e));
                        code = code * 16 + static_cast<uint32_t>(hexValue(peek()));
                        ++pos_;
                    }
                    StringTools::appendUtf8(out, code);
                    break;
                }
                case '\\':
                case '"':
                case '\'':
                case '$':
                    out += e;
                    break;
                default:
                    throw ScriptError(line_, "Invalid escape sequence \\" + std::string(1, e));
            }
        }
        t.value = Dynamic(std::move(out));
        // Only for error messages: the quotes are double whichever kind was written. It reads from
        // the value because `out` has been moved away.
        t.text = "\"" + t.value.asString() + "\"";
        return t;
    }

    std::string_view src_;
    size_t pos_ = 0;
    int line_;
};

}  // namespace

std::vector<Token> Lexer::tokenize(std::string_view source, int firstLine) { return Scanner(source, firstLine).run(); }

std::string Lexer::describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::Eof:
            // An Eof token is made with empty text, so it needs a name here.
            return "<eof>";
        case TokenKind::Const:
            return token.text;
        default:
            return token.text;
    }
}

}  // namespace hscript
