// Scenario source text helpers shared by the compiler and the decompiler: tokens of command lines,
// UTF-8 source text with escapes to CP932 bytes and back, and character columns for messages.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::scc {

struct Token {
  enum Kind { kWord, kNumber, kString, kChar, kHex };
  Kind kind = kWord;
  std::string text;    // kWord: the word (UTF-8); kString, kHex: the bytes (CP932 / raw)
  int64_t number = 0;  // kNumber, kChar
  size_t offset = 0;   // byte offset of the token in its line
};

struct SourceError {
  size_t offset = 0;  // byte offset in the line
  std::string message;
};

// Splits the arguments of a command line (from byte `start`) into tokens; ';' outside a string starts
// a comment. Strings are converted to CP932 here. False with `error` on a malformed token.
bool Tokenize(std::string_view line, size_t start, std::vector<Token>& out, SourceError& error);

// Converts source text (UTF-8 with the escapes "\\", "\"", "\x{HH}" and, in text lines, a backslash
// before any other character meaning that character) to CP932. `offset` is the text's offset in
// its line, for the error.
bool SourceToCp932(std::string_view text, size_t offset, bool text_line, std::string& out, SourceError& error);

// Writes CP932 bytes as a quoted string literal that SourceToCp932 reads back to the same bytes.
std::string QuoteCp932(std::string_view cp932);
// Writes CP932 bytes as the text of a text line (escaping what would change the line's meaning).
std::string TextLineFromCp932(std::string_view cp932);
// True when the bytes convert to UTF-8 and back unchanged and hold no control character.
bool IsPlainCp932(std::string_view cp932);
// The UTF-8 form of plain CP932 bytes (see IsPlainCp932).
std::string PlainCp932ToUtf8(std::string_view cp932);

// 1-based column of a byte offset, counting UTF-8 characters.
int ColumnOf(std::string_view line, size_t offset);

// A word that can stand for a flag or register name without quotes.
bool IsNameWord(std::string_view utf8);

}  // namespace tessel::scc
