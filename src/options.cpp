/*
 * Turns raw option text into checked values: a page number, a source line with its file, or an
 * editor command; it also tests a path's ending. The public parsers return false on refusal and
 * write their result only after the last check, so the caller's object keeps what it held. An
 * editor command goes through two passes: the text is first split into words by POSIX or Windows
 * quoting, then each word is cut into literal text and placeholders.
 */
#include "options.h"

#include "text.h"

bool ParsePageValue(const char* value, std::int32_t& page) {
  // Also refuses an empty value, whose first character is the terminating NUL, and leaves page
  // untouched.
  if (value[0] < '0' || value[0] > '9') return false;
  // Unsigned arithmetic wraps by definition; the result is then read as a
  // two's-complement 32-bit number.
  std::uint32_t number = 0;
  for (const char* digit = value; *digit >= '0' && *digit <= '9'; ++digit) {
    number = number * 10u + static_cast<std::uint32_t>(*digit - '0');
  }
  // Going through 64 bits keeps the final cast in range: 2147483648 becomes -2147483648 and
  // 4294967295 becomes -1.
  std::int64_t wide = number;
  if (wide > INT32_MAX) wide -= std::int64_t{1} << 32;
  page = static_cast<std::int32_t>(wide);
  return true;
}

namespace {

// Leading decimal digits of `text` from `at`: their count, and their value
// when it fits `limit`.
std::size_t ReadDigits(const std::string& text, std::size_t at,
                       std::int64_t limit, std::int64_t& value, bool& fits) {
  std::size_t count = 0;
  value = 0;
  fits = true;
  while (at + count < text.size() && text[at + count] >= '0' &&
         text[at + count] <= '9') {
    // Past the limit the value stops growing but the digits are still counted, so the caller can
    // look at the character that follows them.
    if (fits) {
      value = value * 10 + (text[at + count] - '0');
      if (value > limit) fits = false;
    }
    ++count;
  }
  return count;
}

}  // namespace

bool ParseSourceLine(const std::string& value, SourceLine& sourceLine) {
  std::int64_t line = 0;
  bool fits = false;
  const std::size_t digits = ReadDigits(value, 0, INT32_MAX, line, fits);
  if (digits == 0 || !fits || line < 1 || digits >= value.size() ||
      value[digits] != ':') {
    return false;
  }
  std::size_t source = digits + 1;
  // A column may follow; a drive letter or any other text is the source.
  std::int64_t column = 0;
  // Digits count as a column only when a colon follows: 42:7:ch2.tex gives the source ch2.tex,
  // while 42:7 gives the source 7. In 42:C:\a.tex there are no digits here, so the drive letter
  // stays. Whether the column fits is not looked at.
  const std::size_t columnDigits =
      ReadDigits(value, source, INT64_MAX / 10, column, fits);
  if (columnDigits > 0 && source + columnDigits < value.size() &&
      value[source + columnDigits] == ':') {
    source += columnDigits + 1;
  }
  if (source >= value.size()) return false;
  sourceLine.line = static_cast<std::int32_t>(line);
  sourceLine.source = value.substr(source);
  return true;
}

bool HasPdfExtension(const std::string& documentPath) {
  // Only the last dot counts and the rest must match whole, so a.pdf.bak fails, and so does
  // dir.pdf\file, where the rest is .pdf\file.
  const std::size_t dot = documentPath.rfind('.');
  return dot != std::string::npos &&
         EqualsAsciiCase(std::string_view(documentPath).substr(dot), ".pdf");
}

