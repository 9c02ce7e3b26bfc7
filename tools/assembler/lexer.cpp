// Splits assembly text into tokens and reads literals.
#include "lexer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <limits>

namespace kasm {
namespace {

[[noreturn]] void failAt(const std::string& file, int line, const std::string& message) {
    throw Error(file + ':' + std::to_string(line) + ": " + message);
}

bool isOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordCharacter(char c) { return (c & 0x80) || std::isalnum(c) || isOneOf(c, "_$/.<>[]"); }

// As class files spell a character: zero takes two bytes.
void appendCharacter(std::string& text, unsigned code) {
    const auto append = [&](unsigned byte) { text += static_cast<char>(byte); };
    if (code != 0 && code < 0x80) return append(code);
    if (code < 0x800) {
        append(0xC0 | code >> 6);
    } else {
        append(0xE0 | code >> 12);
        append(0x80 | (code >> 6 & 0x3F));
    }
    append(0x80 | (code & 0x3F));
}

class Lexer {
  public:
    explicit Lexer(const Source& source) : source_(source), rest_(source.text) {}

    Token next() {
        skipBlanks();
        if (rest_.empty()) return {Token::kEnd, "", line_};
        const char first = rest_.front();
        if (first == '"') return {Token::kString, quoted(), line_};
        if (first == '\'') return {Token::kNumber, character(), line_};
        if (isDigit(first) || first == '-' || first == '+') return {Token::kNumber, run(true), line_};
        if (isWordCharacter(first)) return {Token::kWord, run(false), line_};
        if (!isOneOf(first, "{}(),:=#")) fail(std::string("stray '") + first + "'");
        return {Token::kPunctuation, take(1), line_};
    }

  private:
    [[noreturn]] void fail(const std::string& message) const { failAt(source_.name, line_, message); }

    std::string take(size_t count) {
        std::string text(rest_.substr(0, count));
        rest_.remove_prefix(text.size());
        line_ += static_cast<int>(std::ranges::count(text, '\n'));
        return text;
    }

    void skipBlanks() {
        while (!rest_.empty()) {
            if (isOneOf(rest_.front(), " \t\r\n;")) {
                take(rest_.find_first_not_of(" \t\r\n;"));
            } else if (rest_.starts_with("//")) {
                take(rest_.find('\n'));
            } else if (rest_.starts_with("/*")) {
                const size_t end = rest_.find("*/", 2);
                if (end == std::string_view::npos) fail("unterminated comment");
                take(end + 2);
            } else {
                return;
            }
        }
    }

    std::string run(bool number) {
        size_t length = 1;
        for (; length < rest_.size() && !rest_.substr(length).starts_with("//"); ++length) {
            const bool exponentSign = number && isOneOf(rest_[length], "+-") && isOneOf(rest_[length - 1], "eE");
            if (!exponentSign && !isWordCharacter(rest_[length])) break;
        }
        return take(length);
    }

    char nextInQuotes() {
        if (rest_.empty() || rest_.front() == '\n') fail("unterminated string");
        return take(1).front();
    }

    unsigned hexDigits(size_t count) {
        const std::string digits = take(count);
        unsigned value = 0;
        const char* end = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
        if (end != digits.data() + count) fail("bad escape");
        return value;
    }

    void appendEscape(std::string& text) {
        switch (const char c = nextInQuotes()) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case '0': appendCharacter(text, 0); break;
            case 'u': appendCharacter(text, hexDigits(4)); break;
            case 'x': text += static_cast<char>(hexDigits(2)); break;
            case '\\':
            case '\'':
            case '"': text += c; break;
            default: fail("bad escape");
        }
    }

    std::string quoted() {
        const char quote = nextInQuotes();
        std::string text;
        for (char c = nextInQuotes(); c != quote; c = nextInQuotes()) {
            if (c == '\\') {
                appendEscape(text);
            } else {
                text += c;
            }
        }
        return text;
    }

    std::string character() {
        const std::string text = quoted();
        const auto lead = static_cast<uint8_t>(text[0]);
        const int length = text.size() == 1 ? 1 : std::countl_one(lead);
        if (text.empty() || length > 3 || text.size() != static_cast<size_t>(length)) fail("bad character literal");
        unsigned code = length == 1 ? lead : lead & (0x7F >> length);
        for (char c : text.substr(1)) code = code << 6 | (c & 0x3F);
        return std::to_string(code);
    }

    const Source& source_;
    std::string_view rest_;
    int line_ = 1;
};

template <typename Number, typename... Base>
bool parseWhole(std::string_view text, Number& value, Base... base) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base...);
    return error == std::errc() && end == text.data() + text.size();
}

