/*
 * Splits the line in one pass: blanks end a word, quotes and backslashes add to the open one, and
 * an unclosed quote discards the words found so far.
 */
#include "shell_words.h"

#include <cstring>

std::vector<std::string> SplitShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    // Inside a word, as in a#b, or straight after a tab, # is an ordinary character.
    if (c == '#' && !inWord && (i == 0 || line[i - 1] != '\t')) {
      while (i < n && line[i] != '\n') ++i;
      continue;
    }
    // Set before a quote is read, so that '' still yields an empty word.
    inWord = true;
    if (c == '\\') {
      // A backslash before a newline joins the lines.
      if (i + 1 < n && line[i + 1] != '\n') word += line[i + 1];
      ++i;
      continue;
    }
    if (c == '\'') {
      const std::size_t close = line.find('\'', i + 1);
      if (close == std::string::npos) return {};
      word.append(line, i + 1, close - i - 1);
      i = close;
      continue;
    }
    if (c == '"') {
      for (++i;; ++i) {
        if (i >= n) return {};
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < n &&
            std::strchr("\"\\$`\n", line[i + 1]) != nullptr) {
          if (line[i + 1] != '\n') word += line[i + 1];
          ++i;
          continue;
        }
        // A backslash before a plain letter stays: "\a" keeps both characters.
        word += line[i];
      }
      continue;
    }
    word += c;
  }
  if (inWord) words.push_back(word);
  return words;
}