namespace {

bool IsWordBreak(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The rest of a double-quoted stretch from `at` (after its quote), as the
// shell reads it: a backslash escapes only $ ` " \ and a newline. False at
// an unclosed quote or at an expansion, which no shell makes here.
bool ReadDoubleQuoted(const std::string& value, std::size_t& at,
                      std::string& word, std::string& why) {
  for (; at < value.size(); ++at) {
    const char c = value[at];
    if (c == '"') return true;
    if (c == '$' || c == '`') {
      why = std::string("'") + c +
            "' inside double quotes, which no shell "
            "expands here";
      return false;
    }
    // A backslash before any other character falls through and stays in the word, so \y keeps both
    // characters; an escaped newline vanishes.
    if (c == '\\' && at + 1 < value.size() &&
        std::string("$`\"\\\n").find(value[at + 1]) != std::string::npos) {
      ++at;
      if (value[at] != '\n') word += value[at];
      continue;
    }
    word += c;
  }
  why = "an unclosed double quote";
  return false;
}

// The words of `value` by the POSIX shell's quoting, with nothing expanded.
bool SplitPosixWords(const std::string& value, std::vector<std::string>& words,
                     std::string& why) {
  // Kept apart from word, because '' makes a word that is empty and must still be pushed.
  bool inWord = false;
  std::string word;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (IsWordBreak(c)) {
      if (inWord) words.push_back(word);
      inWord = false;
      word.clear();
      continue;
    }
    if (c == '\\') {
      if (++at == value.size()) {
        why = "a backslash at the end";
        return false;
      }
      if (value[at] != '\n') word += value[at];
    } else if (c == '\'') {
      const std::size_t close = value.find('\'', at + 1);
      if (close == std::string::npos) {
        why = "an unclosed single quote";
        return false;
      }
      word += value.substr(at + 1, close - at - 1);
      // Stops on the closing quote; the loop's own step then moves past it. ReadDoubleQuoted
      // leaves its position in the same place.
      at = close;
    } else if (c == '"') {
      ++at;
      if (!ReadDoubleQuoted(value, at, word, why)) return false;
    } else if (std::string("|&;<>()$`*?[").find(c) != std::string::npos ||
               (!inWord && (c == '#' || c == '~'))) {
      why = std::string("an unquoted '") + c + "', which only a shell reads";
      return false;
    } else {
      word += c;
    }
    inWord = true;
  }
  if (inWord) words.push_back(word);
  return true;
}

// The words of `value` by the Windows rules: the program's name up to a
// blank outside quotes, quotes taken out and backslashes as they are; then
// each argument as the C runtime reads it.
bool SplitWindowsWords(const std::string& value,
                       std::vector<std::string>& words, std::string& why) {
  std::size_t at = 0;
  while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
  // Blank input is no error here: the empty list makes ParseEditorCommand answer "no program".
  if (at == value.size()) return true;
  std::string word;
  bool quoted = false;
  for (;
       at < value.size() && (quoted || (value[at] != ' ' && value[at] != '\t'));
       ++at) {
    if (value[at] == '"') {
      quoted = !quoted;
    } else {
      word += value[at];
    }
  }
  if (quoted) {
    why = "an unclosed double quote";
    return false;
  }
  words.push_back(word);
  bool inWord = false;
  word.clear();
  quoted = false;
  while (at < value.size()) {
    const char c = value[at];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      inWord = false;
      word.clear();
      ++at;
      continue;
    }
    inWord = true;
    // Backslashes are special only when a quote follows the run: each pair gives one, and an odd
    // one left over makes the quote literal. Three and a quote give one backslash and a quote; two
    // and a quote give one backslash and open or close the quoted stretch.
    std::size_t backslashes = 0;
    while (at < value.size() && value[at] == '\\') ++backslashes, ++at;
    if (at < value.size() && value[at] == '"') {
      word.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        word += '"';
      } else if (quoted && at + 1 < value.size() && value[at + 1] == '"') {
        why = "a doubled quote inside quotes, which runtimes read differently";
        return false;
      } else {
        quoted = !quoted;
      }
      ++at;
    } else if (backslashes > 0) {
      word.append(backslashes, '\\');
    } else {
      word += c;
      ++at;
    }
  }
  if (quoted) {
    why = "an unclosed double quote";
    return false;
  }
  if (inWord) words.push_back(word);
  return true;
}

// One word's text, %f and %l.
bool ReadPlaceholders(const std::string& text, EditorWord& word,
                      std::string& why) {
  std::string literal;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      literal += text[at];
      continue;
    }
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (next == '%') {
      literal += '%';
    } else if (next == 'f' || next == 'l') {
      // Text gathered so far must go in before the placeholder to keep the order: +%l gives the
      // text + and then the line.
      if (!literal.empty()) word.push_back({EditorText, literal});
      literal.clear();
      word.push_back({next == 'f' ? EditorSourcePath : EditorSourceLine, ""});
    } else {
      why = "a '%' not followed by f, l or %";
      return false;
    }
    ++at;
  }
  // An empty word still gets one empty text piece, so no word is left without pieces.
  if (!literal.empty() || word.empty()) word.push_back({EditorText, literal});
  return true;
}

}  // namespace

bool ParseEditorCommand(const std::string& value, EditorSyntax syntax,
                        EditorCommand& command, std::string& why) {
  std::vector<std::string> texts;
  const bool split = syntax == EditorSyntaxWindows
                         ? SplitWindowsWords(value, texts, why)
                         : SplitPosixWords(value, texts, why);
  if (!split) return false;
  if (texts.empty() || texts[0].empty()) {
    why = "no program";
    return false;
  }
  EditorCommand parsed;
  parsed.text = value;
  // Placeholders are read after splitting, so a %f stays inside its word whatever quotes
  // surrounded it.
  for (const std::string& text : texts) {
    EditorWord word;
    if (!ReadPlaceholders(text, word, why)) return false;
    parsed.words.push_back(std::move(word));
  }
  command = std::move(parsed);
  return true;
}