// A hexadecimal literal may fill all the bits; a decimal one must fit with its sign.
bool parseInteger(std::string_view text, Literal& literal) {
    const bool negative = text.starts_with('-');
    const bool wide = text.ends_with('L');
    text = text.substr(negative, text.size() - negative - wide);
    const bool hex = text.starts_with("0x");
    const uint64_t mask = wide ? std::numeric_limits<uint64_t>::max() : std::numeric_limits<uint32_t>::max();
    uint64_t magnitude = 0;
    if (!parseWhole(text.substr(hex ? 2 : 0), magnitude, hex ? 16 : 10)) return false;
    literal = {wide ? Literal::kLong : Literal::kInt, (negative ? 0 - magnitude : magnitude) & mask};
    return magnitude <= (hex ? mask : mask / 2 + negative);
}

bool parseFloating(std::string_view text, Literal& literal) {
    if (text.find_first_of(".eEfdNI") == std::string_view::npos) return false;
    const bool single = text.ends_with('f');
    if (single || text.ends_with('d')) text.remove_suffix(1);
    float narrow = 0;
    double wide = 0;
    if (!(single ? parseWhole(text, narrow) : parseWhole(text, wide))) return false;
    literal = single ? Literal{Literal::kFloat, std::bit_cast<uint32_t>(narrow)}
                     : Literal{Literal::kDouble, std::bit_cast<uint64_t>(wide)};
    return true;
}

}  // namespace

TokenFile tokenize(const Source& source) {
    TokenFile file{source.name, {}};
    Lexer lexer(source);
    do {
        file.tokens.push_back(lexer.next());
    } while (file.tokens.back().kind != Token::kEnd);
    return file;
}

const Token& Cursor::peek(size_t ahead) const {
    return file_->tokens[std::min(position_ + ahead, file_->tokens.size() - 1)];
}

const Token& Cursor::next() {
    if (at(Token::kEnd)) failHere("unexpected end of the text");
    return file_->tokens[position_++];
}

bool Cursor::at(std::string_view text, size_t ahead) const {
    const Token& token = peek(ahead);
    return token.kind != Token::kString && token.text == text;
}

bool Cursor::accept(std::string_view text) {
    if (!at(text)) return false;
    next();
    return true;
}

void Cursor::expect(std::string_view text) {
    if (!accept(text)) failExpecting('\'' + std::string(text) + '\'');
}

const std::string& Cursor::word(std::string_view what) {
    if (!at(Token::kWord)) failExpecting(what);
    return next().text;
}

const std::string& Cursor::string() {
    if (!at(Token::kString)) failExpecting("a string");
    return next().text;
}

const std::string& Cursor::name() { return at(Token::kString) ? string() : word("a name"); }

int Cursor::integer(int least, int most) {
    if (!at(Token::kNumber)) failExpecting("a number");
    const Literal literal = readLiteral(*this);
    const auto value = static_cast<int32_t>(literal.bits);
    if (literal.kind != Literal::kInt || value < least || value > most) {
        fail("expected a number from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return value;
}

std::vector<uint8_t> Cursor::bytes() {
    std::vector<uint8_t> bytes;
    while (at(Token::kNumber)) bytes.push_back(static_cast<uint8_t>(integer(INT8_MIN, UINT8_MAX)));
    return bytes;
}

void Cursor::fail(const std::string& message) const {
    failAt(file_->name, file_->tokens[position_ ? position_ - 1 : 0].line, message);
}

void Cursor::failHere(const std::string& message) const { failAt(file_->name, peek().line, message); }

void Cursor::failExpecting(std::string_view what) const {
    failHere("expected " + std::string(what) + ", not " +
             (at(Token::kEnd) ? "the end of the text" : '\'' + peek().text + '\''));
}

Literal readLiteral(Cursor& in) {
    if (in.at(Token::kString)) return {Literal::kString, 0, in.string()};
    if (in.accept("null")) return {};
    if (in.accept("true")) return {Literal::kInt, 1};
    if (in.accept("false")) return {Literal::kInt, 0};
    std::string_view text = in.peek().text;
    if (!in.at(Token::kNumber) && !text.starts_with("NaN") && !text.starts_with("Infinity")) {
        in.failExpecting("a literal");
    }
    in.next();
    if (text.starts_with('+')) text.remove_prefix(1);
    Literal literal;
    if (!parseInteger(text, literal) && !parseFloating(text, literal)) in.fail("bad number " + std::string(text));
    return literal;
}

}  // namespace kasm
