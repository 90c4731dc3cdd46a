// Small text helpers that every part of the program shares. Pure: bytes in,
// bytes out, ASCII rules only.
#ifndef PDFJUMP_TEXT_H
#define PDFJUMP_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

char AsciiLower(char c);
// Blank as the C locale has it: a space, or a tab to a carriage return.
bool IsAsciiBlank(char c);
bool EqualsAsciiCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view text, std::string_view prefix);
bool StartsWithAsciiCase(std::string_view text, std::string_view prefix);
// Whether `text` is one or more of the ASCII digits and nothing else.
bool AllDigits(std::string_view text);
// Whether `text` begins or ends with an ASCII blank.
bool HasBlankEdge(std::string_view text);
// `text` as one of the shell's words, in single quotes: nothing inside them
// is special to it.
std::string SingleQuoted(std::string_view text);

// What follows the last of `separators` in `path`: the whole path when it
// has none.
std::string_view BaseName(std::string_view path, std::string_view separators);

// Whether `text` is well-formed UTF-8: no overlong form, no surrogate, no
// code point past U+10FFFF.
bool IsUtf8(std::string_view text);

// The characters of UTF-8 text, as the limits count them; in bytes that are
// not UTF-8, each byte that is no continuation byte counts as one.
std::size_t CountCharacters(std::string_view text);

#endif
