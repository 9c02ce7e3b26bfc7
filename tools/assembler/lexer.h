// The tokens of assembly text, and a cursor over them that reports faults with file and line.
#pragma once

#include <string_view>

#include "assembler.h"

namespace kasm {

struct Token {
    enum Kind { kEnd, kWord, kNumber, kString, kPunctuation };

    Kind kind = kEnd;
    std::string text;  // of a string, its bytes in the class file; a character literal has become its number
    int line = 0;
};

struct TokenFile {
    std::string name;
    std::vector<Token> tokens;  // the last is kEnd
};

TokenFile tokenize(const Source& source);

// Cheap to copy: a copy remembers a place in the text.
class Cursor {
  public:
    explicit Cursor(std::shared_ptr<const TokenFile> file) : file_(std::move(file)) {}

    const Token& peek(size_t ahead = 0) const;
    const Token& next();

    bool at(Token::Kind kind) const { return peek().kind == kind; }
    bool at(std::string_view text, size_t ahead = 0) const;  // a word or punctuation
    bool accept(std::string_view text);
    void expect(std::string_view text);

    const std::string& word(std::string_view what);
    const std::string& string();
    const std::string& name();  // a word or a string
    int integer(int least, int most);
    std::vector<uint8_t> bytes();  // all the numbers that follow

    [[noreturn]] void fail(const std::string& message) const;      // at the token last taken
    [[noreturn]] void failHere(const std::string& message) const;  // at the next token
    [[noreturn]] void failExpecting(std::string_view what) const;

  private:
    std::shared_ptr<const TokenFile> file_;
    size_t position_ = 0;
};

struct Literal {
    enum Kind { kNull, kInt, kLong, kFloat, kDouble, kString };

    Kind kind = kNull;
    uint64_t bits = 0;
    std::string text;

    bool isWide() const { return kind == kLong || kind == kDouble; }
};

Literal readLiteral(Cursor& in);

}  // namespace kasm
