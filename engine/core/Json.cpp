#include "core/Json.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <deque>
#include <iterator>
#include <vector>

#include "core/Reflect.h"
#include "core/Std.h"
#include "core/StringTools.h"

namespace Json {

namespace {

// Nesting beyond this is refused: content is outside input and recursion must stay bounded.
constexpr int MAX_DEPTH = 512;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonResult run() {
        JsonResult result;
        skipSpace();
        Dynamic value;
        if (parseValue(value, 0)) {
            skipSpace();
            if (pos_ < text_.size()) fail("Unexpected text after the value");
        }
        if (!error_.empty()) {
            result.error = error_;
            locate(result);
            return result;
        }
        result.value = std::move(value);
        return result;
    }

private:
    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
            errorPos_ = pos_;
        }
        return false;
    }

    void locate(JsonResult& result) const {
        int line = 1, column = 1;
        for (size_t i = 0; i < errorPos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        result.line = line;
        result.column = column;
        result.error += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    void skipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return fail("Invalid value");
        pos_ += word.size();
        return true;
    }

    bool parseValue(Dynamic& out, int depth) {
        if (depth > MAX_DEPTH) return fail("Nesting too deep");
        if (pos_ >= text_.size()) return fail("Unexpected end of text");
        char c = text_[pos_];
        switch (c) {
            case '{':
                return parseObject(out, depth);
            case '[':
                return parseArray(out, depth);
            case '"': {
                std::string s;
                if (!parseString(s)) return false;
                out = Dynamic(std::move(s));
                return true;
            }
            case 't':
                out = true;
                return literal("true");
            case 'f':
                out = false;
                return literal("false");
            case 'n':
                out = Dynamic();
                return literal("null");
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(out);
                return fail(std::string("Invalid character '") + c + "'");
        }
    }

    bool parseObject(Dynamic& out, int depth) {
        ++pos_;
        out = Dynamic::object();
        DynObject& obj = out.asObject();
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') return fail("Expected a key");
            std::string key;
            if (!parseString(key)) return false;
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') return fail("Expected ':'");
            ++pos_;
            skipSpace();
            Dynamic value;
            if (!parseValue(value, depth + 1)) return false;
            obj.set(key, std::move(value));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("Expected ',' or '}'");
        }
    }

    bool parseArray(Dynamic& out, int depth) {
        ++pos_;
        out = Dynamic::array();
        DynArray& arr = out.asArray();
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        // The values gather in a list kept per depth and move into the array at its final size:
        // a chart is mostly arrays of three or four values, and growing each one step by step
        // cost more allocations than its values.
        while (scratch_.size() <= static_cast<size_t>(depth)) scratch_.emplace_back();
        std::vector<Dynamic>& items = scratch_[static_cast<size_t>(depth)];
        items.clear();
        while (true) {
            skipSpace();
            Dynamic value;
            if (!parseValue(value, depth + 1)) return false;
            items.push_back(std::move(value));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                arr.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
                items.clear();
                return true;
            }
            return fail("Expected ',' or ']'");
        }
    }

    bool hex4(uint32_t& out) {
        if (pos_ + 4 > text_.size()) return fail("Invalid \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<uint32_t>(c - 'A' + 10);
            else return fail("Invalid \\u escape");
        }
        return true;
    }

    bool parseString(std::string& out) {
        ++pos_;
        while (true) {
            if (pos_ >= text_.size()) return fail("Unterminated string");
            char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) {
                --pos_;
                return fail("Control character in string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return fail("Unterminated string");
            char e = text_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                        size_t save = pos_;
                        pos_ += 2;
                        uint32_t low;
                        if (!hex4(low)) return false;
                        if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        else pos_ = save;
                    }
                    StringTools::appendUtf8(out, cp);
                    break;
                }
                default:
                    --pos_;
                    return fail("Invalid escape");
            }
        }
    }

    bool parseNumber(Dynamic& out) {
        size_t start = pos_;
        bool integral = true;
        if (text_[pos_] == '-') ++pos_;
        if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
            return fail("Invalid number");
        if (text_[pos_] == '0') {
            ++pos_;
        } else {
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            integral = false;
            ++pos_;
            if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
                return fail("Invalid number");
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
                return fail("Invalid number");
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        }
        std::string_view number = text_.substr(start, pos_ - start);
        if (integral) {
            int64_t v = 0;
            auto res = std::from_chars(number.data(), number.data() + number.size(), v);
            if (res.ec == std::errc() && v >= INT32_MIN && v <= INT32_MAX) {
                out = Dynamic(static_cast<int>(v));
                return true;
            }
        }
        double d = 0;
        auto res = std::from_chars(number.data(), number.data() + number.size(), d);
        if (res.ec == std::errc::result_out_of_range) d = number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        out = Dynamic(d);
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    // Per depth of array nesting (a deque: a deeper level never moves a shallower one's list).
    std::deque<std::vector<Dynamic>> scratch_;
    std::string error_;
    size_t errorPos_ = 0;
};

