/*
 * Turns JSON text into Dynamic values and Dynamic values back into JSON text. Parsing is one
 * forward pass by recursive descent: the methods share one read position and one error slot, and
 * once a step reports an error the whole parse ends with it. Values travel through `put`
 * callbacks, so the caller decides where each Dynamic is built. Printing walks a Dynamic the same
 * way, appending to a single string, compact or indented. Both directions count depth against the
 * same limit: the parser fails beyond it, the printer writes null. Trimming text after its last
 * brace is a separate step that callers run themselves.
 */
#include "core/Json.h"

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

// Holds the state of one parse. Each method expects `pos_` at the first character of what it reads
// and leaves it just past that on success. An instance serves one run, as neither the position nor
// the error is reset.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonResult run() {
        JsonResult result;
        skipSpace();
        Dynamic value;
        // The callback replaces the empty `value` with one built from whatever arguments the
        // parser passes, which may be none for null.
        if (parseValue([&](auto&&... made) { value = Dynamic(std::forward<decltype(made)>(made)...); }, 0)) {
            skipSpace();
            // The result of fail is not needed here: the test of `error_` below catches this case
            // together with a failed parseValue. So "1 2" is an error, not 1.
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
    // Keeps only the first error and its position, since that is the closest to the cause. It
    // returns false so that a caller can report and leave in one statement.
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
        const char* const data = text_.data();
        size_t at = pos_;
        while (at < text_.size() && (data[at] == ' ' || data[at] == '\t' || data[at] == '\n' || data[at] == '\r')) ++at;
        pos_ = at;
    }

    // The substr is cut at the end of the text, so a truncated "tru" simply compares unequal. What
    // follows the word is left to the caller: in "truex" the x fails there as an unexpected
    // separator or trailing text. On a mismatch `pos_` stays on the first letter, where the error
    // belongs.
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return fail("Invalid value");
        pos_ += word.size();
        return true;
    }

    // A value other than a container as read, before it becomes a Dynamic: it is then built in
    // the place that keeps it. Only the field of its kind is set.
    struct Plain {
        // Tells which field below may be read; for Null none is set. A `text` view points into the
        // parsed text or into `decoded_`, so it must be handed on before another escaped string is
        // read.
        Dynamic::Kind kind;
        bool flag;
        int32_t integer;
        double number;
        std::string_view text;
    };

    // Hands a plain value to `put` as a Dynamic's constructor arguments.
    template <class Put> static void putPlain(Put& put, const Plain& p) {
        switch (p.kind) {
            case Dynamic::Kind::Bool:
                put(p.flag);
                break;
            case Dynamic::Kind::Int:
                put(static_cast<int>(p.integer));
                break;
            case Dynamic::Kind::Float:
                put(p.number);
                break;
            case Dynamic::Kind::String:
                put(p.text);
                break;
            // Null arrives here and passes no arguments, which makes a default Dynamic.
            default:
                put();
                break;
        }
    }

    // Reads the value here and hands it to `put` as a Dynamic's constructor arguments, so that it
    // is built in the place that keeps it rather than moved there.
    template <class Put> bool parseValue(Put&& put, int depth) {
        // The outermost value has depth 0. A container at depth 512 is still accepted, but a value
        // inside it would be at 513 and fails.
        if (depth > MAX_DEPTH) return fail("Nesting too deep");
        // parsePlain reads the current character without a check of its own, so the end of the
        // text has to be ruled out first.
        if (pos_ >= text_.size()) return fail("Unexpected end of text");
        if (text_[pos_] == '{') {
            std::shared_ptr<DynObject> obj;
            // The container is complete before `put` sees it, so a failure inside leaves nothing
            // half-read in the parent.
            if (!parseObject(obj, depth)) return false;
            put(std::move(obj));
            return true;
        }
        if (text_[pos_] == '[') {
            std::shared_ptr<DynArray> arr;
            if (!parseArray(arr, depth)) return false;
            put(std::move(arr));
            return true;
        }
        Plain p;
        if (!parsePlain(p)) return false;
        putPlain(put, p);
        return true;
    }

    // At a value that is not an array or object.
    bool parsePlain(Plain& out) {
        // Needs `pos_` inside the text; both callers test that. A closing bracket after a trailing
        // comma, as in "[1,]", also lands here and is refused as an invalid character.
        const char c = text_[pos_];
        switch (c) {
            case '"':
                out.kind = Dynamic::Kind::String;
                return parseString(out.text);
            case 't':
                out.kind = Dynamic::Kind::Bool;
                out.flag = true;
                return literal("true");
            case 'f':
                out.kind = Dynamic::Kind::Bool;
                out.flag = false;
                return literal("false");
            case 'n':
                out.kind = Dynamic::Kind::Null;
                return literal("null");
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(out);
                return fail(std::string("Invalid character '") + c + "'");
        }
    }

    // Values of arrays and members of objects gather in lists kept per depth and move into their
    // container at its final size: growing each container step by step cost more allocations
    // than its values. A deque: a deeper level never moves a shallower one's list.
    template <class T> static std::vector<T>& scratchAt(std::deque<std::vector<T>>& lists, int depth) {
        while (lists.size() <= static_cast<size_t>(depth)) lists.emplace_back();
        std::vector<T>& list = lists[static_cast<size_t>(depth)];
        // Clearing keeps the capacity, so later containers at the same depth reuse the storage of
        // earlier ones.
        list.clear();
        return list;
    }

    // Reads members until the closing brace. Repeated keys are not looked for here: each pair goes
    // to `assign` in text order. A comma must be followed by another key, so {"a":1,} fails with
    // "Expected a key".
    bool parseObject(std::shared_ptr<DynObject>& out, int depth) {
        ++pos_;
        out = std::make_shared<DynObject>();
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        std::vector<std::pair<std::string, Dynamic>>& members = scratchAt(members_, depth);
        while (true) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') return fail("Expected a key");
            std::string_view key;
            if (!parseString(key)) return false;
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') return fail("Expected ':'");
            ++pos_;
            skipSpace();
            // Copied before the value is read: an escaped key is in the buffer the next string reuses.
            std::string name(key);
            // Builds key and value in place at the end of the list. It moves `name` away, so it
            // may run only once per member, which holds because parseValue calls `put` at most
            // once.
            auto put = [&](auto&&... made) {
                members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(name)),
                                     std::forward_as_tuple(std::forward<decltype(made)>(made)...));
            };
            if (!parseValue(put, depth + 1)) return false;
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                out->assign(members);
                members.clear();
                return true;
            }
            return fail("Expected ',' or '}'");
        }
    }

    // Arrays of a few plain values (a chart's note rows: most of its values) are read onto the
    // stack and built in storage of their final size. At anything else (a container, an escaped
    // string, a longer array) the array goes on through the list kept for its depth.
    static constexpr size_t PLAIN_ROW = 8;

    // Tries the short form first and falls back to the list when the array does not fit it. An
    // array of exactly 8 plain values still ends in the loop, at its ']'. With 9, the loop stops
    // after the eighth comma and parseItems continues with the ninth value.
    bool parseArray(std::shared_ptr<DynArray>& out, int depth) {
        ++pos_;
        out = std::make_shared<DynArray>();
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        Plain row[PLAIN_ROW];
        size_t count = 0;
        bool afterValue = false;
        // The depth test sends arrays at the limit to parseItems, where parseValue refuses their
        // values. Without it, plain values would get through one level deeper than containers do.
        while (depth < MAX_DEPTH && count < PLAIN_ROW) {
            skipSpace();
            // The end of the text also leaves the loop, so that parseValue reports it.
            if (pos_ >= text_.size() || text_[pos_] == '[' || text_[pos_] == '{') break;
            if (!parsePlain(row[count])) return false;
            // Comparing addresses tells a decoded string from one that views the text. The loop
            // stops at the first decoded one, so at most the last entry of `row` depends on the
            // buffer.
            if (row[count].kind == Dynamic::Kind::String && !decoded_.empty() &&
                row[count].text.data() == decoded_.data()) {
                // Decoded into a buffer the next string reuses: it goes to the list now.
                afterValue = true;
                // The value counts as read but its separator does not, which is what `afterValue`
                // tells parseItems. On the other ways out of the loop the next thing due is a
                // value.
                ++count;
                break;
            }
            ++count;
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                out->reserve(count);
                auto put = [&](auto&&... made) { out->emplace_back(std::forward<decltype(made)>(made)...); };
                for (size_t i = 0; i < count; ++i) putPlain(put, row[i]);
                return true;
            }
            return fail("Expected ',' or ']'");
        }
        std::vector<Dynamic>& items = scratchAt(items_, depth);
        auto put = [&](auto&&... made) { items.emplace_back(std::forward<decltype(made)>(made)...); };
        // The values already read go in first, to keep the array's order and to use a decoded
        // string before parseItems can overwrite the buffer.
        for (size_t i = 0; i < count; ++i) putPlain(put, row[i]);
        if (!parseItems(items, depth, afterValue)) return false;
        // Moves the values one by one rather than handing over the vector, so the list keeps its
        // storage for the next array at this depth.
        out->assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        items.clear();
        return true;
    }

    // The rest of an array's values; `afterValue` when the last value is read and its separator
    // is next.
    bool parseItems(std::vector<Dynamic>& items, int depth, bool afterValue) {
        auto put = [&](auto&&... made) { items.emplace_back(std::forward<decltype(made)>(made)...); };
        while (true) {
            if (!afterValue) {
                skipSpace();
                if (!parseValue(put, depth + 1)) return false;
            }
            // Only the first round may skip reading a value; after that each separator must be
            // followed by one.
            afterValue = false;
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("Expected ',' or ']'");
        }
    }

    // Reads exactly four hex digits of either case, so the result lies between 0 and 0xFFFF:
    // "00e9" gives 0xE9.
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

    // `out` views the text itself when the string holds no escape, else the decoded copy in
    // `decoded_`, which the next such string overwrites.
    bool parseString(std::string_view& out) {
        // Steps over the opening quote, then scans for the closing one without copying. Only an
        // escape, a control character or the end of the text leaves the scan for the slower path.
        ++pos_;
        const char* const data = text_.data();
        size_t at = pos_;
        while (at < text_.size()) {
            // Compared as unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed
            // char and pass for control characters.
            const unsigned char c = static_cast<unsigned char>(data[at]);
            if (c == '"') {
                out = text_.substr(pos_, at - pos_);
                pos_ = at + 1;
                return true;
            }
            if (c == '\\' || c < 0x20) break;
            ++at;
        }
        // Keeps the part already scanned; decodeString appends the rest from the character that
        // stopped the scan and reports any error there.
        decoded_.assign(text_.substr(pos_, at - pos_));
        pos_ = at;
        if (!decodeString(decoded_)) return false;
        out = decoded_;
        return true;
    }

    // Appends to `out` up to and including the closing quote's position, copying bytes outside
    // escapes unchanged. It does not check that they form valid UTF-8.
    bool decodeString(std::string& out) {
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

    // Checks the JSON grammar and gathers the digits in one pass. For "-12.50e1" the mantissa is
    // 1250 and the scale -2 + 1 = -1, so the result is -(1250 / 10) = -125, a Float because it was
    // written with a point. In "01" the number ends after the 0 and the caller fails on the 1.
    bool parseNumber(Plain& out) {
        const char* const data = text_.data();
        const size_t size = text_.size();
        auto digitAt = [&](size_t at) { return at < size && data[at] >= '0' && data[at] <= '9'; };
        const size_t start = pos_;
        size_t at = pos_;
        auto invalid = [&] {
            pos_ = at;
            return fail("Invalid number");
        };
        const bool negative = data[at] == '-';
        if (negative) ++at;
        if (!digitAt(at)) return invalid();
        // The digits as one integer (exact while there are at most 19 of them) and the power of
        // ten that scales it; `magnitude` places the first significant digit, for telling an
        // overflow from an underflow.
        uint64_t mantissa = 0;
        int64_t digits = 0, scale = 0, magnitude = 0;
        bool integral = true;
        if (data[at] == '0') {
            ++at;
        } else {
            // Beyond 19 digits the mantissa may wrap around. That does no harm, as the tests on
            // `digits` below then ignore it and from_chars reads the text again.
            for (; digitAt(at); ++at, ++digits) mantissa = mantissa * 10 + static_cast<uint64_t>(data[at] - '0');
            magnitude = digits;
        }
        if (at < size && data[at] == '.') {
            integral = false;
            ++at;
            if (!digitAt(at)) return invalid();
            for (; digitAt(at); ++at) {
                // Zeros before the first significant digit only shift the scale. In 0.0025 they
                // bring `magnitude` to -2, then 25 is read and the scale ends at -4: 25 / 10^4.
                if (digits == 0 && data[at] == '0') {
                    --magnitude;
                } else {
                    mantissa = mantissa * 10 + static_cast<uint64_t>(data[at] - '0');
                    ++digits;
                }
                --scale;
            }
        }
        if (at < size && (data[at] == 'e' || data[at] == 'E')) {
            integral = false;
            ++at;
            bool down = false;
            if (at < size && (data[at] == '+' || data[at] == '-')) down = data[at++] == '-';
            if (!digitAt(at)) return invalid();
            // Stops growing once it reaches 10^9 but still consumes the digits, so an absurdly
            // long exponent cannot overflow and the number is still read to its end.
            int64_t exponent = 0;
            for (; digitAt(at); ++at)
                if (exponent < 1000000000) exponent = exponent * 10 + (data[at] - '0');
            scale += down ? -exponent : exponent;
            magnitude += down ? -exponent : exponent;
        }
        pos_ = at;
        const std::string_view number = text_.substr(start, pos_ - start);

        // An integer of up to 18 digits is exact; so are digits below 2^53 and a power of ten up
        // to 10^22, so one multiplication or division rounds once, to the double from_chars
        // gives. Anything else (long integers become Float) goes to from_chars.
        if (integral && digits <= 18) {
            // At 18 digits or fewer the mantissa fits a signed 64-bit integer. 2147483647 becomes
            // an Int, while 2147483648 falls through to the Float branch. "-0" becomes Int 0,
            // whereas "-0.0" keeps its sign as a Float.
            const int64_t v = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
            if (v >= INT32_MIN && v <= INT32_MAX) {
                out.kind = Dynamic::Kind::Int;
                out.integer = static_cast<int32_t>(v);
                return true;
            }
        }
        static constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        // The bounds on the scale also keep the index within the 23 entries of the table.
        if (digits <= 19 && mantissa <= (uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
            double d = static_cast<double>(mantissa);
            d = scale < 0 ? d / POWERS[-scale] : d * POWERS[scale];
            out.kind = Dynamic::Kind::Float;
            out.number = negative ? -d : d;
            return true;
        }
        double d = 0;
        // from_chars leaves `d` untouched when the value is out of range, so it is set by hand.
        // For 1e400 `magnitude` is 401, which gives infinity; for 1e-400 it is -399, which gives
        // zero.
        auto res = std::from_chars(number.data(), number.data() + number.size(), d);
        // Out of range is too large (infinite) or too small to tell from zero.
        if (res.ec == std::errc::result_out_of_range) d = (magnitude > 0 ? HUGE_VAL : 0.0) * (negative ? -1 : 1);
        out.kind = Dynamic::Kind::Float;
        out.number = d;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    // One list for each depth reached so far, indexed by depth; the same goes for `members_`.
    std::deque<std::vector<Dynamic>> items_;
    std::deque<std::vector<std::pair<std::string, Dynamic>>> members_;
    std::string decoded_;
    // Empty means that nothing has failed, which is what run tests.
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

// Collects the text of one value in `out`. It keeps only a view of the indent, so the caller's
// string must outlive the printer.
class Printer {
public:
    Printer(std::string_view indent, bool pretty, bool keepFloatPoint = false)
        : indent_(indent), pretty_(pretty), keepFloatPoint_(keepFloatPoint) {}

    void value(const Dynamic& v, int depth) {
        using K = Dynamic::Kind;
        // Bounds the recursion, which matters for a value that contains itself.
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
                // JSON has no form for NaN or infinity. A number such as 1e400, read as infinity,
                // is therefore written back as null.
                if (!std::isfinite(d)) {
                    out += "null";
                    return;
                }
                std::string text = Std::formatFloat(d);
                // The parser makes an Int of "3", so a Float whose text has neither point nor
                // exponent gets ".0" to be read back as a Float. Text with an "e" already reads as
                // one, and a suffix there would break the number.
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
                // JSON keys must be strings, so each key is written in its text form. The output
                // looks like any object, and parsing it gives an object rather than a map.
                const auto& entries = v.asMap().entries();
                open('{');
                for (size_t i = 0; i < entries.size(); ++i)
                    member(i, entries[i].first.toString(), entries[i].second, depth);
                close('}', entries.empty(), depth);
                return;
            }
            case K::Instance: {
                // A view is printed as the plain value it stands for, at the same depth since it
                // adds no nesting.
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
                // Only the index is written, so parsing gives back an Int with no trace of the
                // enum.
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
        // An empty container stays on one line, as [] or {}.
        if (pretty_ && !empty) newline(depth);
        out += bracket;
    }
    // The comma goes before every item but the first, so none trails. With a two-space indent,
    // [1,2] comes out as "[", "  1,", "  2" and "]" on four lines.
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
    // `out` is a member of the local printer, so a plain return would copy it; the move avoids
    // that.
    return std::move(p.out);
}

std::string stringifyPretty(const Dynamic& value, std::string_view indent, bool keepFloatPoint) {
    Printer p(indent, true, keepFloatPoint);
    p.value(value, 0);
    return std::move(p.out);
}

// Drops white space at both ends, then everything after the last '}', such as padding behind an
// object. Text without a '}' comes back empty, even an array such as [1,2]. The braces are not
// matched, so a '}' within the trailing part counts as the last one. The result views the caller's
// text and is valid only as long as that is.
std::string_view cutAfterLastBrace(std::string_view text) {
    // The range from tab to carriage return also takes in vertical tab and form feed, which the
    // parser does not skip as space.
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    while (!text.empty() && text.back() != '}') text.remove_suffix(1);
    return text;
}

}  // namespace Json