void quote(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* digits = "0123456789abcdef";
                    out += "\\u00";
                    out += digits[(c >> 4) & 0xF];
                    out += digits[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

class Printer {
public:
    Printer(std::string_view indent, bool pretty, bool keepFloatPoint = false)
        : indent_(indent), pretty_(pretty), keepFloatPoint_(keepFloatPoint) {}

    void value(const Dynamic& v, int depth) {
        using K = Dynamic::Kind;
        if (depth > MAX_DEPTH) {
            out += "null";
            return;
        }
        switch (v.kind()) {
            case K::Null:
                out += "null";
                return;
            case K::Bool:
                out += v.asBool() ? "true" : "false";
                return;
            case K::Int:
                out += std::to_string(v.asInt());
                return;
            case K::Float: {
                double d = v.asFloat();
                if (!std::isfinite(d)) {
                    out += "null";
                    return;
                }
                std::string text = Std::formatFloat(d);
                if (keepFloatPoint_ && text.find_first_of(".e") == std::string::npos) text += ".0";
                out += text;
                return;
            }
            case K::String:
                quote(out, v.asString());
                return;
            case K::Array: {
                const DynArray& a = v.asArray();
                open('[');
                for (size_t i = 0; i < a.size(); ++i) {
                    item(i, depth);
                    value(a[i], depth + 1);
                }
                close(']', a.empty(), depth);
                return;
            }
            case K::Object: {
                const auto& entries = v.asObject().entries();
                open('{');
                for (size_t i = 0; i < entries.size(); ++i) member(i, entries[i].first, entries[i].second, depth);
                close('}', entries.empty(), depth);
                return;
            }
            case K::Map: {
                const auto& entries = v.asMap().entries();
                open('{');
                for (size_t i = 0; i < entries.size(); ++i)
                    member(i, entries[i].first.toString(), entries[i].second, depth);
                close('}', entries.empty(), depth);
                return;
            }
            case K::Instance: {
                if (ListView::of(v) || MapView::of(v)) {
                    value(Reflect::plainValue(v), depth);
                    return;
                }
                std::vector<std::string> names = Reflect::fields(v);
                open('{');
                for (size_t i = 0; i < names.size(); ++i) member(i, names[i], Reflect::field(v, names[i]), depth);
                close('}', names.empty(), depth);
                return;
            }
            case K::EnumValue:
                out += std::to_string(v.asEnumValue().index);
                return;
            case K::Function:
                out += "\"<fun>\"";
                return;
            case K::Class:
            case K::Enum:
                out += "null";
                return;
        }
    }

    std::string out;

private:
    void newline(int depth) {
        out += '\n';
        for (int i = 0; i < depth; ++i) out += indent_;
    }
    void open(char bracket) { out += bracket; }
    void close(char bracket, bool empty, int depth) {
        if (pretty_ && !empty) newline(depth);
        out += bracket;
    }
    void item(size_t i, int depth) {
        if (i) out += ',';
        if (pretty_) newline(depth + 1);
    }
    void member(size_t i, const std::string& key, const Dynamic& v, int depth) {
        item(i, depth);
        quote(out, key);
        out += pretty_ ? ": " : ":";
        value(v, depth + 1);
    }

    std::string_view indent_;
    bool pretty_;
    bool keepFloatPoint_;
};

}  // namespace

JsonResult parse(std::string_view text) { return Parser(text).run(); }

std::string stringify(const Dynamic& value) {
    Printer p("", false);
    p.value(value, 0);
    return std::move(p.out);
}

std::string stringifyPretty(const Dynamic& value, std::string_view indent, bool keepFloatPoint) {
    Printer p(indent, true, keepFloatPoint);
    p.value(value, 0);
    return std::move(p.out);
}

std::string_view cutAfterLastBrace(std::string_view text) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    while (!text.empty() && text.back() != '}') text.remove_suffix(1);
    return text;
}

}  // namespace Json
